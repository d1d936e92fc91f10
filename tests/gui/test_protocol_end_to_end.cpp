// The window against the simulated module on a pseudo-terminal: the search
// finds the module's rate, a read shows its parameters, a write changes them.
#include "module_sim/module_simulator.h"
#include "wire/hex_text.h"
#include "test_protocol_helpers.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Takes a window through search, read, write and second read against one simulated module, whose
// starting state is built here. The stages depend on their order: the search leaves the port at
// the module's 4800 baud, which the first read then uses, and the write changes the simulator's
// state, which the second read brings back. Since replies arrive asynchronously, each stage waits
// on a condition before it compares texts.
ModuleState moduleAt4800()
{
    ModuleState state;
    // The first read must show these codes as text: type 0x02 as 定帧, length 0x03 as 96个字节, line
    // rate 0x02 as 200Bps.
    state[ModuleParameter::Type] = 0x02;
    state[ModuleParameter::Length] = 0x03;
    state[ModuleParameter::LineBaud] = 0x02;
    state[ModuleParameter::SerialBaud] = 0x03;
    state[ModuleParameter::Frequency] = 0x01;
    state[ModuleParameter::Address] = 300;
    state.hardwareNumber = 7;
    state.softwareVersion = 33;
    return state;
}

} // namespace

class ProtocolEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void searchReadWriteRead();
};

void ProtocolEndToEndTest::searchReadWriteRead()
{
    ModuleSimulator module(moduleAt4800());
    QString error;
    QVERIFY2(module.createPseudoTerminal(&error), qPrintable(error));
    QStringList moduleLog;
    module.setLogSink([&](const QString& line) { moduleLog << line; });

    // COM1 leads to the module's line instead of the fixture's own.
    WindowFixture fixture;
    // The old name has to go first, since QFile::link fails on an existing path. Both steps come
    // before the port is opened through that name.
    QFile::remove(fixture.filePath("com1"));
    QVERIFY(QFile::link(module.devicePath(), fixture.filePath("com1")));
    QVERIFY(fixture.start());
    fixture.openPort();
    FrmMain& w = fixture.window();
    QVERIFY(w.serialPort().portOpen());
    fixture.platform.clear();

    // The search: one tick at a time, each given time for a reply.
    ui(w).Command4->click();
    int ticks = 0;
    // Command4 reads 自动搜索 again once the search has ended. The limit of 10 ticks keeps a search
    // that finds nothing from looping forever.
    while (ui(w).Command4->text() != QStringLiteral("自动搜索") && ticks < 10) {
        w.Timer2_Timer();
        ++ticks;
        fixture.waitFor([&] { return ui(w).Command4->text() == QStringLiteral("自动搜索"); }, 600);
    }
    // A tick is counted before its wait, so the one that brought the answer is included.
    QCOMPARE(ticks, 3);
    QCOMPARE(ui(w).Label16->text(), QStringLiteral("0"));
    QVERIFY(!ui(w).Timer2->isActive() && !ui(w).Timer4->isActive());
    QCOMPARE(w.serialPort().settings(), QStringLiteral("4800,n,8,1"));
    QCOMPARE(ui(w).Combo1->currentText(), QStringLiteral("4800"));
    QVERIFY(fixture.platform.boxes.isEmpty());

    // A read.
    fixture.waitFor([&] { return w.serialPort().inBufferCount() == 0; }, 300);
    // Emptied so that the values compared below can only come from this read.
    for (QLabel* value : ui(w).Label25)
        value->clear();
    fixture.platform.clear();
    ui(w).lick->click();
    // A whole reply is 34 bytes, hence 68 hex digits.
    QVERIFY2(fixture.waitFor([&] { return bytesToHex(w.session().reception().received()).size() == 68; }), qPrintable(moduleLog.join('\n')));
    QCOMPARE(shownValues(w), (QStringList{"定帧", "96个字节", "200Bps", "4800Bps", "202.9KHz", "300", "7", "33"}));
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("读取模块信息成功　以上是模块的返回值　　"));
    QVERIFY(!fixture.platform.tones.isEmpty());

    // A write of new values from the editor.
    ui(w).Option1->setChecked(true);
    w.setListText(ui(w).Combo6, QStringLiteral("16个字节"));
    w.setListText(ui(w).Combo3, QStringLiteral("500Bps"));
    w.setListText(ui(w).Combo4, QStringLiteral("4800Bps"));
    w.setListText(ui(w).Combo5, QStringLiteral("88.5kHz"));
    ui(w).DA_Address->setText(QStringLiteral("1234"));
    ui(w).Command1->click();
    QVERIFY2(fixture.waitFor([&] { return !fixture.platform.boxes.isEmpty(); }), qPrintable(moduleLog.join('\n')));
    QCOMPARE(fixture.platform.lastBoxText(), QStringLiteral("   写器件成功    ！"));
    QCOMPARE(ui(w).Label18->text(), QStringLiteral("模块地址：1234"));
    QCOMPARE(w.panelText(6), QStringLiteral("  写器件成功 "));
    QVERIFY(!ui(w).Timer4->isActive());
    // Asks the simulator itself, so the write is proven at the module's end and not just by the
    // window's texts.
    QVERIFY(fixture.waitFor([&] { return module.state()[ModuleParameter::Address] == 1234; }));

    // A second read shows them.
    ui(w).lick->click();
    // A read request empties received(), so 68 digits cannot be left over from the first read.
    QVERIFY(fixture.waitFor([&] { return bytesToHex(w.session().reception().received()).size() == 68; }));
    QCOMPARE(shownValues(w), (QStringList{"定长", "16个字节", "500Bps", "4800Bps", "88.5KHz", "1234", "7", "33"}));
    // The one box is the write's confirmation; neither read raises one.
    QCOMPARE(fixture.platform.boxes.size(), 1);
}

QTEST_MAIN(ProtocolEndToEndTest)
#include "test_protocol_end_to_end.moc"
