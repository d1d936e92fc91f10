// Windows stations on a line, run by scripts/test-windows.sh: the Windows
// build's carrier-cli.exe under Wine, its COM ports mapped to pseudo-terminals
// of simulated fixtures living in this (Linux) test process, sharing one
// PostgreSQL database the test starts with a Linux carrier-cli station. No
// address goes into two modules, not even when the server goes away; the
// Windows station takes its password from libpq's own file on Windows; the
// supervisor's report is drawn under Wine from the shared records; a station
// of 16 lanes on COM5 to COM20 records every unit (in an SQLite file).
//
// Environment (set by the script): CARRIER_CLI (the Linux carrier-cli),
// CARRIER_WINDOWS_CLI (carrier-cli.exe), CARRIER_WINE_PORTS (a folder where
// COMn is mapped to the link "comn"), WINEPREFIX and Wine's own variables.
#include "module_sim/module_fixture.h"
#include "records/record_store.h"
#include "support/cli_process.h"
#include "support/postgres_server.h"
#include "support/station_files.h"
#include "support/station_process.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const int unitsPerLane = qEnvironmentVariableIntValue("CARRIER_UNITS") ? qEnvironmentVariableIntValue("CARRIER_UNITS") : 6;
const QString wine = QStringLiteral("/usr/lib/wine/wine64");

QString windowsPath(const QString& linuxPath)
{
    return QStringLiteral("Z:") + QDir::toNativeSeparators(linuxPath);
}

// What a fixture's pseudo-terminal is to Wine: the link COMn stands for.
QString portLink(int com)
{
    return QDir(qEnvironmentVariable("CARRIER_WINE_PORTS")).filePath(QStringLiteral("com%1").arg(com));
}

// Wine's environment for the Windows station: no PGPASSWORD, so that the
// password can only come from %APPDATA%\postgresql\pgpass.conf.
QProcessEnvironment wineEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PGPASSWORD"));
    environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    return environment;
}

// Lanes of simulated modules, some driven by Windows stations, some by Linux ones.
struct Line {
    std::vector<std::unique_ptr<ModuleFixture>> fixtures;
    std::vector<std::unique_ptr<StationProcess>> stations;

    // A fixture for each COM port given (0: a Linux lane on its own device).
    QStringList addFixtures(const QList<int>& coms, int units)
    {
        QStringList ports;
        for (int com : coms) {
            fixtures.push_back(std::make_unique<ModuleFixture>(unitsWaitingForTheirWrite(units)));
            QString error;
            if (!fixtures.back()->createPseudoTerminal(&error))
                qFatal("fixture: %s", qPrintable(error));
            if (com == 0) {
                ports << fixtures.back()->devicePath();
                continue;
            }
            QFile::remove(portLink(com));
            if (!QFile::link(fixtures.back()->devicePath(), portLink(com)))
                qFatal("cannot link %s", qPrintable(portLink(com)));
            ports << QStringLiteral("COM%1").arg(com);
        }
        return ports;
    }

    static QStringList options(const QStringList& ports, const QString& modulePath, const QString& records,
                               const QString& name, int units)
    {
        QStringList arguments{"--file", modulePath, "--records", records, "--poll", "30", "--timeout", "250",
                              "--station-name", name, "--json", "--units", QString::number(units), "--new-records"};
        for (const QString& port : ports)
            arguments << "--port" << port;
        return arguments;
    }

    void startWindows(const QList<int>& coms, const QString& modulePath, const QString& records, const QString& name,
                      int units)
    {
        const QStringList ports = addFixtures(coms, units);
        stations.push_back(std::make_unique<StationProcess>());
        stations.back()->startUnderWine(qEnvironmentVariable("CARRIER_WINDOWS_CLI"),
                                        options(ports, windowsPath(modulePath), records, name, units * coms.size()),
                                        wineEnvironment());
    }

    void startLinux(const QString& modulePath, const QString& records, const QString& name, int units)
    {
        const QStringList ports = addFixtures({0}, units);
        stations.push_back(std::make_unique<StationProcess>());
        stations.back()->start(options(ports, modulePath, records, name, units));
    }

    int unitsRecorded()
    {
        int count = 0;
        for (const auto& station : stations)
            count += station->unitLines().size();
        return count;
    }

    QList<FixtureWrite> writes() const
    {
        QList<FixtureWrite> all;
        for (const auto& fixture : fixtures)
            all += fixture->writes();
        return all;
    }
};

QList<StationRecord> storedRecords(const QString& location)
{
    std::unique_ptr<RecordStore> store = createRecordStore(location, QStringLiteral("windows-line-reader"));
    QString error;
    if (!store->open(&error))
        qFatal("records: %s", qPrintable(error));
    return store->records(RecordQuery(), &error);
}

// The reason codes of a station's paused lanes so far.
QStringList pauseReasons(StationProcess& station)
{
    QStringList reasons;
    for (const QJsonObject& event : station.jsonLines()) {
        if (event.value("event").toString() == QLatin1String("lane")
            && event.value("phase").toString() == QLatin1String("paused"))
            reasons << event.value("reason").toString();
    }
    return reasons;
}

} // namespace

class WindowsLineStationsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server_;
    QTemporaryDir dir_;
    QString modulePath_;
    int databases_ = 0;

    QString freshDatabase()
    {
        const QString name = QStringLiteral("windows_line_%1").arg(++databases_);
        QString error;
        if (!server_->createDatabase(name, &error))
            qFatal("%s", qPrintable(error));
        return server_->location(name);
    }

    // The Wine account's %APPDATA%, as a Linux path.
    static QString wineAppData()
    {
        QProcess cmd;
        cmd.setProcessEnvironment(wineEnvironment());
        cmd.start(wine, {QStringLiteral("cmd"), QStringLiteral("/c"), QStringLiteral("echo %APPDATA%")});
        cmd.waitForFinished(60000);
        const QString windows = QString::fromLocal8Bit(cmd.readAllStandardOutput()).trimmed();
        if (!windows.startsWith(QLatin1String("C:\\"), Qt::CaseInsensitive))
            return QString();
        return QDir(qEnvironmentVariable("WINEPREFIX"))
            .filePath(QStringLiteral("drive_c/") + windows.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }

    // Each lane wrote its addresses into its own modules only, once each, and
    // the records hold every unit the stations reported.
    static void verifyEveryAddressOnce(Line& line, const QString& records)
    {
        const QList<StationRecord> rows = storedRecords(records);
        QHash<qint64, StationRecord> byId;
        QHash<quint16, int> recorded;
        for (const StationRecord& row : rows) {
            byId.insert(row.id, row);
            if (row.address)
                ++recorded[*row.address];
        }
        for (auto it = recorded.cbegin(); it != recorded.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("address %1 in %2 rows").arg(it.key()).arg(it.value())));
        for (const auto& station : line.stations) {
            for (const QJsonObject& unit : station->unitLines()) {
                const qint64 id = unit.value("id").toInteger();
                QVERIFY2(byId.contains(id), qPrintable(QStringLiteral("unit %1 reported but not in the records").arg(id)));
                QCOMPARE(resultCode(byId.value(id).result), unit.value("result").toString());
                QCOMPARE(int(byId.value(id).address.value_or(0)), unit.value("address").toInt());
            }
        }
        QHash<quint16, int> written;
        for (const FixtureWrite& write : line.writes())
            ++written[write.address];
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("address %1 written %2 times").arg(it.key()).arg(it.value())));
            QVERIFY2(recorded.contains(it.key()), qPrintable(QStringLiteral("address %1 written, not recorded").arg(it.key())));
        }
    }

    // What a station said, short: its errors, how many units, its lanes' last events.
    static QByteArray said(StationProcess& station)
    {
        QByteArray lanes;
        for (const QJsonObject& event : station.jsonLines()) {
            if (event.value("event").toString() != QLatin1String("unit"))
                lanes += QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
        }
        return station.err() + "\nunits: " + QByteArray::number(station.unitLines().size()) + "\n" + lanes.right(2000);
    }

    static void waitForAll(Line& line, const QList<int>& unitsEach)
    {
        for (int s = 0; s < int(line.stations.size()); ++s) {
            StationProcess& station = *line.stations.at(s);
            QVERIFY2(station.waitForExit(150000), said(station).constData());
            QVERIFY2(station.exitCode() == 0, said(station).constData());
            QCOMPARE(station.unitLines().size(), unitsEach.at(s));
        }
    }

private slots:
    void initTestCase()
    {
        for (const char* variable : {"CARRIER_WINDOWS_CLI", "CARRIER_WINE_PORTS", "WINEPREFIX"})
            QVERIFY2(qEnvironmentVariableIsSet(variable), variable);
        QVERIFY2(QFileInfo(carrierCliPath()).isExecutable(), qPrintable(carrierCliPath() + " is missing"));
        modulePath_ = dir_.filePath(QStringLiteral("product-p.ini"));
        QVERIFY(writeStationModuleFile(modulePath_));
        server_ = std::make_unique<PostgresServer>();
        START_POSTGRES_SERVER(*server_);
        // The Windows stations' password, where libpq looks on Windows.
        const QString appData = wineAppData();
        QVERIFY2(!appData.isEmpty(), "Wine did not say where %APPDATA% is");
        QVERIFY(QDir().mkpath(appData + QStringLiteral("/postgresql")));
        QFile pgpass(appData + QStringLiteral("/postgresql/pgpass.conf"));
        QVERIFY(pgpass.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pgpass.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                         .arg(server_->port())
                         .arg(PostgresServer::role(), PostgresServer::password())
                         .toUtf8());
    }

    void init() { usePostgresPassword(PostgresServer::password()); }

    void cleanupTestCase() { server_.reset(); }

    void windowsAndLinuxStationsShareOneAddressSpace()
    {
        const QString records = freshDatabase();
        Line line;
        line.startWindows({6, 7}, modulePath_, records, QStringLiteral("windows-1"), unitsPerLane);
        line.startLinux(modulePath_, records, QStringLiteral("linux-1"), unitsPerLane);
        waitForAll(line, {2 * unitsPerLane, unitsPerLane});
        if (QTest::currentTestFailed())
            return;

        const QList<StationRecord> rows = storedRecords(records);
        QCOMPARE(rows.size(), 3 * unitsPerLane);
        QSet<QString> stationsSeen;
        for (const StationRecord& row : rows) {
            QVERIFY2(row.result == StationRecord::Result::Pass, qPrintable(row.station + " " + reasonCode(row.reason)));
            stationsSeen << row.station;
        }
        QCOMPARE(stationsSeen, (QSet<QString>{"windows-1", "linux-1"}));
        verifyEveryAddressOnce(line, records);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(line.writes().size(), 3 * unitsPerLane);

        // The supervisor on Windows: the shift report of the shared records.
        const QString report = dir_.filePath(QStringLiteral("line.html"));
        QProcess supervisor;
        supervisor.setProcessEnvironment(wineEnvironment());
        supervisor.start(wine, {qEnvironmentVariable("CARRIER_WINDOWS_CLI"), QStringLiteral("records"),
                                QStringLiteral("--records"), records, QStringLiteral("--report"), windowsPath(report)});
        QVERIFY(supervisor.waitForFinished(120000));
        const QString said = QString::fromUtf8(supervisor.readAllStandardOutput() + supervisor.readAllStandardError());
        QVERIFY2(supervisor.exitCode() == 0, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("report of %1 units written").arg(3 * unitsPerLane)), qPrintable(said));
        QFile html(report);
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QByteArray drawn = html.readAll();
        QVERIFY(drawn.contains("<svg"));
    }

    void serverAwayPausesWindowsLanesAsLinuxOnes()
    {
        const QString records = freshDatabase();
        Line line;
        line.startWindows({6, 7}, modulePath_, records, QStringLiteral("windows-1"), unitsPerLane);
        line.startLinux(modulePath_, records, QStringLiteral("linux-1"), unitsPerLane);
        QTRY_VERIFY_WITH_TIMEOUT(line.stations.at(0)->unitLines().size() >= 2
                                     && line.stations.at(1)->unitLines().size() >= 1,
                                 120000);

        QString error;
        QVERIFY2(server_->stop(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(!pauseReasons(*line.stations.at(1)).isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(pauseReasons(*line.stations.at(0)).size() >= 2, 30000);
        const QString linuxReason = pauseReasons(*line.stations.at(1)).first();
        for (const QString& reason : pauseReasons(*line.stations.at(0)))
            QCOMPARE(reason, linuxReason);
        const int writesWhileAway = line.writes().size();
        QTest::qWait(2000);
        QCOMPARE(line.writes().size(), writesWhileAway);
        QVERIFY2(server_->start(&error), qPrintable(error));

        waitForAll(line, {2 * unitsPerLane, unitsPerLane});
        if (QTest::currentTestFailed())
            return;
        verifyEveryAddressOnce(line, records);
    }

    // A hub of adapters on the line's database. Sixteen lanes' connections
    // at the end of the run are also what once kept a finished station from
    // ever exiting under Wine (in the PostgreSQL client's clean-up).
    void sixteenLanesOnComFiveToTwenty()
    {
        const QString records = freshDatabase();
        QList<int> coms;
        for (int com = 5; com <= 20; ++com)
            coms << com;
        const int units = 2;
        Line line;
        line.startWindows(coms, modulePath_, records, QStringLiteral("windows-16"), units);
        waitForAll(line, {int(coms.size()) * units});
        if (QTest::currentTestFailed())
            return;

        QSet<int> lanes;
        for (const StationRecord& row : storedRecords(records)) {
            QVERIFY2(row.result == StationRecord::Result::Pass, qPrintable(reasonCode(row.reason)));
            lanes << row.lane;
        }
        QCOMPARE(lanes.size(), coms.size());
        verifyEveryAddressOnce(line, records);
        QCOMPARE(line.writes().size(), int(coms.size()) * units);
    }
};

QTEST_GUILESS_MAIN(WindowsLineStationsTest)
#include "test_windows_line_stations.moc"
