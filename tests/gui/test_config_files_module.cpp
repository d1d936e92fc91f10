// "参数导入" with a simulated module on the line: the values read from the
// module go into the editor, and writing them back sends the module's codes.
#include "wire/module_frames.h"
#include "module_sim/module_simulator.h"
#include "support/window_fixture.h"
#include "support/config_files_support.h"

#include <QLabel>

using namespace configtest;

namespace {

ModuleState module(quint8 type, quint8 length, quint8 lineBaud, quint8 frequency, quint16 address)
{
    ModuleState state;
    state[ModuleParameter::Type] = type;
    state[ModuleParameter::Length] = length;
    state[ModuleParameter::LineBaud] = lineBaud;
    state[ModuleParameter::SerialBaud] = 1;  // 1200, the rate the program starts with
    state[ModuleParameter::Frequency] = frequency;
    state[ModuleParameter::Address] = address;
    return state;
}

} // namespace

Q_DECLARE_METATYPE(ModuleState)

class ModuleImportTest : public QObject {
    Q_OBJECT
private slots:
    void replyImportThenWriteSendsTheModulesCodes_data();
    void replyImportThenWriteSendsTheModulesCodes();
};

void ModuleImportTest::replyImportThenWriteSendsTheModulesCodes_data()
{
    QTest::addColumn<ModuleState>("held");
    QTest::addColumn<Editor>("imported");

    QTest::newRow("fixed byte length")
        << module(0x01, 0x10, 0x05, 0x06, 0x1234)
        << Editor{true, false, "16个字节", before.combo7, "500Bps", "1200Bps", "65.8KHz", "4660"};
    QTest::newRow("fixed frame length")
        << module(0x02, 0x09, 0x01, 0x02, 0xFFFF)
        << Editor{false, true, before.combo6, "512个字节", "100Bps", "1200Bps", "170KHz", "65535"};
}

void ModuleImportTest::replyImportThenWriteSendsTheModulesCodes()
{
    QFETCH(ModuleState, held);
    QFETCH(Editor, imported);

    WindowFixture fixture;
    SimulatorOptions options;
    options.responseDelayMs = 2;
    ModuleSimulator simulator(held, options);
    QVERIFY(simulator.createPseudoTerminal());
    // COM1 leads to the simulated module instead of the fixture's own line.
    const QString com1 = fixture.filePath("com1");
    QVERIFY(QFile::remove(com1) && QFile::link(simulator.devicePath(), com1));

    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    QVERIFY(w.serialPort().portOpen());
    setEditor(w, before);

    w.lick_Click();
    QVERIFY(fixture.waitFor([&w] { return !ui(w).Label25[4]->text().isEmpty(); }));
    w.Command2_Click();
    QCOMPARE(editorOf(w), imported);

    fixture.platform.clear();
    w.Command1_Click();
    QCOMPARE(ui(w).Text3->text(), QString::fromLatin1(writeRequestFrame(held).toHex().toUpper()));
    // The module echoes the request: the write is confirmed and nothing changed.
    QVERIFY(fixture.waitFor([&fixture] { return !fixture.platform.boxes.isEmpty(); }));
    QCOMPARE(fixture.platform.lastBoxText(), QStringLiteral("   写器件成功    ！"));
    QCOMPARE(simulator.state(), held);
}

QTEST_MAIN(ModuleImportTest)
#include "test_config_files_module.moc"
