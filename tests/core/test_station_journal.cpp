#include "records/journal_forwarder.h"
#include "records/journaled_record_store.h"
#include "records/station_journal.h"
#include "support/postgres_server.h"
#include "support/store_claims.h"
#include "support/test_seed.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>

// A station's journal on its own file, and a station that keeps one against
// the PostgreSQL server the test starts, stops and starts again.

using Addresses = QList<quint16>;

namespace {

constexpr AddressClaim::Outcome Taken = AddressClaim::Outcome::Taken;

// Waits up to ms for the condition, letting the forwarder's thread work.
bool waitFor(const std::function<bool()>& condition, int ms = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// A unit as the lane finishes it.
StationRecord passed(StationRecord record, const AddressClaim& claim)
{
    record.id = claim.recordId;
    record.address = claim.address;
    record.result = StationRecord::Result::Pass;
    record.durationMs = 900;
    return record;
}

} // namespace

class StationJournalTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void journalKeepsItsClaimsWhenOpenedAgain();
    void lanesGoOnWhileTheSharedStoreIsAway();
    void killedStationsNeverGiveAnAddressTwice();
    void cleanupTestCase();

private:
    // A database of the test's own on the server: its location.
    QString freshDatabase();
    // The value the query gives on the test's database.
    QVariant sharedValue(const QString& sql);
    QString location() const { return server_->location(database_); }

    QTemporaryDir folder_;
    std::unique_ptr<PostgresServer> server_;
    QString database_;
    int databases_ = 0;
};

void StationJournalTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    if (!PostgresServer::isInstalled()) {
        QVERIFY2(!qEnvironmentVariableIsSet("CARRIER_REQUIRE_POSTGRES"), "PostgreSQL 15 is required but not installed");
        return;
    }
    server_ = std::make_unique<PostgresServer>();
    QString error;
    QVERIFY2(server_->create(&error), qPrintable(error));
    usePostgresPassword(PostgresServer::password());
}

// A test that failed with the server stopped leaves it so: started again for the next.
void StationJournalTest::init()
{
    QString error;
    if (server_ && !server_->isRunning())
        QVERIFY2(server_->start(&error), qPrintable(error));
}

void StationJournalTest::cleanupTestCase()
{
    server_.reset();
}

QString StationJournalTest::freshDatabase()
{
    database_ = QStringLiteral("journaled_%1").arg(++databases_);
    QString error;
    if (!server_->createDatabase(database_, &error))
        qWarning("%s", qPrintable(error));
    return location();
}

QVariant StationJournalTest::sharedValue(const QString& sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("look"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(server_->port());
        db.setDatabaseName(database_);
        db.setUserName(PostgresServer::role());
        db.setPassword(PostgresServer::password());
        QSqlQuery query(db);
        if (db.open() && query.exec(sql) && query.next())
            value = query.value(0);
        else
            qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text() + db.lastError().text()));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return value;
}

// Two lanes' connections claim from one lease; opened again (a restart),
// the journal keeps what was claimed and what was not, and closes what a
// run left Started.
void StationJournalTest::journalKeepsItsClaimsWhenOpenedAgain()
{
    const QString path = folder_.filePath(QStringLiteral("journal-a.sqlite"));
    const AddressPolicy policy = sequence();
    AddressLease lease;
    lease.id = 7;
    lease.station = QStringLiteral("line-a");
    lease.policy = policy.poolPolicy();
    lease.addresses = {5, 6, 9, 11};
    Addresses claimed;
    QString error;
    {
        StationJournal one(path, QStringLiteral("line-a"), QStringLiteral("one"));
        StationJournal two(path, QStringLiteral("line-a"), QStringLiteral("two"));
        QVERIFY2(one.open(&error) && two.open(&error), qPrintable(error));
        QVERIFY2(one.addLease(lease, &error), qPrintable(error));
        // Added twice (a recovery that found it again): nothing changes.
        QVERIFY2(two.addLease(lease, &error), qPrintable(error));
        const AddressClaim first = one.claimLeased(attempt(QStringLiteral("line-a"), 1), policy);
        const AddressClaim second = two.claimLeased(attempt(QStringLiteral("line-a"), 2), policy);
        QCOMPARE(first.outcome, Taken);
        QCOMPARE(second.outcome, Taken);
        claimed << first.address << second.address;
        QVERIFY2(one.finishRecord(passed(attempt(QStringLiteral("line-a"), 1), first), &error), qPrintable(error));
        // Another policy's lanes find nothing of this lease.
        QCOMPARE(one.claimLeased(attempt(QStringLiteral("line-a"), 1), sequence(1, 2)).outcome,
                 AddressClaim::Outcome::Exhausted);
    }
    QCOMPARE(claimed, (Addresses{5, 6}));

    StationJournal again(path, QStringLiteral("line-a"), QStringLiteral("again"));
    QVERIFY2(again.open(&error), qPrintable(error));
    QCOMPARE(again.unclaimedCount(policy, QString()), std::optional<int>(2));
    QList<quint16> interrupted;
    QCOMPARE(again.closeInterrupted(&error, &interrupted), 1);
    QCOMPARE(interrupted, (Addresses{6}));
    QCOMPARE(again.claimLeased(attempt(QStringLiteral("line-a"), 1), policy).address, quint16(9));
    QCOMPARE(again.claimLeased(attempt(QStringLiteral("line-a"), 1), policy).address, quint16(11));
    QCOMPARE(again.claimLeased(attempt(QStringLiteral("line-a"), 1), policy).outcome, AddressClaim::Outcome::Exhausted);
    const std::optional<StationJournal::Backlog> backlog = again.backlog(&error);
    QVERIFY2(backlog, qPrintable(error));
    QCOMPARE(backlog->count, qint64(4));

    // Another station's journal is not this one's.
    StationJournal other(path, QStringLiteral("line-b"), QStringLiteral("other"));
    QVERIFY(!other.open(&error));
    QVERIFY2(error.contains(QStringLiteral("line-a")), qPrintable(error));
}

// A station with a journal and two lanes, another claiming directly: the
// server stops mid-run. The lanes go on from their lease without pausing, a
// typed address is refused with why, the lease used up pauses the lane as
// lease-exhausted; once the server is back everything is forwarded once, no
// address went to two units, and the hour counts agree.
void StationJournalTest::lanesGoOnWhileTheSharedStoreIsAway()
{
    if (!server_)
        QSKIP("PostgreSQL 15 (initdb, pg_ctl) is not installed: apt-get install postgresql-15");
    freshDatabase();
    const QString station = QStringLiteral("line-a");
    const QString journalPath = folder_.filePath(QStringLiteral("journal-line-a.sqlite"));
    const AddressPolicy policy = sequence();
    ForwarderSettings settings;
    settings.journalPath = journalPath;
    settings.station = station;
    settings.sharedLocation = location();
    settings.policy = policy;
    settings.leaseSize = 20;
    settings.lowWater = 12;
    JournalForwarder forwarder(settings);
    forwarder.start();
    QString error;
    JournaledRecordStore lanes[2] = {{journalPath, station, location(), 20, QStringLiteral("lane-1")},
                                     {journalPath, station, location(), 20, QStringLiteral("lane-2")}};
    for (JournaledRecordStore& lane : lanes)
        QVERIFY2(lane.open(&error), qPrintable(error));
    const std::unique_ptr<RecordStore> direct = createRecordStore(location(), QStringLiteral("line-b"));
    QVERIFY2(direct->open(&error), qPrintable(error));

    Addresses journaled;
    Addresses directly;
    auto unit = [&](int lane) {
        StationRecord record = attempt(station, lane + 1);
        const AddressClaim claim = lanes[lane].claimAddress(record, policy, std::nullopt);
        if (claim.outcome == Taken) {
            journaled << claim.address;
            if (!lanes[lane].finishRecord(passed(record, claim), &error))
                qWarning("%s", qPrintable(error));
        }
        return claim;
    };
    for (int n = 0; n < 4; ++n) {
        QCOMPARE(unit(n % 2).outcome, Taken);
        directly << direct->claimAddress(attempt(QStringLiteral("line-b")), policy, std::nullopt).address;
    }
    // The journal as it is, not as the forwarder last told it.
    StationJournal journal(journalPath, station, QStringLiteral("looking"));
    QVERIFY2(journal.open(&error), qPrintable(error));
    QVERIFY(waitFor([&] {
        return journal.backlog(nullptr)->count == 0
            && journal.unclaimedCount(policy, QString()).value_or(0) >= settings.lowWater;
    }));
    const int leasedLeft = *journal.unclaimedCount(policy, QString());

    QVERIFY2(server_->stop(&error), qPrintable(error));
    // The lease lasts: no lane pauses.
    for (int n = 0; n < leasedLeft; ++n) {
        const AddressClaim claim = unit(n % 2);
        QVERIFY2(claim.outcome == Taken, qPrintable(QStringLiteral("unit %1 of %2, outcome %3: %4").arg(n).arg(leasedLeft).arg(int(claim.outcome)).arg(claim.error)));
    }
    QCOMPARE(direct->claimAddress(attempt(QStringLiteral("line-b")), policy, std::nullopt).outcome,
             AddressClaim::Outcome::Unavailable);
    const AddressClaim typed = lanes[0].claimAddress(attempt(station), perUnit(), quint16(60000));
    QCOMPARE(typed.outcome, AddressClaim::Outcome::Unavailable);
    QVERIFY2(typed.error.contains(QStringLiteral("共享记录数据库")), qPrintable(typed.error));
    // Used up, the server away: paused for its own reason, nothing guessed.
    const AddressClaim exhausted = unit(0);
    QCOMPARE(exhausted.outcome, AddressClaim::Outcome::LeaseExhausted);
    QVERIFY(!lanes[0].isReachable());
    QCOMPARE(journal.backlog(nullptr)->count, qint64(leasedLeft));
    QVERIFY(waitFor([&] { return !forwarder.status().sharedReachable; }));

    QVERIFY2(server_->start(&error), qPrintable(error));
    QVERIFY(waitFor([&] { return lanes[0].isReachable(); }));
    for (int n = 0; n < 3; ++n) {
        QCOMPARE(unit(n % 2).outcome, Taken);
        directly << direct->claimAddress(attempt(QStringLiteral("line-b")), policy, std::nullopt).address;
    }
    QVERIFY(waitFor([&] { return journal.backlog(nullptr)->count == 0; }));
    forwarder.stop();
    QVERIFY(forwarder.wait(60000));

    QCOMPARE(journaled.size(), 4 + leasedLeft + 3);
    QSet<quint16> all(journaled.begin(), journaled.end());
    for (const quint16 address : directly)
        all.insert(address);
    QCOMPARE(all.size(), journaled.size() + directly.size());
    QCOMPARE(sharedValue(QStringLiteral("SELECT count(*) FROM attempts WHERE station = 'line-a' AND result = 'PASS'"))
                 .toInt(),
             int(journaled.size()));
    QCOMPARE(sharedValue(QStringLiteral("SELECT count(DISTINCT station_seq) FROM attempts WHERE station = 'line-a'"))
                 .toInt(),
             int(journaled.size()));
    QCOMPARE(sharedValue(QStringLiteral("SELECT count(*) FROM attempts a JOIN attempts b ON a.address = b.address"
                                        " AND a.id < b.id"))
                 .toInt(),
             0);
    QCOMPARE(sharedValue(QStringLiteral("SELECT (SELECT sum(attempts) FROM attempt_hours) - count(*) FROM attempts"))
                 .toInt(),
             0);
    QCOMPARE(sharedValue(QStringLiteral("SELECT backlog FROM station_heartbeats WHERE station = 'line-a'")).toInt(), 0);
    // A clean stop gave back what the lanes did not claim.
    QCOMPARE(sharedValue(QStringLiteral("SELECT count(*) FROM leased_addresses")).toInt(), 0);
}

// Two stations that keep journals, one of them killed (SIGKILL) again and
// again at random moments, some while the server is stopped, and started
// again: no address is claimed twice, every finished unit is in the shared
// store once, and the leases are all given back or used once both stop cleanly.
void StationJournalTest::killedStationsNeverGiveAnAddressTwice()
{
    if (!server_)
        QSKIP("PostgreSQL 15 (initdb, pg_ctl) is not installed: apt-get install postgresql-15");
    const QString probe = qEnvironmentVariable("CARRIER_JOURNAL_STATION_PROBE");
    QVERIFY2(QFileInfo(probe).isExecutable(), "CARRIER_JOURNAL_STATION_PROBE names no probe (CTest sets it)");
    const quint32 seed = testSeed(3517);
    QRandomGenerator random(seed);
    const int kills = qEnvironmentVariableIsSet("CARRIER_JOURNAL_KILLS")
        ? qEnvironmentVariableIntValue("CARRIER_JOURNAL_KILLS")
        : 12;
    const QString space = freshDatabase();
    QMap<quint16, QString> takenBy; // address -> "station seq", as the probes reported it committed
    QSet<QString> finished;         // "station seq"
    QStringList twice;
    auto collect = [&](QProcess& process, const QString& station) {
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.first() == "taken" && words.size() == 3) {
                const quint16 address = quint16(words.at(1).toUInt());
                const QString who = station + QLatin1Char(' ') + QString::fromLatin1(words.at(2));
                if (takenBy.contains(address) && takenBy.value(address) != who)
                    twice << QStringLiteral("%1: %2 and %3").arg(address).arg(takenBy.value(address), who);
                takenBy.insert(address, who);
            } else if (words.first() == "finished" && words.size() == 2) {
                finished.insert(station + QLatin1Char(' ') + QString::fromLatin1(words.at(1)));
            }
        }
    };
    auto startProbe = [&](QProcess& process, const QString& station, int units) {
        process.start(probe, {folder_.filePath(QStringLiteral("killed-%1.sqlite").arg(station)), station, space,
                              QStringLiteral("8"), QString::number(units)});
        return process.waitForStarted(10000);
    };
    QProcess steady;
    QVERIFY(startProbe(steady, QStringLiteral("steady"), 0));
    QString error;
    for (int kill = 0; kill < kills; ++kill) {
        const bool outage = kill % 3 == 1;
        QProcess victim;
        QVERIFY(startProbe(victim, QStringLiteral("killed"), 0));
        QThread::msleep(300 + random.bounded(700));
        if (outage)
            QVERIFY2(server_->stop(&error, random.bounded(2) == 0), qPrintable(error));
        QThread::msleep(random.bounded(600));
        ::kill(pid_t(victim.processId()), SIGKILL);
        QVERIFY(victim.waitForFinished(10000));
        collect(victim, QStringLiteral("killed"));
        if (outage) {
            // Started again while the server is away: its journal's leases carry it on.
            QProcess restarted;
            QVERIFY(startProbe(restarted, QStringLiteral("killed"), 0));
            QThread::msleep(300 + random.bounded(400));
            ::kill(pid_t(restarted.processId()), SIGKILL);
            QVERIFY(restarted.waitForFinished(10000));
            collect(restarted, QStringLiteral("killed"));
            QVERIFY2(server_->start(&error), qPrintable(error));
        }
        collect(steady, QStringLiteral("steady"));
    }
    // Both stop cleanly: the killed one runs a few units and drains.
    QProcess last;
    QVERIFY(startProbe(last, QStringLiteral("killed"), 3));
    QVERIFY(last.waitForFinished(120000));
    QVERIFY2(last.exitCode() == 0, last.readAllStandardError().constData());
    collect(last, QStringLiteral("killed"));
    ::kill(pid_t(steady.processId()), SIGKILL);
    QVERIFY(steady.waitForFinished(10000));
    collect(steady, QStringLiteral("steady"));
    QProcess steadyEnd;
    QVERIFY(startProbe(steadyEnd, QStringLiteral("steady"), 1));
    QVERIFY(steadyEnd.waitForFinished(120000));
    QVERIFY2(steadyEnd.exitCode() == 0, steadyEnd.readAllStandardError().constData());
    collect(steadyEnd, QStringLiteral("steady"));

    QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("seed %1: ").arg(seed) + twice.join(QStringLiteral("; "))));
    qInfo("%d addresses claimed and reported over %d kills, %d finished", int(takenBy.size()), kills, int(finished.size()));
    QVERIFY(takenBy.size() > kills);
    // Each claim reported committed is in the shared store, and no address twice
    // (a claim committed just before a kill, never reported, is there too).
    const QStringList stored =
        sharedValue(QStringLiteral("SELECT string_agg(address::text, ',') FROM attempts")).toString().split(QLatin1Char(','));
    QSet<quint16> storedAddresses;
    for (const QString& address : stored)
        storedAddresses.insert(quint16(address.toUInt()));
    QCOMPARE(storedAddresses.size(), stored.size());
    for (auto taken = takenBy.begin(); taken != takenBy.end(); ++taken)
        QVERIFY2(storedAddresses.contains(taken.key()), qPrintable(taken.value()));
    QVERIFY(sharedValue(QStringLiteral("SELECT count(*) FROM attempts WHERE result = 'PASS'")).toInt() >= finished.size());
    QCOMPARE(sharedValue(QStringLiteral("SELECT count(*) FROM attempts WHERE result = 'STARTED'")).toInt(), 0);
    QCOMPARE(sharedValue(QStringLiteral("SELECT (SELECT sum(attempts) FROM attempt_hours) - count(*) FROM attempts"))
                 .toInt(),
             0);
    QCOMPARE(sharedValue(QStringLiteral("SELECT count(*) FROM leased_addresses")).toInt(), 0);
}

QTEST_GUILESS_MAIN(StationJournalTest)
#include "test_station_journal.moc"
