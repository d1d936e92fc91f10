// Several headless stations (carrier-cli station processes) sharing one
// address pool in a PostgreSQL database the test starts itself, each with
// its own simulated fixture living in the test process: no address goes into
// two modules, not even when the server goes away in the middle of the run;
// a station that cannot use the shared records writes nothing.
#include "module_sim/module_fixture.h"
#include "records/record_store.h"
#include "support/cli_process.h"
#include "support/postgres_server.h"
#include "support/station_files.h"
#include "support/station_process.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

// Also the number of names line-1 to line-4, so expected totals are stations * unitsEach. That
// product must stay within a quint16, since the tests look addresses up as one.
constexpr int stations = 4;
// CARRIER_UNITS changes the length of a run. Unset, zero or not a number reads as 0 and gives 25,
// so 4 stations take 100 addresses.
const int unitsEach = qEnvironmentVariableIntValue("CARRIER_UNITS") ? qEnvironmentVariableIntValue("CARRIER_UNITS") : 25;

// Four stations, each with a fixture of its own, one address pool.
struct Line {
    // Declared before the processes because members are destroyed in reverse order: the stations
    // go first, while the pseudo terminals they have open still exist.
    std::vector<std::unique_ptr<ModuleFixture>> fixtures;
    std::vector<std::unique_ptr<StationProcess>> processes;

    // To be called once per Line: it appends to both vectors but picks devices by index from 0, so
    // a second call would put new stations on the first call's fixtures. The options in more come
    // last on the command line.
    void start(const QString& modulePath, const QString& records, int units, const QStringList& more = {})
    {
        // Every fixture gets its terminal before any station starts, so a setup failure ends the
        // program with no process running. It is qFatal because a QVERIFY here would only return
        // from this helper and let the test go on.
        for (int s = 0; s < stations; ++s) {
            fixtures.push_back(std::make_unique<ModuleFixture>(unitsWaitingForTheirWrite(units)));
            QString error;
            if (!fixtures.back()->createPseudoTerminal(&error))
                qFatal("fixture: %s", qPrintable(error));
        }
        for (int s = 0; s < stations; ++s) {
            processes.push_back(std::make_unique<StationProcess>());
            // The names line-1 to line-4 must differ, because two live runs may not share a
            // station name on one store, and the first test counts rows by them.
            processes.back()->start(QStringList{"--file", modulePath, "--port", fixtures.at(s)->devicePath(), "--records",
                                                records, "--poll", "30", "--timeout", "250", "--station-name",
                                                QStringLiteral("line-%1").arg(s + 1), "--json", "--units",
                                                QString::number(units), "--new-records"}
                                    + more);
        }
    }

    // Counts the unit lines the stations have printed so far, whatever their result, and not rows
    // in the database. That is why it can be polled while the server is stopped.
    int unitsRecorded()
    {
        int count = 0;
        for (const auto& process : processes)
            count += process->unitLines().size();
        return count;
    }

    // The writes come grouped by fixture, not in order of time across stations, so callers count
    // addresses and compare totals but draw nothing from the sequence.
    QList<FixtureWrite> writes() const
    {
        QList<FixtureWrite> all;
        for (const auto& fixture : fixtures)
            all += fixture->writes();
        return all;
    }
};

// Reads through a store of its own, closed again on return, so the rows come from the database and
// not from what a station says. The server must be running: a failed open ends the whole test
// program.
QList<StationRecord> storedRecords(const QString& location)
{
    std::unique_ptr<RecordStore> store = createRecordStore(location, QStringLiteral("shared-records-reader"));
    QString error;
    if (!store->open(&error))
        qFatal("records: %s", qPrintable(error));
    return store->records(RecordQuery(), &error);
}

} // namespace

// One server serves all test functions, but each test, and each data row that needs it, takes a
// new database, so addresses start at 1 again and no rows are left over from an earlier case.
class SharedRecordsStationsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server_;
    QTemporaryDir dir_;
    QString modulePath_;
    int databases_ = 0;

    // Names count up as line_1, line_2 and so on, because a data-driven test comes here once per
    // row and its function name would repeat. QVERIFY cannot be used in a function that returns a
    // value, hence qFatal.
    QString freshDatabase()
    {
        const QString name = QStringLiteral("line_%1").arg(++databases_);
        QString error;
        if (!server_->createDatabase(name, &error))
            qFatal("%s", qPrintable(error));
        return server_->location(name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(carrierCliPath()).isExecutable(), qPrintable(carrierCliPath() + " is missing"));
        modulePath_ = dir_.filePath(QStringLiteral("product-p.ini"));
        QVERIFY(writeStationModuleFile(modulePath_));
        server_ = std::make_unique<PostgresServer>();
        START_POSTGRES_SERVER(*server_);
    }

    // Runs before each test function and each data row. Tests that switch to a wrong password rely
    // on this to bring the right one back for the next case.
    void init() { usePostgresPassword(PostgresServer::password()); }

    void cleanupTestCase() { server_.reset(); }

    // The stations compete for one pool with no outage. Rows, distinct addresses and fixture
    // writes must all come to the same 4 * 25 = 100, so a double or a gap on any side shows.
    void fourStationsTakeEveryAddressOnce()
    {
        const QString records = freshDatabase();
        Line line;
        line.start(modulePath_, records, unitsEach);
        for (int s = 0; s < stations; ++s) {
            StationProcess& station = *line.processes.at(s);
            // The stations run at the same time and are only waited for in turn. A failure shows
            // the error output and the last 2000 bytes of standard output.
            QVERIFY2(station.waitForExit(180000), (station.err() + station.out().right(2000)).constData());
            QVERIFY2(station.exitCode() == 0, station.err().constData());
            QCOMPARE(station.unitLines().size(), unitsEach);
        }

        const QList<StationRecord> rows = storedRecords(records);
        QCOMPARE(rows.size(), stations * unitsEach);
        QSet<quint16> addresses;
        QHash<QString, int> perStation;
        for (const StationRecord& row : rows) {
            QVERIFY2(row.result == StationRecord::Result::Pass,
                     qPrintable(QStringLiteral("%1 lane %2: %3 %4").arg(row.station).arg(row.lane).arg(resultCode(row.result), reasonCode(row.reason))));
            // Has to stand before the dereference below: a row can lack an address, and reading an
            // empty optional is undefined.
            QVERIFY(row.address);
            addresses << *row.address;
            ++perStation[row.station];
            QCOMPARE(row.pool, QStringLiteral("seq:1+1"));
        }
        // The set drops duplicates, so 100 rows giving 100 entries means that no two rows share an
        // address. One address used twice would leave 99.
        QCOMPARE(addresses.size(), stations * unitsEach);
        QCOMPARE(perStation.size(), stations);
        // The pool hands out 1..100 between them, in whatever order they came.
        for (int address = 1; address <= stations * unitsEach; ++address)
            QVERIFY(addresses.contains(quint16(address)));

        // Each address went into exactly one simulated module, and took.
        QHash<quint16, int> written;
        // A write that the module did not take over fails here, before it can count as a use of
        // its address.
        for (const FixtureWrite& write : line.writes()) {
            QVERIFY(write.takenOver);
            ++written[write.address];
        }
        QCOMPARE(written.size(), stations * unitsEach);
        // With 100 distinct addresses written, each once and each found in the rows, the written
        // and the recorded addresses are the same set.
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QVERIFY2(it.value() == 1 && addresses.contains(it.key()), qPrintable(QString::number(it.key())));
    }

    void serverAwayMidRunLosesNothingAndEveryLaneResumes()
    {
        const QString records = freshDatabase();
        Line line;
        line.start(modulePath_, records, unitsEach);
        // The outage must fall in the middle of the run: 4 * 25 / 3 is 33 in whole numbers, so
        // about two thirds of the units are still to come when the server stops.
        QTRY_VERIFY_WITH_TIMEOUT(line.unitsRecorded() >= stations * unitsEach / 3, 120000);

        QString error;
        QVERIFY2(server_->stop(&error), qPrintable(error));
        // Every station notices at its next unit: it pauses and writes nothing.
        auto paused = [](StationProcess& station) {
            // Searches everything the station has printed since its start, so the answer stays
            // true once a pause was seen, even after the lane has resumed.
            for (const QJsonObject& event : station.jsonLines()) {
                if (event.value("event").toString() == QLatin1String("lane")
                    && event.value("phase").toString() == QLatin1String("paused"))
                    return true;
            }
            return false;
        };
        for (int s = 0; s < stations; ++s)
            QTRY_VERIFY_WITH_TIMEOUT(paused(*line.processes.at(s)), 30000);
        // Counted only after all four stations have paused. Taken earlier, a unit still under way
        // in one of them could add a write and break the comparison below.
        const int writesWhileAway = line.writes().size();
        // qWait keeps the event loop of this process running while it waits, which a plain sleep
        // would not.
        QTest::qWait(1500);
        QCOMPARE(line.writes().size(), writesWhileAway);
        QVERIFY2(server_->start(&error), qPrintable(error));

        // Each lane goes on by itself and finishes its units.
        for (int s = 0; s < stations; ++s) {
            StationProcess& station = *line.processes.at(s);
            QVERIFY2(station.waitForExit(180000), (station.err() + station.out().right(3000)).constData());
            QVERIFY2(station.exitCode() == 0, station.err().constData());
            QCOMPARE(station.unitLines().size(), unitsEach);
        }

        // The number of rows is not compared with 100 here, unlike in the test before: a claim
        // that was never confirmed leaves an extra row, while each station still reports its full
        // 25 units.
        const QList<StationRecord> rows = storedRecords(records);
        QHash<qint64, StationRecord> byId;
        QHash<quint16, int> recordedAddresses;
        for (const StationRecord& row : rows) {
            byId.insert(row.id, row);
            if (row.address)
                ++recordedAddresses[*row.address];
        }
        // No address in two rows, and every unit a station reported (so
        // committed) is in the database as it was reported.
        for (auto it = recordedAddresses.cbegin(); it != recordedAddresses.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("address %1 in %2 rows").arg(it.key()).arg(it.value())));
        for (const auto& station : line.processes) {
            for (const QJsonObject& unit : station->unitLines()) {
                const qint64 id = unit.value("id").toInteger();
                // Checked first because value() on a missing id returns a default record, and the
                // comparisons below would then speak of a row that does not exist.
                QVERIFY2(byId.contains(id), qPrintable(QStringLiteral("unit %1 reported but not in the records").arg(id)));
                QCOMPARE(resultCode(byId.value(id).result), unit.value("result").toString());
                // Whether there is an address is compared apart from its value, since the next
                // line turns both a missing address and a JSON null into 0 and could not tell them
                // from a real 0.
                QCOMPARE(byId.value(id).address.has_value(), !unit.value("address").isNull());
                QCOMPARE(int(byId.value(id).address.value_or(0)), unit.value("address").toInt());
            }
        }

        // No address went into two modules; every module written has its
        // row, and every unit that passed was written.
        QHash<quint16, int> written;
        for (const FixtureWrite& write : line.writes())
            ++written[write.address];
        // The check goes one way only: every written address needs a row, but a row may hold an
        // address that was never written, as the loop over Started rows below allows.
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("address %1 written %2 times").arg(it.key()).arg(it.value())));
            QVERIFY(recordedAddresses.contains(it.key()));
        }
        for (const StationRecord& row : rows) {
            if (row.result == StationRecord::Result::Pass)
                QVERIFY(written.contains(*row.address));
        }
        // A claim whose commit the server made but could not confirm leaves
        // its address unused and its row Started; nothing else is Started.
        for (const StationRecord& row : rows) {
            // The address is tested first, so a Started row without one fails the check instead of
            // being dereferenced.
            if (row.result == StationRecord::Result::Started)
                QVERIFY(row.address && !written.contains(*row.address));
        }
    }

    // With --lease the stations go on while the server is away: no lane
    // pauses while its lease lasts; once it is back every unit is in the
    // shared records once, and no address went into two modules.
    void leasedStationsGoOnWhileTheServerIsAway()
    {
        // The journals beside the station PC's records: the test's folder.
        qputenv("CARRIER_STATION_RECORDS", dir_.filePath(QStringLiteral("station-records.sqlite")).toUtf8());
        const QString records = freshDatabase();
        Line line;
        // The lease is the only option that differs from the outage test above, and it turns the
        // expectation round: there every station must pause, here none may.
        line.start(modulePath_, records, unitsEach, {"--lease", "60"});
        QTRY_VERIFY_WITH_TIMEOUT(line.unitsRecorded() >= stations * unitsEach / 3, 120000);

        QString error;
        QVERIFY2(server_->stop(&error), qPrintable(error));
        // Read after stop() has returned, so units reported while the server was going down are
        // not taken for work done without it.
        const int beforeOutage = line.unitsRecorded();
        // Asks for 12 more units from all stations together, not 3 from each. Starting from 33,
        // the test goes on at 45.
        QTRY_VERIFY_WITH_TIMEOUT(line.unitsRecorded() >= beforeOutage + stations * 3, 60000);
        const int duringOutage = line.unitsRecorded() - beforeOutage;
        QVERIFY2(server_->start(&error), qPrintable(error));

        for (int s = 0; s < stations; ++s) {
            StationProcess& station = *line.processes.at(s);
            QVERIFY2(station.waitForExit(180000), (station.err() + station.out().right(3000)).constData());
            QVERIFY2(station.exitCode() == 0, station.err().constData());
            QCOMPARE(station.unitLines().size(), unitsEach);
            // Stricter than the pause search in the outage test: the phase alone counts, whatever
            // the event is called. Lines without a phase give an empty string and pass.
            for (const QJsonObject& event : station.jsonLines())
                QVERIFY2(event.value("phase").toString() != QLatin1String("paused"),
                         qPrintable(QJsonDocument(event).toJson(QJsonDocument::Compact)));
        }
        qInfo("%d units recorded while the server was away", duringOutage);

        const QList<StationRecord> rows = storedRecords(records);
        // Exactly 100 rows: with a lease the outage may not leave even one extra Started row,
        // which the test without a lease tolerates.
        QCOMPARE(rows.size(), stations * unitsEach);
        QHash<quint16, int> recorded;
        for (const StationRecord& row : rows) {
            QCOMPARE(resultCode(row.result), QStringLiteral("PASS"));
            // A row without an address is counted under 0. It then takes the place of a real
            // address, which is missed when the written ones are looked up below.
            ++recorded[row.address.value_or(0)];
        }
        QCOMPARE(recorded.size(), stations * unitsEach);
        QHash<quint16, int> written;
        for (const FixtureWrite& write : line.writes())
            ++written[write.address];
        QCOMPARE(written.size(), stations * unitsEach);
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("address %1 written %2 times").arg(it.key()).arg(it.value())));
            QVERIFY(recorded.contains(it.key()));
        }
    }

    // carrier-cli records on the shared database: every selection together,
    // JSON lines, CSV, and a refused location told as such.
    void recordsCommandSelectsAndExports()
    {
        const QString records = freshDatabase();
        {
            // The inner block closes this store before the command runs, so each selection reads
            // what was committed to the database.
            std::unique_ptr<RecordStore> store = createRecordStore(records, QStringLiteral("records-maker"));
            QString error;
            QVERIFY2(store->open(&error), qPrintable(error));
            for (int i = 0; i < 6; ++i) {
                StationRecord record;
                // Six records at noon UTC on 1 to 6 March. Ids and addresses both run from 1 to 6,
                // and the even ones belong to line-2; the selections below are worked out from
                // this.
                record.time = QDateTime(QDate(2026, 3, 1 + i), QTime(12, 0), QTimeZone::utc());
                record.station = i % 2 ? QStringLiteral("line-2") : QStringLiteral("line-1");
                record.lane = 1;
                record.fileName = QStringLiteral("product-p.ini");
                record.fileHash = QStringLiteral("0123456789ab");
                AddressPolicy policy;
                const AddressClaim claim = store->claimAddress(record, policy, std::nullopt);
                QCOMPARE(claim.address, quint16(i + 1));
                // The id from the claim ties finishRecord to the row that claimAddress opened.
                record.id = claim.recordId;
                record.address = claim.address;
                record.pool = policy.poolPolicy();
                record.result = StationRecord::Result::Pass;
                QVERIFY(store->finishRecord(record, &error));
            }
        }
        // Keeps the order of the output, so comparing the lists checks the sorting as well as the
        // selection. The empty piece after the last line break is skipped.
        auto ids = [](const CliRun& run) {
            QList<int> found;
            for (const QByteArray& line : run.out.split('\n')) {
                if (!line.isEmpty())
                    found << QJsonDocument::fromJson(line).object().value("id").toInt();
            }
            return found;
        };
        const CliRun all = runCli({"records", "--records", records, "--json"});
        QVERIFY2(all.exitCode == 0, all.err.constData());
        QCOMPARE(ids(all), (QList<int>{1, 2, 3, 4, 5, 6}));
        // line-2 has records 2, 4 and 6. Record 2 lies exactly on the --from time and must be
        // included; record 6 is from 6 March, past --to, and falls out.
        const CliRun selected = runCli({"records", "--records", records, "--json", "--station", "line-2", "--from",
                                        "2026-03-02T12:00:00Z", "--to", "2026-03-05"});
        QCOMPARE(ids(selected), (QList<int>{2, 4}));
        const CliRun byAddress = runCli({"records", "--records", records, "--address", "5"});
        QVERIFY(byAddress.outText().contains(QLatin1String("line-1")));
        QVERIFY(byAddress.outText().contains(QLatin1String("1 records")));
        // A --to date without a time takes in the whole day: the record from noon on 2 March still
        // belongs to the export. The bytes checked first are the UTF-8 byte order mark.
        const CliRun csv = runCli({"records", "--records", records, "--csv", "-", "--to", "2026-03-02"});
        QVERIFY(csv.out.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(csv.out.count("\r\n"), 3); // the header and two days

        usePostgresPassword(QStringLiteral("not-the-password"));
        const CliRun refused = runCli({"records", "--records", records});
        QCOMPARE(refused.exitCode, 6);
        QVERIFY2(refused.errText().contains(QLatin1String("PGPASSWORD")), refused.err.constData());
    }

    void stationThatCannotUseTheRecordsWritesNothing_data()
    {
        // Each row gives the problem to set up, a text the error message must contain, and the
        // exit code. After "damage:" the problem holds the SQL statement to run.
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("named");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("unreachable") << "unreachable" << "127.0.0.1" << 6;
        QTest::newRow("wrong password") << "password" << "PGPASSWORD" << 6;
        QTest::newRow("newer schema") << "newer" << "5" << 6;
        // A damaged schema: refused at start, naming what is missing.
        QTest::newRow("table dropped") << "damage:DROP TABLE taken_addresses" << "table taken_addresses" << 6;
        QTest::newRow("table renamed") << "damage:ALTER TABLE attempts RENAME TO attempts_old"
                                       << "table attempts" << 6;
        QTest::newRow("column missing") << "damage:ALTER TABLE attempts DROP COLUMN result"
                                        << "column attempts.result" << 6;
        // Refused with the command line, before anything is opened.
        QTest::newRow("password in location") << "location" << "PGPASSWORD" << 2;
    }

    void stationThatCannotUseTheRecordsWritesNothing()
    {
        QFETCH(QString, problem);
        QFETCH(QString, named);
        QFETCH(int, exitCode);
        QString records = freshDatabase();
        QString error;
        if (problem == QLatin1String("newer") || problem.startsWith(QLatin1String("damage:"))) {
            // Opening the store once creates the tables, as a new database has none to damage. It
            // is released before the change, so that the station is the next to open the altered
            // schema.
            std::unique_ptr<RecordStore> store = createRecordStore(records, QStringLiteral("schema-maker"));
            QVERIFY2(store->open(&error), qPrintable(error));
            store.reset();
            // The 7 skips the length of "damage:", leaving just the SQL.
            const QString change = problem == QLatin1String("newer") ? QStringLiteral("UPDATE schema_info SET version = 5")
                                                                     : problem.mid(7);
            // The part of the location after its last slash is the database name, such as line_3.
            QVERIFY2(server_->execute(records.section('/', -1), {change}, &error), qPrintable(error));
        } else if (problem == QLatin1String("password")) {
            usePostgresPassword(QStringLiteral("not-the-password"));
        } else if (problem == QLatin1String("unreachable")) {
            // The colon and the slash belong to the pattern so that only the port is replaced, not
            // the same digits elsewhere. The test counts on nothing listening on the next port.
            records.replace(QStringLiteral(":%1/").arg(server_->port()), QStringLiteral(":%1/").arg(server_->port() + 1));
        } else {
            records.replace(QStringLiteral("station@"), QStringLiteral("station:%1@").arg(PostgresServer::password()));
        }

        // Two units lie ready to be written, so a station that went ahead despite the refusal
        // would leave writes behind. With an empty fixture the last check would prove nothing.
        ModuleFixture fixture(unitsWaitingForTheirWrite(2));
        QVERIFY2(fixture.createPseudoTerminal(&error), qPrintable(error));
        StationProcess station;
        station.start({"--file", modulePath_, "--port", fixture.devicePath(), "--records", records, "--poll", "30",
                       "--timeout", "250", "--station-name", "refused", "--new-records"});
        QVERIFY(station.waitForExit(60000));
        QCOMPARE(station.exitCode(), exitCode);
        // This station runs without --json, so its refusal is looked for on standard error.
        const QString message = QString::fromUtf8(station.err());
        QVERIFY2(message.contains(named), qPrintable(message));
        // Matters most for the row with the password in the location, where the message could
        // easily repeat the command line.
        QVERIFY2(!message.contains(PostgresServer::password()), qPrintable(message));
        QVERIFY(fixture.writes().isEmpty());
    }

    // Two live runs never share a station name on one store, be it a file
    // or the shared database: the second is refused and closes nothing of
    // the first. A run killed outright frees its name, and the next start
    // closes what it left under way.
    void liveStationNameIsNotShared_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("SQLite file") << false;
        QTest::newRow("PostgreSQL") << true;
    }

    void liveStationNameIsNotShared()
    {
        QFETCH(bool, shared);
        // The data tag becomes part of the file name with its space replaced, as in
        // twins-SQLite-file.sqlite. The folder's own path is left as it is.
        const QString records =
            shared ? freshDatabase() : dir_.filePath(QStringLiteral("twins-%1.sqlite").arg(QTest::currentDataTag()).replace(' ', '-'));
        QString error;
        // Both beds are empty, so neither run takes an address itself and the only unit in the
        // records is the one claimed below.
        ModuleFixture firstBed{QList<FixtureUnit>()};
        ModuleFixture otherBed{QList<FixtureUnit>()};
        QVERIFY2(firstBed.createPseudoTerminal(&error) && otherBed.createPseudoTerminal(&error), qPrintable(error));
        auto arguments = [&](const ModuleFixture& bed) {
            return QStringList{"--file", modulePath_, "--port", bed.devicePath(), "--records", records, "--poll", "30",
                               "--timeout", "100", "--station-name", "twin", "--json", "--new-records"};
        };
        StationProcess first;
        first.start(arguments(firstBed));
        // The claim below must wait for this: a starting station closes what it finds under way in
        // its name, and would close the test's unit too if it were still starting.
        QTRY_VERIFY_WITH_TIMEOUT(first.out().contains("\"phase\":\"waiting\""), 20000);

        // A unit of the first run under way: its address taken, its outcome not yet recorded.
        std::unique_ptr<RecordStore> store = createRecordStore(records, QStringLiteral("twins-reader"));
        QVERIFY2(store->open(&error), qPrintable(error));
        StationRecord underWay;
        underWay.time = QDateTime::currentDateTimeUtc();
        underWay.station = QStringLiteral("twin");
        underWay.lane = 1;
        underWay.fileName = QStringLiteral("product-p.ini");
        underWay.fileHash = QStringLiteral("0123456789ab");
        const AddressClaim claim = store->claimAddress(underWay, AddressPolicy(), std::nullopt);
        QCOMPARE(int(claim.outcome), int(AddressClaim::Outcome::Taken));
        // Reads the row afresh at each call. The result and the reason are joined by a space, so a
        // unit with no reason yet gives "STARTED " with the space at its end; a vanished row gives
        // an empty string.
        auto resultOfUnitUnderWay = [&] {
            for (const StationRecord& row : store->records(RecordQuery(), &error)) {
                if (row.id == claim.recordId)
                    return resultCode(row.result) + QLatin1Char(' ') + reasonCode(row.reason);
            }
            return QString();
        };

        StationProcess second;
        // It gets a bed of its own, so the station name and not a port already in use is what the
        // two runs have in common.
        second.start(arguments(otherBed));
        QVERIFY(second.waitForExit(30000));
        QCOMPARE(second.exitCode(), 6);
        // With --json the refusal is a JSON object on standard output.
        const QByteArray said = second.out() + second.err();
        // The quotes around the name are expected with a backslash before them, as they stand
        // inside a JSON string.
        QVERIFY2(said.contains("The station name \\\"twin\\\" is in use by another station") && said.contains("(--station-name)"),
                 said.constData());
        // The refused run must leave no trace: the unit is still open and the first station still
        // runs.
        QCOMPARE(resultOfUnitUnderWay(), QStringLiteral("STARTED "));
        QCOMPARE(first.process().state(), QProcess::Running);

        // Killed outright, the first run cannot close its unit or give up its name itself, so both
        // are left for the next start to deal with.
        first.killNow();
        StationProcess restarted;
        restarted.start(arguments(otherBed));
        QTRY_VERIFY_WITH_TIMEOUT(restarted.out().contains("\"phase\":\"waiting\""), 30000);
        // The first JSON line of the new run lists the addresses of the units it closed, here
        // exactly the one claimed above.
        QCOMPARE(restarted.jsonLines().value(0).value("interrupted").toArray(), QJsonArray{int(claim.address)});
        QCOMPARE(resultOfUnitUnderWay(), QStringLiteral("FAIL interrupted"));
        QVERIFY2(restarted.sendSignal(SIGTERM), restarted.err().constData());
        QVERIFY(restarted.waitForExit(20000));
        QCOMPARE(restarted.exitCode(), 0);
    }
};

// The variant without a GUI needs no display, yet still provides the event loop that the waits in
// these tests depend on.
QTEST_GUILESS_MAIN(SharedRecordsStationsTest)
#include "test_shared_records_stations.moc"
