#include "records/records_reader.h"

#include "records/hour_counts.h"
#include "records/record_columns.h"
#include "wire/module_parameters.h"

#include <QCoreApplication>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeZone>
#include <algorithm>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString recordColumnList()
{
    return QStringLiteral("id, ") + recordColumnNames().join(QStringLiteral(", "));
}

} // namespace

RecordsReader::RecordsReader(const QString& location, const QString& connectionName)
    : location_(location)
    , connectionName_(connectionName)
    , dialect_(dialectOf(location))
{
}

RecordsReader::~RecordsReader() = default;

bool RecordsReader::open(QString* error)
{
    store_.reset();
    // Looking never writes: a missing file, an empty one or an empty
    // database is said to hold no records, and stays as it was.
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
    if (dialect_.overNetwork && !store_->isReachable()) {
        setError(error, QCoreApplication::translate("RecordsReader", "无法连接记录数据库 %1").arg(shownRecordsLocation(location_)));
        return false;
    }
    return true;
}

QString RecordsReader::whereClause(const RecordFilter& filter, QVariantMap* values) const
{
    QStringList conditions;
    // The time index is on the instant as the dialect compares it.
    const QString time = dialect_.instant.arg(QStringLiteral("time"));
    if (filter.from) {
        conditions << QStringLiteral("%1 >= %2").arg(time, dialect_.instant.arg(QStringLiteral(":from")));
        values->insert(QStringLiteral(":from"), dialect_.instantValue(*filter.from));
    }
    if (filter.to) {
        conditions << QStringLiteral("%1 < %2").arg(time, dialect_.instant.arg(QStringLiteral(":to")));
        values->insert(QStringLiteral(":to"), dialect_.instantValue(*filter.to));
    }
    if (filter.address) {
        conditions << QStringLiteral("address = :address");
        values->insert(QStringLiteral(":address"), int(*filter.address));
    }
    return joinedConditions(conditions + kindConditions(filter, values));
}

// What the attempts and their hour counts both have: station, lane, result, file.
QStringList RecordsReader::kindConditions(const RecordFilter& filter, QVariantMap* values)
{
    QStringList conditions;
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
    if (!filter.fileName.isEmpty()) {
        conditions << QStringLiteral("file_name = :file");
        values->insert(QStringLiteral(":file"), filter.fileName);
    }
    return conditions;
}

QString RecordsReader::joinedConditions(const QStringList& conditions)
{
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

// The rows of a time range are found by the time index first.
QString RecordsReader::attemptsTable(const RecordFilter& filter) const
{
    const bool range = filter.from || filter.to;
    return range ? dialect_.attemptsInTimeRange : QStringLiteral("attempts");
}

QString RecordsReader::timeColumnOrder() const
{
    return dialect_.instant.arg(QStringLiteral("time")) + QStringLiteral(" DESC, id DESC");
}

namespace {

bool runQuery(QSqlQuery& query, const QString& sql, const QVariantMap& values, const QString& where, QString* error)
{
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        setError(error, QCoreApplication::translate("RecordsReader", "读取记录数据库 %1 失败：%2").arg(where, query.lastError().text()));
        return false;
    }
    // Only the values this statement names: passes share their values.
    for (auto value = values.begin(); value != values.end(); ++value) {
        if (sql.contains(value.key()))
            query.bindValue(value.key(), value.value());
    }
    if (query.exec())
        return true;
    const QSqlError failure = query.lastError();
    const QString said = failure.databaseText().isEmpty() ? failure.text() : failure.databaseText();
    setError(error, QCoreApplication::translate("RecordsReader", "读取记录数据库 %1 失败：%2")
                        .arg(where, said.trimmed().section(QLatin1Char('\n'), 0, 0)));
    return false;
}

} // namespace

namespace {

constexpr qint64 hourMs = 3600 * 1000;

} // namespace

// The groups of one or more passes (stretch, station, lane, result, reason,
// file, count), added up into the figures.
class RecordsReader::FigureTally {
public:
    FigureTally(int bucketSeconds, int offset) : offset_(offset) { figures_.bucketSeconds = bucketSeconds; }
    int bucketSeconds() const { return figures_.bucketSeconds; }
    int offset() const { return offset_; }
    // Days are the local calendar's, keyed by their number since 1970-01-01.
    bool days() const { return figures_.bucketSeconds >= 24 * 3600; }

    // False, with the reason, once there are more groups than a pass may bring.
    bool add(QSqlQuery& groups, QString* error);
    // Hours that made units in one pass, when the stretches are days.
    void addWorkingHours(int hours) { workingHours_ += hours; }
    RecordFigures figures();

private:
    RecordFigures figures_;
    QMap<qint64, FigureBucket> buckets_;
    QMap<QString, int> reasons_;
    QMap<QPair<QString, int>, LaneFigures> lanes_;
    QMap<QPair<QString, QString>, int> files_;
    int groupsRead_ = 0;
    int workingHours_ = 0;
    int offset_ = 0;
};

bool RecordsReader::FigureTally::add(QSqlQuery& groups, QString* error)
{
    while (groups.next()) {
        // Figures counted from part of the groups would be wrong, not rough.
        if (++groupsRead_ > RecordsReader::maxGroups) {
            setError(error, QCoreApplication::translate("RecordsReader", "所选记录太杂（超过 %1 组），请缩小时间范围或加条件")
                                .arg(RecordsReader::maxGroups));
            return false;
        }
        const int count = groups.value(7).toInt();
        const std::optional<StationRecord::Result> result = resultOfCode(groups.value(3).toString());
        const bool passed = result == StationRecord::Result::Pass;
        if (result != StationRecord::Result::Pass && result != StationRecord::Result::Fail) {
            figures_.started += count;
            continue;
        }
        (passed ? figures_.passed : figures_.failed) += count;
        FigureBucket& stretch = buckets_[groups.value(0).toLongLong()];
        stretch.units += count;
        stretch.passed += passed ? count : 0;
        if (!passed)
            reasons_[groups.value(4).toString()] += count;
        LaneFigures& lane = lanes_[{groups.value(1).toString(), groups.value(2).toInt()}];
        lane.units += count;
        lane.passed += passed ? count : 0;
        files_[{groups.value(5).toString(), groups.value(6).toString()}] += count;
    }
    return true;
}

RecordFigures RecordsReader::FigureTally::figures()
{
    RecordFigures figures = figures_;
    const QDate epochDay(1970, 1, 1);
    for (auto stretch = buckets_.begin(); stretch != buckets_.end(); ++stretch) {
        stretch->start = days() ? QDateTime(epochDay.addDays(stretch.key()), QTime(0, 0))
                                : QDateTime::fromSecsSinceEpoch(stretch.key() * figures.bucketSeconds - offset_);
        figures.buckets << *stretch;
        if (!days() && stretch->units > 0)
            ++figures.workingHours;
    }
    if (days())
        figures.workingHours = workingHours_;
    for (auto reason = reasons_.begin(); reason != reasons_.end(); ++reason)
        figures.reasons << ReasonCount{reason.key(), reasonOfCode(reason.key()), reason.value()};
    std::stable_sort(figures.reasons.begin(), figures.reasons.end(),
                     [](const ReasonCount& a, const ReasonCount& b) { return a.count > b.count; });
    for (auto lane = lanes_.begin(); lane != lanes_.end(); ++lane) {
        LaneFigures shown = *lane;
        shown.station = lane.key().first;
        shown.lane = lane.key().second;
        figures.lanes << shown;
    }
    for (auto file = files_.begin(); file != files_.end(); ++file)
        figures.files << FileUse{file.key().first, file.key().second, file.value()};
    std::stable_sort(figures.files.begin(), figures.files.end(),
                     [](const FileUse& a, const FileUse& b) { return a.units > b.units; });
    // Bounded for the charts and the report: the newest stretches, the first lanes and files.
    figures.buckets = figures.buckets.mid(qMax<qsizetype>(0, figures.buckets.size() - RecordsReader::maxBuckets));
    figures.lanes = figures.lanes.mid(0, RecordsReader::maxLanes);
    figures.files = figures.files.mid(0, RecordsReader::maxFiles);
    return figures;
}

std::optional<RecordsReader::CountedHours> RecordsReader::countedHours(const RecordFilter& filter, int offset) const
{
    // The counts know no addresses, and their hours are UTC hours: a zone
    // whose offset is no whole hour would see its stretches cut in two.
    if (!store_->keepsHourCounts() || filter.address || offset % 3600 != 0)
        return std::nullopt;
    CountedHours hours;
    if (filter.from) {
        const qint64 from = filter.from->toMSecsSinceEpoch();
        hours.first = from / hourMs + (from % hourMs > 0 ? 1 : 0);
    }
    if (filter.to)
        hours.end = filter.to->toMSecsSinceEpoch() / hourMs;
    if (hours.first && hours.end && *hours.first >= *hours.end)
        return std::nullopt;
    return hours;
}

std::optional<RecordFigures> RecordsReader::figures(const RecordFilter& filter, QString* error)
{
    if (!ready(error))
        return std::nullopt;
    // Hours aligned on the local clock (the offset of the range's start), so
    // hour 08 is 08:00 to 09:00 where the supervisor reads it; days are the
    // local calendar's, 23 or 25 hours long at a change of summer time.
    const int offset = (filter.from ? *filter.from : QDateTime::currentDateTime()).toLocalTime().offsetFromUtc();
    FigureTally tally(bucketSecondsForRange(filter.from, filter.to), offset);
    const std::optional<CountedHours> hours = countedHours(filter, offset);
    if (!hours)
        return countRows(filter, tally, error) ? std::optional(tally.figures()) : std::nullopt;

    // The whole hours from their counts, the part hours at either end from the rows.
    const auto hourStart = [](qint64 hour) { return QDateTime::fromMSecsSinceEpoch(hour * hourMs); };
    if (!countHours(filter, *hours, tally, error))
        return std::nullopt;
    if (filter.from && *filter.from < hourStart(*hours->first)) {
        RecordFilter before = filter;
        before.to = hourStart(*hours->first);
        if (!countRows(before, tally, error))
            return std::nullopt;
    }
    if (filter.to && hourStart(*hours->end) < *filter.to) {
        RecordFilter after = filter;
        after.from = hourStart(*hours->end);
        if (!countRows(after, tally, error))
            return std::nullopt;
    }
    return tally.figures();
}

// The number of the local day since 1970-01-01 of an instant given as SQL
// (a time column, or the start of a counted hour), in the zone this program runs in.
QString RecordsReader::localDayOf(const QString& instant, QVariantMap* values) const
{
    values->insert(QStringLiteral(":zone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    return dialect_.localDay.arg(instant);
}

// One pass over the rows chosen (the time index finds them), counted by
// every key the figures need at once.
bool RecordsReader::countRows(const RecordFilter& filter, FigureTally& tally, QString* error)
{
    QVariantMap values;
    const QString condition = whereClause(filter, &values);
    const QString localSeconds = dialect_.epochSeconds.arg(QStringLiteral("time")) + QStringLiteral(" + :offset");
    const QString hour = dialect_.wholeQuotient.arg(localSeconds, QStringLiteral("3600"));
    const QString stretch = tally.days() ? localDayOf(QStringLiteral("time"), &values)
                                         : dialect_.wholeQuotient.arg(localSeconds, QStringLiteral(":bucket"));
    values.insert(QStringLiteral(":offset"), tally.offset());
    return addGroups(stretch, hour, QStringLiteral("COUNT(*)"), attemptsTable(filter) + condition, values, tally, error);
}

// The same groups from the counts kept per hour, over whole hours.
bool RecordsReader::countHours(const RecordFilter& filter, const CountedHours& hours, FigureTally& tally, QString* error)
{
    QVariantMap values;
    QStringList conditions = kindConditions(filter, &values);
    if (hours.first) {
        conditions << QStringLiteral("hour >= :first");
        values.insert(QStringLiteral(":first"), *hours.first);
    }
    if (hours.end) {
        conditions << QStringLiteral("hour < :end");
        values.insert(QStringLiteral(":end"), *hours.end);
    }
    QString stretch;
    if (tally.days()) {
        stretch = localDayOf(dialect_.instantOfEpochSeconds.arg(QStringLiteral("hour * 3600")), &values);
    } else {
        stretch = QStringLiteral("(hour * 3600 + CAST(:offset AS BIGINT)) / CAST(:bucket AS BIGINT)");
        values.insert(QStringLiteral(":offset"), tally.offset());
    }
    // Counted only where the zone is whole hours from UTC: its hours are these.
    return addGroups(stretch, QStringLiteral("hour"), QStringLiteral("CAST(SUM(attempts) AS BIGINT)"),
                     HourCounts::table + joinedConditions(conditions), values, tally, error);
}

// One grouped pass: the stretch, every key of the figures and the count,
// from the rows selected; over days also the hours that made units.
bool RecordsReader::addGroups(const QString& stretch, const QString& hour, const QString& count, const QString& selected,
                              QVariantMap values, FigureTally& tally, QString* error)
{
    values.insert(QStringLiteral(":bucket"), tally.bucketSeconds());
    QSqlQuery groups(QSqlDatabase::database(connectionName_, false));
    if (!runQuery(groups,
                  QStringLiteral("SELECT %1 AS bucket, station, lane, result, reason_code, file_name, file_hash, %2"
                                 " FROM %3 GROUP BY bucket, station, lane, result, reason_code, file_name, file_hash"
                                 " LIMIT %4")
                      .arg(stretch, count, selected)
                      .arg(maxGroups + 1),
                  values, shownRecordsLocation(location_), error)
        || !tally.add(groups, error))
        return false;
    if (!tally.days())
        return true;
    // Units per hour count the hours that made units, whatever the stretches.
    QSqlQuery working(QSqlDatabase::database(connectionName_, false));
    if (!runQuery(working,
                  QStringLiteral("SELECT COUNT(DISTINCT CASE WHEN result IN ('%1', '%2') THEN %3 END) FROM %4")
                      .arg(resultCode(StationRecord::Result::Pass), resultCode(StationRecord::Result::Fail), hour, selected),
                  values, shownRecordsLocation(location_), error))
        return false;
    tally.addWorkingHours(working.next() ? working.value(0).toInt() : 0);
    return true;
}

std::optional<QList<StationRecord>> RecordsReader::selectRecords(const QString& sql, const QVariantMap& values,
                                                                 QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    if (!runQuery(query, sql, values, shownRecordsLocation(location_), error))
        return std::nullopt;
    QList<StationRecord> found;
    while (query.next()) {
        const QString damage = damagedRowText(query.record());
        if (!damage.isEmpty()) {
            setError(error, damage);
            return std::nullopt;
        }
        found << dialect_.recordOf(query.record());
    }
    return found;
}

std::optional<QList<StationRecord>> RecordsReader::newest(const RecordFilter& filter, int offset, int limit, QString* error)
{
    if (!ready(error))
        return std::nullopt;
    QVariantMap values;
    const QString condition = whereClause(filter, &values);
    return selectRecords(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5 OFFSET %6")
                             .arg(recordColumnList(), attemptsTable(filter), condition, timeColumnOrder())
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
        condition = QStringLiteral("address = :value OR %1 = :held")
                        .arg(QLatin1String(rowOf(ModuleParameter::Address).recordColumn));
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
