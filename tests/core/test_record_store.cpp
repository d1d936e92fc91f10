/*
 * Checks that record stores hand out an address once per address space and keep attempts, leases
 * and heartbeats through reopening, damage and concurrent use. A data row names the database;
 * init() reads it first, freshStore() turns it into a new location, and storeAt() or openStore()
 * puts a store on that location. change() and valueAt() reach the same data over connections of
 * their own, so a case can alter or read it without asking the store. Cases share only the
 * temporary folder, the server and the counter behind store names. The server must be up, from
 * initTestCase(), before a PostgreSQL row can run.
 */
#include "records/record_store.h"
#include "records/sql_record_store.h"
#include "support/postgres_server.h"
#include "support/store_claims.h"

#include <QDir>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QUuid>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

// What every record store does the same, whichever database holds it: each
// case runs once on an SQLite file and once on the PostgreSQL server the
// test starts. A database's own cases are in test_sqlite_record_store and
// test_postgres_record_store.

using Addresses = QList<quint16>;

namespace {

// These strings are the values of the database column, and init(), freshStore() and several cases
// compare against them, so a new row must pass these constants rather than a spelling of its own.
const QString sqlite = QStringLiteral("SQLite");
const QString postgres = QStringLiteral("PostgreSQL");
// Built from copies of the two strings above, so it has to stay below them: objects in one source
// file are initialised in the order they are defined.
const QString databases[] = {sqlite, postgres};

constexpr AddressClaim::Outcome Taken = AddressClaim::Outcome::Taken;
constexpr AddressClaim::Outcome AlreadyUsed = AddressClaim::Outcome::AlreadyUsed;
constexpr AddressClaim::Outcome Exhausted = AddressClaim::Outcome::Exhausted;

// One claim and what it must give.
struct ClaimStep {
    QString file;
    AddressPolicy policy;
    // Steps written with {} leave this null, which means the store's unnamed space.
    QString space;
    // Empty lets the policy pick the address; a value asks for exactly that address, which the
    // per-unit policy needs.
    std::optional<quint16> typed;
    AddressClaim::Outcome outcome;
    // Not compared when the outcome is Exhausted, so those steps put 0 here. For AlreadyUsed it is
    // the address that was refused.
    quint16 address;
};

// Claims until the pool says anything but Taken; the addresses taken, in order.
Addresses claimAll(RecordStore& store, const AddressPolicy& policy, AddressClaim* last = nullptr)
{
    Addresses taken;
    for (;;) {
        const AddressClaim claim = store.claimAddress(attempt(), policy, std::nullopt);
        // An unreachable store ends the loop just as an empty pool does, so a caller that means
        // exhaustion must also look at last. Each round that gets an address leaves a Started
        // attempt in the store, which later row counts have to include.
        if (claim.outcome != AddressClaim::Outcome::Taken) {
            if (last)
                *last = claim;
            return taken;
        }
        taken << claim.address;
    }
}

std::unique_ptr<RecordStore> storeAt(const QString& location)
{
    // The UUID gives each store object a name of its own, so several can be alive at once in one
    // process, on the same location or in different threads. The store comes back unopened; the
    // caller has to call open().
    return createRecordStore(location, QStringLiteral("store-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// The database column, one row per database.
void addDatabaseRows()
{
    QTest::addColumn<QString>("database");
    // The database name is both the tag and the only column, so a case using these rows runs once
    // per entry of databases.
    for (const QString& database : databases)
        QTest::newRow(qPrintable(database)) << database;
}

// The SQL store behind a location, for what only a station's journal asks of it.
SqlRecordStore& sqlStore(RecordStore& store)
{
    // Casting to a reference throws std::bad_cast if the store is of another kind, rather than
    // giving a null to test for. The result refers to the caller's store and must not outlive it.
    return dynamic_cast<SqlRecordStore&>(store);
}

} // namespace

// Makes QList<ClaimStep> usable as a test data column. The macro has to stand at global scope,
// outside the unnamed namespace, and before the first addColumn() or QFETCH that names the type.
Q_DECLARE_METATYPE(ClaimStep)

class RecordStoreTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls these three by name: initTestCase() once before the cases, init() before each
    // data row, cleanupTestCase() once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Qt Test fills a case's table from the slot of the same name ending in _data. A new case
    // needs such a slot with a database column, because init() and freshStore() both fetch it.
    void newerSchemaRefusedUntouched_data();
    void newerSchemaRefusedUntouched();
    void sequenceStepsToItsEnd_data() { addDatabaseRows(); }
    void sequenceStepsToItsEnd();
    void listTakenInItsOrder_data() { addDatabaseRows(); }
    void listTakenInItsOrder();
    void typedAddressTakenOnce_data() { addDatabaseRows(); }
    void typedAddressTakenOnce();
    void oneAddressSpacePerStore_data();
    void oneAddressSpacePerStore();
    void everyPolicyTakesFromOneSpace_data() { addDatabaseRows(); }
    void everyPolicyTakesFromOneSpace();
    void damagedStoreRefused_data();
    void damagedStoreRefused();
    void damageUnderARunningStoreNamed_data();
    void damageUnderARunningStoreNamed();
    void recordsReadBackWhole_data() { addDatabaseRows(); }
    void recordsReadBackWhole();
    void recordsRoundTripAndAreFound_data() { addDatabaseRows(); }
    void recordsRoundTripAndAreFound();
    void finishedOnlyOnce_data() { addDatabaseRows(); }
    void finishedOnlyOnce();
    void interruptedAttemptsClosed_data() { addDatabaseRows(); }
    void interruptedAttemptsClosed();
    void recordsSelected_data() { addDatabaseRows(); }
    void recordsSelected();
    void claimsInThreadsNeverShareAnAddress_data();
    void claimsInThreadsNeverShareAnAddress();
    void leasedAddressesGoNowhereElse_data() { addDatabaseRows(); }
    void leasedAddressesGoNowhereElse();
    void returnedAddressesAreHandedOutAgain_data() { addDatabaseRows(); }
    void returnedAddressesAreHandedOutAgain();
    void forwardedAttemptStoredOnce_data() { addDatabaseRows(); }
    void forwardedAttemptStoredOnce();
    void heartbeatKeptPerStation_data() { addDatabaseRows(); }
    void heartbeatKeptPerStation();
    void leasesAndClaimsInThreadsNeverShareAnAddress_data() { addDatabaseRows(); }
    void leasesAndClaimsInThreadsNeverShareAnAddress();
    void storeOfVersionThreeBroughtUpToDate_data() { addDatabaseRows(); }
    void storeOfVersionThreeBroughtUpToDate();

private:
    // A new, empty store of the row's database: its location.
    QString freshStore();
    // Gives a store back even when opening failed; the failure shows only as a warning.
    std::unique_ptr<RecordStore> openStore(const QString& location);
    // Statements run on the store behind its back, as someone's own SQL would.
    bool change(const QString& location, const QStringList& statements, QString* error);
    // The first value a query gives, read behind the store's back.
    QVariant valueAt(const QString& location, const QString& sql);

    QTemporaryDir folder_;
    // Null when PostgreSQL is not installed. init() skips the PostgreSQL rows in that case, which
    // is why freshStore(), change() and valueAt() use it without a check.
    std::unique_ptr<PostgresServer> server_;
    // Rises over the whole run and is not reset between rows, so no two cases get the same file or
    // database name.
    int stores_ = 0;
};

void RecordStoreTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    // Without an installed server this returns early and leaves server_ null, so the SQLite rows
    // still run.
    if (!PostgresServer::isInstalled()) {
        const QString missing = QStringLiteral("PostgreSQL 15 is required but not installed in ");
        // The variable counts as set even when its value is empty. It turns a missing server into
        // a failure here, and a failed initTestCase() keeps Qt Test from running the cases at all.
        QVERIFY2(!qEnvironmentVariableIsSet("CARRIER_REQUIRE_POSTGRES"), qPrintable(missing + PostgresServer::binFolder()));
        return;
    }
    server_ = std::make_unique<PostgresServer>();
    QString error;
    QVERIFY2(server_->create(&error), qPrintable(error));
}

void RecordStoreTest::init()
{
    // The current data row is already in place when init() runs, so its columns can be fetched
    // here as in the case itself.
    QFETCH(QString, database);
    // A skip in init() drops this row only; the SQLite row of the same case is not affected.
    if (database == postgres && !server_)
        QSKIP("PostgreSQL 15 (initdb, pg_ctl) is not installed: apt-get install postgresql-15");
    // Handed over before the case body runs, since the body may open its store at once.
    if (server_)
        usePostgresPassword(PostgresServer::password());
}

void RecordStoreTest::cleanupTestCase()
{
    // Ends the server while the test is still running, after the last row. The stores are local to
    // the cases, so none of them is connected by now.
    server_.reset();
}

QString RecordStoreTest::freshStore()
{
    QFETCH(QString, database);
    // Gives records_1, records_2 and so on, one count shared by both databases. For SQLite only a
    // path comes back, and no file exists until a store opens it; for PostgreSQL an empty database
    // is created.
    const QString name = QStringLiteral("records_%1").arg(++stores_);
    if (database == sqlite)
        return folder_.filePath(name + QStringLiteral(".sqlite"));
    QString error;
    // A failure is only a warning here, because the function has to return a location; the case
    // then fails when it cannot use the store.
    if (!server_->createDatabase(name, &error))
        qWarning("%s", qPrintable(error));
    return server_->location(name);
}

std::unique_ptr<RecordStore> RecordStoreTest::openStore(const QString& location)
{
    std::unique_ptr<RecordStore> store = storeAt(location);
    QString error;
    // The caller's own checks have to catch a failed open. Cases in which the refusal is the point
    // use storeAt() and call open() themselves, so that they can examine the error.
    if (!store->open(&error))
        qWarning("%s", qPrintable(error));
    return store;
}

bool RecordStoreTest::change(const QString& location, const QStringList& statements, QString* error)
{
    // The database name is what follows the last slash: a location ending in "/records_3" gives
    // "records_3".
    if (isPostgresLocation(location))
        return server_->execute(location.section(QLatin1Char('/'), -1), statements, error);
    const QString name = QStringLiteral("raw-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool done = true;
    {
        // The connection handle and its queries live in a block of their own because
        // removeDatabase() must not be called while any of them still exists; Qt would warn that
        // the connection is in use and leave the queries without one.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(location);
        // Waits up to 15 seconds (the option is in milliseconds) for a lock to clear instead of
        // failing at once. Some cases keep their store open on the same file while these
        // statements run.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
        done = db.open();
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            // Once one statement fails, the rest are passed over. Those before it stay in effect,
            // since no transaction is opened around the list.
            if (done && !query.exec(statement)) {
                *error = statement + QStringLiteral(": ") + query.lastError().text();
                done = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}
QVariant RecordStoreTest::valueAt(const QString& location, const QString& sql)
{
    const QString name = QStringLiteral("value-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariant value;
    {
        // Starts as an empty handle so that both branches can assign the connection for their
        // database, while the query code below is written once.
        QSqlDatabase db;
        if (isPostgresLocation(location)) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(server_->port());
            db.setDatabaseName(location.section(QLatin1Char('/'), -1));
            db.setUserName(PostgresServer::role());
            db.setPassword(PostgresServer::password());
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(location);
        }
        QSqlQuery query(db);
        // The conditions run from left to right, and each needs the one before it. If any fails,
        // value stays an invalid QVariant, which toInt() reads as 0, so a check for a version or a
        // sum fails rather than passing by accident. Only the first column of the first row is
        // read.
        if (db.open() && query.exec(sql) && query.next())
            value = query.value(0);
        else
            qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text() + db.lastError().text()));
        // Ends the open result before the connection closes, as the query object itself lives
        // until the end of the block.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

void RecordStoreTest::newerSchemaRefusedUntouched_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("said"); // the remedy as the store words it
    // The two databases put the advice in different words, so the expected fragment is a column.
    // The case looks for it anywhere in the message.
    QTest::newRow("SQLite") << sqlite << QStringLiteral("新版本的程序");
    QTest::newRow("PostgreSQL") << postgres << QStringLiteral("较新程序");
}

void RecordStoreTest::newerSchemaRefusedUntouched()
{
    QFETCH(QString, said);
    const QString location = freshStore();
    QString error;
    {
        auto store = openStore(location);
        // insertRecord() stores an attempt without taking an address. That is why, at the end of
        // the case, one record exists while the set of used addresses is still empty.
        QVERIFY2(store->insertRecord(attempt(QStringLiteral("old")), &error) > 0, qPrintable(error));
    }
    // One above 4, the version that the case puts back further down and that this program opens.
    QVERIFY2(change(location, {QStringLiteral("UPDATE schema_info SET version = 5")}, &error), qPrintable(error));

    auto store = storeAt(location);
    QVERIFY(!store->open(&error));
    // The message has to carry three things: the version found, what to do about it, and the
    // location in the form shown to people.
    QVERIFY2(error.contains(QStringLiteral("版本为 5")) && error.contains(said)
                 && error.contains(shownRecordsLocation(location)),
             qPrintable(error));
    QVERIFY(!store->isReachable());
    // Nothing is taken or written while the schema is not this program's.
    const AddressClaim claim = store->claimAddress(attempt(QStringLiteral("new")), sequence(), std::nullopt);
    // A claim on a store that refused to open reports Unavailable with a text. It must not look
    // like Exhausted, which would say that the pool has run out.
    QCOMPARE(claim.outcome, AddressClaim::Outcome::Unavailable);
    QVERIFY(!claim.error.isEmpty());

    // A lane tries again later on the same store; the store is usable again, as it was.
    QVERIFY2(change(location, {QStringLiteral("UPDATE schema_info SET version = 4")}, &error), qPrintable(error));
    // From here to the end of the case any non-empty warning is a failure, so the second open()
    // has to succeed quietly. Set earlier, it would also cover the steps where the store is
    // refused.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QVERIFY2(store->open(&error), qPrintable(error));
    QCOMPARE(store->records({}, &error).size(), 1);
    // Compared with an optional that holds an empty set. A failed query would give nullopt, which
    // is not equal to that, so this also proves that the query worked, and that the refused claim
    // took nothing.
    QCOMPARE(store->usedAddresses(QString(), &error), std::optional<QSet<quint16>>(QSet<quint16>()));
    QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Taken);
}

void RecordStoreTest::damagedStoreRefused_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("named");
    for (const QString& database : databases) {
        // Adds the row and fills its first column, so callers stream only the damage and the name
        // expected in the error. The tag starts with the database, as in "SQLite: column dropped",
        // which keeps tags distinct between the two.
        auto newRow = [&database](const char* tag) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(database), tag) << database;
        };
        // PostgreSQL refuses to drop a table that other objects depend on unless CASCADE is given;
        // SQLite's DROP TABLE does not accept that word.
        newRow("attempts dropped") << (database == sqlite ? "DROP TABLE attempts" : "DROP TABLE attempts CASCADE")
                                   << "table attempts";
        // A renamed table still holds its rows, but to the store it is missing under the name it
        // looks for, so the error is the same as for a dropped one.
        newRow("attempts renamed") << "ALTER TABLE attempts RENAME TO attempts_2025" << "table attempts";
        newRow("column dropped") << "ALTER TABLE attempts DROP COLUMN duration_ms" << "column attempts.duration_ms";
        // (SQLite will not drop an indexed column.)
        if (database == postgres)
            newRow("indexed column dropped") << "ALTER TABLE attempts DROP COLUMN address" << "column attempts.address";
        newRow("used addresses dropped") << "DROP TABLE taken_addresses" << "table taken_addresses";
        newRow("structure information dropped") << "DROP TABLE schema_info" << "table schema_info";
    }
}

// A table or a column gone: refused at open, naming it, nothing written.
void RecordStoreTest::damagedStoreRefused()
{
    QFETCH(QString, damage);
    QFETCH(QString, named);
    const QString location = freshStore();
    QString error;
    {
        auto store = openStore(location);
        // The claim shows that the store worked before the damage. The block then closes it, so it
        // is the next open() that has to notice what is gone.
        QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Taken);
    }
    QVERIFY2(change(location, {damage}, &error), qPrintable(error));
    auto store = storeAt(location);
    QVERIFY(!store->open(&error));
    QVERIFY2(error.contains(named) && error.contains(shownRecordsLocation(location)), qPrintable(error));
    // After the refusal, a claim must report Unavailable and hand out no address, even where the
    // damage left the pool tables intact.
    QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Unavailable);
}

void RecordStoreTest::damageUnderARunningStoreNamed_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("named");
    for (const QString& database : databases) {
        auto newRow = [&database](const char* tag) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(database), tag) << database;
        };
        newRow("column dropped") << "ALTER TABLE attempts DROP COLUMN duration_ms" << "column attempts.duration_ms";
        const char* dropPools = database == sqlite ? "DROP TABLE address_pools" : "DROP TABLE address_pools CASCADE";
        newRow("pools dropped") << dropPools << "table address_pools";
        newRow("used addresses dropped") << "DROP TABLE taken_addresses" << "table taken_addresses";
    }
}

// Damage done while a station runs is named on the next change, not in the
// words of a statement that could not be prepared, and the store is not
// back (the lane stays paused) until it is mended.
void RecordStoreTest::damageUnderARunningStoreNamed()
{
    QFETCH(QString, damage);
    QFETCH(QString, named);
    const QString location = freshStore();
    // Unlike damagedStoreRefused(), this store stays open while the damage is done over another
    // connection, so the check made at open cannot catch it.
    auto store = openStore(location);
    QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).outcome, AddressClaim::Outcome::Taken);
    QString error;
    QVERIFY2(change(location, {damage}, &error), qPrintable(error));
    const AddressClaim claim = store->claimAddress(attempt(), sequence(), std::nullopt);
    QCOMPARE(claim.outcome, AddressClaim::Outcome::Unavailable);
    // "Parameter count" is how Qt begins its complaint when values are bound to a query that was
    // not prepared. Such a text, or a raw syntax error, would tell a station nothing about the
    // missing table or column.
    QVERIFY2(claim.error.contains(named) && !claim.error.contains(QStringLiteral("Parameter count"))
                 && !claim.error.contains(QStringLiteral("syntax error")),
             qPrintable(claim.error));
    // Only the row that damages the attempts table asks insertRecord() as well. It answers 0 on
    // failure; successful inserts in the other cases are checked to give an id above 0.
    if (named.startsWith(QLatin1String("column attempts"))) {
        QCOMPARE(store->insertRecord(attempt(), &error), qint64(0));
        QVERIFY2(error.contains(named), qPrintable(error));
    }
    // Having been opened and being reachable are separate answers: the store remains opened while
    // the damage makes it unreachable.
    QVERIFY(store->isStoreOpened());
    QVERIFY(!store->isReachable());
    // Asking a second time gives the same answer, so one failed look must not clear the fault
    // while the damage is still there.
    QVERIFY(!store->isReachable());
}

void RecordStoreTest::claimsInThreadsNeverShareAnAddress_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("threadCount");
    QTest::addColumn<int>("claimsEach");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("madeFirst"); // else the first claims race to make the store
    for (const QString& database : databases) {
        // Four threads making 100 claims each from 1 by 1 must end with exactly 1 to 400.
        QTest::addRow("%s: 4 lanes of a station", qPrintable(database)) << database << 4 << 100 << 1 << 1 << true;
        // Six threads making 40 claims each from 1000 by 3 take 240 addresses, 1000 to 1717, since
        // 1000 + 3 * 239 = 1717. With madeFirst false, their open() calls also compete to create
        // the tables.
        QTest::addRow("%s: 6 stations at a new store", qPrintable(database))
            << database << 6 << 40 << 1000 << 3 << false;
    }
}

// Lanes in threads (each with its own store and connection) claim at once.
void RecordStoreTest::claimsInThreadsNeverShareAnAddress()
{
    QFETCH(int, threadCount);
    QFETCH(int, claimsEach);
    QFETCH(int, start);
    QFETCH(int, step);
    QFETCH(bool, madeFirst);
    const QString location = freshStore();
    // Opening and closing once lays down the tables, so that the threads then meet a finished
    // store.
    if (madeFirst)
        openStore(location).reset();
    // Sized before any thread starts. Each thread writes only the element with its own number, so
    // the lists do not move and need no lock; the main thread reads them after wait().
    QList<Addresses> taken(threadCount);
    QStringList problems(threadCount);
    std::atomic<int> ready{0};
    QList<QThread*> threads;
    for (int n = 0; n < threadCount; ++n) {
        // n is captured by value because the loop goes on changing it; the rest is shared by
        // reference and has to outlive the threads. The store is created inside the thread, since
        // a Qt database connection may only be used in the thread that made it.
        threads << QThread::create([&, n] {
            const std::unique_ptr<RecordStore> store = storeAt(location);
            const bool opened = store->open(&problems[n]);
            // All claim at once.
            ++ready;
            // A thread whose open() failed has raised the count as well; if it had not, the others
            // would spin here for ever.
            while (ready < threadCount)
                QThread::yieldCurrentThread();
            // A thread that could not open its store makes no claims. The text that open() left in
            // problems[n] then fails the case in the main thread.
            for (int unit = 0; opened && unit < claimsEach; ++unit) {
                const StationRecord record = attempt(QStringLiteral("station-%1").arg(n), n + 1);
                const AddressClaim claim = store->claimAddress(record, sequence(start, step), std::nullopt);
                if (claim.outcome != AddressClaim::Outcome::Taken) {
                    // Kept for the main thread to check, as QVERIFY only returns from the function
                    // it stands in and would not stop the case from here.
                    problems[n] = claim.error;
                    return;
                }
                taken[n] << claim.address;
            }
        });
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        // Waits up to two minutes per thread, so a deadlock between stores shows as a failure and
        // not as a hung run. A thread from QThread::create() belongs to the caller, who deletes it
        // once it has finished.
        QVERIFY(thread->wait(120000));
        delete thread;
    }
    QSet<quint16> all;
    for (int n = 0; n < threadCount; ++n) {
        QVERIFY2(problems[n].isEmpty(), qPrintable(problems[n]));
        QCOMPARE(taken[n].size(), claimsEach);
        // Each one's own addresses rise: the pool only moves forward.
        QVERIFY(std::is_sorted(taken[n].begin(), taken[n].end()));
        for (const quint16 address : taken[n])
            all.insert(address);
    }
    // A set drops duplicates, so 240 claims leave 240 entries only if no address went out twice.
    // Together with the loop below, which finds every expected address, this pins the set to
    // exactly that range.
    QCOMPARE(all.size(), threadCount * claimsEach);
    // No gaps either: every address from the start, by the step.
    for (int i = 0; i < threadCount * claimsEach; ++i)
        QVERIFY(all.contains(quint16(start + step * i)));

    const std::unique_ptr<RecordStore> store = openStore(location);
    QString error;
    QSet<quint16> recorded;
    // The records must tell the same story as the claims. A record without an address would enter
    // as 0, which no claim returned, and the comparison would fail.
    for (const StationRecord& record : store->records(RecordQuery{}, &error))
        recorded << record.address.value_or(0);
    QCOMPARE(recorded, all);
    // The pool stands one step past the last claim: 1 + 400 = 401 in the first row, 1000 + 3 * 240
    // = 1720 in the second.
    QCOMPARE(store->peekNextAddress(sequence(start, step), QString()),
             std::optional<quint16>(quint16(start + step * threadCount * claimsEach)));
}

void RecordStoreTest::sequenceStepsToItsEnd()
{
    auto store = openStore(freshStore());
    // Chosen to land exactly on the top of the 16-bit range: 65500 + 5 * 7 = 65535. One more step
    // is 65542, which would wrap round to 6 in a quint16, so the end has to be noticed before the
    // value is narrowed.
    const AddressPolicy policy = sequence(65500, 7);
    // Peeking takes nothing: the first claim below still gets 65500.
    QCOMPARE(store->peekNextAddress(policy, QString()), std::optional<quint16>(65500));
    AddressClaim last;
    const Addresses taken = claimAll(*store, policy, &last);
    QCOMPARE(taken, (Addresses{65500, 65507, 65514, 65521, 65528, 65535}));
    QCOMPARE(last.outcome, AddressClaim::Outcome::Exhausted);
    // Exhaustion lasts: a further claim with the same policy gets the same answer and does not
    // start over from 65500.
    QCOMPARE(store->claimAddress(attempt(), policy, std::nullopt).outcome, AddressClaim::Outcome::Exhausted);
    QCOMPARE(store->peekNextAddress(policy, QString()), std::nullopt);

    // Every taken address is an attempt of its own, Started, with its policy.
    QString error;
    const QList<StationRecord> rows = store->records({}, &error);
    // Two claims found the pool exhausted, yet there are only as many rows as addresses taken, so
    // a claim that gets nothing leaves no attempt behind.
    QCOMPARE(rows.size(), taken.size());
    for (int n = 0; n < rows.size(); ++n) {
        QCOMPARE(rows[n].address, std::optional<quint16>(taken[n]));
        // The policy as the store keeps it in text: the start, then the step.
        QCOMPARE(rows[n].pool, QStringLiteral("seq:65500+7"));
        // A null and an empty QString compare equal, so either form read back from the database
        // passes.
        QCOMPARE(rows[n].addressSpace, QString());
        QCOMPARE(rows[n].result, StationRecord::Result::Started);
    }
}

void RecordStoreTest::listTakenInItsOrder()
{
    const QString path = freshStore();
    AddressPolicy policy;
    policy.kind = AddressPolicy::Kind::List;
    // Deliberately not in numerical order, with 65535 ahead of 7: taking the smallest first, or
    // stopping after the largest possible address, would both show.
    policy.list = {300, 12, 65535, 7};
    {
        // The block closes the store after two of the four addresses, so the second store object
        // can know the place in the list only from the database.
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

void RecordStoreTest::typedAddressTakenOnce()
{
    auto store = openStore(freshStore());
    AddressPolicy policy;
    policy.kind = AddressPolicy::Kind::PerUnit;
    const AddressClaim first = store->claimAddress(attempt(), policy, quint16(4711));
    QCOMPARE(first.outcome, AddressClaim::Outcome::Taken);
    QCOMPARE(first.address, quint16(4711));
    QCOMPARE(store->claimAddress(attempt(), policy, quint16(4712)).outcome, AddressClaim::Outcome::Taken);

    // Scanned twice, even after the first unit failed: refused, nothing recorded.
    StationRecord failed = attempt();
    // The id is what ties a finished record to the attempt that the claim opened.
    failed.id = first.recordId;
    failed.address = 4711;
    failed.result = StationRecord::Result::Fail;
    failed.reason = StationReason::NoEcho;
    QString error;
    QVERIFY2(store->finishRecord(failed, &error), qPrintable(error));
    const AddressClaim again = store->claimAddress(attempt(), policy, quint16(4711));
    QCOMPARE(again.outcome, AddressClaim::Outcome::AlreadyUsed);
    QCOMPARE(again.address, quint16(4711));
    // No attempt was opened for the refused unit, hence no record id.
    QCOMPARE(again.recordId, 0);
    // Said with the unit it went to.
    QVERIFY(again.earlier);
    // The earlier attempt comes back with its present state: it is the one from the first claim,
    // and its result is the failure stored just above.
    QCOMPARE(again.earlier->id, first.recordId);
    QCOMPARE(again.earlier->station, QStringLiteral("station-1"));
    QCOMPARE(again.earlier->time, attempt().time);
    QCOMPARE(again.earlier->result, StationRecord::Result::Fail);
    // One record each for 4711 and 4712; the refused scan added none.
    QCOMPARE(store->records({}, &error).size(), 2);

    // With this policy there is no pool to draw from, so a claim without a typed address is
    // answered with Unavailable and a text, and there is no next address to peek at either.
    const AddressClaim none = store->claimAddress(attempt(), policy, std::nullopt);
    QCOMPARE(none.outcome, AddressClaim::Outcome::Unavailable);
    QVERIFY(!none.error.isEmpty());
    QCOMPARE(store->peekNextAddress(policy, QString()), std::nullopt);
}

void RecordStoreTest::oneAddressSpacePerStore_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QList<ClaimStep>>("steps");
    const AddressPolicy typed = perUnit();
    for (const QString& database : databases) {
        auto newRow = [&database](const char* tag) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(database), tag) << database;
        };
        // Each policy has its own place but shares the used addresses. Start 1 step 1 takes 1 and
        // 2. Step 2 finds 1 used and takes 3, then 5. Back at step 1, 3 is used, so 4 follows.
        // Start 2 finds 2 to 5 used and takes 6.
        newRow("policy changed") << QList<ClaimStep>{
            {"product-a.ini", sequence(1, 1), {}, {}, Taken, 1},
            {"product-a.ini", sequence(1, 1), {}, {}, Taken, 2},
            {"product-a.ini", sequence(1, 2), {}, {}, Taken, 3},
            {"product-a.ini", sequence(1, 2), {}, {}, Taken, 5},
            {"product-a.ini", sequence(1, 1), {}, {}, Taken, 4},
            {"product-a.ini", sequence(2, 1), {}, {}, Taken, 6},
        };
        // The configuration file's name plays no part: three names under one policy draw from a
        // single run of numbers.
        newRow("file copied and renamed") << QList<ClaimStep>{
            {"product-a.ini", sequence(), {}, {}, Taken, 1},
            {"prod-copy.ini", sequence(), {}, {}, Taken, 2},
            {"product-b.ini", sequence(), {}, {}, Taken, 3},
            {"product-a.ini", sequence(), {}, {}, Taken, 4},
        };
        // The bar works both ways. Typed 1 and 2 are refused because the sequence gave them out,
        // and typed 3 makes the sequence go from 2 to 4.
        newRow("typed addresses used by a sequence") << QList<ClaimStep>{
            {"product-a.ini", sequence(), {}, {}, Taken, 1},
            {"product-a.ini", sequence(), {}, {}, Taken, 2},
            {"product-a.ini", typed, {}, 1, AlreadyUsed, 1},
            {"product-b.ini", typed, {}, 2, AlreadyUsed, 2},
            {"product-a.ini", typed, {}, 3, Taken, 3},
            {"product-a.ini", sequence(), {}, {}, Taken, 4},
        };
        // Running out is not remembered against the longer list: it passes over 10 and 11 and goes
        // on with 12. The sequence from 10 then finds 10 to 13 used and takes 14.
        newRow("list extended after it ran out") << QList<ClaimStep>{
            {"product-a.ini", list({10, 11}), {}, {}, Taken, 10},
            {"product-a.ini", list({10, 11}), {}, {}, Taken, 11},
            {"product-a.ini", list({10, 11}), {}, {}, Exhausted, 0},
            {"product-a.ini", list({10, 11, 12, 13}), {}, {}, Taken, 12},
            {"product-a.ini", list({10, 11, 12, 13}), {}, {}, Taken, 13},
            {"product-a.ini", list({10, 11, 12, 13}), {}, {}, Exhausted, 0},
            {"product-a.ini", sequence(10), {}, {}, Taken, 14},
        };
        // Both spaces start at 1. Typed 2 is refused in "meters", where a sequence took it, and
        // accepted in the unnamed space, whose sequence then has to skip to 3.
        newRow("named space is a range of its own") << QList<ClaimStep>{
            {"product-a.ini", sequence(), {}, {}, Taken, 1},
            {"product-a.ini", sequence(), "meters", {}, Taken, 1},
            {"product-b.ini", sequence(), "meters", {}, Taken, 2},
            {"product-a.ini", typed, "meters", 2, AlreadyUsed, 2},
            {"product-a.ini", typed, {}, 2, Taken, 2},
            {"product-a.ini", sequence(), {}, {}, Taken, 3},
        };
    }
}

// Whatever the file, the policy or the list, an address goes into one unit
// of a store (or of a named space in it).
void RecordStoreTest::oneAddressSpacePerStore()
{
    QFETCH(QList<ClaimStep>, steps);
    auto store = openStore(freshStore());
    for (int n = 0; n < steps.size(); ++n) {
        const ClaimStep& step = steps.at(n);
        StationRecord record = attempt();
        // The file and the space reach the store inside the record, while the policy and the typed
        // address are arguments of their own.
        record.fileName = step.file;
        record.addressSpace = step.space;
        const AddressClaim claim = store->claimAddress(record, step.policy, step.typed);
        // Carries the step's number and the store's error, because a row has one tag for all its
        // steps.
        const QString where = QStringLiteral("step %1: %2").arg(n + 1).arg(claim.error);
        QVERIFY2(claim.outcome == step.outcome, qPrintable(where));
        if (step.outcome != Exhausted)
            QVERIFY2(claim.address == step.address, qPrintable(where + QStringLiteral(" got %1").arg(claim.address)));
    }
    QString error;
    // The error has to be empty too, so that an empty list counts as an answer and not as a failed
    // query.
    QVERIFY(store->reusedAddresses(&error).isEmpty());
    QVERIFY(error.isEmpty());
}

void RecordStoreTest::recordsReadBackWhole()
{
    // Fetched because the two databases keep times differently, which one of the comparisons below
    // allows for.
    QFETCH(QString, database);
    auto store = openStore(freshStore());
    StationRecord started = attempt();
    // An empty string that is not null, which QString tells apart from a null one; the claim has
    // to accept it for an attempt that has no reason yet.
    started.reasonText = "";
    const AddressClaim claim = store->claimAddress(started, sequence(), std::nullopt);
    QCOMPARE(claim.outcome, AddressClaim::Outcome::Taken);

    // Built afresh from attempt(), then given the id, address and pool that the claim settled, so
    // it can stand as the full expectation for the row.
    StationRecord finished = attempt();
    finished.id = claim.recordId;
    finished.address = claim.address;
    finished.pool = sequence().poolPolicy();
    ModuleState back;
    back[ModuleParameter::Type] = 0x01;
    back[ModuleParameter::Length] = 0x20;
    back[ModuleParameter::LineBaud] = 0x06;
    back[ModuleParameter::SerialBaud] = 0x04;
    back[ModuleParameter::Frequency] = 0x0C;
    back[ModuleParameter::Address] = 1;
    back.hardwareNumber = 19;
    back.softwareVersion = 12;
    finished.readBack = back;
    finished.hardwareNumber = 19;
    finished.softwareVersion = 12;
    finished.result = StationRecord::Result::Fail;
    finished.reason = StationReason::ReadBackDiffers;
    // A comma, quotes, Chinese characters and a line break all have to come back unchanged.
    finished.reasonText = reasonText(StationReason::ReadBackDiffers) + ", \"频点\"\n第二行";
    finished.durationMs = 1234;
    QString error;
    QVERIFY2(store->finishRecord(finished, &error), qPrintable(error));

    // A refused unit: no address, what was read, a time in another zone.
    StationRecord refused = attempt("station-2", 3);
    // The 4 milliseconds matter: a store that kept whole seconds would fail the comparison of
    // times.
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
    // Ids rise in the order of storing, so the rows below are expected with the finished unit
    // first and the refused one second.
    QVERIFY2(refused.id > claim.recordId, qPrintable(error));

    const QList<StationRecord> rows = store->records({}, &error);
    QCOMPARE(rows.size(), 2);
    for (const auto& [row, expected] : {std::pair{rows[0], finished}, std::pair{rows[1], refused}}) {
        QCOMPARE(row.id, expected.id);
        // QDateTime compares instants, so this holds even when the row comes back in another zone.
        QCOMPARE(row.time, expected.time);
        // SQLite keeps the offset the time was written with; the server the instant.
        if (database == sqlite)
            QCOMPARE(row.time.offsetFromUtc(), expected.time.offsetFromUtc());
        QCOMPARE(row.station, expected.station);
        QCOMPARE(row.lane, expected.lane);
        QCOMPARE(row.port, expected.port);
        QCOMPARE(row.devicePath, expected.devicePath);
        QCOMPARE(row.adapterSerial, expected.adapterSerial);
        QCOMPARE(row.baudRate, expected.baudRate);
        QCOMPARE(row.address, expected.address);
        // Checked before the value is read: a failed QCOMPARE leaves the function, so the next
        // comparison does not dereference an empty optional.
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

void RecordStoreTest::finishedOnlyOnce()
{
    auto store = openStore(freshStore());
    const AddressClaim claim = store->claimAddress(attempt(), sequence(), std::nullopt);
    StationRecord record = attempt();
    record.id = claim.recordId;
    record.result = StationRecord::Result::Pass;
    QString error;
    QVERIFY2(store->finishRecord(record, &error), qPrintable(error));
    // The same outcome again (a retry after a lost reply) is done; another is refused.
    QVERIFY2(store->finishRecord(record, &error), qPrintable(error));
    record.result = StationRecord::Result::Fail;
    // The same attempt with a different result is refused, and the error names its id. The last
    // check of the case shows that the stored result is still Pass.
    QVERIFY(!store->finishRecord(record, &error));
    QVERIFY2(error.contains(QString::number(record.id)), qPrintable(error));
    // No attempt has this id, as only one claim was made. Finishing an unknown attempt must fail
    // rather than add a row.
    record.id = 999;
    QVERIFY(!store->finishRecord(record, &error));
    QCOMPARE(store->records({}, &error).first().result, StationRecord::Result::Pass);
}

void RecordStoreTest::interruptedAttemptsClosed()
{
    auto store = openStore(freshStore());
    QString error;
    QCOMPARE(store->closeInterrupted("station-1", &error), 0);
    // Addresses 1 and 2 go to two lanes of station-1, 3 to station-2 and 4 to a unit that passes.
    // All four stay taken, so the claim at the end of the case gets 5.
    const quint16 first = store->claimAddress(attempt("station-1"), sequence(), std::nullopt).address;
    const quint16 second = store->claimAddress(attempt("station-1", 2), sequence(), std::nullopt).address;
    store->claimAddress(attempt("station-2"), sequence(), std::nullopt);
    StationRecord passed = attempt("station-1");
    passed.id = store->claimAddress(passed, sequence(), std::nullopt).recordId;
    passed.result = StationRecord::Result::Pass;
    QVERIFY(store->finishRecord(passed, &error));

    // Closed, with the addresses they took: the modules may hold them.
    QList<quint16> addresses;
    // Two are closed: the passed attempt of station-1 is already finished, and the open one of
    // station-2 belongs to somebody else.
    QCOMPARE(store->closeInterrupted("station-1", &error, &addresses), 2);
    // Sorted because the order in which the closed addresses are listed is not part of what is
    // checked.
    std::sort(addresses.begin(), addresses.end());
    QCOMPARE(addresses, (QList<quint16>{first, second}));
    QCOMPARE(store->closeInterrupted("station-1", &error), 0);
    QMap<QString, QStringList> outcomes;
    for (const StationRecord& row : store->records({}, &error)) {
        // Gives texts such as "FAIL/interrupted"; an attempt that passed or is still open has no
        // reason and ends in the slash.
        outcomes[row.station] << resultCode(row.result) + "/" + reasonCode(row.reason);
        if (row.reason == StationReason::Interrupted)
            QCOMPARE(row.reasonText, reasonText(StationReason::Interrupted));
    }
    // The passed attempt comes last, as it was claimed after the two interrupted ones.
    QCOMPARE(outcomes["station-1"], (QStringList{"FAIL/interrupted", "FAIL/interrupted", "PASS/"}));
    QCOMPARE(outcomes["station-2"], (QStringList{"STARTED/"}));
    // The addresses stay taken.
    QCOMPARE(store->claimAddress(attempt("station-1"), sequence(), std::nullopt).address, quint16(5));
}

void RecordStoreTest::recordsSelected()
{
    auto store = openStore(freshStore());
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
    // A record without an address shows as 0, and a failed query gives an empty list; neither
    // matches the lists expected below.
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
    // The first record was written as 17:00 at +08:00, which is 09:00Z and so exactly on this
    // bound. Compared as local clock times it would come after the 10:00Z one, so the filter has
    // to work on instants.
    byTime.from = QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc());  // inclusive
    byTime.to = QDateTime(QDate(2026, 12, 16), QTime(19, 0), QTimeZone(8 * 3600)); // 11:00Z, exclusive
    QCOMPARE(addressesOf(byTime), (Addresses{100, 101}));
    // The time bounds set above are still in the query. Conditions narrow each other: of 100 and
    // 101, only 101 is from "west".
    byTime.station = "west";
    QCOMPARE(addressesOf(byTime), Addresses{101});
}

void RecordStoreTest::recordsRoundTripAndAreFound()
{
    const QString location = freshStore();
    const std::unique_ptr<RecordStore> store = storeAt(location);
    QString error;
    QVERIFY2(store->open(&error), qPrintable(error));

    // A refused unit: no address, read as it was.
    StationRecord refused = attempt(QStringLiteral("station-b"), 2);
    // In UTC this is 00:00:00.125 on the same day, the exact lower bound of the time query at the
    // end of the case.
    refused.time = QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0, 125), QTimeZone(8 * 3600));
    ModuleState found;
    found.hardwareNumber = 99;
    found[ModuleParameter::Address] = 7;
    refused.readBack = found;
    refused.hardwareNumber = 99;
    refused.softwareVersion = 10;
    refused.result = StationRecord::Result::Fail;
    refused.reason = StationReason::HardwareRefused;
    refused.reasonText = reasonText(StationReason::HardwareRefused);
    refused.adapterSerial = QStringLiteral("FT12AB");
    refused.durationMs = 321;
    refused.id = store->insertRecord(refused, &error);
    QVERIFY2(refused.id > 0, qPrintable(error));

    // A passed unit: taken, then finished with what was read back.
    StationRecord passed = attempt(QStringLiteral("station-a"), 1);
    passed.time = QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0), QTimeZone::utc());
    const AddressClaim claim = store->claimAddress(passed, sequence(100, 5), std::nullopt);
    QCOMPARE(claim.outcome, AddressClaim::Outcome::Taken);
    QCOMPARE(claim.address, quint16(100));
    passed.id = claim.recordId;
    passed.address = claim.address;
    passed.pool = sequence(100, 5).poolPolicy();
    ModuleState back;
    back[ModuleParameter::Address] = 100;
    back.configured = true;
    passed.readBack = back;
    passed.hardwareNumber = back.hardwareNumber;
    passed.softwareVersion = back.softwareVersion;
    passed.result = StationRecord::Result::Pass;
    passed.durationMs = 1500;
    QVERIFY2(store->finishRecord(passed, &error), qPrintable(error));

    // A unit the station never finished: closed at the next start.
    StationRecord left = attempt(QStringLiteral("station-a"), 2);
    left.time = QDateTime(QDate(2026, 3, 3), QTime(10, 0), QTimeZone::utc());
    const AddressClaim leftClaim = store->claimAddress(left, sequence(100, 5), std::nullopt);
    // The pool from 100 by 5 had already given 100 to the passed unit.
    QCOMPARE(leftClaim.address, quint16(105));
    // The only attempt of station-b was stored with its result, so nothing is open there, and the
    // open one of station-a is left alone.
    QCOMPARE(store->closeInterrupted(QStringLiteral("station-b"), &error), 0);
    QList<quint16> interrupted;
    QCOMPARE(store->closeInterrupted(QStringLiteral("station-a"), &error, &interrupted), 1);
    QCOMPARE(interrupted, QList<quint16>{105});

    const QList<StationRecord> all = store->records(RecordQuery{}, &error);
    QCOMPARE(all.size(), 3);
    const StationRecord& first = all.at(0);
    QCOMPARE(first.id, refused.id);
    QCOMPARE(first.time, refused.time);
    QCOMPARE(first.readBack, refused.readBack);
    QCOMPARE(first.address, std::optional<quint16>());
    QCOMPARE(first.reason, StationReason::HardwareRefused);
    QCOMPARE(first.reasonText, refused.reasonText);
    QCOMPARE(first.adapterSerial, refused.adapterSerial);
    QCOMPARE(first.durationMs, qint64(321));
    const StationRecord& second = all.at(1);
    QCOMPARE(second.result, StationRecord::Result::Pass);
    QCOMPARE(second.address, std::optional<quint16>(100));
    QCOMPARE(second.readBack, passed.readBack);
    QCOMPARE(second.pool, passed.pool);
    QCOMPARE(all.at(2).result, StationRecord::Result::Fail);
    QCOMPARE(all.at(2).reason, StationReason::Interrupted);
    QCOMPARE(all.at(2).address, std::optional<quint16>(105));

    RecordQuery byAddress;
    byAddress.address = 105;
    QCOMPARE(store->records(byAddress, &error).size(), 1);
    RecordQuery byStation;
    byStation.station = QStringLiteral("station-a");
    // Both attempts of station-a are found, the passed one and the one closed as interrupted.
    QCOMPARE(store->records(byStation, &error).size(), 2);
    // From inclusive, to exclusive; the zone of the bounds does not matter.
    RecordQuery byTime;
    // Equal to the refused unit's time to the millisecond, which shows that the lower bound is
    // included.
    byTime.from = QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0, 125), QTimeZone::utc());
    // 17:30 at +08:00 is 09:30Z, exactly when the passed unit was made, so that one falls outside
    // and a single record remains.
    byTime.to = QDateTime(QDate(2026, 3, 2), QTime(17, 30), QTimeZone(8 * 3600));
    const QList<StationRecord> inRange = store->records(byTime, &error);
    QCOMPARE(inRange.size(), 1);
    QCOMPARE(inRange.at(0).id, refused.id);
}

// The database is one address space whatever the station's file or policy;
// a named space is a range of its own.
void RecordStoreTest::everyPolicyTakesFromOneSpace()
{
    const QString location = freshStore();
    const std::unique_ptr<RecordStore> store = storeAt(location);
    QString error;
    QVERIFY2(store->open(&error), qPrintable(error));
    // True after the open() that found an empty location and set the store up.
    QVERIFY(store->wasCreated());
    // Fills in the file and the space, the parts of the record that differ between these claims.
    // Leaving out typed lets the policy choose; leaving out space means the unnamed one.
    auto claim = [&](const QString& file, const AddressPolicy& policy, std::optional<quint16> typed = std::nullopt,
                     const QString& space = QString()) {
        StationRecord record = attempt(QStringLiteral("s"), 1);
        record.fileName = file;
        record.addressSpace = space;
        return store->claimAddress(record, policy, typed);
    };

    // Two files, two steps: one range.
    QCOMPARE(claim("product-a.ini", sequence(1)).address, quint16(1));
    QCOMPARE(claim("product-b.ini", sequence(1)).address, quint16(2));
    // Step 2 from 1 finds 1 used and takes 3. The next claim, by step 1, therefore passes over 3
    // and gets 4.
    QCOMPARE(claim("product-a.ini", sequence(1, 2)).address, quint16(3));
    QCOMPARE(claim("prod-copy.ini", sequence(1)).address, quint16(4));
    QCOMPARE(claim("product-a.ini", sequence(500)).address, quint16(500));

    // The end of the range: 65535 is the last address.
    QCOMPARE(claim("product-a.ini", sequence(65534)).address, quint16(65534));
    QCOMPARE(claim("product-a.ini", sequence(65534)).address, quint16(65535));
    // There is nothing after 65535 to step to, and the pool does not go back to the lower
    // addresses that are still free.
    QCOMPARE(claim("product-a.ini", sequence(65534)).outcome, AddressClaim::Outcome::Exhausted);
    QCOMPARE(store->peekNextAddress(sequence(65534), QString()), std::nullopt);

    // A list in its order, used entries passed over; extended, it goes on.
    AddressPolicy list;
    list.kind = AddressPolicy::Kind::List;
    // 2 went to a sequence above, so the list yields 30 and then 10. Of the entries appended
    // later, 4 is used too, which leaves 31 and 32.
    list.list = {30, 2, 10};
    QCOMPARE(claim("product-a.ini", list).address, quint16(30));
    QCOMPARE(claim("product-a.ini", list).address, quint16(10));
    QCOMPARE(claim("product-a.ini", list).outcome, AddressClaim::Outcome::Exhausted);
    list.list << 31 << 4 << 32;
    QCOMPARE(claim("product-a.ini", list).address, quint16(31));
    QCOMPARE(claim("product-a.ini", list).address, quint16(32));

    // Typed per unit: once only, with the unit it went to.
    AddressPolicy typed;
    typed.kind = AddressPolicy::Kind::PerUnit;
    QCOMPARE(claim("product-a.ini", typed, 4242).outcome, AddressClaim::Outcome::Taken);
    const AddressClaim again = claim("product-b.ini", typed, 4242);
    QCOMPARE(again.outcome, AddressClaim::Outcome::AlreadyUsed);
    QCOMPARE(again.address, quint16(4242));
    QVERIFY(again.earlier);
    QCOMPARE(again.earlier->address, std::optional<quint16>(4242));
    QCOMPARE(again.earlier->station, QStringLiteral("s"));
    // Address 1 was given out by a sequence and not typed, and is refused all the same.
    QCOMPARE(claim("product-a.ini", typed, 1).outcome, AddressClaim::Outcome::AlreadyUsed);
    QCOMPARE(claim("product-a.ini", typed).outcome, AddressClaim::Outcome::Unavailable);

    // A named space: its own range, its own uses.
    QCOMPARE(claim("product-a.ini", sequence(1), std::nullopt, "meters").address, quint16(1));
    QCOMPARE(claim("product-a.ini", typed, 1, "meters").outcome, AddressClaim::Outcome::AlreadyUsed);
    // 1 to 4 are used in the unnamed space, so its sequence goes on at 5; the 1 taken in "meters"
    // has no influence.
    QCOMPARE(claim("product-a.ini", sequence(1)).address, quint16(5));

    // Refused and exhausted claims left no row behind; no address twice.
    QCOMPARE(store->records(RecordQuery{}, &error).size(), 14);
    QVERIFY(store->reusedAddresses(&error).isEmpty());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const std::optional<QSet<quint16>> used = store->usedAddresses(QString(), &error);
    QVERIFY(used);
    // One fewer than the 14 records, because the address taken in "meters" does not count as used
    // in the unnamed space.
    QCOMPARE(used->size(), 13);
}


// A lease is the station's alone: no other lease, direct claim or typed
// address takes what it holds, and the pool goes on after it.
void RecordStoreTest::leasedAddressesGoNowhereElse()
{
    const QString location = freshStore();
    auto store = openStore(location);
    SqlRecordStore& shared = sqlStore(*store);
    QString error;
    const std::optional<AddressLease> first = shared.takeLease(QStringLiteral("line-a"), sequence(), QString(), 5, &error);
    QVERIFY2(first, qPrintable(error));
    QCOMPARE(first->addresses, (Addresses{1, 2, 3, 4, 5}));
    QVERIFY(first->id > 0);
    // A direct claim passes over the five leased addresses, although none of them has been used in
    // a unit yet.
    QCOMPARE(store->claimAddress(attempt(QStringLiteral("line-c")), sequence(), std::nullopt).address, quint16(6));
    const std::optional<AddressLease> second = shared.takeLease(QStringLiteral("line-b"), sequence(), QString(), 3, &error);
    QVERIFY2(second, qPrintable(error));
    QCOMPARE(second->addresses, (Addresses{7, 8, 9}));
    // Another policy in the same space steps over what is leased.
    const std::optional<AddressLease> listed =
        shared.takeLease(QStringLiteral("line-b"), list({9, 3, 10, 6, 11}), QString(), 10, &error);
    QVERIFY2(listed, qPrintable(error));
    // Ten were asked for and two came: 9 and 3 are leased and 6 was claimed directly. A lease
    // shorter than asked for is a normal answer.
    QCOMPARE(listed->addresses, (Addresses{10, 11}));
    // Typed: refused as used, whoever holds it.
    QCOMPARE(store->claimAddress(attempt(), perUnit(), quint16(4)).outcome, AlreadyUsed);
    QCOMPARE(store->claimAddress(attempt(), perUnit(), quint16(12)).outcome, Taken);
    // The list has nothing left to lease: no lease row for nothing.
    const std::optional<AddressLease> none =
        shared.takeLease(QStringLiteral("line-b"), list({9, 3, 10, 6, 11}), QString(), 10, &error);
    // Holding a lease without addresses is different from nullopt, which would mean that the
    // request failed.
    QVERIFY2(none, qPrintable(error));
    QVERIFY(none->addresses.isEmpty());
    // Another space is another space.
    const std::optional<AddressLease> elsewhere =
        shared.takeLease(QStringLiteral("line-a"), sequence(), QStringLiteral("plant-2"), 2, &error);
    QVERIFY2(elsewhere, qPrintable(error));
    QCOMPARE(elsewhere->addresses, (Addresses{1, 2}));

    // Two leases, in the order they were taken. The request that got nothing does not appear.
    const std::optional<QList<AddressLease>> held = shared.unreturnedLeases(QStringLiteral("line-b"), &error);
    QVERIFY2(held, qPrintable(error));
    QCOMPARE(held->size(), 2);
    QCOMPARE(held->at(0).addresses, (Addresses{7, 8, 9}));
    QCOMPARE(held->at(1).addresses, (Addresses{10, 11}));
    // A lease remembers the policy it was taken under in the text form that poolPolicy() gives.
    QCOMPARE(held->at(1).policy, list({9, 3, 10, 6, 11}).poolPolicy());
}

// A clean stop gives back what the station did not use: the next to ask,
// by lease or by claim, gets those first.
void RecordStoreTest::returnedAddressesAreHandedOutAgain()
{
    auto store = openStore(freshStore());
    SqlRecordStore& shared = sqlStore(*store);
    QString error;
    // line-a now holds 1 to 6, and line-b holds 7 and 8.
    QVERIFY(shared.takeLease(QStringLiteral("line-a"), sequence(), QString(), 6, &error));
    QVERIFY(shared.takeLease(QStringLiteral("line-b"), sequence(), QString(), 2, &error));
    StationRecord used = attempt(QStringLiteral("line-a"));
    used.address = 1;
    used.result = StationRecord::Result::Pass;
    // The number is the station's own for this attempt. Forwarding it turns address 1 from leased
    // into used.
    QVERIFY2(shared.forwardAttempt(used, 1, &error) > 0, qPrintable(error));
    // 1 was forwarded as used; 2 is claimed in the journal, not forwarded yet.
    QVERIFY2(shared.returnAddresses(QStringLiteral("line-a"), QString(), {3, 4, 5, 6, 1}, &error), qPrintable(error));
    // Another station's addresses are not this one's to give back.
    QVERIFY2(shared.returnAddresses(QStringLiteral("line-a"), QString(), {7}, &error), qPrintable(error));

    const std::optional<QList<AddressLease>> held = shared.unreturnedLeases(QStringLiteral("line-a"), &error);
    QVERIFY2(held, qPrintable(error));
    QCOMPARE(held->size(), 1);
    // 1 is used and 3 to 6 went back, which leaves 2 outstanding. Offering the used 1 and line-b's
    // 7 raised no error and, as the next claims show, did not free them.
    QCOMPARE(held->first().addresses, (Addresses{2}));
    QCOMPARE(store->claimAddress(attempt(QStringLiteral("line-c")), sequence(), std::nullopt).address, quint16(3));
    const std::optional<AddressLease> again = shared.takeLease(QStringLiteral("line-c"), sequence(), QString(), 5, &error);
    QVERIFY2(again, qPrintable(error));
    // 4, 5 and 6 are what remains of the returned addresses after the claim of 3. The pool then
    // supplies the other two, going past line-b's 7 and 8 to 9 and 10.
    QCOMPARE(again->addresses, (Addresses{4, 5, 6, 9, 10}));
}

// The link broke after the server committed: the forwarder sends the row
// again, and again once finished. One row, finished, its address used, and
// the hour counts agree.
void RecordStoreTest::forwardedAttemptStoredOnce()
{
    const QString location = freshStore();
    auto store = openStore(location);
    SqlRecordStore& shared = sqlStore(*store);
    QString error;
    QVERIFY(shared.takeLease(QStringLiteral("line-a"), sequence(), QString(), 3, &error));
    StationRecord started = attempt(QStringLiteral("line-a"));
    started.address = 2;
    started.pool = sequence().poolPolicy();
    // A copy, so both states carry the same station, address and pool and differ only in how the
    // attempt ended.
    StationRecord finished = started;
    finished.result = StationRecord::Result::Fail;
    finished.reason = StationReason::NoAnswer;
    finished.reasonText = reasonText(StationReason::NoAnswer);
    finished.durationMs = 4200;
    StationRecord other = attempt(QStringLiteral("line-b"));
    other.result = StationRecord::Result::Pass;

    // The station together with its own number, here 7, identifies an attempt. Sending it again
    // gives back the id of the row already stored.
    const qint64 id = shared.forwardAttempt(started, 7, &error);
    QVERIFY2(id > 0, qPrintable(error));
    QCOMPARE(shared.forwardAttempt(started, 7, &error), id);
    QCOMPARE(shared.forwardAttempt(finished, 7, &error), id);
    QCOMPARE(shared.forwardAttempt(finished, 7, &error), id);
    // Late and out of order: a finished row never goes back to Started.
    QCOMPARE(shared.forwardAttempt(started, 7, &error), id);
    // The same number from another station is another attempt.
    const qint64 otherId = shared.forwardAttempt(other, 7, &error);
    QVERIFY2(otherId > 0 && otherId != id, qPrintable(error));

    const QList<StationRecord> rows = store->records(RecordQuery{}, &error);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.first().id, id);
    QCOMPARE(rows.first().result, StationRecord::Result::Fail);
    QCOMPARE(rows.first().reason, StationReason::NoAnswer);
    QCOMPARE(rows.first().durationMs, qint64(4200));
    QCOMPARE(rows.first().address, std::optional<quint16>(2));
    // Only the forwarded address is used; 1 and 3 are still merely leased and show up among the
    // unreturned ones.
    QCOMPARE(store->usedAddresses(QString(), &error), std::optional<QSet<quint16>>(QSet<quint16>{2}));
    const std::optional<QList<AddressLease>> held = shared.unreturnedLeases(QStringLiteral("line-a"), &error);
    QVERIFY2(held, qPrintable(error));
    QCOMPARE(held->first().addresses, (Addresses{1, 3}));

    // Six sends were made, five for line-a's attempt and one for line-b's, yet the hourly counts
    // add up to 2: a repeat or a change of state must not be counted again.
    QCOMPARE(valueAt(location, QStringLiteral("SELECT sum(attempts) FROM attempt_hours")).toInt(), 2);
}

void RecordStoreTest::heartbeatKeptPerStation()
{
    auto store = openStore(freshStore());
    SqlRecordStore& shared = sqlStore(*store);
    QString error;
    const QDateTime oldest(QDate(2026, 12, 16), QTime(9, 30, 1, 500), QTimeZone(8 * 3600));
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 42), QTimeZone(8 * 3600));
    QVERIFY2(shared.writeHeartbeat({QStringLiteral("line-a"), 42, oldest, now}, &error), qPrintable(error));
    QVERIFY2(shared.writeHeartbeat({QStringLiteral("line-b"), 5, oldest, now}, &error), qPrintable(error));
    // Drained: the row says so rather than going.
    QVERIFY2(shared.writeHeartbeat({QStringLiteral("line-b"), 0, std::nullopt, now.addSecs(3)}, &error),
             qPrintable(error));
    const std::optional<QList<StationHeartbeat>> found = shared.heartbeats(&error);
    QVERIFY2(found, qPrintable(error));
    // Three writes for two stations leave two rows, as a later heartbeat replaces the earlier one.
    QCOMPARE(found->size(), 2);
    QCOMPARE(found->at(0).station, QStringLiteral("line-a"));
    QCOMPARE(found->at(0).backlog, qint64(42));
    // Compared as milliseconds since the epoch, so the half second has to survive while the zone
    // of the returned time is left open.
    QCOMPARE(found->at(0).oldestUnforwarded->toMSecsSinceEpoch(), oldest.toMSecsSinceEpoch());
    QCOMPARE(found->at(1).backlog, qint64(0));
    QVERIFY(!found->at(1).oldestUnforwarded);
    QCOMPARE(found->at(1).updated.toMSecsSinceEpoch(), now.addSecs(3).toMSecsSinceEpoch());
}

// Stations leasing blocks while lanes elsewhere claim one at a time, all at
// once, each with its own connection: every address goes to one of them.
void RecordStoreTest::leasesAndClaimsInThreadsNeverShareAnAddress()
{
    const QString location = freshStore();
    // Creates the tables first; competing to create them is covered by
    // claimsInThreadsNeverShareAnAddress().
    openStore(location).reset();
    constexpr int threadCount = 4;
    constexpr int rounds = 30;
    QList<Addresses> taken(threadCount);
    QStringList problems(threadCount);
    std::atomic<int> ready{0};
    QList<QThread*> threads;
    for (int n = 0; n < threadCount; ++n) {
        threads << QThread::create([&, n] {
            const std::unique_ptr<RecordStore> store = storeAt(location);
            const bool opened = store->open(&problems[n]);
            ++ready;
            while (ready < threadCount)
                QThread::yieldCurrentThread();
            const QString station = QStringLiteral("station-%1").arg(n);
            for (int round = 0; opened && round < rounds; ++round) {
                // Even threads lease blocks of 3 + n, so thread 0 takes 3 at a time and thread 2
                // takes 5; odd threads claim single addresses.
                if (n % 2 == 0) {
                    const std::optional<AddressLease> lease =
                        sqlStore(*store).takeLease(station, sequence(), QString(), 3 + n, &problems[n]);
                    // A lease that failed ends the thread, and the text it left in problems[n]
                    // fails the case after the threads are joined.
                    if (!lease)
                        return;
                    taken[n] << lease->addresses;
                } else {
                    const AddressClaim claim = store->claimAddress(attempt(station, n + 1), sequence(), std::nullopt);
                    if (claim.outcome != Taken) {
                        problems[n] = claim.error;
                        return;
                    }
                    taken[n] << claim.address;
                }
            }
        });
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        QVERIFY(thread->wait(120000));
        delete thread;
    }
    QSet<quint16> all;
    int count = 0;
    for (int n = 0; n < threadCount; ++n) {
        QVERIFY2(problems[n].isEmpty(), qPrintable(problems[n]));
        count += taken[n].size();
        for (const quint16 address : taken[n])
            all.insert(address);
    }
    // Fewer entries in the set than addresses handed out would mean that one of them went to two
    // threads.
    QCOMPARE(all.size(), count);
    // 30 rounds of 3, 1, 5 and 1 make 300, so the loop below expects 1 to 300 without a gap.
    QCOMPARE(count, rounds * (3 + 1 + 5 + 1));
    for (int address = 1; address <= count; ++address)
        QVERIFY(all.contains(quint16(address)));
}

// A store of the program before the stations' journals: the next station
// brings it up to date, keeping its rows, its id and its pools' places.
void RecordStoreTest::storeOfVersionThreeBroughtUpToDate()
{
    const QString location = freshStore();
    QString error;
    {
        auto store = openStore(location);
        QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).address, quint16(1));
    }
    // Read before the schema is taken back, to compare after the upgrade.
    const QString storeId = valueAt(location, QStringLiteral("SELECT store_id FROM schema_info")).toString();
    // These statements take the store's tables back to the earlier layout. The version read next
    // proves that it happened; without that check, a store still at 4 would pass what follows
    // without any upgrade.
    QVERIFY2(change(location, versionFourUndone(), &error), qPrintable(error));
    QCOMPARE(valueAt(location, QStringLiteral("SELECT version FROM schema_info")).toInt(), 3);

    auto store = openStore(location);
    QVERIFY(store->isReachable());
    QCOMPARE(valueAt(location, QStringLiteral("SELECT version FROM schema_info")).toInt(), 4);
    QCOMPARE(valueAt(location, QStringLiteral("SELECT store_id FROM schema_info")).toString(), storeId);
    // The attempt claimed before the change of version is still there.
    QCOMPARE(store->records(RecordQuery{}, &error).size(), 1);
    const std::optional<AddressLease> lease = sqlStore(*store).takeLease(QStringLiteral("line-a"), sequence(), QString(), 2, &error);
    QVERIFY2(lease, qPrintable(error));
    // The lease starts at 2, so the upgraded pool still knows that 1 was taken; the direct claim
    // after it then gets 4.
    QCOMPARE(lease->addresses, (Addresses{2, 3}));
    QCOMPARE(store->claimAddress(attempt(), sequence(), std::nullopt).address, quint16(4));
}

// Runs the cases with a QCoreApplication, so no display is needed. The moc include below has to
// stay, because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(RecordStoreTest)
#include "test_record_store.moc"
