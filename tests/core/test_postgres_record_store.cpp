#include "records/postgres_location.h"
#include "records/postgres_record_store.h"
#include "records/record_store.h"
#include "support/postgres_server.h"
#include "support/store_claims.h"

#include <QSet>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

std::unique_ptr<RecordStore> storeAt(const QString& location)
{
    return createRecordStore(location, QStringLiteral("pg-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

AddressPolicy sequenceFrom(quint16 start, int step = 1)
{
    AddressPolicy policy;
    policy.kind = AddressPolicy::Kind::Sequence;
    policy.start = start;
    policy.step = step;
    return policy;
}

StationRecord attemptOf(const QString& station, int lane, const QString& fileName = QStringLiteral("product-a.ini"))
{
    StationRecord record;
    record.time = QDateTime::currentDateTime();
    record.station = station;
    record.lane = lane;
    record.port = QStringLiteral("COM%1").arg(lane);
    record.devicePath = QStringLiteral("/dev/ttyUSB%1").arg(lane - 1);
    record.baudRate = 9600;
    record.fileName = fileName;
    record.fileHash = QStringLiteral("0123456789ab");
    return record;
}

} // namespace

class TestPostgresRecordStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void locationIsReadWithoutPassword_data();
    void locationIsReadWithoutPassword();
    void schemaIsMadeOnceWhoeverComesFirst();
    void signInProblemsAreToldApart_data();
    void signInProblemsAreToldApart();
    void databaseMadeAgainIsNotWritten();
    void databaseDroppedAndCreatedAgainIsNotWritten();
    void lookingAtAnEmptyDatabaseMakesNothing();
    void lookingLeavesOlderStoresAsTheyAre_data();
    void lookingLeavesOlderStoresAsTheyAre();
    void lostServerMakesCallsUnavailableUntilItIsBack();

private:
    QString freshDatabase();

    std::unique_ptr<PostgresServer> server_;
    int databases_ = 0;
};

void TestPostgresRecordStore::initTestCase()
{
    server_ = std::make_unique<PostgresServer>();
    START_POSTGRES_SERVER(*server_);
}

void TestPostgresRecordStore::cleanupTestCase()
{
    server_.reset();
}

void TestPostgresRecordStore::init()
{
    usePostgresPassword(PostgresServer::password());
}

// A database of its own for a test, owned by the station role, still empty.
QString TestPostgresRecordStore::freshDatabase()
{
    const QString name = QStringLiteral("records_%1").arg(++databases_);
    QString error;
    if (!server_->createDatabase(name, &error))
        qWarning("%s", qPrintable(error));
    return server_->location(name);
}

void TestPostgresRecordStore::locationIsReadWithoutPassword_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << "postgresql://station@db.line:5433/records" << true
                           << "postgresql://station@db.line:5433/records";
    QTest::newRow("default port") << "postgres://station@10.0.0.5/records" << true
                                  << "postgresql://station@10.0.0.5:5432/records";
    QTest::newRow("sslmode") << "postgresql://station@db/records?sslmode=require" << true
                             << "postgresql://station@db:5432/records?sslmode=require";
    QTest::newRow("password") << "postgresql://station:hunter2@db:5432/records" << false << "";
    QTest::newRow("password with @") << "postgresql://station:hun@ter2@db/records" << false << "";
    QTest::newRow("no user") << "postgresql://db:5432/records" << false << "";
    QTest::newRow("no database") << "postgresql://station@db:5432/" << false << "";
    QTest::newRow("password setting") << "postgresql://station@db/records?password=hunter2" << false << "";
    QTest::newRow("unknown setting") << "postgresql://station@db/records?connect_timeout=2" << false << "";
    QTest::newRow("bad port") << "postgresql://station:hunter2@db:port/records" << false << "";
}

void TestPostgresRecordStore::locationIsReadWithoutPassword()
{
    QFETCH(QString, location);
    QFETCH(bool, taken);
    QFETCH(QString, shown);
    QString error;
    const std::optional<PostgresLocation> parsed = PostgresLocation::parse(location, &error);
    QCOMPARE(parsed.has_value(), taken);
    if (taken) {
        QCOMPARE(parsed->shown(), shown);
        return;
    }
    QVERIFY(!error.isEmpty());
    QVERIFY2(!error.contains(QLatin1String("hunter2")) && !error.contains(QLatin1String("ter2")), qPrintable(error));
    // The store made for such a location refuses every call with the same message.
    const std::unique_ptr<RecordStore> store = storeAt(location);
    QString openError;
    QVERIFY(!store->open(&openError));
    QCOMPARE(openError, error);
}

void TestPostgresRecordStore::schemaIsMadeOnceWhoeverComesFirst()
{
    const QString location = freshDatabase();
    // Several stations starting at once against the empty database.
    constexpr int stations = 4;
    std::atomic<int> opened{0};
    QStringList errors;
    QMutex errorsLock;
    QList<QThread*> threads;
    for (int i = 0; i < stations; ++i) {
        threads << QThread::create([&] {
            const std::unique_ptr<RecordStore> store = storeAt(location);
            QString error;
            if (store->open(&error)) {
                ++opened;
            } else {
                QMutexLocker locker(&errorsLock);
                errors << error;
            }
        });
    }
    for (QThread* thread : threads)
        thread->start();
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    QVERIFY2(opened == stations, qPrintable(errors.join(QLatin1Char('\n'))));

    QString error;
    QVERIFY2(server_->execute(location.section(QLatin1Char('/'), -1),
                              {QStringLiteral("DO $$ BEGIN IF (SELECT count(*) FROM schema_info) <> 1 "
                                              "OR (SELECT version FROM schema_info) <> 4 THEN "
                                              "RAISE 'schema_info is not one row of version 4'; END IF; END $$")},
                              &error),
             qPrintable(error));
}

void TestPostgresRecordStore::signInProblemsAreToldApart_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("named"); // what the message must name

    const QString records = server_ ? server_->location() : QString();
    const int port = server_ ? server_->port() : 0;
    QTest::newRow("wrong password") << "not-the-password" << records << QStringList{"station", "PGPASSWORD", ".pgpass"};
    QTest::newRow("no password") << "" << records << QStringList{"station", "PGPASSWORD", ".pgpass"};
    QTest::newRow("no such database") << PostgresServer::password()
                                      << records.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/absent")
                                      << QStringList{"absent", "setup-records-db.sh"};
    QTest::newRow("no such user") << PostgresServer::password()
                                  << QStringLiteral("postgresql://nosuchuser@127.0.0.1:%1/records").arg(port)
                                  << QStringList{"nosuchuser"};
    // A port next to the server's, where nothing listens.
    QTest::newRow("unreachable") << PostgresServer::password()
                                 << QStringLiteral("postgresql://station@127.0.0.1:%1/records").arg(port == 65535 ? 1 : port + 1)
                                 << QStringList{QStringLiteral("127.0.0.1:%1").arg(port == 65535 ? 1 : port + 1)};
}

void TestPostgresRecordStore::signInProblemsAreToldApart()
{
    QFETCH(QString, password);
    QFETCH(QString, location);
    QFETCH(QStringList, named);
    if (password.isEmpty())
        qunsetenv("PGPASSWORD");
    else
        usePostgresPassword(password);
    // No ~/.pgpass of the person running the tests takes part.
    qputenv("PGPASSFILE", "/nonexistent/pgpass");
    const std::unique_ptr<RecordStore> store = storeAt(location);
    QString error;
    QVERIFY(!store->open(&error));
    qunsetenv("PGPASSFILE");
    for (const QString& name : named)
        QVERIFY2(error.contains(name), qPrintable(error));
    QVERIFY2(!error.contains(PostgresServer::password()) && !error.contains(QLatin1String("not-the-password")),
             qPrintable(error));
    QVERIFY(!store->isReachable());
}

// The database dropped and made again by another station while this one
// runs: the store notices it is not the one it opened and writes nothing.
void TestPostgresRecordStore::databaseMadeAgainIsNotWritten()
{
    const QString location = freshDatabase();
    const QString database = location.section(QLatin1Char('/'), -1);
    const std::unique_ptr<RecordStore> store = storeAt(location);
    QString error;
    QVERIFY2(store->open(&error), qPrintable(error));
    const AddressClaim first = store->claimAddress(attemptOf("s", 1), sequenceFrom(1), std::nullopt);
    QCOMPARE(first.outcome, AddressClaim::Outcome::Taken);
    QVERIFY(store->isStoreOpened());

    QVERIFY2(server_->execute(database, {QStringLiteral("DROP TABLE taken_addresses, used_addresses, address_pools, "
                                                        "attempts, schema_info, leased_addresses, address_leases, "
                                                        "station_heartbeats")},
                              &error),
             qPrintable(error));
    {
        const std::unique_ptr<RecordStore> other = storeAt(location);
        QVERIFY2(other->open(&error), qPrintable(error));
        QVERIFY(other->wasCreated());
    }
    QVERIFY(!store->isStoreOpened());
    QVERIFY(!store->isReachable());
    const AddressClaim next = store->claimAddress(attemptOf("s", 1), sequenceFrom(1), std::nullopt);
    QCOMPARE(next.outcome, AddressClaim::Outcome::Unavailable);
    QVERIFY2(next.error.contains(location), qPrintable(next.error));
    QCOMPARE(store->insertRecord(attemptOf("s", 1), &error), 0);
    StationRecord finished = attemptOf("s", 1);
    finished.id = first.recordId;
    finished.address = first.address;
    finished.result = StationRecord::Result::Pass;
    QVERIFY(!store->finishRecord(finished, &error));
    QVERIFY(server_->execute(database,
                             {QStringLiteral("DO $$ BEGIN IF (SELECT count(*) FROM attempts) <> 0 THEN "
                                             "RAISE 'the new database was written'; END IF; END $$")},
                             &error));
}

// The database dropped and created anew, empty, while a station runs: not
// the one it opened, though nobody made the tables in it again.
void TestPostgresRecordStore::databaseDroppedAndCreatedAgainIsNotWritten()
{
    const QString location = freshDatabase();
    const QString database = location.section(QLatin1Char('/'), -1);
    const std::unique_ptr<RecordStore> store = storeAt(location);
    QString error;
    QVERIFY2(store->open(&error), qPrintable(error));
    QCOMPARE(store->claimAddress(attemptOf("s", 1), sequenceFrom(1), std::nullopt).outcome,
             AddressClaim::Outcome::Taken);
    QVERIFY2(server_->execute(QStringLiteral("postgres"),
                              {QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database),
                               QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database, PostgresServer::role())},
                              &error),
             qPrintable(error));
    QVERIFY(!store->isStoreOpened());
    QVERIFY(!store->isReachable());
    const AddressClaim next = store->claimAddress(attemptOf("s", 1), sequenceFrom(1), std::nullopt);
    QCOMPARE(next.outcome, AddressClaim::Outcome::Unavailable);
    QVERIFY2(next.error.contains(location), qPrintable(next.error));
    QVERIFY(server_->execute(database,
                             {QStringLiteral("DO $$ BEGIN IF to_regclass('schema_info') IS NOT NULL THEN "
                                             "RAISE 'the new database was written'; END IF; END $$")},
                             &error));
}

// Looking at a database without the tables says so and makes none.
void TestPostgresRecordStore::lookingAtAnEmptyDatabaseMakesNothing()
{
    const QString location = freshDatabase();
    const QString database = location.section(QLatin1Char('/'), -1);
    const std::unique_ptr<RecordStore> store = storeAt(location);
    QString error;
    QVERIFY(!store->openForReading(&error));
    QVERIFY2(error.contains(QStringLiteral("是空的")) && error.contains(location), qPrintable(error));
    QString untouched;
    QVERIFY2(server_->execute(database,
                              {QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n"
                                              " ON n.oid = c.relnamespace WHERE n.nspname = 'public') THEN"
                                              " RAISE 'something was made'; END IF; END $$")},
                              &untouched),
             qPrintable(untouched));
}

void TestPostgresRecordStore::lookingLeavesOlderStoresAsTheyAre_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("read");
    QTest::newRow("version 1: a station brings it up to date") << 1 << false;
    QTest::newRow("version 2: read as it is") << 2 << true;
    QTest::newRow("version 3: read as it is") << 3 << true;
    QTest::newRow("version 4") << 4 << true;
}

// A supervisor's role that may only select, and the station's own role,
// look at an older store: read as it is or told a station brings it up to
// date, never called damaged; the store stays at its version.
void TestPostgresRecordStore::lookingLeavesOlderStoresAsTheyAre()
{
    QFETCH(int, version);
    QFETCH(bool, read);
    const QString location = freshDatabase();
    const QString database = location.section(QLatin1Char('/'), -1);
    QString error;
    {
        const std::unique_ptr<RecordStore> station = storeAt(location);
        QVERIFY2(station->open(&error), qPrintable(error));
        QCOMPARE(station->claimAddress(attemptOf("s", 1), sequenceFrom(1), std::nullopt).outcome,
                 AddressClaim::Outcome::Taken);
    }
    QStringList older;
    if (version < 4)
        older << versionFourUndone();
    if (version < 3)
        older << "DROP TRIGGER attempt_hours_kept ON attempts" << "DROP FUNCTION attempt_hours_keep()"
              << "DROP TABLE attempt_hours";
    if (version < 2)
        older << "DROP TABLE taken_addresses" << "ALTER TABLE attempts DROP COLUMN address_space"
              << "ALTER TABLE schema_info DROP COLUMN store_id";
    older << QStringLiteral("UPDATE schema_info SET version = %1").arg(version);
    QVERIFY2(server_->execute(database, older, &error), qPrintable(error));
    QVERIFY2(server_->execute(QStringLiteral("postgres"),
                              {QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = "
                                              "'supervisor') THEN CREATE ROLE supervisor LOGIN PASSWORD '%1'; END IF; "
                                              "END $$")
                                   .arg(PostgresServer::password())},
                              &error),
             qPrintable(error));
    QVERIFY2(server_->execute(database, {QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO supervisor")},
                              &error),
             qPrintable(error));

    QString supervisor = location;
    supervisor.replace(PostgresServer::role() + QLatin1Char('@'), QStringLiteral("supervisor@"));
    for (const QString& looking : {supervisor, location}) {
        const std::unique_ptr<RecordStore> store = storeAt(looking);
        QCOMPARE(store->openForReading(&error), read);
        if (read) {
            QCOMPARE(store->records(RecordQuery{}, &error).size(), 1);
            QCOMPARE(store->keepsHourCounts(), version >= 3);
            QVERIFY(store->isReachable());
        } else {
            QVERIFY2(error.contains(QStringLiteral("结构版本为 1，是旧版本")) && !error.contains(QStringLiteral("恢复备份")),
                     qPrintable(error));
        }
    }
    QVERIFY2(server_->execute(database,
                              {QStringLiteral("DO $$ BEGIN IF (SELECT max(version) FROM schema_info) <> %1"
                                              " OR (to_regclass('attempt_hours') IS NOT NULL) <> %2 THEN"
                                              " RAISE 'the store was changed'; END IF; END $$")
                                   .arg(version)
                                   .arg(version >= 3 ? "true" : "false")},
                              &error),
             qPrintable(error));
}

void TestPostgresRecordStore::lostServerMakesCallsUnavailableUntilItIsBack()
{
    const QString location = freshDatabase();
    const std::unique_ptr<RecordStore> store = storeAt(location);
    QString error;
    QVERIFY2(store->open(&error), qPrintable(error));
    QCOMPARE(store->claimAddress(attemptOf("s", 1), sequenceFrom(1), std::nullopt).address, quint16(1));

    for (const bool immediate : {false, true}) {
        QVERIFY2(server_->stop(&error, immediate), qPrintable(error));
        QVERIFY(!store->isReachable());
        const AddressClaim claim = store->claimAddress(attemptOf("s", 1), sequenceFrom(1), std::nullopt);
        QCOMPARE(claim.outcome, AddressClaim::Outcome::Unavailable);
        QVERIFY2(claim.error.contains(QStringLiteral("127.0.0.1:%1").arg(server_->port())), qPrintable(claim.error));
        QCOMPARE(store->insertRecord(attemptOf("s", 1), &error), qint64(0));
        QVERIFY(!store->records(RecordQuery{}, &error).size());
        QVERIFY2(server_->start(&error), qPrintable(error));
    }
    // Back by itself, at the next address: nothing was taken while away.
    QVERIFY(store->isReachable());
    QCOMPARE(store->claimAddress(attemptOf("s", 1), sequenceFrom(1), std::nullopt).address, quint16(2));
    QCOMPARE(store->records(RecordQuery{}, &error).size(), 2);
}

QTEST_GUILESS_MAIN(TestPostgresRecordStore)
#include "test_postgres_record_store.moc"
