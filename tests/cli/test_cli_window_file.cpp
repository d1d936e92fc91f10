// carrier-cli and the window agree on module configuration files: "save"
// writes the bytes the window's "保存设置" writes after reading the same
// module, and "apply" of a file the window saved gives the module the values
// the window read.
#include "ini/config_keys.h"
#include "ini/profile_store.h"
#include "module_sim/module_simulator.h"
#include "support/cli_process.h"
#include "support/window_fixture.h"
#include "support/config_files_support.h"

#include <QLabel>
#include <QPushButton>

using namespace configtest;

namespace {

ModuleState module(quint8 type, quint8 length, quint8 lineBaud, quint8 frequency, quint16 address)
{
    ModuleState state;
    state[ModuleParameter::Type] = type;
    state[ModuleParameter::Length] = length;
    state[ModuleParameter::LineBaud] = lineBaud;
    state[ModuleParameter::SerialBaud] = 1; // 1200, the rate the window starts with
    state[ModuleParameter::Frequency] = frequency;
    state[ModuleParameter::Address] = address;
    return state;
}

// Runs carrier-cli while this process's event loop keeps the simulated module going.
CliRun runCliBeside(WindowFixture& fixture, const QStringList& arguments)
{
    QProcess cli;
    cli.start(carrierCliPath(), arguments);
    CliRun run;
    run.finished = fixture.waitFor([&cli] { return cli.state() == QProcess::NotRunning; }, 15000);
    run.exitCode = cli.exitCode();
    run.out = cli.readAllStandardOutput();
    run.err = cli.readAllStandardError();
    return run;
}

} // namespace

Q_DECLARE_METATYPE(ModuleState)

class CliWindowFileTest : public QObject {
    Q_OBJECT
private slots:
    void saveWritesTheWindowsBytes_data()
    {
        QTest::addColumn<ModuleState>("held");
        QTest::addColumn<bool>("fileExists");
        const ModuleState byteLength = module(0x01, 0x10, 0x05, 0x02, 0x1234); // 170KHz shows as the reply has it
        const ModuleState frameLength = module(0x02, 0x09, 0x01, 0x05, 0xFFFF);
        QTest::newRow("fixed byte length, new file") << byteLength << false;
        QTest::newRow("fixed byte length, existing file") << byteLength << true;
        QTest::newRow("fixed frame length, new file") << frameLength << false;
        QTest::newRow("fixed frame length, existing file") << frameLength << true;
    }

    void saveWritesTheWindowsBytes()
    {
        QFETCH(ModuleState, held);
        QFETCH(bool, fileExists);

        WindowFixture fixture;
        SimulatorOptions options;
        options.responseDelayMs = 0;
        ModuleSimulator simulator(held, options);
        QVERIFY(simulator.createPseudoTerminal());
        fixture.useDevice(1, simulator.devicePath());
        QVERIFY(fixture.start());
        FrmMain& w = fixture.window();

        // The window's own file after its first start, or a file it has yet to create.
        const QString settingsFile = fixture.filePath("sys.ini");
        const QString folder = readProfileString(configKeys::settingsSection, configKeys::pathKey, settingsFile);
        QVERIFY(folder != configKeys::missingValue);
        const QString document = fileExists ? configKeys::defaultDocument : QStringLiteral("fresh.ini");
        QVERIFY(writeProfileString(configKeys::settingsSection, configKeys::documentKey, document, settingsFile));
        const QString windowFile = fixture.filePath(document);
        QCOMPARE(QFileInfo::exists(windowFile), fileExists);
        const QString cliFile = fixture.filePath("cli.ini");
        if (fileExists)
            QVERIFY(QFile::copy(windowFile, cliFile));

        fixture.openPort();
        w.lick_Click();
        QVERIFY(fixture.waitFor([&w] { return !ui(w).Label25[6]->text().isEmpty(); }));
        w.Command2_Click();
        w.Command8_Click();
        const QByteArray windowBytes = readBytes(windowFile);
        QVERIFY(!windowBytes.isEmpty());
        ui(w).Command7->click(); // the window lets go of the port

        const CliRun run = runCliBeside(fixture, {"save", cliFile, "--port", simulator.devicePath(), "--baud", "1200"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readBytes(cliFile), windowBytes);
    }

    void applyOfTheWindowsFileGivesTheValuesRead()
    {
        const ModuleState held = module(0x02, 0x04, 0x06, 0x03, 4321);
        WindowFixture fixture;
        SimulatorOptions options;
        options.responseDelayMs = 0;
        ModuleSimulator source(held, options);
        QVERIFY(source.createPseudoTerminal());
        fixture.useDevice(1, source.devicePath());
        QVERIFY(fixture.start());
        FrmMain& w = fixture.window();
        fixture.openPort();
        w.lick_Click();
        QVERIFY(fixture.waitFor([&w] { return !ui(w).Label25[6]->text().isEmpty(); }));
        w.Command2_Click();
        w.Command8_Click();

        ModuleSimulator target(ModuleState{}, options);
        QVERIFY(target.createPseudoTerminal());
        const CliRun run = runCliBeside(fixture, {"apply", fixture.filePath(configKeys::defaultDocument), "--port",
                                                  target.devicePath(), "--baud", "1200"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errText()));
        QCOMPARE(target.state(), held);
    }
};

QTEST_MAIN(CliWindowFileTest)
#include "test_cli_window_file.moc"
