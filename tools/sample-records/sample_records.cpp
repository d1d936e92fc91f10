#include "sample_records.h"

#include "records/record_columns.h"
#include "records/sqlite_record_store.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace {

struct SampleLane {
    const char* station;
    int lane;
    int failPerMille;
};

const SampleLane sampleLanes[] = {
    {"line-1-pc", 1, 25}, {"line-1-pc", 2, 30}, {"line-1-pc", 3, 28}, {"line-1-pc", 4, 22},
    {"line-2-pc", 1, 35}, {"line-2-pc", 2, 40}, {"line-2-pc", 3, 110}, {"line-2-pc", 4, 38},
    {"line-3-pc", 1, 45}, {"line-3-pc", 2, 50},
};

struct SampleReason {
    StationReason reason;
    int weight;
};

const SampleReason sampleReasons[] = {
    {StationReason::NoAnswer, 34},        {StationReason::HardwareRefused, 24}, {StationReason::ReadBackDiffers, 14},
    {StationReason::WrongEcho, 11},       {StationReason::BadReply, 9},         {StationReason::NoEcho, 5},
    {StationReason::PortLost, 3},
};

StationReason pickReason(QRandomGenerator& random)
{
    int total = 0;
    for (const SampleReason& r : sampleReasons)
        total += r.weight;
    int pick = int(random.bounded(total));
    for (const SampleReason& r : sampleReasons) {
        if (pick < r.weight)
            return r.reason;
        pick -= r.weight;
    }
    return StationReason::NoAnswer;
}

// Working hours: 08–12, 13–17 and 18–22, every day.
bool isWorkingHour(int hour)
{
    return (hour >= 8 && hour < 12) || (hour >= 13 && hour < 17) || (hour >= 18 && hour < 22);
}

// Slower in the first hour of a block, uneven from unit to unit.
double paceOf(int hour)
{
    return (hour == 8 || hour == 13 || hour == 18) ? 1.4 : (hour >= 18 ? 1.15 : 1.0);
}

// The rows' times, oldest first: walked back from the end through the
// working hours, so that the newest unit is just before the end.
QList<QDateTime> sampleTimes(const SampleRecordsPlan& plan, QRandomGenerator& random)
{
    const double step = double(plan.days) * 12 * 3600 / qMax<qint64>(1, plan.rows);
    QList<QDateTime> times;
    times.reserve(plan.rows);
    // A fixed offset from UTC: the zone's rules are not looked up for every
    // row (a million local times cost a minute), and every row reads alike.
    QDateTime at = plan.end.toOffsetFromUtc(plan.end.offsetFromUtc());
    for (qint64 row = 0; row < plan.rows; ++row) {
        at = at.addMSecs(-qint64(step * paceOf(at.time().hour()) * (0.5 + random.generateDouble()) * 1000));
        while (!isWorkingHour(at.time().hour()))
            at = QDateTime(at.date(), QTime(at.time().hour(), 0)).addMSecs(-1);
        times.append(at);
    }
    std::reverse(times.begin(), times.end());
    return times;
}

// One unit of the sample: its lane, file, outcome and what was read back.
StationRecord sampleRecord(qint64 row, const QDateTime& time, QRandomGenerator& random)
{
    const int laneCount = int(sizeof(sampleLanes) / sizeof(sampleLanes[0]));
    const SampleLane& lane = sampleLanes[random.bounded(laneCount)];
    StationRecord record;
    record.time = time;
    record.station = QString::fromLatin1(lane.station);
    record.lane = lane.lane;
    record.port = QStringLiteral("COM%1").arg(lane.lane);
    record.devicePath = QStringLiteral("/dev/ttyUSB%1").arg(lane.lane - 1);
    record.baudRate = 9600;
    const bool productB = (row / 2000) % 3 == 2;
    record.fileName = productB ? QStringLiteral("product-b.ini") : QStringLiteral("product-a.ini");
    record.fileHash = productB ? QStringLiteral("5d41402abc4b") : QStringLiteral("9f86d081884c");
    record.pool = QStringLiteral("seq:1+1");
    record.durationMs = 900 + random.bounded(600);
    // A bad hour after lunch: line 2's third lane fails three times as often.
    const bool badHour = record.time.time().hour() == 14 && lane.lane == 3 && lane.station[5] == '2';
    const bool failed = int(random.bounded(1000)) < lane.failPerMille * (badHour ? 3 : 1);
    record.result = failed ? StationRecord::Result::Fail : StationRecord::Result::Pass;
    record.reason = failed ? pickReason(random) : StationReason::None;
    record.reasonText = failed ? reasonText(record.reason) : QString();
    const quint16 address = quint16(1 + row % 65535);
    ModuleState back;
    back.hardwareNumber = record.reason == StationReason::HardwareRefused ? 19 : 18;
    back.softwareVersion = 10;
    back[ModuleParameter::Address] = record.reason == StationReason::HardwareRefused ? 1 : address;
    if (record.reason != StationReason::HardwareRefused)
        record.address = address;
    if (record.reason != StationReason::NoAnswer && record.reason != StationReason::PortLost)
        record.readBack = back;
    record.hardwareNumber = back.hardwareNumber;
    record.softwareVersion = back.softwareVersion;
    return record;
}

// "(?, ?, …)" for one row; the server's column types asked for where the
// driver would send another.
QString rowMarks(bool postgres)
{
    QStringList marks;
    for (const QString& name : recordColumnNames())
        marks << (postgres && name == QLatin1String("configured") ? QStringLiteral("CAST(? AS INTEGER) <> 0")
                                                                  : QStringLiteral("?"));
    return QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Every row in one transaction, a prepared insert of up to 400 rows at a time
// (10,000 values, within both databases' bounds).
bool insertSamples(QSqlDatabase db, const SampleRecordsPlan& plan, bool postgres, QString* error)
{
    constexpr int batch = 400;
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QRandomGenerator random(plan.seed);
    const QList<QDateTime> times = sampleTimes(plan, random);
    const QString columns = recordColumnNames().join(QStringLiteral(", "));
    QSqlQuery insert(db);
    int prepared = 0;
    for (qint64 first = 0; first < plan.rows; first += batch) {
        const int rows = int(qMin<qint64>(batch, plan.rows - first));
        if (rows != prepared) {
            QStringList marks;
            for (int n = 0; n < rows; ++n)
                marks << rowMarks(postgres);
            insert.prepare(QStringLiteral("INSERT INTO attempts (%1) VALUES %2").arg(columns, marks.join(QStringLiteral(", "))));
            prepared = rows;
        }
        for (qint64 row = first; row < first + rows; ++row) {
            for (const QVariant& value : recordColumnValues(sampleRecord(row, times.at(row), random)))
                insert.addBindValue(value);
        }
        if (!insert.exec()) {
            *error = insert.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

bool writeSqliteSamples(const QString& path, const SampleRecordsPlan& plan, QString* error)
{
    QFile::remove(path);
    {
        SqliteRecordStore store(path, QStringLiteral("sample-records-schema"));
        if (!store.open(error))
            return false;
    }
    const QString connection = QStringLiteral("sample-records");
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // A sample, not production records: no journal, no sync, and a cache
        // that holds the indexes while a million rows go in.
        QSqlQuery tuning(db);
        if (!db.open() || !tuning.exec(QStringLiteral("PRAGMA journal_mode = DELETE"))
            || !tuning.exec(QStringLiteral("PRAGMA synchronous = OFF"))
            || !tuning.exec(QStringLiteral("PRAGMA cache_size = -262144")))
            *error = db.lastError().text();
        else
            done = insertSamples(db, plan, false, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return done;
}

// Into the store's own connection, emptied first; then the server's
// statistics, as a database in use has them from its autovacuum.
bool writePostgresSamples(const QString& location, const SampleRecordsPlan& plan, QString* error)
{
    const QString connection = QStringLiteral("sample-records-postgres");
    std::unique_ptr<RecordStore> store = createRecordStore(location, connection);
    if (!store->open(error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("TRUNCATE attempts, attempt_hours, taken_addresses, used_addresses, address_pools"))) {
        *error = query.lastError().text();
        return false;
    }
    if (!insertSamples(db, plan, true, error))
        return false;
    if (!query.exec(QStringLiteral("ANALYZE"))) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

} // namespace

bool writeSampleRecords(const QString& location, const SampleRecordsPlan& plan, QString* error)
{
    return isPostgresLocation(location) ? writePostgresSamples(location, plan, error)
                                        : writeSqliteSamples(location, plan, error);
}
