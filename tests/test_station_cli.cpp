// carrier-cli station as an operator runs it, against fixtures living in the
// test process: lines and JSON per unit, --units, typed addresses from
// standard input, a clean end on SIGTERM, CSV export and the exit statuses.
#include "module_sim/module_fixture.h"
#include "station/record_store.h"
#include "support/cli_process.h"
#include "support/station_files.h"
#include "support/station_process.h"

#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

QList<FixtureUnit> unitsAt9600(int count)
{
    QList<FixtureUnit> units;
    for (int i = 0; i < count; ++i) {
        FixtureUnit unit;
        unit.state = stationFileState(quint16(3000 + i));
        unit.state.frequencyCode = 0x01;
        unit.responseDelayMs = 0;
        unit.placeAfterMs = 300;
        unit.lingerMs = 50;
        unit.readsWithoutWrite = 0;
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

    QString startFixture(int units)
    {
        fixture_ = std::make_unique<ModuleFixture>(unitsAt9600(units));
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

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(carrierCliPath()).isExecutable(), qPrintable(carrierCliPath() + " is missing"));
    }

    void init()
    {
        QVERIFY(dir_.isValid());
        modulePath_ = dir_.filePath(QStringLiteral("product-b.ini"));
        recordsPath_ = dir_.filePath(QStringLiteral("cli-%1.sqlite").arg(QTest::currentTestFunction()));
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

    void terminationLetsTheUnitFinish()
    {
        StationProcess station;
        station.start(common(startFixture(20)));
        QTRY_VERIFY_WITH_TIMEOUT(station.out().contains("PASS"), 20000);
        ::kill(station.process().processId(), SIGTERM);
        QVERIFY(station.waitForExit(10000));
        QCOMPARE(station.exitCode(), 0);
        const QList<StationRecord> records = storedRecords();
        QVERIFY(!records.isEmpty());
        for (const StationRecord& r : records)
            QVERIFY(r.result != StationRecord::Result::Started);
        QCOMPARE(fixture_->writes().size(), records.size());
        QVERIFY(station.out().contains("passed"));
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
