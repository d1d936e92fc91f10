/*
 * Turns a shift report request and its answer into bytes and back, for two programs that talk over
 * standard input and output. Both messages start with one line of compact JSON holding
 * exchangeVersion; an answer adds the document's raw bytes after that line. The decoders hand the
 * line to objectOf, which refuses bad JSON or another version before other fields are read. A key
 * must be spelled alike in encoder and decoder, since a missing text or count reads as empty or
 * zero without an error.
 */
#include "report_exchange.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Raised whenever either side changes what it sends.
constexpr int exchangeVersion = 1;

// JSON has no date type, so a time travels as milliseconds since 1970 UTC in a double, exact up to
// 2^53. An unset time becomes JSON null, which timeOf reads back as unset.
QJsonValue timeValue(const std::optional<QDateTime>& time)
{
    return time ? QJsonValue(double(time->toMSecsSinceEpoch())) : QJsonValue();
}

std::optional<QDateTime> timeOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()));
}

QString formatName(ShiftReportFormat format)
{
    return format == ShiftReportFormat::Pdf ? QStringLiteral("pdf") : QStringLiteral("html");
}

const char* problemName(ShiftReportAnswer::Problem problem)
{
    // No default case, so that a compiler can warn when a new problem has no name here; the return
    // below serves a value outside the enum.
    switch (problem) {
    case ShiftReportAnswer::Problem::None: return "none";
    case ShiftReportAnswer::Problem::Records: return "records";
    case ShiftReportAnswer::Problem::Report: return "report";
    }
    return "report";
}

std::optional<ShiftReportAnswer::Problem> problemOf(const QString& name)
{
    // Compares with problemName's own spellings, so they stand in one place. A new problem must
    // join this list as well, or its name is refused on decoding.
    for (const ShiftReportAnswer::Problem problem : {ShiftReportAnswer::Problem::None, ShiftReportAnswer::Problem::Records,
                                                     ShiftReportAnswer::Problem::Report}) {
        if (name == QLatin1String(problemName(problem)))
            return problem;
    }
    return std::nullopt;
}

std::optional<QJsonObject> objectOf(const QByteArray& line, QString* error)
{
    QJsonParseError parsing;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parsing);
    // fromJson gives a null document on a parse error, so this one test catches broken JSON and
    // valid JSON of another kind, such as an array.
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("not a JSON object (%1)").arg(parsing.errorString());
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // A missing or non-numeric version reads as 0, which differs from 1 and is refused.
    if (object.value(QLatin1String("exchange")).toInt() != exchangeVersion) {
        if (error)
            *error = QStringLiteral("made by another version (exchange %1, this one speaks %2)")
                         .arg(object.value(QLatin1String("exchange")).toInt())
                         .arg(exchangeVersion);
        return std::nullopt;
    }
    return object;
}

} // namespace

QByteArray encodeShiftReportRequest(const ShiftReportRequest& request)
{
    const RecordFilter& f = request.filter;
    QJsonObject o;
    o[QLatin1String("exchange")] = exchangeVersion;
    o[QLatin1String("location")] = request.location;
    o[QLatin1String("format")] = formatName(request.format);
    o[QLatin1String("language")] = request.language;
    o[QLatin1String("from_ms")] = timeValue(f.from);
    o[QLatin1String("to_ms")] = timeValue(f.to);
    o[QLatin1String("station")] = f.station;
    o[QLatin1String("lane")] = f.lane ? QJsonValue(*f.lane) : QJsonValue();
    o[QLatin1String("result")] = f.result ? QJsonValue(resultCode(*f.result)) : QJsonValue();
    o[QLatin1String("address")] = f.address ? QJsonValue(int(*f.address)) : QJsonValue();
    o[QLatin1String("file")] = f.fileName;
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ShiftReportRequest> decodeShiftReportRequest(const QByteArray& bytes, QString* error)
{
    const std::optional<QJsonObject> read = objectOf(bytes.trimmed(), error);
    if (!read)
        return std::nullopt;
    const QJsonObject& o = *read;
    ShiftReportRequest request;
    request.location = o.value(QLatin1String("location")).toString();
    const QString format = o.value(QLatin1String("format")).toString();
    // Checked before the choice below, which takes whatever is not pdf for html: "docx" would
    // otherwise yield an HTML report.
    if (format != formatName(ShiftReportFormat::Html) && format != formatName(ShiftReportFormat::Pdf)) {
        if (error)
            *error = QStringLiteral("no report format html or pdf in the request");
        return std::nullopt;
    }
    request.format = format == formatName(ShiftReportFormat::Pdf) ? ShiftReportFormat::Pdf : ShiftReportFormat::Html;
    request.language = o.value(QLatin1String("language")).toString();
    RecordFilter& f = request.filter;
    f.from = timeOf(o.value(QLatin1String("from_ms")));
    f.to = timeOf(o.value(QLatin1String("to_ms")));
    f.station = o.value(QLatin1String("station")).toString();
    // Null means that no lane is chosen; toInt() would turn it into lane 0, so the type is tested
    // first.
    if (o.value(QLatin1String("lane")).isDouble())
        f.lane = o.value(QLatin1String("lane")).toInt();
    if (o.value(QLatin1String("result")).isString())
        f.result = resultOfCode(o.value(QLatin1String("result")).toString());
    if (o.value(QLatin1String("address")).isDouble())
        f.address = quint16(o.value(QLatin1String("address")).toInt());
    f.fileName = o.value(QLatin1String("file")).toString();
    return request;
}

QByteArray encodeShiftReportAnswer(const ShiftReportAnswer& answer)
{
    QJsonObject o;
    o[QLatin1String("exchange")] = exchangeVersion;
    o[QLatin1String("problem")] = QLatin1String(problemName(answer.problem));
    o[QLatin1String("error")] = answer.error;
    o[QLatin1String("units")] = answer.units;
    o[QLatin1String("passed")] = answer.passed;
    o[QLatin1String("failed")] = answer.failed;
    o[QLatin1String("size")] = double(answer.document.size());
    // Compact JSON escapes line ends inside texts, so the first '\n' in the bytes is the one
    // written here, whatever the document holds.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n' + answer.document;
}

std::optional<ShiftReportAnswer> decodeShiftReportAnswer(const QByteArray& bytes, QString* error)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0) {
        if (error)
            *error = bytes.isEmpty() ? QStringLiteral("it answered nothing") : QStringLiteral("its answer has no end of line");
        return std::nullopt;
    }
    const std::optional<QJsonObject> read = objectOf(bytes.left(lineEnd), error);
    if (!read)
        return std::nullopt;
    const QJsonObject& o = *read;
    ShiftReportAnswer answer;
    const std::optional<ShiftReportAnswer::Problem> problem = problemOf(o.value(QLatin1String("problem")).toString());
    if (!problem) {
        if (error)
            *error = QStringLiteral("its answer says no outcome");
        return std::nullopt;
    }
    answer.problem = *problem;
    answer.error = o.value(QLatin1String("error")).toString();
    answer.units = o.value(QLatin1String("units")).toInt();
    answer.passed = o.value(QLatin1String("passed")).toInt();
    answer.failed = o.value(QLatin1String("failed")).toInt();
    answer.document = bytes.mid(lineEnd + 1);
    // A missing size reads as -1, which no length equals. With 5000 bytes announced and 4096
    // arrived, the answer is refused, not handed on in part.
    const qint64 size = qint64(o.value(QLatin1String("size")).toDouble(-1));
    if (size != answer.document.size()) {
        if (error)
            *error = QStringLiteral("its document is cut short (%1 of %2 bytes)").arg(answer.document.size()).arg(size);
        return std::nullopt;
    }
    return answer;
}
