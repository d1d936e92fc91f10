#include "records/records_reader.h"

#include "records/record_columns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString passedSum()
{
    return QStringLiteral("SUM(CASE WHEN result = 'PASS' THEN 1 ELSE 0 END)");
}

QString recordColumnList()
{
    return QStringLiteral("id, ") + recordColumnNames().join(QStringLiteral(", "));
}

} // namespace

RecordsReader::RecordsReader(const QString& location, const QString& connectionName)
    : location_(location)
    , connectionName_(connectionName)
    , postgres_(isPostgresLocation(location))
{
}

RecordsReader::~RecordsReader() = default;

bool RecordsReader::open(QString* error)
{
    store_.reset();
    // Looking never creates a records file: no file means no records yet.
    const QString file = location_.isEmpty() ? defaultRecordsPath() : location_;
    if (!postgres_ && !QFileInfo(file).isFile()) {
        setError(error, QCoreApplication::translate("RecordsReader", "记录数据库 %1 还不存在：还没有记录")
                            .arg(QDir::toNativeSeparators(file)));
        return false;
    }
    std::unique_ptr<RecordStore> store = createRecordStore(location_, connectionName_);
    if (!store->openForReading(error))
        return false;
    store_ = std::move(store);
    return true;
}

// Opened, and the server reached again after it went away.
bool RecordsReader::ready(QString* error)
{
    if (!store_ && !open(error))
        return false;
    if (postgres_ && !store_->isReachable()) {
        setError(error, QCoreApplication::translate("RecordsReader", "无法连接记录数据库 %1").arg(shownRecordsLocation(location_)));
        return false;
    }
    return true;
}

QString RecordsReader::whereClause(const RecordFilter& filter, QVariantMap* values) const
{
    QStringList conditions;
    // SQLite keeps times as text with their offset: julianday() compares the
    // instants, and the index is on julianday(time).
    if (filter.from) {
        conditions << (postgres_ ? QStringLiteral("time >= :from") : QStringLiteral("julianday(time) >= julianday(:from)"));
        values->insert(QStringLiteral(":from"), postgres_ ? QVariant(*filter.from) : QVariant(recordTimeText(*filter.from)));
    }
    if (filter.to) {
        conditions << (postgres_ ? QStringLiteral("time < :to") : QStringLiteral("julianday(time) < julianday(:to)"));
        values->insert(QStringLiteral(":to"), postgres_ ? QVariant(*filter.to) : QVariant(recordTimeText(*filter.to)));
    }
    if (!filter.station.isEmpty()) {
        conditions << QStringLiteral("station = :station");
        values->insert(QStringLiteral(":station"), filter.station);
    }
    if (filter.lane) {
        conditions << QStringLiteral("lane = :lane");
        values->insert(QStringLiteral(":lane"), *filter.lane);
    }
    if (filter.result) {
        conditions << QStringLiteral("result = :result");
        values->insert(QStringLiteral(":result"), resultCode(*filter.result));
    }
    if (filter.address) {
        conditions << QStringLiteral("address = :address");
        values->insert(QStringLiteral(":address"), int(*filter.address));
    }
    if (!filter.fileName.isEmpty()) {
        conditions << QStringLiteral("file_name = :file");
        values->insert(QStringLiteral(":file"), filter.fileName);
    }
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QString RecordsReader::timeColumnOrder() const
{
    return postgres_ ? QStringLiteral("time DESC, id DESC") : QStringLiteral("julianday(time) DESC, id DESC");
}

namespace {

bool runQuery(QSqlQuery& query, const QString& sql, const QVariantMap& values, const QString& where, QString* error)
{
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        setError(error, QCoreApplication::translate("RecordsReader", "读取记录数据库 %1 失败：%2").arg(where, query.lastError().text()));
        return false;
    }
    for (auto value = values.begin(); value != values.end(); ++value)
        query.bindValue(value.key(), value.value());
    if (query.exec())
        return true;
    const QSqlError failure = query.lastError();
    const QString said = failure.databaseText().isEmpty() ? failure.text() : failure.databaseText();
    setError(error, QCoreApplication::translate("RecordsReader", "读取记录数据库 %1 失败：%2")
                        .arg(where, said.trimmed().section(QLatin1Char('\n'), 0, 0)));
    return false;
}

} // namespace

std::optional<RecordFigures> RecordsReader::figures(const RecordFilter& filter, QString* error)
{
    if (!ready(error))
        return std::nullopt;
    const QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    const QString where = shownRecordsLocation(location_);
    QVariantMap values;
    const QString condition = whereClause(filter, &values);
    RecordFigures figures;
    figures.bucketSeconds = bucketSecondsForRange(filter.from, filter.to);

    QSqlQuery totals(db);
    if (!runQuery(totals, QStringLiteral("SELECT result, COUNT(*) FROM attempts%1 GROUP BY result").arg(condition), values,
                  where, error))
        return std::nullopt;
    while (totals.next()) {
        const std::optional<StationRecord::Result> result = resultOfCode(totals.value(0).toString());
        const int count = totals.value(1).toInt();
        if (result == StationRecord::Result::Pass)
            figures.passed = count;
        else if (result == StationRecord::Result::Fail)
            figures.failed = count;
        else
            figures.started += count;
    }

    // Stretches aligned on the local clock (the offset of the range's start),
    // so hour 08 is 08:00 to 09:00 where the supervisor reads it.
    const int offset = (filter.from ? *filter.from : QDateTime::currentDateTime()).toLocalTime().offsetFromUtc();
    QVariantMap bucketValues = values;
    bucketValues.insert(QStringLiteral(":offset"), offset);
    bucketValues.insert(QStringLiteral(":bucket"), figures.bucketSeconds);
    const QString bucket = postgres_
        ? QStringLiteral("CAST(floor((extract(epoch FROM time) + :offset) / :bucket) AS BIGINT)")
        : QStringLiteral("((CAST(strftime('%s', time) AS INTEGER) + :offset) / :bucket)");
    QSqlQuery buckets(db);
    if (!runQuery(buckets,
                  QStringLiteral("SELECT %1 AS bucket, COUNT(*), %2 FROM attempts%3%4 result <> 'STARTED'"
                                 " GROUP BY bucket ORDER BY bucket DESC LIMIT %5")
                      .arg(bucket, passedSum(), condition, condition.isEmpty() ? QStringLiteral(" WHERE") : QStringLiteral(" AND"))
                      .arg(maxBuckets),
                  bucketValues, where, error))
        return std::nullopt;
    while (buckets.next()) {
        FigureBucket stretch;
        stretch.start = QDateTime::fromSecsSinceEpoch(buckets.value(0).toLongLong() * figures.bucketSeconds - offset);
        stretch.units = buckets.value(1).toInt();
        stretch.passed = buckets.value(2).toInt();
        figures.buckets.prepend(stretch);
    }

    const QString andFailed = condition.isEmpty() ? QStringLiteral(" WHERE result = 'FAIL'") : QStringLiteral(" AND result = 'FAIL'");
    QSqlQuery reasons(db);
    if (!runQuery(reasons,
                  QStringLiteral("SELECT reason_code, COUNT(*) AS n FROM attempts%1%2 GROUP BY reason_code"
                                 " ORDER BY n DESC, reason_code")
                      .arg(condition, andFailed),
                  values, where, error))
        return std::nullopt;
    while (reasons.next()) {
        ReasonCount reason;
        reason.code = reasons.value(0).toString();
        reason.reason = reasonOfCode(reason.code);
        reason.count = reasons.value(1).toInt();
        figures.reasons << reason;
    }

    const QString finished = condition.isEmpty() ? QStringLiteral(" WHERE result <> 'STARTED'") : QStringLiteral(" AND result <> 'STARTED'");
    QSqlQuery lanes(db);
    if (!runQuery(lanes,
                  QStringLiteral("SELECT station, lane, COUNT(*), %1 FROM attempts%2%3 GROUP BY station, lane"
                                 " ORDER BY station, lane LIMIT %4")
                      .arg(passedSum(), condition, finished)
                      .arg(maxLanes),
                  values, where, error))
        return std::nullopt;
    while (lanes.next())
        figures.lanes << LaneFigures{lanes.value(0).toString(), lanes.value(1).toInt(), lanes.value(2).toInt(),
                                     lanes.value(3).toInt()};

    QSqlQuery files(db);
    if (!runQuery(files,
                  QStringLiteral("SELECT file_name, file_hash, COUNT(*) AS n FROM attempts%1%2 GROUP BY file_name, file_hash"
                                 " ORDER BY n DESC, file_name LIMIT %3")
                      .arg(condition, finished)
                      .arg(maxFiles),
                  values, where, error))
        return std::nullopt;
    while (files.next())
        figures.files << FileUse{files.value(0).toString(), files.value(1).toString(), files.value(2).toInt()};
    return figures;
}

std::optional<QList<StationRecord>> RecordsReader::selectRecords(const QString& sql, const QVariantMap& values,
                                                                 QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (!runQuery(query, sql, values, shownRecordsLocation(location_), error))
        return std::nullopt;
    QList<StationRecord> found;
    while (query.next()) {
        StationRecord record = recordOfRow(query.record());
        // The server gives the instant; SQLite the text with its offset.
        if (postgres_)
            record.time = query.value(QStringLiteral("time")).toDateTime();
        found << record;
    }
    return found;
}

std::optional<QList<StationRecord>> RecordsReader::newest(const RecordFilter& filter, int offset, int limit, QString* error)
{
    if (!ready(error))
        return std::nullopt;
    QVariantMap values;
    const QString condition = whereClause(filter, &values);
    return selectRecords(QStringLiteral("SELECT %1 FROM attempts%2 ORDER BY %3 LIMIT %4 OFFSET %5")
                             .arg(recordColumnList(), condition, timeColumnOrder())
                             .arg(qMax(0, limit))
                             .arg(qMax(0, offset)),
                         values, error);
}

std::optional<QList<StationRecord>> RecordsReader::unitAttempts(const UnitSearch& search, int limit, QString* error)
{
    if (!ready(error))
        return std::nullopt;
    QString condition;
    QVariantMap values{{QStringLiteral(":value"), search.value}};
    switch (search.kind) {
    case UnitSearch::Kind::Address:
        // The address it took, or the one it held when read (a refused or
        // already configured unit).
        condition = QStringLiteral("address = :value OR read_address = :held");
        values.insert(QStringLiteral(":held"), search.value);
        break;
    case UnitSearch::Kind::HardwareNumber:
        condition = QStringLiteral("hardware_number = :value");
        break;
    case UnitSearch::Kind::SoftwareVersion:
        condition = QStringLiteral("software_version = :value");
        break;
    }
    return selectRecords(QStringLiteral("SELECT %1 FROM attempts WHERE %2 ORDER BY %3 LIMIT %4")
                             .arg(recordColumnList(), condition, timeColumnOrder())
                             .arg(qMax(0, limit)),
                         values, error);
}
