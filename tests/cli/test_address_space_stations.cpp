// One address space per records store, tried as a line uses it: carrier-cli
// station runs one after another or side by side on one records store
// (SQLite file or PostgreSQL database), with other policies, a copied
// module file, typed addresses, a list extended after it ran out, two
// operator accounts, and the records file deleted or replaced mid-run. In
// every case no address goes into two modules: the simulated fixtures' write
// history says so, not only the records.
#include "module_sim/module_fixture.h"
#include "records/record_store.h"
#include "support/cli_process.h"
#include "support/postgres_server.h"
#include "support/station_files.h"
#include "support/station_process.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// One station run on its own fixture: the module file it writes (a copy of
// the one file under this name), its options, how many units are placed,
// what is typed, how it must end and which addresses it must write.
struct Run {
    // The name inside the test directory, one of the three files initTestCase writes.
    QString file;
    // %DIR% in an option stands for the test directory and is replaced before the station starts.
    QStringList options;
    int units = 3;
    // Sent to the station's standard input, which is then closed; when empty, the input is left
    // alone.
    QByteArray typed;
    // Anything but 0 also makes the test ask for one unit more than are placed, so that the
    // station cannot end by reaching its count.
    int exitCode = 0;
    // Compared with the fixture's writes in order and in full, so one write too many fails the run
    // as well.
    QList<quint16> written;
};

// Returns the first event of that name, or an empty object when there is none. Values read from an
// empty object come out as false, zero or empty text, so a check that expects one of these does
// not prove that the event was there.
QJsonObject eventOf(StationProcess& station, const QString& name)
{
    for (const QJsonObject& line : station.jsonLines()) {
        if (line.value(QStringLiteral("event")).toString() == name)
            return line;
    }
    return {};
}

} // namespace

// Lets the data tables carry a QList<Run> inside a QVariant. The macro specialises a Qt template,
// so it has to stand at global scope and ahead of the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(Run)

class AddressSpaceStationsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Made when a postgres row first asks for it and then shared, as starting a server for each
    // row would be slow; the rows are kept apart by a database each.
    std::unique_ptr<PostgresServer> server_;
    // Numbers the stores of both backends in one count, so that no two calls of freshStore give
    // the same name.
    int stores_ = 0;

    QString modulePath(const QString& name) const { return dir_.filePath(name); }

    // A records store no run has used: an SQLite file or a database of its own.
    QString freshStore(const QString& backend)
    {
        // For SQLite this yields only a path, and no file exists until a station makes one; for
        // PostgreSQL the empty database is created here. If the first call asks for sqlite and the
        // second for postgres, the names are records-1.sqlite and space_2.
        ++stores_;
        if (backend == QLatin1String("sqlite"))
            return dir_.filePath(QStringLiteral("records-%1.sqlite").arg(stores_));
        const QString name = QStringLiteral("space_%1").arg(stores_);
        QString error;
        if (!server_->createDatabase(name, &error))
            qFatal("%s", qPrintable(error));
        return server_->location(name);
    }

    // The result says whether the row can run, not whether a server is needed: for sqlite it is
    // true at once.
    bool needsServer(const QString& backend)
    {
        if (backend != QLatin1String("postgres"))
            return true;
        if (!server_) {
            server_ = std::make_unique<PostgresServer>();
            QString error;
            if (!PostgresServer::isInstalled()) {
                // With this variable set, a machine without PostgreSQL aborts the whole test
                // instead of skipping rows, so that a setup meant to cover both backends cannot
                // pass on one alone.
                if (qEnvironmentVariableIsSet("CARRIER_REQUIRE_POSTGRES"))
                    qFatal("PostgreSQL 15 is required but not installed");
                return false;
            }
            if (!server_->create(&error))
                qFatal("%s", qPrintable(error));
        }
        usePostgresPassword(PostgresServer::password());
        return true;
    }

    // Holds what the runs have in common; callers append their own policy options. --json is
    // needed because the tests read the station's events through jsonLines.
    QStringList stationArguments(const QString& file, const QString& port, const QString& records,
                                 const QString& name, int units) const
    {
        return {"--file", modulePath(file), "--port", port, "--records", records, "--poll", "30", "--timeout", "250",
                "--station-name", name, "--json", "--units", QString::number(units)};
    }

    // Every write of every fixture, and the records' own report of addresses used twice.
    void checkNoAddressTwice(const QList<quint16>& written, const QString& records)
    {
        // Compares two independent witnesses: what the simulated modules received, and what the
        // records say about themselves. A failing QVERIFY here returns only from this helper and
        // not from the calling test, which is why the tests call it as their last step.
        QStringList twice;
        for (const quint16 address : writtenTwice(written))
            twice << QString::number(address);
        QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("written into two modules: ") + twice.join(QLatin1Char(' '))));
        const CliRun report = runCli({"records", "--records", records, "--duplicates", "--json"});
        QCOMPARE(report.exitCode, 0);
        // The report is matched as text, so both checks rely on JSON written without spaces after
        // the colons.
        QVERIFY2(report.outText().contains(QLatin1String("\"event\":\"duplicates\"")), report.out.constData());
        QVERIFY2(report.outText().contains(QLatin1String("\"addresses\":0")), report.out.constData());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(carrierCliPath()).isExecutable(), qPrintable(carrierCliPath() + " is missing"));
        // The three files come from the same writer and differ only in their names, so a run that
        // starts counting afresh for one of them can only have gone by the name.
        for (const char* name : {"product-a.ini", "prod-copy.ini", "product-b.ini"})
            QVERIFY(writeStationModuleFile(modulePath(QLatin1String(name))));
        // The two lists share their first entries: extended.csv repeats 5 and 6 and adds 7 and 8,
        // as if somebody had lengthened the file after it ran out.
        QFile two(dir_.filePath(QStringLiteral("two.csv")));
        QVERIFY(two.open(QIODevice::WriteOnly) && two.write("address\n5\n6\n") > 0);
        // Closing writes the buffered text to disk. The second file is closed when it goes out of
        // scope at the end of this method, before any station reads it.
        two.close();
        QFile extended(dir_.filePath(QStringLiteral("extended.csv")));
        QVERIFY(extended.open(QIODevice::WriteOnly) && extended.write("address\n5\n6\n7\n8\n") > 0);
    }

    void cleanupTestCase() { server_.reset(); }

    void runsOnOneStoreNeverShareAnAddress_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QList<Run>>("runs");
        for (const char* backend : {"sqlite", "postgres"}) {
            // Counting in twos from 1 gives 1, 3, 5, 7, 9; the first run used 1 and 3, so 5, 7 and
            // 9 remain. Counting from 2 then has to step over 3, 5 and 7, which leaves 4, 6 and 8.
            QTest::addRow("%s: policy changed", backend) << QString::fromLatin1(backend) << QList<Run>{
                {"product-a.ini", {"--start", "1", "--step", "1"}, 3, {}, 0, {1, 2, 3}},
                {"product-a.ini", {"--step", "2"}, 3, {}, 0, {5, 7, 9}},
                {"product-a.ini", {"--start", "2"}, 3, {}, 0, {4, 6, 8}},
            };
            // The count goes on from 2 to 3 and from 4 to 5 although the module file has another
            // name each time: the addresses belong to the store, not to the file.
            QTest::addRow("%s: module file copied and renamed", backend) << QString::fromLatin1(backend) << QList<Run>{
                {"product-a.ini", {}, 2, {}, 0, {1, 2}},
                {"prod-copy.ini", {}, 2, {}, 0, {3, 4}},
                {"product-b.ini", {}, 1, {}, 0, {5}},
            };
            // 1 and 2 were written by the first run and are refused, so the single unit gets 9.
            // The typed 9 does not move the count along: the last run still goes on with 3 and 4.
            QTest::addRow("%s: typed addresses used before", backend) << QString::fromLatin1(backend) << QList<Run>{
                {"product-a.ini", {}, 2, {}, 0, {1, 2}},
                {"product-a.ini", {"--typed"}, 1, "1\n2\n9\n", 0, {9}},
                {"product-a.ini", {}, 2, {}, 0, {3, 4}},
            };
            // Three units meet a list of two entries, so the run writes 5 and 6 and ends with exit
            // code 7. The longer list goes on with 7 and 8, and a count from 5 finds the next free
            // address at 9.
            QTest::addRow("%s: list extended after it ran out", backend) << QString::fromLatin1(backend) << QList<Run>{
                {"product-a.ini", {"--address-list", "%DIR%/two.csv"}, 3, {}, 7, {5, 6}},
                {"product-a.ini", {"--address-list", "%DIR%/extended.csv"}, 2, {}, 0, {7, 8}},
                {"product-a.ini", {"--start", "5"}, 1, {}, 0, {9}},
            };
        }
        // Both ranges reach 3 on their own, so 1, 2 and 3 each go out twice from this store. That
        // is intended for a named space, and the check for doubles at the end has to leave those
        // runs out.
        QTest::addRow("sqlite: a named space is a range of its own") << QStringLiteral("sqlite") << QList<Run>{
            {"product-a.ini", {}, 2, {}, 0, {1, 2}},
            {"product-b.ini", {"--address-space", "meters"}, 2, {}, 0, {1, 2}},
            {"product-b.ini", {"--address-space", "meters"}, 1, {}, 0, {3}},
            {"product-a.ini", {}, 1, {}, 0, {3}},
        };
    }

    void runsOnOneStoreNeverShareAnAddress()
    {
        QFETCH(QString, backend);
        QFETCH(QList<Run>, runs);
        if (!needsServer(backend))
            QSKIP("PostgreSQL 15 is not installed");
        const QString records = freshStore(backend);
        QList<quint16> written;
        // Gathers the addresses of the runs that name no space; those of a named space may repeat
        // them.
        QList<quint16> writtenInOwnSpace;
        // Spaces that have had a run, the unnamed one being held as an empty string.
        QSet<QString> spacesBegun;
        for (int n = 0; n < runs.size(); ++n) {
            const Run& run = runs.at(n);
            // A new fixture for each run, so that its writes are those of this run alone, while
            // the records store is carried from run to run.
            ModuleFixture fixture(unitsWaitingForTheirWrite(run.units));
            QString error;
            QVERIFY2(fixture.createPseudoTerminal(&error), qPrintable(error));
            QStringList options = run.options;
            options.replaceInStrings(QStringLiteral("%DIR%"), dir_.path());
            // The space's name is the argument right after the option.
            const int space = options.indexOf(QStringLiteral("--address-space"));
            const QString spaceName = space >= 0 ? options.at(space + 1) : QString();
            // Only the first run of a space starts it on purpose.
            if (!spacesBegun.contains(spaceName))
                options << QStringLiteral("--new-records");
            spacesBegun.insert(spaceName);
            StationProcess station;
            // A run that must end by itself is not ended by --units first.
            station.start(stationArguments(run.file, fixture.devicePath(), records, QStringLiteral("line-%1").arg(n + 1),
                                           run.exitCode == 0 ? run.units : run.units + 1)
                          + options);
            if (!run.typed.isEmpty()) {
                station.process().write(run.typed);
                // Closing the channel gives the station the end of its input after the last typed
                // line.
                station.process().closeWriteChannel();
            }
            QVERIFY(station.waitForExit(60000));
            const QString where = QStringLiteral("run %1: %2").arg(n + 1).arg(QString::fromUtf8(station.err()));
            QVERIFY2(station.exitCode() == run.exitCode, qPrintable(where));
            QCOMPARE(addressesOf(fixture.writes()), run.written);
            if (spaceName.isEmpty())
                writtenInOwnSpace += run.written;
            written += run.written;

            // Said before the first address: what the store holds.
            const QJsonObject found = eventOf(station, QStringLiteral("records"));
            // The store must call itself new in exactly the runs that were told to start one. For
            // the row with a named space this also holds for the first run of that space, though
            // the store already has units of the other.
            QCOMPARE(found.value(QStringLiteral("new")).toBool(), options.contains(QStringLiteral("--new-records")));
            if (run.file == QLatin1String("product-a.ini") && options.contains(QStringLiteral("%1/extended.csv").arg(dir_.path())))
                QCOMPARE(found.value(QStringLiteral("list_entries_used")).toArray(), (QJsonArray{5, 6}));
            // A typed address used before is refused with the unit it went to.
            if (!run.typed.isEmpty()) {
                int refused = 0;
                for (const QJsonObject& line : station.jsonLines()) {
                    if (!line.contains(QStringLiteral("earlier_use")))
                        continue;
                    // Of the typed 1, 2 and 9 only the first two had been used, both by the first
                    // run, hence two refusals that each name line-1.
                    ++refused;
                    const QJsonObject earlier = line.value(QStringLiteral("earlier_use")).toObject();
                    QCOMPARE(earlier.value(QStringLiteral("station")).toString(), QStringLiteral("line-1"));
                    QVERIFY(!earlier.value(QStringLiteral("time")).toString().isEmpty());
                }
                QCOMPARE(refused, 2);
            }
        }
        QVERIFY(writtenTwice(writtenInOwnSpace).isEmpty());
        // The records have to judge doubles space by space as well: in the row with the named
        // space the store holds 1, 2 and 3 twice, and the report must still count none.
        checkNoAddressTwice(writtenInOwnSpace, records);
    }

    void stationsWithOtherStepsShareOneStore_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgres") << "postgres";
    }

    // Line A and line B at the same time, one with step 1, one with step 2.
    void stationsWithOtherStepsShareOneStore()
    {
        QFETCH(QString, backend);
        if (!needsServer(backend))
            QSKIP("PostgreSQL 15 is not installed");
        const QString records = freshStore(backend);
        constexpr int units = 6;
        // Each line has its own fixture and port; the records store is all they share.
        ModuleFixture fixtureA(unitsWaitingForTheirWrite(units));
        ModuleFixture fixtureB(unitsWaitingForTheirWrite(units));
        QString error;
        QVERIFY2(fixtureA.createPseudoTerminal(&error) && fixtureB.createPseudoTerminal(&error), qPrintable(error));
        StationProcess lineA;
        StationProcess lineB;
        // Both lines pass --new-records, since either of them may be the first to reach the empty
        // store. Their sequences overlap on purpose: 1, 2, 3 on one line and 1, 3, 5 on the other.
        lineA.start(stationArguments("product-a.ini", fixtureA.devicePath(), records, "line-A", units)
                    + QStringList{"--start", "1", "--step", "1", "--new-records"});
        lineB.start(stationArguments("product-a.ini", fixtureB.devicePath(), records, "line-B", units)
                    + QStringList{"--step", "2", "--new-records"});
        QVERIFY(lineA.waitForExit(120000));
        QVERIFY(lineB.waitForExit(120000));
        QVERIFY2(lineA.exitCode() == 0 && lineB.exitCode() == 0, lineA.err() + lineB.err());
        const QList<quint16> written = addressesOf(fixtureA.writes()) + addressesOf(fixtureB.writes());
        // Which line gets which address depends on timing, so only the total of 12 and the absence
        // of doubles are checked. The total matters because a line that wrote too little could not
        // be caught by looking for doubles.
        QCOMPARE(written.size(), 2 * units);
        checkNoAddressTwice(written, records);
    }

    // Two operator accounts on one station PC, one of them with no home:
    // both use the machine's records, so the second goes on from the first.
    void operatorAccountsShareTheMachineRecords()
    {
        // The test makes none of the directories in this path, so the first station has to create
        // them along with the file.
        const QString machine = dir_.filePath(QStringLiteral("var-lib/carrier-config/station-records.sqlite"));
        QList<quint16> written;
        for (int account = 0; account < 2; ++account) {
            ModuleFixture fixture(unitsWaitingForTheirWrite(3));
            QString error;
            QVERIFY2(fixture.createPseudoTerminal(&error), qPrintable(error));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // This variable is all that leads the stations to the store. XDG_DATA_HOME is removed
            // below so that a value from the surrounding session cannot point an account
            // elsewhere.
            environment.insert(QStringLiteral("CARRIER_STATION_RECORDS"), machine);
            environment.remove(QStringLiteral("XDG_DATA_HOME"));
            if (account == 0)
                environment.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home-operator-1")));
            else
                environment.remove(QStringLiteral("HOME"));
            StationProcess station;
            station.process().setProcessEnvironment(environment);
            // Built by hand instead of through stationArguments, which would pass --records and so
            // bypass the choice of location that is tested here.
            QStringList arguments{"--file", modulePath("product-a.ini"), "--port", fixture.devicePath(), "--poll", "30",
                                  "--timeout", "250", "--json", "--units", "3"};
            // Only the first account confirms a new store. The second has to start without the
            // option, which works only if it finds the records of the first.
            if (account == 0)
                arguments << QStringLiteral("--new-records");
            station.start(arguments);
            QVERIFY(station.waitForExit(60000));
            QVERIFY2(station.exitCode() == 0, station.err().constData());
            QCOMPARE(eventOf(station, QStringLiteral("records")).value(QStringLiteral("location")).toString(),
                     QDir::toNativeSeparators(machine));
            written += addressesOf(fixture.writes());
        }
        // Three units for each account: 1 to 3 from the first, 4 to 6 from the second. Had the
        // second opened a store of its own, it would have begun at 1 again.
        QCOMPARE(written, (QList<quint16>{1, 2, 3, 4, 5, 6}));
        checkNoAddressTwice(written, machine);
    }

    // A store new or empty is named, and a run starts on it only when told to.
    void newRecordsNeedConfirmation()
    {
        ModuleFixture fixture(unitsWaitingForTheirWrite(1));
        QString error;
        QVERIFY2(fixture.createPseudoTerminal(&error), qPrintable(error));
        const QString records = freshStore(QStringLiteral("sqlite"));
        StationProcess station;
        station.start(stationArguments("product-a.ini", fixture.devicePath(), records, "line-1", 1));
        QVERIFY(station.waitForExit(30000));
        // 6 is the exit code these tests expect when a new store has not been confirmed.
        QCOMPARE(station.exitCode(), 6);
        // With --json the refusal is a JSON object on standard output.
        const QByteArray said = station.out() + station.err();
        QVERIFY2(said.contains("--new-records") && said.contains(QFileInfo(records).fileName().toUtf8())
                     && said.contains("NEW"),
                 said.constData());
        // A module was there to be written, so an empty list shows that the refusal came before
        // any write.
        QVERIFY(fixture.writes().isEmpty());
        // Refused, nothing is left behind: a second try finds the store just as new.
        QVERIFY(QDir(QFileInfo(records).absolutePath()).entryList({QFileInfo(records).fileName() + "*"}, QDir::Files).isEmpty());
        StationProcess again;
        again.start(stationArguments("product-a.ini", fixture.devicePath(), records, "line-1", 1));
        QVERIFY(again.waitForExit(30000));
        QCOMPARE(again.exitCode(), 6);
        // The whole output has to match, so the refusal may not contain anything that changes from
        // run to run, such as a time.
        QCOMPARE(again.out() + again.err(), said);

        // The same fixture has served all three runs, so the one write found at the end can only
        // come from this confirmed run.
        StationProcess confirmed;
        confirmed.start(stationArguments("product-a.ini", fixture.devicePath(), records, "line-1", 1)
                        + QStringList{"--new-records"});
        QVERIFY(confirmed.waitForExit(30000));
        QCOMPARE(confirmed.exitCode(), 0);
        const QJsonObject found = eventOf(confirmed, QStringLiteral("records"));
        QVERIFY(found.value(QStringLiteral("new")).toBool());
        QVERIFY(found.value(QStringLiteral("created")).toBool());
        // The records line comes before any unit.
        QCOMPARE(confirmed.jsonLines().first().value(QStringLiteral("event")).toString(), QStringLiteral("records"));
        QCOMPARE(addressesOf(fixture.writes()), (QList<quint16>{1}));
    }

    void recordsReplacedMidRun_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("change");
        // The changes differ in what the station finds afterwards: no file, a valid but empty
        // store under the same name, a file that is no database, or a server whose database went
        // away and came back without tables.
        QTest::newRow("sqlite: file deleted") << "sqlite" << "delete";
        QTest::newRow("sqlite: file deleted and made again") << "sqlite" << "make again";
        QTest::newRow("sqlite: file overwritten") << "sqlite" << "garbage";
        QTest::newRow("postgres: database made again") << "postgres" << "make again";
        QTest::newRow("postgres: database dropped and created anew") << "postgres" << "drop database";
    }

    // The lane pauses, says why and writes nothing more; a new run on what
    // is there now is refused until confirmed.
    void recordsReplacedMidRun()
    {
        QFETCH(QString, backend);
        QFETCH(QString, change);
        if (!needsServer(backend))
            QSKIP("PostgreSQL 15 is not installed");
        const QString records = freshStore(backend);
        constexpr int units = 4;
        ModuleFixture fixture(unitsWaitingForTheirWrite(units));
        QString error;
        QVERIFY2(fixture.createPseudoTerminal(&error), qPrintable(error));
        StationProcess station;
        station.start(stationArguments("product-a.ini", fixture.devicePath(), records, "line-1", units)
                      + QStringList{"--new-records"});
        // Waits until one unit is finished, so that the store is in use when it changes; three of
        // the four units are still to come.
        QVERIFY2(station.waitForUnits(1, 30000), station.err().constData());

        if (backend == QLatin1String("sqlite")) {
            if (change == QLatin1String("garbage")) {
                QFile file(records);
                // Overwrites the file in place, so the station's open handle sees the new content.
                // Removing the file, as in the other branch, leaves an open handle on the old data
                // while the path leads nowhere or to a new file.
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QVERIFY(file.write(QByteArray(4096, 'x')) == 4096);
            } else {
                QVERIFY(QFile::remove(records));
                // SQLite's side files may not exist, so the results are ignored. Left behind, they
                // could be taken for part of the database made next under the same name.
                QFile::remove(records + QStringLiteral("-wal"));
                QFile::remove(records + QStringLiteral("-shm"));
            }
        } else if (change == QLatin1String("drop database")) {
            // The station's connections go with it; the lane pauses unreachable first.
            const QString database = records.section(QLatin1Char('/'), -1);
            // Sent through the database named postgres, because a database cannot be dropped over
            // a connection to itself.
            QVERIFY2(server_->execute(QStringLiteral("postgres"),
                                      {QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database)}, &error),
                     qPrintable(error));
            // Leaves the lane time to notice that the database is gone before an empty one takes
            // its place.
            QTest::qWait(2500);
            QVERIFY2(server_->createDatabase(database, &error), qPrintable(error));
        } else {
            // Removes the tables but keeps the database, so the station's connections live on and
            // only the content tells that the store is another one.
            QVERIFY2(server_->execute(records.section(QLatin1Char('/'), -1),
                                      {QStringLiteral("DROP TABLE taken_addresses, used_addresses, address_pools, "
                                                      "attempts, schema_info, leased_addresses, address_leases, "
                                                      "station_heartbeats")},
                                      &error),
                     qPrintable(error));
        }
        if (change == QLatin1String("make again")) {
            std::unique_ptr<RecordStore> made = createRecordStore(records, QStringLiteral("made-again"));
            QVERIFY2(made->open(&error), qPrintable(error));
            // Confirms that open built a new store here; had it found the old one, the rest of the
            // test would prove nothing.
            QVERIFY(made->wasCreated());
        }

        // Paused with the reason, and nothing more written however long it waits.
        QElapsedTimer clock;
        // One clock for both loops below, so together they wait about 20 seconds at most.
        clock.start();
        QJsonObject paused;
        while (clock.elapsed() < 20000 && paused.isEmpty()) {
            QTest::qWait(100);
            // Does not stop at the first match, so paused ends up holding the latest pause
            // reported.
            for (const QJsonObject& line : station.jsonLines()) {
                if (line.value(QStringLiteral("phase")).toString() == QLatin1String("paused"))
                    paused = line;
            }
        }
        QVERIFY2(!paused.isEmpty(), station.out().constData());
        // The last word while paused: a lane may first have found the server away.
        if (change == QLatin1String("drop database")) {
            // Reads the output again until the reason has changed to the final one. If it does not
            // change in time, the loop ends and the comparison below reports the reason seen last.
            while (clock.elapsed() < 20000 && paused.value(QStringLiteral("reason")).toString() != "records-replaced") {
                QTest::qWait(100);
                for (const QJsonObject& line : station.jsonLines()) {
                    if (line.value(QStringLiteral("phase")).toString() == QLatin1String("paused"))
                        paused = line;
                }
            }
        }
        QCOMPARE(paused.value(QStringLiteral("reason")).toString(), QStringLiteral("records-replaced"));
        QVERIFY2(!paused.value(QStringLiteral("message")).toString().isEmpty(), station.out().constData());
        // Three units are still unwritten, so a lane that resumed by mistake would have these two
        // seconds to write address 2.
        QTest::qWait(2000);
        QCOMPARE(addressesOf(fixture.writes()), (QList<quint16>{1}));
        // One unit of four is done, so the run would not end by itself. Only its ending is
        // checked, not its exit code.
        station.process().terminate();
        QVERIFY(station.waitForExit(30000));

        // What is there now holds no unit; a run on it must be confirmed.
        if (change == QLatin1String("make again")) {
            // Limited to this change because only here has the test put a complete, empty store in
            // place that can be listed without error.
            const CliRun listed = runCli({"records", "--records", records, "--json"});
            QCOMPARE(listed.exitCode, 0);
            QVERIFY2(!listed.outText().contains(QLatin1String("\"event\":\"unit\"")), listed.out.constData());
            ModuleFixture next(unitsWaitingForTheirWrite(1));
            QVERIFY2(next.createPseudoTerminal(&error), qPrintable(error));
            StationProcess again;
            // Started without --new-records on purpose: exit code 6 and an untouched module show
            // that the replacement is treated as a new store.
            again.start(stationArguments("product-a.ini", next.devicePath(), records, "line-1", 1));
            QVERIFY(again.waitForExit(30000));
            QCOMPARE(again.exitCode(), 6);
            QVERIFY2((again.out() + again.err()).contains("--new-records"), again.out().constData());
            QVERIFY(next.writes().isEmpty());
        }
    }

    // Records made before one space per store may hold an address twice:
    // reported with every unit it went to, and never handed out again.
    void duplicatesInOlderRecordsReported()
    {
        const QString records = dir_.filePath(QStringLiteral("older.sqlite"));
        {
            // The block ends the life of db and query before removeDatabase is called; Qt warns
            // about a connection that is still in use and leaves its queries unusable.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(records);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // Builds a store with schema version 1 by hand. Address 1 passed on line-A and on
            // line-B under two different pool names, which that layout allowed. The table
            // used_addresses is left empty, so the addresses in use can only be learned from the
            // attempts.
            for (const char* statement : {
                     "CREATE TABLE schema_info (version INTEGER NOT NULL)",
                     "INSERT INTO schema_info VALUES (1)",
                     "CREATE TABLE attempts (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, station TEXT,"
                     " lane INTEGER, port TEXT, device_path TEXT, adapter_serial TEXT, baud_rate INTEGER, address INTEGER,"
                     " type_code INTEGER, length_code INTEGER, line_baud_code INTEGER, serial_baud_code INTEGER,"
                     " frequency_code INTEGER, read_address INTEGER, hardware_number INTEGER, software_version INTEGER,"
                     " configured INTEGER, file_name TEXT, file_hash TEXT, pool TEXT, result TEXT NOT NULL,"
                     " reason_code TEXT, reason_text TEXT, duration_ms INTEGER)",
                     "CREATE TABLE address_pools (name TEXT PRIMARY KEY, policy TEXT NOT NULL, next_index INTEGER NOT NULL)",
                     "CREATE TABLE used_addresses (pool TEXT NOT NULL, address INTEGER NOT NULL, attempt_id INTEGER NOT NULL,"
                     " PRIMARY KEY (pool, address))",
                     "INSERT INTO attempts (time, station, lane, address, file_name, pool, result) VALUES"
                     " ('2026-03-01T08:00:00.000+08:00', 'line-A', 1, 1, 'product-a.ini', 'product-a.ini#seq:1+1', 'PASS'),"
                     " ('2026-03-01T08:05:00.000+08:00', 'line-B', 1, 1, 'product-a.ini', 'product-a.ini#seq:1+2', 'PASS'),"
                     " ('2026-03-01T08:06:00.000+08:00', 'line-A', 1, 2, 'product-a.ini', 'product-a.ini#seq:1+1', 'PASS')",
                 }) {
                QVERIFY2(query.exec(QString::fromLatin1(statement)), statement);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));

        const CliRun duplicates = runCli({"records", "--records", records, "--duplicates"});
        QCOMPARE(duplicates.exitCode, 0);
        // Address 1 has two records and address 2 has one, so one address is reported with two
        // records.
        QVERIFY2(duplicates.outText().contains(QLatin1String("1 address(es) went into more than one unit (2 records)")),
                 duplicates.out.constData());
        QVERIFY(duplicates.outText().contains(QLatin1String("line-A")) && duplicates.outText().contains(QLatin1String("line-B")));
        const CliRun byAddress = runCli({"records", "--records", records, "--address", "1", "--json"});
        QCOMPARE(byAddress.outText().count(QLatin1String("\"event\":\"unit\"")), 2);

        ModuleFixture fixture(unitsWaitingForTheirWrite(2));
        QString error;
        QVERIFY2(fixture.createPseudoTerminal(&error), qPrintable(error));
        StationProcess station;
        // Runs without --new-records: a store that already holds units needs no confirmation,
        // whatever its schema version.
        station.start(stationArguments("product-a.ini", fixture.devicePath(), records, "line-C", 2));
        QVERIFY(station.waitForExit(60000));
        QVERIFY2(station.exitCode() == 0, station.err().constData());
        // Three attempts but two distinct addresses: address 1 is counted once although two units
        // carry it.
        QCOMPARE(eventOf(station, QStringLiteral("records")).value(QStringLiteral("used_addresses")).toInt(), 2);
        // 1 and 2 are both passed over, so the two units get 3 and 4.
        QCOMPARE(addressesOf(fixture.writes()), (QList<quint16>{3, 4}));
        const CliRun after = runCli({"records", "--records", records, "--duplicates", "--json"});
        // The old double is still reported after the run, and the new units have added none.
        QVERIFY2(after.outText().contains(QLatin1String("\"addresses\":1")), after.out.constData());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(AddressSpaceStationsTest)
#include "test_address_space_stations.moc"
