// The station's records in a real SQLite file: the schema, address pools
// that never hand out an address twice (lanes in threads, stations in
// processes, a station killed in the middle), and the records read back.
#include "records/record_store.h"
#include "records/sqlite_record_store.h"
#include "support/test_seed.h"
#include "support/unprivileged_run.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QtTest>

#include <atomic>

using Addresses = QList<quint16>;

namespace {

// The claiming program the test runs beside itself, named by CTest.
QString probePath()
{
    return qEnvironmentVariable("CARRIER_RECORD_CLAIM_PROBE");
}

StationRecord attempt(const QString& station = QStringLiteral("station-1"), int lane = 1)
{
    StationRecord record;
    record.time = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 0, 250), QTimeZone(8 * 3600));
    record.station = station;
    record.lane = lane;
    record.port = QStringLiteral("COM%1").arg(lane);
    record.devicePath = QStringLiteral("/dev/ttyUSB%1").arg(lane - 1);
    record.adapterSerial = QStringLiteral("A10K3Z");
    record.baudRate = 9600;
    record.fileName = QStringLiteral("product-a.ini");
    record.fileHash = QStringLiteral("3fa2b1c0d9e8");
    return record;
}

AddressPolicy sequence(int start = 1, int step = 1)
{
    AddressPolicy policy;
    policy.start = quint16(start);
    policy.step = step;
    return policy;
}

AddressPolicy perUnit()
{
    AddressPolicy policy;
    policy.kind = AddressPolicy::Kind::PerUnit;
    return policy;
}

AddressPolicy list(const QList<quint16>& addresses)
{
    AddressPolicy policy;
    policy.kind = AddressPolicy::Kind::List;
    policy.list = addresses;
    return policy;
}

constexpr AddressClaim::Outcome Taken = AddressClaim::Outcome::Taken;
constexpr AddressClaim::Outcome AlreadyUsed = AddressClaim::Outcome::AlreadyUsed;
constexpr AddressClaim::Outcome Exhausted = AddressClaim::Outcome::Exhausted;

// One claim and what it must give.
struct ClaimStep {
    QString file;
    AddressPolicy policy;
    QString space;
    std::optional<quint16> typed;
    AddressClaim::Outcome outcome;
    quint16 address;
};

// A store on a file of the test's folder, opened.
std::unique_ptr<SqliteRecordStore> openStore(const QString& path, const QString& connection = QStringLiteral("test"))
{
    auto store = std::make_unique<SqliteRecordStore>(path, connection);
    QString error;
    if (!store->open(&error))
        qWarning("%s", qPrintable(error));
    return store;
}

// Claims until the pool says anything but Taken; the addresses taken, in order.
Addresses claimAll(RecordStore& store, const AddressPolicy& policy, AddressClaim* last = nullptr)
{
    Addresses taken;
    for (;;) {
        const AddressClaim claim = store.claimAddress(attempt(), policy, std::nullopt);
        if (claim.outcome != AddressClaim::Outcome::Taken) {
            if (last)
                *last = claim;
            return taken;
        }
        taken << claim.address;
    }
}

// A connection of the test's own, to look at the file behind the store's back.
class RawFile {
public:
    explicit RawFile(const QString& path) : name_(QStringLiteral("raw-%1").arg(++count_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        db.open();
    }
    ~RawFile()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QVariant value(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(name_));
        if (!query.exec(sql) || !query.next()) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
            return QVariant();
        }
        return query.value(0);
    }
    bool exec(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(name_));
        return query.exec(sql);
    }

private:
    QString name_;
    static inline int count_ = 0;
};

// A store as version 1 of the program left it, pools named after the module
// file and its policy, one address in two pools.
const char* const versionOneStore[] = {
    "CREATE TABLE schema_info (version INTEGER NOT NULL)",
    "INSERT INTO schema_info VALUES (1)",
    "CREATE TABLE attempts (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, station TEXT, lane INTEGER,"
    " port TEXT, device_path TEXT, adapter_serial TEXT, baud_rate INTEGER, address INTEGER, type_code INTEGER,"
    " length_code INTEGER, line_baud_code INTEGER, serial_baud_code INTEGER, frequency_code INTEGER,"
    " read_address INTEGER, hardware_number INTEGER, software_version INTEGER, configured INTEGER, file_name TEXT,"
    " file_hash TEXT, pool TEXT, result TEXT NOT NULL CHECK (result IN ('STARTED', 'PASS', 'FAIL')),"
    " reason_code TEXT, reason_text TEXT, duration_ms INTEGER)",
    "CREATE INDEX attempts_address ON attempts (address)",
    "CREATE INDEX attempts_time ON attempts (julianday(time))",
    "CREATE INDEX attempts_station_result ON attempts (station, result)",
    "CREATE TABLE address_pools (name TEXT PRIMARY KEY, policy TEXT NOT NULL, next_index INTEGER NOT NULL)",
    "CREATE TABLE used_addresses (pool TEXT NOT NULL, address INTEGER NOT NULL,"
    " attempt_id INTEGER NOT NULL REFERENCES attempts (id), PRIMARY KEY (pool, address))",
    "INSERT INTO attempts (time, station, lane, address, file_name, pool, result) VALUES"
    " ('2026-03-01T08:00:00.000+08:00', 'line-1', 1, 1, 'product-a.ini', 'product-a.ini#seq:1+1', 'PASS'),"
    " ('2026-03-01T08:01:00.000+08:00', 'line-1', 1, 2, 'product-a.ini', 'product-a.ini#seq:1+1', 'PASS'),"
    " ('2026-03-01T09:00:00.000+08:00', 'line-1', 1, 1, 'prod-copy.ini', 'prod-copy.ini#seq:1+1', 'PASS'),"
    " ('2026-03-01T09:05:00.000+08:00', 'line-1', 1, 5, 'product-a.ini', 'product-a.ini#typed', 'FAIL'),"
    " ('2026-03-01T09:06:00.000+08:00', 'line-1', 1, NULL, 'product-a.ini', 'product-a.ini#seq:1+1', 'FAIL')",
    "INSERT INTO used_addresses VALUES ('product-a.ini#seq:1+1', 1, 1), ('product-a.ini#seq:1+1', 2, 2),"
    " ('prod-copy.ini#seq:1+1', 1, 3), ('product-a.ini#typed', 5, 4)",
    "INSERT INTO address_pools VALUES ('product-a.ini#seq:1+1', 'seq:1+1', 2), ('prod-copy.ini#seq:1+1', 'seq:1+1', 1),"
    " ('product-a.ini#typed', 'typed', 0)",
};

} // namespace

Q_DECLARE_METATYPE(ClaimStep)

class SqliteRecordStoreTest : public QObject {
    Q_OBJECT
private slots:
    void schemaCreatedThenReopened();
    void newerSchemaRefused();
    void unusableFilesRefused_data();
    void unusableFilesRefused();
    void readOnlyPlacesRefused();
    void locationsChooseTheStore();
    void sequenceStepsToItsEnd();
    void listTakenInItsOrder();
    void typedAddressTakenOnce();
    void oneAddressSpacePerStore_data();
    void oneAddressSpacePerStore();
    void olderStoreReadAsOneSpace();
    void damagedStoreRefused_data();
    void damagedStoreRefused();
    void unknownVersionRefused_data();
    void unknownVersionRefused();
    void lookingLeavesOlderStoresAsTheyAre_data();
    void lookingLeavesOlderStoresAsTheyAre();
    void damageUnderARunningStoreNamed_data();
    void damageUnderARunningStoreNamed();
    void storeReplacedUnderneath_data();
    void storeReplacedUnderneath();
    void recordsReadBackWhole();
    void finishedOnlyOnce();
    void interruptedAttemptsClosed();
    void recordsSelected();
    void lanesInThreadsNeverShareAnAddress();
    void stationsInProcessesNeverShareAnAddress();
    void killedStationLosesNothing();

private:
    QTemporaryDir folder_;
};

void SqliteRecordStoreTest::schemaCreatedThenReopened()
{
    const QString path = folder_.filePath("schema.sqlite");
    qint64 id = 0;
    {
        auto store = openStore(path);
        QVERIFY(store->isReachable());
        const AddressClaim claim = store->claimAddress(attempt(), sequence(), std::nullopt);
        QCOMPARE(claim.outcome, AddressClaim::Outcome::Taken);
        id = claim.recordId;
        // What keeps a committed row through a power cut.
        QSqlQuery pragma(QSqlDatabase::database("test"));
        QVERIFY(pragma.exec("PRAGMA synchronous") && pragma.next());
        QCOMPARE(pragma.value(0).toInt(), 2); // FULL
        QVERIFY(pragma.exec("PRAGMA journal_mode") && pragma.next());
        QCOMPARE(pragma.value(0).toString(), QStringLiteral("wal"));
    }
    RawFile raw(path);
    QCOMPARE(raw.value("SELECT group_concat(version) FROM schema_info").toString(), QStringLiteral("3"));
    QCOMPARE(raw.value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                       "('attempts', 'address_pools', 'used_addresses', 'taken_addresses', 'schema_info')").toInt(), 5);
    QCOMPARE(raw.value("SELECT length(store_id) FROM schema_info").toInt(), 36);

    auto again = openStore(path);
    QVERIFY(again->isReachable());
    QString error;
    const QList<StationRecord> rows = again->records({}, &error);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().id, id);
    QCOMPARE(rows.first().result, StationRecord::Result::Started);
    QCOMPARE(again->claimAddress(attempt(), sequence(), std::nullopt).address, quint16(2));
    QCOMPARE(raw.value("SELECT count(*) FROM schema_info").toInt(), 1);
}

void SqliteRecordStoreTest::newerSchemaRefused()
{
    const QString path = folder_.filePath("newer.sqlite");
    openStore(path).reset();
    {
        RawFile raw(path);
        QVERIFY(raw.exec("UPDATE schema_info SET version = 4"));
    }
    SqliteRecordStore store(path, "newer");
    QString error;
    QVERIFY(!store.open(&error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains("版本为 4") && error.contains("新版本的程序"),
             qPrintable(error));
    QVERIFY(!store.isReachable());
    const AddressClaim claim = store.claimAddress(attempt(), sequence(), std::nullopt);
    QCOMPARE(claim.outcome, AddressClaim::Outcome::Unavailable);
    QVERIFY(!claim.error.isEmpty());

    // A lane tries again later on the same store; the file is usable again.
    {
        RawFile raw(path);
        QVERIFY(raw.exec("UPDATE schema_info SET version = 3"));
    }
    QTest::failOnWarning(QRegularExpression("."));
    QVERIFY2(store.open(&error), qPrintable(error));
    QCOMPARE(store.claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Taken);
}

void SqliteRecordStoreTest::unusableFilesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("text file") << "notes.txt" << QByteArray("地址 1..100, 这不是数据库\n").repeated(200)
                               << "不是 SQLite 数据库文件";
    QTest::newRow("missing folder") << "no-such-folder/records.sqlite" << QByteArray() << "文件夹";
    QTest::newRow("a folder") << "folder.sqlite/" << QByteArray() << "不是文件";
    QTest::newRow("another program's database") << "other.sqlite" << QByteArray() << "其他程序的数据库";
}

void SqliteRecordStoreTest::unusableFilesRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QString path = folder_.filePath(name);
    if (name.endsWith('/')) {
        QVERIFY(QDir().mkpath(path));
        path.chop(1);
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else if (name.startsWith("other")) {
        RawFile raw(path);
        QVERIFY(raw.exec("CREATE TABLE customers (name TEXT)"));
    }
    SqliteRecordStore store(path, "unusable");
    QString error;
    QVERIFY(!store.open(&error));
    QVERIFY2(error.contains(message), qPrintable(error));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void SqliteRecordStoreTest::readOnlyPlacesRefused()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    QTemporaryDir place;
    const QString path = QDir(place.path()).filePath("records.sqlite");
    openStore(path).reset();
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    SqliteRecordStore readOnlyFile(path, "read-only file");
    QString error;
    QVERIFY(!readOnlyFile.open(&error));
    QVERIFY2(error.contains("只读"), qPrintable(error));

    const QString folder = QDir(place.path()).filePath("closed");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    SqliteRecordStore closedFolder(QDir(folder).filePath("records.sqlite"), "closed folder");
    QVERIFY(!closedFolder.open(&error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(folder)) && error.contains("不可写入"), qPrintable(error));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void SqliteRecordStoreTest::locationsChooseTheStore()
{
    // Nothing chosen: the machine's file, whoever runs the station and
    // whatever their home (or none).
    const QByteArray chosenDefault = qgetenv("CARRIER_STATION_RECORDS");
    const QByteArray home = qgetenv("HOME");
    qunsetenv("CARRIER_STATION_RECORDS");
    qunsetenv("HOME");
#ifdef Q_OS_WIN
    QVERIFY(defaultRecordsPath().endsWith(QStringLiteral("/carrier-config/station-records.sqlite")));
#else
    QCOMPARE(defaultRecordsPath(), QStringLiteral("/var/lib/carrier-config/station-records.sqlite"));
#endif
    qputenv("HOME", home);
    // Made by the first station, writable by the folder's group (the
    // operators): here a folder of the test's own stands in for /var/lib.
    QTemporaryDir machine;
    const QString expected = QDir(machine.path()).filePath("carrier-config/station-records.sqlite");
    qputenv("CARRIER_STATION_RECORDS", expected.toLocal8Bit());
    QCOMPARE(defaultRecordsPath(), expected);
    {
        std::unique_ptr<RecordStore> store = createRecordStore(QString(), "default");
        QString error;
        QVERIFY2(store->open(&error), qPrintable(error));
        QVERIFY(store->wasCreated());
        QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Taken);
    }
    QVERIFY(QFileInfo(expected).isFile());
    QVERIFY(QFileInfo(expected).permissions().testFlag(QFileDevice::WriteGroup));
    if (chosenDefault.isNull())
        qunsetenv("CARRIER_STATION_RECORDS");
    else
        qputenv("CARRIER_STATION_RECORDS", chosenDefault);

    // A path: that file.
    const QString chosen = folder_.filePath("chosen.sqlite");
    {
        std::unique_ptr<RecordStore> store = createRecordStore(chosen, "chosen");
        QString error;
        QVERIFY2(store->open(&error), qPrintable(error));
    }
    QVERIFY(QFileInfo(chosen).isFile());

    // A server: never taken for a file name.
    for (const QString& server : {QStringLiteral("postgresql://station@db.example:5432/records"),
                                  QStringLiteral("postgres://station@db.example/records")}) {
        QVERIFY(isPostgresLocation(server));
        QVERIFY(!dynamic_cast<SqliteRecordStore*>(createRecordStore(server, "server").get()));
    }
    QVERIFY(!isPostgresLocation(chosen));
}

void SqliteRecordStoreTest::sequenceStepsToItsEnd()
{
    auto store = openStore(folder_.filePath("sequence.sqlite"));
    const AddressPolicy policy = sequence(65500, 7);
    QCOMPARE(store->peekNextAddress(policy, QString()), std::optional<quint16>(65500));
    AddressClaim last;
    const Addresses taken = claimAll(*store, policy, &last);
    QCOMPARE(taken, (Addresses{65500, 65507, 65514, 65521, 65528, 65535}));
    QCOMPARE(last.outcome, AddressClaim::Outcome::Exhausted);
    QCOMPARE(store->claimAddress(attempt(), policy, std::nullopt).outcome, AddressClaim::Outcome::Exhausted);
    QCOMPARE(store->peekNextAddress(policy, QString()), std::nullopt);

    // Every taken address is an attempt of its own, Started, with its policy.
    QString error;
    const QList<StationRecord> rows = store->records({}, &error);
    QCOMPARE(rows.size(), taken.size());
    for (int n = 0; n < rows.size(); ++n) {
        QCOMPARE(rows[n].address, std::optional<quint16>(taken[n]));
        QCOMPARE(rows[n].pool, QStringLiteral("seq:65500+7"));
        QCOMPARE(rows[n].addressSpace, QString());
        QCOMPARE(rows[n].result, StationRecord::Result::Started);
    }
}

void SqliteRecordStoreTest::listTakenInItsOrder()
{
    const QString path = folder_.filePath("list.sqlite");
    AddressPolicy policy;
    policy.kind = AddressPolicy::Kind::List;
    policy.list = {300, 12, 65535, 7};
    {
        auto store = openStore(path);
        QCOMPARE(store->claimAddress(attempt(), policy, std::nullopt).address, quint16(300));
        QCOMPARE(store->claimAddress(attempt(), policy, std::nullopt).address, quint16(12));
    }
    // A later run resumes after the last address taken.
    auto store = openStore(path);
    QCOMPARE(store->peekNextAddress(policy, QString()), std::optional<quint16>(65535));
    AddressClaim last;
    QCOMPARE(claimAll(*store, policy, &last), (Addresses{65535, 7}));
    QCOMPARE(last.outcome, AddressClaim::Outcome::Exhausted);
}

void SqliteRecordStoreTest::typedAddressTakenOnce()
{
    auto store = openStore(folder_.filePath("typed.sqlite"));
    AddressPolicy policy;
    policy.kind = AddressPolicy::Kind::PerUnit;
    const AddressClaim first = store->claimAddress(attempt(), policy, quint16(4711));
    QCOMPARE(first.outcome, AddressClaim::Outcome::Taken);
    QCOMPARE(first.address, quint16(4711));
    QCOMPARE(store->claimAddress(attempt(), policy, quint16(4712)).outcome, AddressClaim::Outcome::Taken);

    // Scanned twice, even after the first unit failed: refused, nothing recorded.
    StationRecord failed = attempt();
    failed.id = first.recordId;
    failed.address = 4711;
    failed.result = StationRecord::Result::Fail;
    failed.reason = StationReason::NoEcho;
    QString error;
    QVERIFY2(store->finishRecord(failed, &error), qPrintable(error));
    const AddressClaim again = store->claimAddress(attempt(), policy, quint16(4711));
    QCOMPARE(again.outcome, AddressClaim::Outcome::AlreadyUsed);
    QCOMPARE(again.address, quint16(4711));
    QCOMPARE(again.recordId, 0);
    // Said with the unit it went to.
    QVERIFY(again.earlier);
    QCOMPARE(again.earlier->id, first.recordId);
    QCOMPARE(again.earlier->station, QStringLiteral("station-1"));
    QCOMPARE(again.earlier->time, attempt().time);
    QCOMPARE(again.earlier->result, StationRecord::Result::Fail);
    QCOMPARE(store->records({}, &error).size(), 2);

    const AddressClaim none = store->claimAddress(attempt(), policy, std::nullopt);
    QCOMPARE(none.outcome, AddressClaim::Outcome::Unavailable);
    QVERIFY(!none.error.isEmpty());
    QCOMPARE(store->peekNextAddress(policy, QString()), std::nullopt);
}

void SqliteRecordStoreTest::oneAddressSpacePerStore_data()
{
    QTest::addColumn<QList<ClaimStep>>("steps");
    const AddressPolicy typed = perUnit();
    QTest::newRow("policy changed") << QList<ClaimStep>{
        {"product-a.ini", sequence(1, 1), {}, {}, Taken, 1},
        {"product-a.ini", sequence(1, 1), {}, {}, Taken, 2},
        {"product-a.ini", sequence(1, 2), {}, {}, Taken, 3},
        {"product-a.ini", sequence(1, 2), {}, {}, Taken, 5},
        {"product-a.ini", sequence(1, 1), {}, {}, Taken, 4},
        {"product-a.ini", sequence(2, 1), {}, {}, Taken, 6},
    };
    QTest::newRow("file copied and renamed") << QList<ClaimStep>{
        {"product-a.ini", sequence(), {}, {}, Taken, 1},
        {"prod-copy.ini", sequence(), {}, {}, Taken, 2},
        {"product-b.ini", sequence(), {}, {}, Taken, 3},
        {"product-a.ini", sequence(), {}, {}, Taken, 4},
    };
    QTest::newRow("typed addresses used by a sequence") << QList<ClaimStep>{
        {"product-a.ini", sequence(), {}, {}, Taken, 1},
        {"product-a.ini", sequence(), {}, {}, Taken, 2},
        {"product-a.ini", typed, {}, 1, AlreadyUsed, 1},
        {"product-b.ini", typed, {}, 2, AlreadyUsed, 2},
        {"product-a.ini", typed, {}, 3, Taken, 3},
        {"product-a.ini", sequence(), {}, {}, Taken, 4},
    };
    QTest::newRow("list extended after it ran out") << QList<ClaimStep>{
        {"product-a.ini", list({10, 11}), {}, {}, Taken, 10},
        {"product-a.ini", list({10, 11}), {}, {}, Taken, 11},
        {"product-a.ini", list({10, 11}), {}, {}, Exhausted, 0},
        {"product-a.ini", list({10, 11, 12, 13}), {}, {}, Taken, 12},
        {"product-a.ini", list({10, 11, 12, 13}), {}, {}, Taken, 13},
        {"product-a.ini", list({10, 11, 12, 13}), {}, {}, Exhausted, 0},
        {"product-a.ini", sequence(10), {}, {}, Taken, 14},
    };
    QTest::newRow("named space is a range of its own") << QList<ClaimStep>{
        {"product-a.ini", sequence(), {}, {}, Taken, 1},
        {"product-a.ini", sequence(), "meters", {}, Taken, 1},
        {"product-b.ini", sequence(), "meters", {}, Taken, 2},
        {"product-a.ini", typed, "meters", 2, AlreadyUsed, 2},
        {"product-a.ini", typed, {}, 2, Taken, 2},
        {"product-a.ini", sequence(), {}, {}, Taken, 3},
    };
}

// Whatever the file, the policy or the list, an address goes into one unit
// of a store (or of a named space in it).
void SqliteRecordStoreTest::oneAddressSpacePerStore()
{
    QFETCH(QList<ClaimStep>, steps);
    auto store = openStore(folder_.filePath(QStringLiteral("space-%1.sqlite").arg(QTest::currentDataTag())));
    for (int n = 0; n < steps.size(); ++n) {
        const ClaimStep& step = steps.at(n);
        StationRecord record = attempt();
        record.fileName = step.file;
        record.addressSpace = step.space;
        const AddressClaim claim = store->claimAddress(record, step.policy, step.typed);
        const QString where = QStringLiteral("step %1: %2").arg(n + 1).arg(claim.error);
        QVERIFY2(claim.outcome == step.outcome, qPrintable(where));
        if (step.outcome != Exhausted)
            QVERIFY2(claim.address == step.address, qPrintable(where + QStringLiteral(" got %1").arg(claim.address)));
    }
    QString error;
    QVERIFY(store->reusedAddresses(&error).isEmpty());
    QVERIFY(error.isEmpty());
}

// Rows of older records stay; every address they took is used, and an
// address they gave two units is reported, not hidden.
void SqliteRecordStoreTest::olderStoreReadAsOneSpace()
{
    const QString path = folder_.filePath("version-1.sqlite");
    {
        RawFile raw(path);
        for (const char* statement : versionOneStore)
            QVERIFY2(raw.exec(QString::fromLatin1(statement)), statement);
    }
    auto store = openStore(path);
    QVERIFY(store->isReachable());
    QVERIFY(!store->wasCreated());
    QString error;
    QCOMPARE(store->records({}, &error).size(), 5);
    const std::optional<QSet<quint16>> used = store->usedAddresses(QString(), &error);
    QVERIFY2(used, qPrintable(error));
    QCOMPARE(*used, (QSet<quint16>{1, 2, 5}));

    const QList<StationRecord> reused = store->reusedAddresses(&error);
    QCOMPARE(reused.size(), 2);
    for (const StationRecord& r : reused)
        QCOMPARE(r.address, std::optional<quint16>(1));
    QCOMPARE(reused.at(0).fileName, QStringLiteral("product-a.ini"));
    QCOMPARE(reused.at(1).fileName, QStringLiteral("prod-copy.ini"));

    // Any policy, any file: the next free address of the one space.
    StationRecord copy = attempt();
    copy.fileName = QStringLiteral("prod-copy.ini");
    QCOMPARE(store->claimAddress(copy, sequence(), std::nullopt).address, quint16(3));
    QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).address, quint16(4));
    QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).address, quint16(6));
    QCOMPARE(store->claimAddress(attempt(), perUnit(), quint16(5)).outcome, AddressClaim::Outcome::AlreadyUsed);
    QCOMPARE(store->reusedAddresses(&error).size(), 2);
    RawFile raw(path);
    QCOMPARE(raw.value("SELECT version FROM schema_info").toInt(), 3);
}

void SqliteRecordStoreTest::damagedStoreRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("named");
    QTest::newRow("attempts renamed") << "ALTER TABLE attempts RENAME TO attempts_2025" << "table attempts";
    // (SQLite will not drop a column that the hour counts' triggers read.)
    QTest::newRow("column dropped") << "ALTER TABLE attempts DROP COLUMN duration_ms" << "column attempts.duration_ms";
    QTest::newRow("used addresses dropped") << "DROP TABLE taken_addresses" << "table taken_addresses";
    QTest::newRow("structure information dropped") << "DROP TABLE schema_info" << "table schema_info";
}

// A table or a column gone: refused at open, naming it, nothing written.
void SqliteRecordStoreTest::damagedStoreRefused()
{
    QFETCH(QString, damage);
    QFETCH(QString, named);
    const QString path = folder_.filePath(QStringLiteral("damaged-%1.sqlite").arg(QTest::currentDataTag()));
    {
        auto store = openStore(path);
        QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Taken);
    }
    {
        RawFile raw(path);
        QVERIFY(raw.exec(damage));
    }
    SqliteRecordStore store(path, "damaged");
    QString error;
    QVERIFY(!store.open(&error));
    QVERIFY2(error.contains(named), qPrintable(error));
    QCOMPARE(store.claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Unavailable);
}

void SqliteRecordStoreTest::unknownVersionRefused_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("text") << "'abc'";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-2";
    QTest::newRow("fraction") << "2.5";
}

// A version this program never wrote is damage, said as such; nothing is
// made or changed on the strength of it.
void SqliteRecordStoreTest::unknownVersionRefused()
{
    QFETCH(QString, version);
    const QString path = folder_.filePath(QStringLiteral("version-%1.sqlite").arg(QTest::currentDataTag()));
    {
        auto store = openStore(path);
        QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Taken);
    }
    {
        RawFile raw(path);
        QVERIFY(raw.exec(QStringLiteral("UPDATE schema_info SET version = %1").arg(version)));
    }
    for (const bool looking : {false, true}) {
        SqliteRecordStore store(path, "unknown version");
        QString error;
        QVERIFY(!(looking ? store.openForReading(&error) : store.open(&error)));
        QVERIFY2(error.contains(QStringLiteral("结构版本“%1”无法识别").arg(QString(version).remove('\''))),
                 qPrintable(error));
    }
    RawFile raw(path);
    QCOMPARE(raw.value("SELECT count(*) FROM attempts").toInt(), 1);
}

void SqliteRecordStoreTest::lookingLeavesOlderStoresAsTheyAre_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("read");
    QTest::newRow("version 1: read as version 2 shows it") << 1 << true;
    QTest::newRow("version 2: read as it is") << 2 << true;
    QTest::newRow("version 3") << 3 << true;
}

// Looking changes no store, even one this user may write: an older one is
// read as it is, never called damaged.
void SqliteRecordStoreTest::lookingLeavesOlderStoresAsTheyAre()
{
    QFETCH(int, version);
    QFETCH(bool, read);
    const QString path = folder_.filePath(QStringLiteral("looked-at-%1.sqlite").arg(version));
    {
        RawFile raw(path);
        for (const char* statement : versionOneStore)
            QVERIFY2(raw.exec(QString::fromLatin1(statement)), statement);
    }
    if (version > 1) {
        auto store = openStore(path, "upgrading");
        QVERIFY(store->isReachable());
    }
    if (version == 2) {
        RawFile raw(path);
        for (const char* statement :
             {"DROP TRIGGER attempt_hours_on_insert", "DROP TRIGGER attempt_hours_on_update",
              "DROP TRIGGER attempt_hours_on_delete", "DROP TABLE attempt_hours", "DROP INDEX attempts_station_time",
              "UPDATE schema_info SET version = 2"})
            QVERIFY2(raw.exec(QString::fromLatin1(statement)), statement);
    }
    const QString tables = QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master ORDER BY name)");
    QString before;
    {
        RawFile raw(path);
        before = raw.value(tables).toString();
    }

    SqliteRecordStore store(path, "looking");
    QString error;
    QCOMPARE(store.openForReading(&error), read);
    if (read) {
        QCOMPARE(store.records({}, &error).size(), 5);
        QCOMPARE(store.keepsHourCounts(), version == 3);
        // One space: the address two pools gave went into two units.
        const QList<StationRecord> reused = store.reusedAddresses(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(reused.size(), 2);
        QVERIFY(store.isReachable());
    } else {
        QVERIFY2(error.contains(QStringLiteral("结构版本为 1，是旧版本")) && !error.contains(QStringLiteral("恢复备份")),
                 qPrintable(error));
    }
    RawFile raw(path);
    QCOMPARE(raw.value("SELECT version FROM schema_info").toInt(), version);
    QCOMPARE(raw.value(tables).toString(), before);
}

void SqliteRecordStoreTest::damageUnderARunningStoreNamed_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("named");
    QTest::newRow("column dropped") << "ALTER TABLE attempts DROP COLUMN duration_ms" << "column attempts.duration_ms";
    QTest::newRow("pools dropped") << "DROP TABLE address_pools" << "table address_pools";
    QTest::newRow("used addresses dropped") << "DROP TABLE taken_addresses" << "table taken_addresses";
}

// Damage done while a station runs is named on the next change, and the
// store is not back (the lane stays paused) until it is mended.
void SqliteRecordStoreTest::damageUnderARunningStoreNamed()
{
    QFETCH(QString, damage);
    QFETCH(QString, named);
    const QString path = folder_.filePath(QStringLiteral("damaged-running-%1.sqlite").arg(QTest::currentDataTag()));
    auto store = openStore(path, "running");
    QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Taken);
    {
        RawFile raw(path);
        QVERIFY(raw.exec(damage));
    }
    const AddressClaim claim = store->claimAddress(attempt(), sequence(), std::nullopt);
    QCOMPARE(claim.outcome, AddressClaim::Outcome::Unavailable);
    QVERIFY2(claim.error.contains(named) && !claim.error.contains(QStringLiteral("Parameter count")),
             qPrintable(claim.error));
    if (named.startsWith(QLatin1String("column attempts"))) {
        QString error;
        QCOMPARE(store->insertRecord(attempt(), &error), qint64(0));
        QVERIFY2(error.contains(named), qPrintable(error));
    }
    QVERIFY(!store->isReachable());
    QVERIFY(!store->isReachable());
}

void SqliteRecordStoreTest::storeReplacedUnderneath_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("said");
    QTest::newRow("deleted") << "delete" << "已被删除";
    QTest::newRow("deleted and made again") << "new store" << "已被另一个文件替换";
    QTest::newRow("another file moved in") << "moved in" << "已被另一个文件替换";
    QTest::newRow("overwritten with garbage") << "garbage" << "不再是 SQLite 数据库";
}

// Every commit checks it still writes the store it opened: else nothing is
// written, there or anywhere, and the store says why.
void SqliteRecordStoreTest::storeReplacedUnderneath()
{
    QFETCH(QString, change);
    QFETCH(QString, said);
    QTemporaryDir place;
    const QString path = QDir(place.path()).filePath("records.sqlite");
    auto store = openStore(path, "replaced");
    const AddressClaim first = store->claimAddress(attempt(), sequence(), std::nullopt);
    QCOMPARE(first.outcome, AddressClaim::Outcome::Taken);
    QVERIFY(store->isStoreOpened());

    const QString other = QDir(place.path()).filePath("other.sqlite");
    if (change != QLatin1String("delete") && change != QLatin1String("garbage")) {
        auto made = openStore(other, "other");
        QVERIFY(made->isReachable());
    }
    if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("new store")) {
        QVERIFY(QFile::remove(path));
        auto made = openStore(path, "made again");
        QVERIFY(made->wasCreated());
    } else if (change == QLatin1String("moved in")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
    } else if (change == QLatin1String("garbage")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QByteArray(8192, '\x5a')) == 8192);
    }

    QVERIFY(!store->isStoreOpened());
    QVERIFY(!store->isReachable());
    const AddressClaim next = store->claimAddress(attempt(), sequence(), std::nullopt);
    QCOMPARE(next.outcome, AddressClaim::Outcome::Unavailable);
    QVERIFY2(next.error.contains(said), qPrintable(next.error));
    QString error;
    QCOMPARE(store->insertRecord(attempt(), &error), 0);
    StationRecord finished = attempt();
    finished.id = first.recordId;
    finished.address = first.address;
    finished.result = StationRecord::Result::Pass;
    QVERIFY(!store->finishRecord(finished, &error));
    QCOMPARE(store->closeInterrupted("station-1", &error), -1);

    // Whatever is at the path now got nothing from this store after the
    // change. (SQLite may read the old journal beside it into it: that
    // first attempt, never a later one.)
    if (QFileInfo::exists(path) && change != QLatin1String("garbage")) {
        RawFile raw(path);
        QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM attempts WHERE id <> %1").arg(first.recordId)).toInt(), 0);
    }
}

void SqliteRecordStoreTest::recordsReadBackWhole()
{
    auto store = openStore(folder_.filePath("whole.sqlite"));
    StationRecord started = attempt();
    started.reasonText = "";
    const AddressClaim claim = store->claimAddress(started, sequence(), std::nullopt);
    QCOMPARE(claim.outcome, AddressClaim::Outcome::Taken);

    StationRecord finished = attempt();
    finished.id = claim.recordId;
    finished.address = claim.address;
    finished.pool = sequence().poolPolicy();
    ModuleState back;
    back.typeCode = 0x01;
    back.lengthCode = 0x20;
    back.lineBaudCode = 0x06;
    back.serialBaudCode = 0x04;
    back.frequencyCode = 0x0C;
    back.address = 1;
    back.hardwareNumber = 19;
    back.softwareVersion = 12;
    finished.readBack = back;
    finished.hardwareNumber = 19;
    finished.softwareVersion = 12;
    finished.result = StationRecord::Result::Fail;
    finished.reason = StationReason::ReadBackDiffers;
    finished.reasonText = reasonText(StationReason::ReadBackDiffers) + ", \"频点\"\n第二行";
    finished.durationMs = 1234;
    QString error;
    QVERIFY2(store->finishRecord(finished, &error), qPrintable(error));

    // A refused unit: no address, what was read, a time in another zone.
    StationRecord refused = attempt("station-2", 3);
    refused.time = QDateTime(QDate(2026, 12, 16), QTime(1, 2, 3, 4), QTimeZone::utc());
    ModuleState read;
    read.configured = false;
    read.hardwareNumber = 99;
    refused.readBack = read;
    refused.hardwareNumber = 99;
    refused.softwareVersion = read.softwareVersion;
    refused.result = StationRecord::Result::Fail;
    refused.reason = StationReason::HardwareRefused;
    refused.reasonText = reasonText(StationReason::HardwareRefused);
    refused.id = store->insertRecord(refused, &error);
    QVERIFY2(refused.id > claim.recordId, qPrintable(error));

    const QList<StationRecord> rows = store->records({}, &error);
    QCOMPARE(rows.size(), 2);
    for (const auto& [row, expected] : {std::pair{rows[0], finished}, std::pair{rows[1], refused}}) {
        QCOMPARE(row.id, expected.id);
        QCOMPARE(row.time, expected.time);
        QCOMPARE(row.time.offsetFromUtc(), expected.time.offsetFromUtc());
        QCOMPARE(row.station, expected.station);
        QCOMPARE(row.lane, expected.lane);
        QCOMPARE(row.port, expected.port);
        QCOMPARE(row.devicePath, expected.devicePath);
        QCOMPARE(row.adapterSerial, expected.adapterSerial);
        QCOMPARE(row.baudRate, expected.baudRate);
        QCOMPARE(row.address, expected.address);
        QCOMPARE(row.readBack.has_value(), true);
        QCOMPARE(*row.readBack, ModuleState{*expected.readBack});
        QCOMPARE(row.readBack->configured, expected.readBack->configured);
        QCOMPARE(row.hardwareNumber, expected.hardwareNumber);
        QCOMPARE(row.softwareVersion, expected.softwareVersion);
        QCOMPARE(row.fileName, expected.fileName);
        QCOMPARE(row.fileHash, expected.fileHash);
        QCOMPARE(row.pool, expected.pool);
        QCOMPARE(row.result, expected.result);
        QCOMPARE(row.reason, expected.reason);
        QCOMPARE(row.reasonText, expected.reasonText);
        QCOMPARE(row.durationMs, expected.durationMs);
    }
}

void SqliteRecordStoreTest::finishedOnlyOnce()
{
    auto store = openStore(folder_.filePath("once.sqlite"));
    const AddressClaim claim = store->claimAddress(attempt(), sequence(), std::nullopt);
    StationRecord record = attempt();
    record.id = claim.recordId;
    record.result = StationRecord::Result::Pass;
    QString error;
    QVERIFY2(store->finishRecord(record, &error), qPrintable(error));
    // The same outcome again (a retry after a lost reply) is done; another is refused.
    QVERIFY2(store->finishRecord(record, &error), qPrintable(error));
    record.result = StationRecord::Result::Fail;
    QVERIFY(!store->finishRecord(record, &error));
    QVERIFY2(error.contains(QString::number(record.id)), qPrintable(error));
    record.id = 999;
    QVERIFY(!store->finishRecord(record, &error));
    QCOMPARE(store->records({}, &error).first().result, StationRecord::Result::Pass);
}

void SqliteRecordStoreTest::interruptedAttemptsClosed()
{
    auto store = openStore(folder_.filePath("interrupted.sqlite"));
    QString error;
    QCOMPARE(store->closeInterrupted("station-1", &error), 0);
    const quint16 first = store->claimAddress(attempt("station-1"), sequence(), std::nullopt).address;
    const quint16 second = store->claimAddress(attempt("station-1", 2), sequence(), std::nullopt).address;
    store->claimAddress(attempt("station-2"), sequence(), std::nullopt);
    StationRecord passed = attempt("station-1");
    passed.id = store->claimAddress(passed, sequence(), std::nullopt).recordId;
    passed.result = StationRecord::Result::Pass;
    QVERIFY(store->finishRecord(passed, &error));

    // Closed, with the addresses they took: the modules may hold them.
    QList<quint16> addresses;
    QCOMPARE(store->closeInterrupted("station-1", &error, &addresses), 2);
    std::sort(addresses.begin(), addresses.end());
    QCOMPARE(addresses, (QList<quint16>{first, second}));
    QCOMPARE(store->closeInterrupted("station-1", &error), 0);
    QMap<QString, QStringList> outcomes;
    for (const StationRecord& row : store->records({}, &error)) {
        outcomes[row.station] << resultCode(row.result) + "/" + reasonCode(row.reason);
        if (row.reason == StationReason::Interrupted)
            QCOMPARE(row.reasonText, reasonText(StationReason::Interrupted));
    }
    QCOMPARE(outcomes["station-1"], (QStringList{"FAIL/interrupted", "FAIL/interrupted", "PASS/"}));
    QCOMPARE(outcomes["station-2"], (QStringList{"STARTED/"}));
    // The addresses stay taken.
    QCOMPARE(store->claimAddress(attempt("station-1"), sequence(), std::nullopt).address, quint16(5));
}

void SqliteRecordStoreTest::recordsSelected()
{
    auto store = openStore(folder_.filePath("select.sqlite"));
    // Three instants, two of them written in other zones: 09:00Z, 10:00Z, 11:00Z.
    const QDateTime times[] = {QDateTime(QDate(2026, 12, 16), QTime(17, 0), QTimeZone(8 * 3600)),
                               QDateTime(QDate(2026, 12, 16), QTime(10, 0), QTimeZone::utc()),
                               QDateTime(QDate(2026, 12, 16), QTime(6, 0), QTimeZone(-5 * 3600))};
    const QString stations[] = {"east", "west", "east"};
    for (int n = 0; n < 3; ++n) {
        StationRecord record = attempt(stations[n]);
        record.time = times[n];
        store->claimAddress(record, sequence(100), std::nullopt);
    }
    auto addressesOf = [&store](const RecordQuery& query) {
        QString error;
        Addresses addresses;
        for (const StationRecord& row : store->records(query, &error))
            addresses << row.address.value_or(0);
        return addresses;
    };
    RecordQuery byAddress;
    byAddress.address = 101;
    QCOMPARE(addressesOf(byAddress), Addresses{101});
    RecordQuery byStation;
    byStation.station = "east";
    QCOMPARE(addressesOf(byStation), (Addresses{100, 102}));
    RecordQuery byTime;
    byTime.from = QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc());  // inclusive
    byTime.to = QDateTime(QDate(2026, 12, 16), QTime(19, 0), QTimeZone(8 * 3600)); // 11:00Z, exclusive
    QCOMPARE(addressesOf(byTime), (Addresses{100, 101}));
    byTime.station = "west";
    QCOMPARE(addressesOf(byTime), Addresses{101});
}

void SqliteRecordStoreTest::lanesInThreadsNeverShareAnAddress()
{
    const QString path = folder_.filePath("threads.sqlite");
    openStore(path).reset();
    constexpr int lanes = 4;
    constexpr int units = 100;
    QList<Addresses> taken(lanes);
    QStringList problems(lanes);
    std::atomic<int> ready{0};
    QList<QThread*> threads;
    for (int lane = 0; lane < lanes; ++lane) {
        threads << QThread::create([&, lane] {
            SqliteRecordStore store(path, QStringLiteral("lane-%1").arg(lane));
            if (!store.open(&problems[lane]))
                return;
            // All lanes claim at once.
            ++ready;
            while (ready < lanes)
                QThread::yieldCurrentThread();
            for (int unit = 0; unit < units; ++unit) {
                const AddressClaim claim = store.claimAddress(attempt("station-1", lane + 1), sequence(), std::nullopt);
                if (claim.outcome != AddressClaim::Outcome::Taken) {
                    problems[lane] = claim.error;
                    return;
                }
                taken[lane] << claim.address;
            }
        });
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        QVERIFY(thread->wait(120000));
        delete thread;
    }
    QSet<quint16> all;
    for (int lane = 0; lane < lanes; ++lane) {
        QVERIFY2(problems[lane].isEmpty(), qPrintable(problems[lane]));
        QCOMPARE(taken[lane].size(), units);
        for (const quint16 address : taken[lane])
            all.insert(address);
    }
    QCOMPARE(all.size(), lanes * units);
    QCOMPARE(*std::max_element(all.begin(), all.end()), quint16(lanes * units));
}

void SqliteRecordStoreTest::stationsInProcessesNeverShareAnAddress()
{
    const QString probe = probePath();
    QVERIFY2(QFileInfo(probe).isExecutable(), "CARRIER_RECORD_CLAIM_PROBE names no probe (CTest sets it)");
    const QString path = folder_.filePath("processes.sqlite");
    constexpr int units = 150;
    QProcess stations[2];
    for (int n = 0; n < 2; ++n)
        stations[n].start(probe, {path, QStringLiteral("station-%1").arg(n + 1), QString::number(units)});
    QSet<quint16> all;
    for (QProcess& station : stations) {
        QVERIFY(station.waitForFinished(120000));
        QVERIFY2(station.exitCode() == 0, station.readAllStandardError().constData());
        for (const QByteArray& line : station.readAllStandardOutput().split('\n')) {
            if (line.startsWith("taken "))
                all.insert(quint16(line.split(' ').at(1).toUInt()));
        }
    }
    QCOMPARE(all.size(), 2 * units);
    RawFile raw(path);
    QCOMPARE(raw.value("SELECT count(DISTINCT address) FROM attempts WHERE result = 'PASS'").toInt(), 2 * units);
    QCOMPARE(raw.value("SELECT max(address) FROM attempts").toInt(), 2 * units);
}

// A station killed at any moment (opening a new file, inside a claim, between
// claim and finish) leaves every row either whole or absent, keeps every row
// it reported committed, and the next run never takes an address again.
void SqliteRecordStoreTest::killedStationLosesNothing()
{
    const QString probe = probePath();
    QVERIFY2(QFileInfo(probe).isExecutable(), "CARRIER_RECORD_CLAIM_PROBE names no probe (CTest sets it)");
    const QString path = folder_.filePath("killed.sqlite");
    const quint32 seed = testSeed(1415);
    QRandomGenerator random(seed);
    const int kills = qEnvironmentVariableIsSet("CARRIER_RECORD_KILLS")
        ? qEnvironmentVariableIntValue("CARRIER_RECORD_KILLS")
        : 40;
    QMap<quint16, qint64> committed; // address -> attempt, as the probes reported
    QSet<qint64> finished;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess station;
        station.start(probe, {path, "station-1", "0"});
        QVERIFY(station.waitForStarted(10000));
        // Starting and opening take about 0.15 s, each unit about 0.02 s.
        QThread::usleep(random.bounded(400000));
        station.kill();
        QVERIFY(station.waitForFinished(10000));
        const QByteArray output = station.readAllStandardOutput();
        for (const QByteArray& line : output.left(output.lastIndexOf('\n') + 1).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.first() == "taken") {
                const quint16 address = quint16(words.at(1).toUInt());
                QVERIFY2(!committed.contains(address), qPrintable(QStringLiteral("kill %1 (seed %2): %3 taken twice")
                                                                      .arg(kill)
                                                                      .arg(seed)
                                                                      .arg(address)));
                committed.insert(address, words.at(2).toLongLong());
            } else if (words.first() == "finished") {
                finished.insert(words.at(1).toLongLong());
            }
        }
        if (!QFileInfo::exists(path))
            continue;

        RawFile raw(path);
        const QString where = QStringLiteral("kill %1 (seed %2)").arg(kill).arg(seed);
        QCOMPARE(raw.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        if (raw.value("SELECT count(*) FROM sqlite_master WHERE name = 'attempts'").toInt() == 0)
            continue; // killed before the schema was made: it was made whole or not at all
        // Each address taken is one attempt and one used address, and the
        // pool goes on right after the last.
        const int attempts = raw.value("SELECT count(*) FROM attempts").toInt();
        QVERIFY2(raw.value("SELECT count(*) FROM attempts a JOIN taken_addresses t"
                           " ON t.attempt_id = a.id AND t.address = a.address AND t.address_space = a.address_space")
                         .toInt() == attempts,
                 qPrintable(where));
        QCOMPARE(raw.value("SELECT count(*) FROM taken_addresses").toInt(), attempts);
        QCOMPARE(raw.value("SELECT coalesce(max(address), 0) FROM attempts").toInt(), attempts);
        QCOMPARE(raw.value("SELECT coalesce(max(next_index), 0) FROM address_pools").toInt(), attempts);
        // A pass is whole; at most the unit in hand is left Started.
        QCOMPARE(raw.value("SELECT count(*) FROM attempts WHERE result = 'PASS' AND (type_code IS NULL"
                           " OR read_address <> address OR hardware_number IS NULL)").toInt(), 0);
        QVERIFY2(raw.value("SELECT count(*) FROM attempts WHERE result = 'STARTED'").toInt() <= 1, qPrintable(where));
        // Nothing reported committed is lost.
        for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
            QCOMPARE(raw.value(QStringLiteral("SELECT address FROM attempts WHERE id = %1").arg(it.value())).toInt(),
                     int(it.key()));
        }
        for (const qint64 id : finished) {
            QCOMPARE(raw.value(QStringLiteral("SELECT result FROM attempts WHERE id = %1").arg(id)).toString(),
                     QStringLiteral("PASS"));
        }
        // The next run closes the unit left in hand.
        auto store = openStore(path, "after kill");
        QString error;
        QVERIFY(store->closeInterrupted("station-1", &error) >= 0);
    }
    qInfo("%d kills, %lld addresses committed, %lld units finished", kills, qlonglong(committed.size()),
          qlonglong(finished.size()));
    QVERIFY(committed.size() > kills / 4);
}

QTEST_GUILESS_MAIN(SqliteRecordStoreTest)
#include "test_sqlite_record_store.moc"
