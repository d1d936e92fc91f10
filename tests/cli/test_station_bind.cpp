// carrier-cli station --bind and a run with --bindings, as an operator runs
// them, on pseudo-terminals whose adapters CARRIER_ADAPTER_IDENTITIES names.
#include "module_sim/module_fixture.h"
#include "support/cli_process.h"
#include "support/station_files.h"
#include "support/station_process.h"

#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class StationBindTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString identitiesPath_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        identitiesPath_ = dir_.filePath(QStringLiteral("identities.ini"));
        qputenv("CARRIER_ADAPTER_IDENTITIES", QFile::encodeName(identitiesPath_));
    }

    // The ports now plugged in, in the order given; a port whose adapter the
    // system tells nothing of is named and left unbound; a port with no device
    // writes nothing at all.
    void bindWritesTheAdaptersOfThePorts()
    {
        ModuleFixture first(QList<FixtureUnit>{}), second(QList<FixtureUnit>{}), unknown(QList<FixtureUnit>{});
        QString error;
        for (ModuleFixture* fixture : {&first, &second, &unknown})
            QVERIFY2(fixture->createPseudoTerminal(&error), qPrintable(error));
        QVERIFY(writeFile(identitiesPath_, "[" + second.devicePath().toUtf8() + "]\n"
                                           "serial=B77Q0001\nposition=pci-0000:00:14.0-usb-0:1.4:1.0-port0\n"
                                           "[" + first.devicePath().toUtf8() + "]\n"
                                           "serial=A10K3XYZ\nposition=pci-0000:00:14.0-usb-0:1.3:1.0-port0\n"));
        const QString bindings = dir_.filePath(QStringLiteral("lanes.ini"));
        const CliRun bound = runCli({"station", "--bind", "--port", first.devicePath(), "--port",
                                     unknown.devicePath() + "," + second.devicePath(), "--bindings", bindings});
        QCOMPARE(bound.exitCode, 0);
        const QByteArray expected = "; The adapter each lane's port is bound to (carrier-cli station --bind).\n"
                                    "\n[" + first.devicePath().toUtf8() + "]\n"
                                    "serial=A10K3XYZ\nposition=pci-0000:00:14.0-usb-0:1.3:1.0-port0\n"
                                    "\n[" + second.devicePath().toUtf8() + "]\n"
                                    "serial=B77Q0001\nposition=pci-0000:00:14.0-usb-0:1.4:1.0-port0\n";
        QCOMPARE(contentOf(bindings), expected);
        QVERIFY2(bound.outText().contains(unknown.devicePath() + QStringLiteral("  unbound")), bound.out.constData());

        const CliRun gone = runCli({"station", "--bind", "--port", first.devicePath(), "--port",
                                    dir_.filePath(QStringLiteral("no-such-port")), "--bindings", bindings});
        QCOMPARE(gone.exitCode, 3);
        QVERIFY2(gone.errText().contains(QStringLiteral("no-such-port")), gone.err.constData());
        QCOMPARE(contentOf(bindings), expected);

        const CliRun withoutFile = runCli({"station", "--bind", "--port", first.devicePath()});
        QCOMPARE(withoutFile.exitCode, 2);
        QVERIFY2(withoutFile.errText().contains(QStringLiteral("--bindings")), withoutFile.err.constData());
    }

    // A run bound by that file: the port shows another adapter, the lane says
    // so in English and the module is not written.
    void runPausesOnAnotherAdapter()
    {
        ModuleFixture fixture(unitsWaitingForTheirWrite(1));
        QString error;
        QVERIFY2(fixture.createPseudoTerminal(&error), qPrintable(error));
        const QByteArray section = "[" + fixture.devicePath().toUtf8() + "]\n";
        const QString bindings = dir_.filePath(QStringLiteral("run-lanes.ini"));
        QVERIFY(writeFile(bindings, section + "serial=A10K3XYZ\nposition=1-1.3:1.0\n"));
        QVERIFY(writeFile(identitiesPath_, section + "serial=B77Q0001\nposition=1-1.3:1.0\n"));
        const QString module = dir_.filePath(QStringLiteral("product-a.ini"));
        QVERIFY(writeStationModuleFile(module));

        StationProcess station;
        station.start({"--file", module, "--port", fixture.devicePath(), "--records",
                       dir_.filePath(QStringLiteral("records.sqlite")), "--new-records", "--poll", "30",
                       "--bindings", bindings, "--json"});
        QJsonObject paused;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000 && paused.isEmpty()) {
            QTest::qWait(50);
            for (const QJsonObject& line : station.jsonLines()) {
                if (line.value(QStringLiteral("phase")).toString() == QLatin1String("paused"))
                    paused = line;
            }
        }
        QVERIFY2(!paused.isEmpty(), (station.out() + station.err()).constData());
        QCOMPARE(paused.value(QStringLiteral("reason")).toString(), QStringLiteral("adapter-changed"));
        const QString message = paused.value(QStringLiteral("message")).toString();
        QVERIFY2(message.contains(QStringLiteral("A10K3XYZ")) && message.contains(QStringLiteral("B77Q0001"))
                     && message.contains(QStringLiteral("bound")),
                 qPrintable(message));
        QTest::qWait(1000);
        QVERIFY(fixture.writes().isEmpty());
        QVERIFY(station.sendSignal(SIGTERM));
        QVERIFY(station.waitForExit(10000));
        QCOMPARE(station.exitCode(), 0);
        QVERIFY(station.unitLines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(StationBindTest)
#include "test_station_bind.moc"
