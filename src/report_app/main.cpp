// carrier-report: draws the shift report that carrier-cli records --report
// asks for, so that carrier-cli itself needs no Qt Gui. It reads one request
// on standard input and answers on standard output (report_exchange.h);
// carrier-cli saves the document.
#include "records/records_reader.h"
#include "report_exchange.h"
#include "shift_report.h"
#include "station/station_translation.h"

#include <QFile>
#include <QGuiApplication>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

ShiftReportAnswer refused(ShiftReportAnswer::Problem problem, const QString& error)
{
    ShiftReportAnswer answer;
    answer.problem = problem;
    answer.error = error;
    return answer;
}

ShiftReportAnswer answerTo(const QByteArray& bytes, QTranslator& englishTexts)
{
    QString error;
    const std::optional<ShiftReportRequest> request = decodeShiftReportRequest(bytes, &error);
    if (!request)
        return refused(ShiftReportAnswer::Problem::Report,
                       QStringLiteral("%1 could not read the request: %2").arg(QLatin1String(reportProgramName), error));
    // The station's texts are Chinese; the report is English unless asked otherwise.
    if (request->language != QLatin1String("zh") && loadEnglishStationTexts(englishTexts))
        QCoreApplication::installTranslator(&englishTexts);

    RecordsReader reader(request->location, QStringLiteral("records-report"));
    if (!reader.open(&error))
        return refused(ShiftReportAnswer::Problem::Records, error);
    const std::optional<ShiftReport> report = readShiftReport(reader, request->filter, &error);
    if (!report)
        return refused(ShiftReportAnswer::Problem::Records, error);
    ShiftReportAnswer answer;
    answer.units = report->figures.units();
    answer.passed = report->figures.passed;
    answer.failed = report->figures.failed;
    answer.document = shiftReportBytes(*report, request->format);
    return answer;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2 || std::strcmp(argv[1], reportProgramArgument) != 0) {
        std::fprintf(stderr, "%s draws the shift report of \"carrier-cli records --report FILE\", which starts it; "
                             "it is no command of its own.\n",
                     reportProgramName);
        return 2;
    }
    // The PDF is laid out with Qt Gui's fonts: on the offscreen platform, so
    // that cron or an SSH session without a display writes it too.
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(reportProgramName));
#ifdef Q_OS_WIN
    // Bytes as they are: no line ends changed in the request or the PDF.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    QTranslator englishTexts;
    const QByteArray answer = encodeShiftReportAnswer(answerTo(in.readAll(), englishTexts));
    const bool written = std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout) == size_t(answer.size())
                         && std::fflush(stdout) == 0;
    return written ? 0 : 1;
}
