// carrier-cli station as an operator runs it, against fixtures living in the
// test process: lines and JSON per unit, --units, typed addresses from
// standard input, a clean end on SIGTERM, CSV export and the exit statuses.
#include "module_sim/module_fixture.h"
#include "records/record_store.h"
#include "support/cli_process.h"
#include "support/other_user.h"
#include "support/station_files.h"
#include "support/station_process.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

QList<FixtureUnit> unitsAt9600(int count, const FaultOptions& faults = {})
{
    QList<FixtureUnit> units;
    for (int i = 0; i < count; ++i) {
        FixtureUnit unit;
        unit.state = stationFileState(quint16(3000 + i));
        unit.state[ModuleParameter::Frequency] = 0x01;
        unit.responseDelayMs = 0;
        unit.placeAfterMs = 300;
        unit.lingerMs = 50;
        unit.readsWithoutWrite = 0;
        unit.faults = faults;
        units.append(unit);
    }
    return units;
}

} // namespace

class StationCliTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString modulePath_;
    QString recordsPath_;
    std::unique_ptr<ModuleFixture> fixture_;

    QString startFixture(int units, const FaultOptions& faults = {})
    {
        fixture_ = std::make_unique<ModuleFixture>(unitsAt9600(units, faults));
        QString error;
        if (!fixture_->createPseudoTerminal(&error))
            qFatal("fixture: %s", qPrintable(error));
        return fixture_->devicePath();
    }

    QStringList common(const QString& port) const
    {
        return {"--file", modulePath_, "--port", port, "--records", recordsPath_, "--poll", "30", "--timeout", "40",
                "--station-name", "line-1", "--new-records"};
    }

    QList<StationRecord> storedRecords() const
    {
        std::unique_ptr<RecordStore> store = createRecordStore(recordsPath_, QStringLiteral("cli-test-reader"));
        QString error;
        if (!store->open(&error))
            qFatal("records: %s", qPrintable(error));
        return store->records(RecordQuery(), &error);
    }

    // Two units made by a station run, their records copied to copy.
    void runTwoUnitsInto(const QString& copy)
    {
        StationProcess station;
        station.start(common(startFixture(2)) + QStringList{"--units", "2"});
        QVERIFY(station.waitForExit(30000));
        QCOMPARE(station.exitCode(), 0);
        QVERIFY(QFile::copy(recordsPath_, copy));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(carrierCliPath()).isExecutable(), qPrintable(carrierCliPath() + " is missing"));
    }

    void init()
    {
        QVERIFY(dir_.isValid());
        modulePath_ = dir_.filePath(QStringLiteral("product-b.ini"));
        recordsPath_ = dir_.filePath(QStringLiteral("cli-%1-%2.sqlite")
                                         .arg(QTest::currentTestFunction(), QString(QTest::currentDataTag()).toLower()));
        QVERIFY(writeStationModuleFile(modulePath_));
    }

    void cleanup() { fixture_.reset(); }

    void oneJsonObjectPerUnitThenTheCsv()
    {
        StationProcess station;
        station.start(common(startFixture(3)) + QStringList{"--json", "--units", "3", "--start", "40", "--step", "5"});
        QVERIFY2(station.waitForExit(30000), station.err().constData());
        QCOMPARE(station.exitCode(), 0);
        const QList<QJsonObject> units = station.unitLines();
        QCOMPARE(units.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QJsonObject unit = units.at(i);
            QCOMPARE(unit.value("result").toString(), QStringLiteral("PASS"));
            QCOMPARE(unit.value("address").toInt(), 40 + 5 * i);
            QCOMPARE(unit.value("station").toString(), QStringLiteral("line-1"));
            QCOMPARE(unit.value("file").toString(), QStringLiteral("product-b.ini"));
            QCOMPARE(unit.value("file_hash").toString().size(), 12);
            QCOMPARE(unit.value("read_back").toObject().value("address").toInt(), 40 + 5 * i);
            QCOMPARE(unit.value("pool").toString(), QStringLiteral("seq:40+5"));
        }

        const QString csvPath = dir_.filePath(QStringLiteral("records.csv"));
        const CliRun exported = runCli({"station", "--export-csv", csvPath, "--records", recordsPath_});
        QCOMPARE(exported.exitCode, 0);
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray content = csv.readAll();
        QVERIFY(content.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(content.count("\r\n"), 4);
        QVERIFY(content.contains("PASS"));
    }

    // Modules whose read replies end in 00 rather than the sum are programmed like any other.
    void modulesEndingTheirRepliesWithZeroPass()
    {
        FaultOptions zero;
        zero.lastByte = {LastReplyByte::Kind::Fixed, 0x00, 1};
        StationProcess station;
        station.start(common(startFixture(3, zero)) + QStringList{"--json", "--units", "3", "--start", "60"});
        QVERIFY2(station.waitForExit(30000), station.err().constData());
        QCOMPARE(station.exitCode(), 0);
        const QList<QJsonObject> units = station.unitLines();
        QCOMPARE(units.size(), 3);
        for (const QJsonObject& unit : units)
            QCOMPARE(unit.value("result").toString(), QStringLiteral("PASS"));
        QCOMPARE(fixture_->writes().size(), 3);
    }

    void typedAddressesComeFromStandardInput()
    {
        StationProcess station;
        station.start(common(startFixture(3)) + QStringList{"--typed", "--json"});
        station.process().write("701\n1:702\n");
        QVERIFY2(station.waitForUnits(2, 20000), (station.out() + station.err()).constData());
        // A label already written is refused; the lane asks again.
        station.process().write("702\n");
        QTRY_VERIFY_WITH_TIMEOUT(station.out().contains("\"refused_address\":702"), 20000);
        // The third unit asks for an address; the input ends: the run ends.
        station.process().closeWriteChannel();
        QVERIFY(station.waitForExit(20000));
        QCOMPARE(station.exitCode(), 0);
        QCOMPARE(fixture_->writes().size(), 2);
        // "1:702" went to the lane at once, "701" when it asked.
        QCOMPARE(fixture_->writes().at(0).address, quint16(702));
        QCOMPARE(fixture_->writes().at(1).address, quint16(701));
        QVERIFY(station.out().contains("need_address"));
    }

    // One line is one entry: a long line is refused once and none of it is
    // taken; a lane that does not exist is named as such.
    void typedLinesAreTakenWholeOrNotAtAll()
    {
        StationProcess station;
        station.start(common(startFixture(2)) + QStringList{"--typed", "--json"});
        station.process().write(QByteArray(765, 'X') + "77\n0:41\n3:40\n1:\x1b[2J42\n");
        QTRY_VERIFY_WITH_TIMEOUT(station.err().count("type it again") == 4, 20000);
        const QString err = QString::fromUtf8(station.err());
        QCOMPARE(err.count("more than 64 characters"), 1);
        QVERIFY2(err.contains("there is no lane 0") && err.contains("there is no lane 3"), qPrintable(err));
        QVERIFY2(err.contains("lane 1 to 1"), qPrintable(err));
        QVERIFY2(!err.contains("\x1b") && err.contains("\\x1b[2J42"), qPrintable(err));
        station.process().write("43\n");
        QVERIFY2(station.waitForUnits(1, 20000), station.err().constData());
        station.process().closeWriteChannel();
        QVERIFY(station.waitForExit(20000));
        QCOMPARE(fixture_->writes().size(), 1);
        QCOMPARE(fixture_->writes().at(0).address, quint16(43));
    }

    // A closed terminal ends the run as Ctrl+C and SIGTERM do: the unit under way is finished and recorded.
    void terminationLetsTheUnitFinish_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void terminationLetsTheUnitFinish()
    {
        QFETCH(int, signal);
        StationProcess station;
        station.start(common(startFixture(20)));
        QTRY_VERIFY_WITH_TIMEOUT(station.out().contains("PASS"), 20000);
        // Said once while nothing was on the bed yet.
        QCOMPARE(station.out().count("waiting for a module"), 1);
        QVERIFY2(station.sendSignal(signal), station.err().constData());
        QVERIFY(station.waitForExit(10000));
        QCOMPARE(station.exitCode(), 0);
        QVERIFY2(station.err().contains("finishing the units under way"), station.err().constData());
        const QList<StationRecord> records = storedRecords();
        QVERIFY(!records.isEmpty());
        for (const StationRecord& r : records)
            QVERIFY(r.result != StationRecord::Result::Started);
        QCOMPARE(fixture_->writes().size(), records.size());
        QVERIFY(station.out().contains("passed"));
    }

    // A lane paused for its records and then stopped goes from paused to
    // ended: it never says it resumed.
    void pausedLaneEndsWithoutResuming()
    {
        StationProcess station;
        station.start(common(startFixture(3)) + QStringList{"--json"});
        QVERIFY2(station.waitForUnits(1, 20000), station.err().constData());
        // The records file replaced: the next unit can take no address.
        QVERIFY(QFile::rename(recordsPath_, recordsPath_ + QStringLiteral(".moved")));
        auto lanePhases = [&] {
            QStringList phases;
            for (const QJsonObject& line : station.jsonLines()) {
                if (line.value("event").toString() == QLatin1String("lane"))
                    phases << line.value("phase").toString();
            }
            return phases;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lanePhases().contains(QStringLiteral("paused")), 20000);
        QVERIFY2(station.sendSignal(SIGTERM), station.err().constData());
        QVERIFY(station.waitForExit(20000));
        QCOMPARE(station.exitCode(), 0);
        const QStringList phases = lanePhases();
        QCOMPARE(phases.mid(phases.indexOf(QStringLiteral("paused"))), (QStringList{"paused", "ended"}));
    }

    // --from and --to honour the time of day; impossible times are refused.
    void recordsTimeRangeToTheMinute()
    {
        StationProcess station;
        station.start(common(startFixture(1)) + QStringList{"--units", "1"});
        QVERIFY(station.waitForExit(30000));
        const QDateTime unitTime = storedRecords().value(0).time;
        QVERIFY(unitTime.isValid());
        const QString minuteBefore = unitTime.toLocalTime().addSecs(-60).toString("yyyy-MM-ddTHH:mm");
        const QString minuteAfter = unitTime.toLocalTime().addSecs(60).toString("yyyy-MM-ddTHH:mm");
        const struct {
            QStringList range;
            int rows;
        } ranges[] = {
            {{"--to", minuteBefore}, 0},
            {{"--from", minuteBefore}, 1},
            {{"--from", minuteAfter}, 0},
            {{"--from", minuteBefore, "--to", minuteAfter}, 1},
        };
        for (const auto& r : ranges) {
            const CliRun run = runCli(QStringList{"records", "--records", recordsPath_, "--json"} + r.range);
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.outText().count("\"event\":\"unit\"") == r.rows, qPrintable(r.range.join(' ') + run.outText()));
        }
        for (const char* impossible : {"2026-12-16T25:00", "2026-12-16T15:54+99:00", "2026-02-30", "2026-12-16T15:60",
                                       "2026-12-16junk"}) {
            const CliRun run = runCli({"records", "--records", recordsPath_, "--to", impossible});
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.errText().contains("--to must be an ISO date or time"), qPrintable(run.errText()));
        }
    }

    // A supervisor who may read the records but not write them reads them;
    // the file is not changed.
    void recordsOnlyReadableAreRead()
    {
        OtherUser supervisor;
        QVERIFY(supervisor.isValid());
        const QString copy = QDir(supervisor.folder()).filePath(QStringLiteral("records.sqlite"));
        runTwoUnitsInto(copy);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        if (!OtherUser::testRunsAsRoot()) // the folder is the test's own: only the file's mode shuts it out
            QVERIFY(!QFileInfo(copy).isWritable());

        const QString cli = supervisor.copyProgram(carrierCliPath());
        for (const QStringList& how : {QStringList{"--json"}, QStringList{"--csv", "-"}}) {
            QProcess records;
            supervisor.start(records, cli, QStringList{"records", "--records", copy} + how);
            QVERIFY(records.waitForFinished(20000));
            const QByteArray out = records.readAllStandardOutput();
            QVERIFY2(records.exitCode() == 0, records.readAllStandardError().constData());
            QCOMPARE(out.count("PASS"), 2);
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void lookingLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("no file") << "none" << "do not exist yet";
        QTest::newRow("empty file") << "empty" << "no records there";
        QTest::newRow("SQLite file without tables") << "no tables" << "no records there";
        QTest::newRow("folder") << "folder" << "is a folder, not a records file";
    }

    // carrier-cli records, as a table, JSON or report, on a place that
    // holds no records says so and leaves it exactly as it was: no schema,
    // no journal beside it, the same bytes.
    void lookingLeavesTheFileAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QString path = recordsPath_;
        if (kind == QLatin1String("empty")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("no tables")) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("no-tables"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery query(db);
                for (const char* statement : {"PRAGMA journal_mode = WAL", "PRAGMA user_version = 7"})
                    QVERIFY2(query.exec(QLatin1String(statement)), qPrintable(query.lastError().text()));
                query.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("no-tables"));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        }
        auto bytes = [&path]() {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
        };
        const QByteArray before = bytes();
        const QString report = dir_.filePath(QStringLiteral("looked-at.html"));
        for (const QStringList& how : {QStringList{}, QStringList{"--json"}, QStringList{"--report", report}}) {
            const CliRun run = runCli(QStringList{"records", "--records", path} + how);
            QCOMPARE(run.exitCode, 6);
            QVERIFY2((run.outText() + run.errText()).contains(said), qPrintable(run.outText() + run.errText()));
            QCOMPARE(bytes(), before);
            QCOMPARE(QFileInfo(path).isDir(), kind == QLatin1String("folder"));
            QCOMPARE(QFileInfo::exists(path), kind != QLatin1String("none"));
            QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
            QVERIFY(!QFileInfo::exists(path + QStringLiteral("-shm")));
        }
    }

    void olderRecordsOnlyReadableAreRead_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 1") << 1;
        QTest::newRow("version 2") << 2;
    }

    // A supervisor who may only read a store an older station left reads it
    // as it is, never told it is damaged. The file is not changed.
    void olderRecordsOnlyReadableAreRead()
    {
        QFETCH(int, version);
        OtherUser supervisor;
        QVERIFY(supervisor.isValid());
        const QString copy = QDir(supervisor.folder()).filePath(QStringLiteral("records.sqlite"));
        runTwoUnitsInto(copy);
        if (QTest::currentTestFailed())
            return;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(copy);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QStringList older{"DROP TRIGGER attempt_hours_on_insert", "DROP TRIGGER attempt_hours_on_update",
                              "DROP TRIGGER attempt_hours_on_delete", "DROP TABLE attempt_hours",
                              "DROP INDEX attempts_station_time"};
            if (version < 2)
                older << "DROP TABLE taken_addresses" << "DROP INDEX attempts_space_address"
                      << "ALTER TABLE attempts DROP COLUMN address_space" << "ALTER TABLE schema_info DROP COLUMN store_id";
            older << QStringLiteral("UPDATE schema_info SET version = %1").arg(version);
            for (const QString& statement : older)
                QVERIFY2(query.exec(statement), qPrintable(statement + ": " + query.lastError().text()));
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        const QString cli = supervisor.copyProgram(carrierCliPath());
        QProcess records;
        supervisor.start(records, cli, QStringList{"records", "--records", copy});
        QVERIFY(records.waitForFinished(20000));
        const QString out = QString::fromUtf8(records.readAllStandardOutput() + records.readAllStandardError());
        QVERIFY2(records.exitCode() == 0, qPrintable(out));
        QCOMPARE(out.count(QLatin1String("PASS")), 2);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void exitStatusSaysWhatEndedTheRun_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << QStringList{"--file", "/no/such.ini"} << 5 << "no such file";
        QTest::newRow("no port") << QStringList{"--port", "/dev/no-such-adapter"} << 3 << "no-such-adapter";
        // The record store's messages are written in Chinese for the window;
        // carrier-cli prints them in English.
        QTest::newRow("records under a file")
            << QStringList{"--records", "%DIR%/blocker/r.sqlite"} << 6 << "The records database's folder";
        QTest::newRow("text file as records")
            << QStringList{"--records", "%DIR%/notes.txt"} << 6 << "is not an SQLite database";
        QTest::newRow("sequence from address 0") << QStringList{"--start", "0"} << 2 << "--start must be";
        QTest::newRow("step 0") << QStringList{"--step", "0"} << 2 << "--step must be";
        QTest::newRow("two policies") << QStringList{"--start", "5", "--typed"} << 2 << "one address policy";
        QTest::newRow("bad hardware") << QStringList{"--hardware", "18,x"} << 2 << "--hardware";
        QTest::newRow("password on the command line")
            << QStringList{"--records", "postgresql://line:s3cret@db.example:5432/records"} << 2 << "PGPASSWORD";
        QTest::newRow("exhausted") << QStringList{"--start", "65535"} << 7 << "";
        QTest::newRow("address list not a list") << QStringList{"--address-list", "%DIR%/notes.txt"} << 5
                                                 << "notes.txt";
        QTest::newRow("address list a device") << QStringList{"--address-list", "/dev/zero"} << 5
                                               << "is not a regular file";
        QTest::newRow("station name with a line break")
            << QStringList{"--station-name", "line-1\nlane 1  /dev/x  PASS"} << 2 << "control characters";
        QTest::newRow("port in lower case, twice") << QStringList{"--port", "com1", "--port", "COM1"} << 2 << "";
    }

    void exitStatusSaysWhatEndedTheRun()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFile blocker(dir_.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        QFile notes(dir_.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("serial numbers of line 1\n") > 0);
        notes.close();
        options.replaceInStrings(QStringLiteral("%DIR%"), dir_.path());
        // Options given later win: a second --port would add a lane, so the
        // port of the case replaces the common one.
        QStringList arguments = common(startFixture(2));
        const int port = options.indexOf(QStringLiteral("--port"));
        if (port >= 0) {
            arguments[arguments.indexOf(QStringLiteral("--port")) + 1] = options.at(port + 1);
            options.remove(port, 2);
        }
        StationProcess station;
        station.start(arguments + options);
        QVERIFY(station.waitForExit(30000));
        QCOMPARE(station.exitCode(), exitCode);
        QVERIFY2(station.err().contains(message.toUtf8()), station.err().constData());
        QVERIFY(!station.err().contains("s3cret") && !station.out().contains("s3cret"));
        if (exitCode != 7)
            QVERIFY(fixture_->writes().isEmpty());
        else
            QCOMPARE(fixture_->writes().size(), 1);
    }
};

QTEST_GUILESS_MAIN(StationCliTest)
#include "test_station_cli.moc"
