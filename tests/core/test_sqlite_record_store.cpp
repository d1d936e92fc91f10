// The station's records in a real SQLite file: the schema, address pools
// that never hand out an address twice (lanes in threads, stations in
// processes, a station killed in the middle), and the records read back.
#include "records/record_store.h"
#include "records/sqlite_record_store.h"
#include "support/store_claims.h"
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

namespace {

// The claiming program the test runs beside itself, named by CTest.
QString probePath()
{
    // Empty when the variable is unset. The two tests that start the probe then fail at their
    // isExecutable() check and are not skipped.
    return qEnvironmentVariable("CARRIER_RECORD_CLAIM_PROBE");
}

// A store on a file of the test's folder, opened.
std::unique_ptr<SqliteRecordStore> openStore(const QString& path, const QString& connection = QStringLiteral("test"))
{
    // The store is returned even when open() fails, with only a warning; callers find out through
    // isReachable() or the outcome of a claim. Stores open at the same time need different
    // connection names, because Qt replaces a connection when its name is used again.
    auto store = std::make_unique<SqliteRecordStore>(path, connection);
    QString error;
    if (!store->open(&error))
        qWarning("%s", qPrintable(error));
    return store;
}

// A connection of the test's own, to look at the file behind the store's back.
class RawFile {
public:
    // Each object takes its own connection name from the counter, so several can be alive at once
    // and none collides with the connection of a store.
    explicit RawFile(const QString& path) : name_(QStringLiteral("raw-%1").arg(++count_))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        // Waits up to 15 s for a lock held by another connection before a statement fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        db.open();
    }
    ~RawFile()
    {
        // The false keeps Qt from opening the connection just to close it. The handle is a
        // temporary that is gone before removeDatabase(), which complains about connections still
        // in use; for the same reason the class stores the name and not a QSqlDatabase.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    QVariant value(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(name_));
        // A failed statement and an empty result both give an invalid QVariant, which reads as 0
        // or as an empty string; the warning tells which statement it was.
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
    // Counts over the whole run and is never set back, so a name is not used twice. A plain int is
    // enough because the objects are made on the test's own thread.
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

// Runs the store against real files. Several tests act through a SqliteRecordStore and then read
// the same file through RawFile, so that what the store reports is checked against what it wrote.
// The last two start the probe as separate processes, since locking between stations and recovery
// after a kill cannot be shown within one process.
class SqliteRecordStoreTest : public QObject {
    Q_OBJECT
private slots:
    void schemaCreatedThenReopened();
    void unusableFilesRefused_data();
    void unusableFilesRefused();
    void readOnlyPlacesRefused();
    void locationsChooseTheStore();
    void olderStoreReadAsOneSpace();
    void unknownVersionRefused_data();
    void unknownVersionRefused();
    void lookingLeavesOlderStoresAsTheyAre_data();
    void lookingLeavesOlderStoresAsTheyAre();
    void storeReplacedUnderneath_data();
    void storeReplacedUnderneath();
    void stationsInProcessesNeverShareAnAddress();
    void killedStationLosesNothing();

private:
    // Shared by the tests, so each of them, and each data row that makes a file, needs a file name
    // of its own. Tests that change permissions or swap the store's file make a folder of their
    // own.
    QTemporaryDir folder_;
};

void SqliteRecordStoreTest::schemaCreatedThenReopened()
{
    const QString path = folder_.filePath("schema.sqlite");
    qint64 id = 0;
    {
        auto store = openStore(path);
        QVERIFY(store->isReachable());
        // The claim is never finished, which is why the row read back after reopening is still
        // Started.
        const AddressClaim claim = store->claimAddress(attempt(), sequence(), std::nullopt);
        QCOMPARE(claim.outcome, AddressClaim::Outcome::Taken);
        id = claim.recordId;
        // What keeps a committed row through a power cut.
        QSqlQuery pragma(QSqlDatabase::database("test"));
        // synchronous is a setting of the connection and not of the file, so it has to be asked on
        // the store's own connection, found by its name; a RawFile would report its own value.
        QVERIFY(pragma.exec("PRAGMA synchronous") && pragma.next());
        QCOMPARE(pragma.value(0).toInt(), 2); // FULL
        QVERIFY(pragma.exec("PRAGMA journal_mode") && pragma.next());
        QCOMPARE(pragma.value(0).toString(), QStringLiteral("wal"));
    }
    RawFile raw(path);
    // group_concat() shows the number of rows as well as the version: a second row would read
    // "4,4".
    QCOMPARE(raw.value("SELECT group_concat(version) FROM schema_info").toString(), QStringLiteral("4"));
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
    // The unfinished claim of address 1 counts after reopening too, so the sequence goes on with
    // 2.
    QCOMPARE(again->claimAddress(attempt(), sequence(), std::nullopt).address, quint16(2));
    QCOMPARE(raw.value("SELECT count(*) FROM schema_info").toInt(), 1);
}

void SqliteRecordStoreTest::unusableFilesRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // A fragment of the expected message, so the rest of the wording may change without breaking
    // the row.
    QTest::addColumn<QString>("message");
    QTest::newRow("text file") << "notes.txt" << QByteArray("地址 1..100, 这不是数据库\n").repeated(200)
                               << "不是 SQLite 数据库文件";
    QTest::newRow("missing folder") << "no-such-folder/records.sqlite" << QByteArray() << "文件夹";
    // The trailing slash tells the test to make a folder at this place.
    QTest::newRow("a folder") << "folder.sqlite/" << QByteArray() << "不是文件";
    // The empty content and the prefix "other" make the test create a valid SQLite file with a
    // foreign table.
    QTest::newRow("another program's database") << "other.sqlite" << QByteArray() << "其他程序的数据库";
}

void SqliteRecordStoreTest::unusableFilesRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QString path = folder_.filePath(name);
    // The form of the row selects the preparation: a trailing slash makes a folder, content makes
    // a file, the prefix "other" makes a foreign database. A row that fits none, such as the
    // missing folder, is opened as it stands.
    if (name.endsWith('/')) {
        QVERIFY(QDir().mkpath(path));
        // The store is given the path without the slash, as a user would name a file.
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
    // Refusing must not write either: the file still has the bytes it had before open().
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

void SqliteRecordStoreTest::readOnlyPlacesRefused()
{
    // Permission bits do not hold root back, so the refusals below could not be observed with
    // root's rights.
    RUN_AS_NOBODY_WHEN_ROOT();
    QTemporaryDir place;
    const QString path = QDir(place.path()).filePath("records.sqlite");
    // Creates a complete store and closes it at once, so that only the missing write permission
    // can be the reason for the refusal.
    openStore(path).reset();
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    SqliteRecordStore readOnlyFile(path, "read-only file");
    QString error;
    QVERIFY(!readOnlyFile.open(&error));
    QVERIFY2(error.contains("只读"), qPrintable(error));

    const QString folder = QDir(place.path()).filePath("closed");
    QVERIFY(QDir().mkpath(folder));
    // Read and execute without write: the folder can be entered, but no file can be created in it.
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
    // Only the end of the path is compared, because the folder in front of it depends on the
    // Windows machine.
    QVERIFY(defaultRecordsPath().endsWith(QStringLiteral("/carrier-config/station-records.sqlite")));
#else
    QCOMPARE(defaultRecordsPath(), QStringLiteral("/var/lib/carrier-config/station-records.sqlite"));
#endif
    qputenv("HOME", home);
    // Made by the first station, writable by the folder's group (the
    // operators): here a folder of the test's own stands in for /var/lib.
    QTemporaryDir machine;
    // The carrier-config folder is deliberately not created here. Opening the default place has to
    // make it, whereas a chosen path in a missing folder is refused in unusableFilesRefused().
    const QString expected = QDir(machine.path()).filePath("carrier-config/station-records.sqlite");
    qputenv("CARRIER_STATION_RECORDS", expected.toLocal8Bit());
    QCOMPARE(defaultRecordsPath(), expected);
    {
        // No location is passed, so the path comes from the environment variable set above.
        std::unique_ptr<RecordStore> store = createRecordStore(QString(), "default");
        QString error;
        QVERIFY2(store->open(&error), qPrintable(error));
        QVERIFY(store->wasCreated());
        QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Taken);
    }
    QVERIFY(QFileInfo(expected).isFile());
    // Without group write permission only the user who started the first station could add
    // records.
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
        // Only the type of the object is examined and open() is not called, so no server has to
        // exist. The temporary unique_ptr lives until the end of the statement, long enough for
        // the cast.
        QVERIFY(!dynamic_cast<SqliteRecordStore*>(createRecordStore(server, "server").get()));
    }
    QVERIFY(!isPostgresLocation(chosen));
}

// Rows of older records stay; every address they took is used, and an
// address they gave two units is reported, not hidden.
void SqliteRecordStoreTest::olderStoreReadAsOneSpace()
{
    const QString path = folder_.filePath("version-1.sqlite");
    {
        RawFile raw(path);
        // The order of the statements matters: the inserted attempts receive the ids 1 to 5, and
        // used_addresses refers to them by these numbers.
        for (const char* statement : versionOneStore)
            QVERIFY2(raw.exec(QString::fromLatin1(statement)), statement);
    }
    auto store = openStore(path);
    QVERIFY(store->isReachable());
    // Upgrading an existing file does not count as creating one.
    QVERIFY(!store->wasCreated());
    QString error;
    QCOMPARE(store->records({}, &error).size(), 5);
    const std::optional<QSet<quint16>> used = store->usedAddresses(QString(), &error);
    QVERIFY2(used, qPrintable(error));
    // The five attempts hold 1, 2, 1, 5 and NULL. The repeated 1 appears once in the set, NULL
    // adds nothing, and 5 counts although its attempt failed.
    QCOMPARE(*used, (QSet<quint16>{1, 2, 5}));

    const QList<StationRecord> reused = store->reusedAddresses(&error);
    // Attempts 1 and 3 both took address 1, in different pools. Both records are returned, in the
    // order of their ids, so that each unit can be found.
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
    // 5 was taken under the old typed pool, so the sequence passes from 4 to 6.
    QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).address, quint16(6));
    // Naming an address gives no way round the shared space: 5 is refused under this policy too,
    // and the claims made here add nothing to the reused records.
    QCOMPARE(store->claimAddress(attempt(), perUnit(), quint16(5)).outcome, AddressClaim::Outcome::AlreadyUsed);
    QCOMPARE(store->reusedAddresses(&error).size(), 2);
    RawFile raw(path);
    // Opening for writing has upgraded the file in place from version 1 to 4.
    QCOMPARE(raw.value("SELECT version FROM schema_info").toInt(), 4);
}

void SqliteRecordStoreTest::unknownVersionRefused_data()
{
    QTest::addColumn<QString>("version");
    // The values are pieces of SQL that go into the UPDATE unchanged, so the text value carries
    // its own quotes.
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
    // The row's tag goes into the name, so no row meets a file that another has already damaged.
    const QString path = folder_.filePath(QStringLiteral("version-%1.sqlite").arg(QTest::currentDataTag()));
    {
        auto store = openStore(path);
        QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Taken);
    }
    {
        RawFile raw(path);
        // SQLite keeps a value it cannot turn into an integer without loss, so 'abc' stays text
        // and 2.5 stays a fraction even in an INTEGER column.
        QVERIFY(raw.exec(QStringLiteral("UPDATE schema_info SET version = %1").arg(version)));
    }
    // Opening for reading must refuse such a file just as opening for writing does, with the same
    // message.
    for (const bool looking : {false, true}) {
        SqliteRecordStore store(path, "unknown version");
        QString error;
        QVERIFY(!(looking ? store.openForReading(&error) : store.open(&error)));
        // The message shows the bare value, so the SQL quotes are removed before comparing: 'abc'
        // is expected as abc.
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
    QTest::newRow("version 3: read as it is") << 3 << true;
    QTest::newRow("version 4") << 4 << true;
}

// Looking changes no store, even one this user may write: an older one is
// read as it is, never called damaged.
void SqliteRecordStoreTest::lookingLeavesOlderStoresAsTheyAre()
{
    QFETCH(int, version);
    QFETCH(bool, read);
    const QString path = folder_.filePath(QStringLiteral("looked-at-%1.sqlite").arg(version));
    {
        // Every row starts from the version 1 statements. Version 4 is reached by a real upgrade,
        // and versions 3 and 2 by taking parts of that upgrade away again.
        RawFile raw(path);
        for (const char* statement : versionOneStore)
            QVERIFY2(raw.exec(QString::fromLatin1(statement)), statement);
    }
    if (version > 1) {
        auto store = openStore(path, "upgrading");
        QVERIFY(store->isReachable());
    }
    // Leads from version 4 back to 3, including the number in schema_info, which the check at the
    // end expects to be 3 for that row.
    if (version == 2 || version == 3) {
        RawFile raw(path);
        for (const QString& statement : versionFourUndone())
            QVERIFY2(raw.exec(statement), qPrintable(statement));
    }
    // Goes one step further back: the hour counts, the triggers on them and the station index are
    // removed. This must follow the step above, which starts from a version 4 file.
    if (version == 2) {
        RawFile raw(path);
        for (const char* statement :
             {"DROP TRIGGER attempt_hours_on_insert", "DROP TRIGGER attempt_hours_on_update",
              "DROP TRIGGER attempt_hours_on_delete", "DROP TABLE attempt_hours", "DROP INDEX attempts_station_time",
              "UPDATE schema_info SET version = 2"})
            QVERIFY2(raw.exec(QString::fromLatin1(statement)), statement);
    }
    // Names of all tables, indexes and triggers, sorted so that two equal schemas give equal
    // strings.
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
        // The hour counts exist from version 3 on. For an older file the store has to say that it
        // lacks them, not create the table while looking.
        QCOMPARE(store.keepsHourCounts(), version >= 3);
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
    // Both the version and the list of names must be unchanged, so an upgrade, or a helper table
    // left behind by reading, would show here.
    QCOMPARE(raw.value("SELECT version FROM schema_info").toInt(), version);
    QCOMPARE(raw.value(tables).toString(), before);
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
    // A folder for each row, since the rows delete, replace and overwrite files that a store still
    // has open.
    QTemporaryDir place;
    const QString path = QDir(place.path()).filePath("records.sqlite");
    auto store = openStore(path, "replaced");
    // Puts one committed attempt into the original file. Its id is what separates the time before
    // the change from the time after it in the last check.
    const AddressClaim first = store->claimAddress(attempt(), sequence(), std::nullopt);
    QCOMPARE(first.outcome, AddressClaim::Outcome::Taken);
    QVERIFY(store->isStoreOpened());

    const QString other = QDir(place.path()).filePath("other.sqlite");
    if (change != QLatin1String("delete") && change != QLatin1String("garbage")) {
        auto made = openStore(other, "other");
        QVERIFY(made->isReachable());
    }
    if (change == QLatin1String("delete")) {
        // On POSIX systems an open connection keeps a deleted file alive, so writes would go on
        // succeeding into a file nobody can find. The store therefore has to check the path, not
        // just the result of its statements.
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("new store")) {
        QVERIFY(QFile::remove(path));
        // The new store has the same path and the same schema, so neither the file's existence nor
        // its version can reveal the change.
        auto made = openStore(path, "made again");
        QVERIFY(made->wasCreated());
    } else if (change == QLatin1String("moved in")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
    } else if (change == QLatin1String("garbage")) {
        QFile file(path);
        // Truncating writes into the same file and does not put another in its place, so here it
        // is the content that has to give the change away.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QByteArray(8192, '\x5a')) == 8192);
    }

    QVERIFY(!store->isStoreOpened());
    QVERIFY(!store->isReachable());
    const AddressClaim next = store->claimAddress(attempt(), sequence(), std::nullopt);
    QCOMPARE(next.outcome, AddressClaim::Outcome::Unavailable);
    QVERIFY2(next.error.contains(said), qPrintable(next.error));
    QString error;
    // 0 stands for no record inserted. closeInterrupted() below reports failure as -1, because 0
    // there would mean that nothing had been left open.
    QCOMPARE(store->insertRecord(attempt(), &error), 0);
    // Built with the id and address of the first claim, so it is an otherwise valid finish and
    // only the changed file can be the reason for the refusal.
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

void SqliteRecordStoreTest::stationsInProcessesNeverShareAnAddress()
{
    const QString probe = probePath();
    QVERIFY2(QFileInfo(probe).isExecutable(), "CARRIER_RECORD_CLAIM_PROBE names no probe (CTest sets it)");
    const QString path = folder_.filePath("processes.sqlite");
    // Units per station, so two stations need 300 addresses in all.
    constexpr int units = 150;
    QProcess stations[2];
    // Both processes are started before either is waited for, so that their claims compete for the
    // same file.
    for (int n = 0; n < 2; ++n)
        stations[n].start(probe, {path, QStringLiteral("station-%1").arg(n + 1), QString::number(units)});
    QSet<quint16> all;
    for (QProcess& station : stations) {
        QVERIFY(station.waitForFinished(120000));
        QVERIFY2(station.exitCode() == 0, station.readAllStandardError().constData());
        for (const QByteArray& line : station.readAllStandardOutput().split('\n')) {
            // The probe reports a claim as "taken", the address and the attempt's id, separated by
            // spaces; only the address matters here.
            if (line.startsWith("taken "))
                all.insert(quint16(line.split(' ').at(1).toUInt()));
        }
    }
    // An address given to both stations would be in the set once and leave it smaller than 300.
    QCOMPARE(all.size(), 2 * units);
    RawFile raw(path);
    QCOMPARE(raw.value("SELECT count(DISTINCT address) FROM attempts WHERE result = 'PASS'").toInt(), 2 * units);
    // 300 different addresses with 300 as the highest also means that the competition left no gap
    // in the sequence.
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
    // The seed appears in the failure messages, so the same series of delays can be drawn again.
    const quint32 seed = testSeed(1415);
    QRandomGenerator random(seed);
    // The environment can set the number of kills for a longer or shorter run; 40 is the default.
    const int kills = qEnvironmentVariableIsSet("CARRIER_RECORD_KILLS")
        ? qEnvironmentVariableIntValue("CARRIER_RECORD_KILLS")
        : 40;
    // Both collections are kept over all kills, so every round also checks what earlier rounds
    // reported.
    QMap<quint16, qint64> committed; // address -> attempt, as the probes reported
    QSet<qint64> finished;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess station;
        // The path stays the same in every round, so each station continues on the file its killed
        // predecessor left.
        station.start(probe, {path, "station-1", "0"});
        // The delay counts from the moment the process runs. It lies below 0.4 s, so by the times
        // given below a kill may come before the file is open or up to about (0.4 - 0.15) / 0.02,
        // some 12 units, into the work.
        QVERIFY(station.waitForStarted(10000));
        // Starting and opening take about 0.15 s, each unit about 0.02 s.
        QThread::usleep(random.bounded(400000));
        // kill() ends the process without giving it a chance to clean up, so an open transaction
        // is left for SQLite to undo.
        station.kill();
        QVERIFY(station.waitForFinished(10000));
        const QByteArray output = station.readAllStandardOutput();
        // Only output up to the last newline is read, since the kill may cut a line and turn
        // address 123 into 12. Without any newline lastIndexOf() gives -1, the text is empty and
        // no line matches.
        for (const QByteArray& line : output.left(output.lastIndexOf('\n') + 1).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.first() == "taken") {
                const quint16 address = quint16(words.at(1).toUInt());
                // Compared with the claims of all rounds so far, so an address taken again after a
                // restart is caught as well.
                QVERIFY2(!committed.contains(address), qPrintable(QStringLiteral("kill %1 (seed %2): %3 taken twice")
                                                                      .arg(kill)
                                                                      .arg(seed)
                                                                      .arg(address)));
                committed.insert(address, words.at(2).toLongLong());
            } else if (words.first() == "finished") {
                finished.insert(words.at(1).toLongLong());
            }
        }
        // The kill came before the file was created, so there is nothing to examine yet.
        if (!QFileInfo::exists(path))
            continue;

        // Opening the file also lets SQLite recover what the killed station left in its
        // write-ahead log, so the checks see the state a next run would find.
        RawFile raw(path);
        const QString where = QStringLiteral("kill %1 (seed %2)").arg(kill).arg(seed);
        QCOMPARE(raw.value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        if (raw.value("SELECT count(*) FROM sqlite_master WHERE name = 'attempts'").toInt() == 0)
            continue; // killed before the schema was made: it was made whole or not at all
        // Each address taken is one attempt and one used address, and the
        // pool goes on right after the last.
        const int attempts = raw.value("SELECT count(*) FROM attempts").toInt();
        // The join counts attempts whose address is also entered as taken, for the same attempt
        // and in the same space. Fewer than all would mean that a claim was committed only in
        // part.
        QVERIFY2(raw.value("SELECT count(*) FROM attempts a JOIN taken_addresses t"
                           " ON t.attempt_id = a.id AND t.address = a.address AND t.address_space = a.address_space")
                         .toInt() == attempts,
                 qPrintable(where));
        // The opposite direction: together with the join this excludes a taken address without an
        // attempt.
        QCOMPARE(raw.value("SELECT count(*) FROM taken_addresses").toInt(), attempts);
        // Addresses start at 1, so the highest equals the count only if none was skipped. After 12
        // attempts both this and next_index must be 12; coalesce() gives 0 for a table still
        // empty.
        QCOMPARE(raw.value("SELECT coalesce(max(address), 0) FROM attempts").toInt(), attempts);
        QCOMPARE(raw.value("SELECT coalesce(max(next_index), 0) FROM address_pools").toInt(), attempts);
        // A pass is whole; at most the unit in hand is left Started.
        QCOMPARE(raw.value("SELECT count(*) FROM attempts WHERE result = 'PASS' AND (type_code IS NULL"
                           " OR read_address <> address OR hardware_number IS NULL)").toInt(), 0);
        // A station works on one unit at a time and the end of each round closes what was left
        // open, so unfinished units cannot pile up over the rounds.
        QVERIFY2(raw.value("SELECT count(*) FROM attempts WHERE result = 'STARTED'").toInt() <= 1, qPrintable(where));
        // Nothing reported committed is lost.
        for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
            // Looked up by the id the probe reported, so the row must still exist and still hold
            // the same address.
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
        // Returns how many units were closed, which may be 0 when the kill fell between two units;
        // only a negative number is a failure.
        QVERIFY(store->closeInterrupted("station-1", &error) >= 0);
    }
    qInfo("%d kills, %lld addresses committed, %lld units finished", kills, qlonglong(committed.size()),
          qlonglong(finished.size()));
    // Keeps the test from passing when the kills come too early to check anything: 40 kills must
    // have yielded more than 10 committed addresses.
    QVERIFY(committed.size() > kills / 4);
}

QTEST_GUILESS_MAIN(SqliteRecordStoreTest)
#include "test_sqlite_record_store.moc"
