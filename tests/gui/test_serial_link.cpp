// Choosing, opening and closing the port, the two layouts, the line settings
// and what reaches the device, on real pseudo-terminals.
#include "support/window_fixture.h"
#include "wire/hex_text.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>

namespace {

// QCOMPARE takes the padding literally, and it mixes ideographic and ordinary spaces. Retyping
// either text with other spaces makes the layout checks fail although it looks the same.
const QString closedText = QStringLiteral("　  串口已经关闭 ！ 　如需下载请再次打开串口 　　");
const QString openedText = QStringLiteral("　 串口已经打开  ！ 　");
// Evaluated during static initialisation, before QTEST_MAIN has made the application object, so
// applicationTitle() has to work without one.
const QString appTitle = Platform::applicationTitle();

// The controls that are enabled exactly while the port is open. Both layout checks walk this list,
// so a control added here must be switched by opening and by closing.
QList<QWidget*> layoutButtons(FrmMain& w)
{
    return {ui(w).lick, ui(w).Command1, ui(w).Command2, ui(w).Command3, ui(w).Command4, ui(w).Command6, ui(w).Command8, ui(w).Command9, ui(w).Command10};
}

// The controls that opening and closing must leave alone. They are compared as a snapshot before
// and after, never against fixed values.
QList<QWidget*> editorControls(FrmMain& w)
{
    return {ui(w).Option1, ui(w).Option2, ui(w).Combo3, ui(w).Combo4, ui(w).Combo5, ui(w).Combo6, ui(w).Combo7, ui(w).DA_Address};
}

// The states stand in the order of the widgets given, so two snapshots can be compared only when
// both come from the same list. isEnabled() also answers false for a control whose parent is
// disabled.
QList<bool> enabledStates(const QList<QWidget*>& widgets)
{
    QList<bool> states;
    for (QWidget* widget : widgets)
        states << widget->isEnabled();
    return states;
}

// A failing QCOMPARE or QVERIFY returns from this helper only. The calling test is marked as
// failed but runs on, so what follows a call must not rely on the layout being right.
void verifyOpenLayout(FrmMain& w)
{
    QCOMPARE(ui(w).Command7->text(), QStringLiteral("关闭串口"));
    for (QWidget* button : layoutButtons(w))
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    // isHidden() asks whether the label itself was hidden, so the answer does not depend on the
    // window being on the screen, as isVisible() would.
    QVERIFY(ui(w).Label23->isHidden());
    for (QLabel* line : {ui(w).Label11, ui(w).Label17, ui(w).Label18, ui(w).Label30, ui(w).Label31, ui(w).Label32})
        QVERIFY2(!line->isHidden(), qPrintable(line->objectName()));
    QVERIFY(ui(w).Label20->isHidden());  // shown only by a write
    QCOMPARE(ui(w).Label33->text(), openedText);
    QCOMPARE(ui(w).mnuConnect->text(), QStringLiteral("关闭&串口"));
    QCOMPARE(w.panelText(1), QStringLiteral("正在通信中...."));
    QCOMPARE(w.panelText(4), QStringLiteral("HEX"));
}

// The counterpart of verifyOpenLayout(), with the same limit: a failure here does not stop the
// caller. Label20 belongs to the hidden lines, since closing leaves none of them showing.
void verifyClosedLayout(FrmMain& w)
{
    QCOMPARE(ui(w).Command7->text(), QStringLiteral("打开串口"));
    for (QWidget* button : layoutButtons(w))
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(!ui(w).Label23->isHidden());
    for (QLabel* line : {ui(w).Label11, ui(w).Label17, ui(w).Label18, ui(w).Label30, ui(w).Label31, ui(w).Label32, ui(w).Label20})
        QVERIFY2(line->isHidden(), qPrintable(line->objectName()));
    QCOMPARE(ui(w).Label33->text(), closedText);
    QCOMPARE(ui(w).mnuConnect->text(), QStringLiteral("&打开串口"));
    QCOMPARE(w.panelText(1), QStringLiteral("尚未打开串口"));
    QCOMPARE(w.panelText(4), QStringLiteral("HEX"));
}

// User and system time of the whole process, all threads together. Time spent waiting does not
// count, so the difference of two calls tells a program that sleeps from one that spins. With 1 s
// 200000 µs of user time and 50000 µs of system time the result is 1.25.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

// Each test builds its own WindowFixture and so starts from a fresh window with the port closed.
// The exception is ratesReachTheDevice(), whose rows share openLine_.
class SerialLinkTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once after the last test. When only other tests were selected the pointer is still
    // null, and reset() does nothing.
    void cleanupTestCase() { openLine_.reset(); }
    void openAndCloseSwitchLayouts();
    void onlyCom3Present();
    void choosingThePortWhileOpen();
    void failingChoiceWhileOpenKeepsOpenLayout();
    void portButtonDiscardsWaitingBytes();
    void menuSettings_data();
    void menuSettings();
    void combo1OverridesMenuChoice();
    void menuChoiceKeepsPortState();
    void ratesReachTheDevice_data();
    void ratesReachTheDevice();
    void refusedSettingsKeepLastWorking_data();
    void refusedSettingsKeepLastWorking();
    void typedRatesRefusedOnlyInTheStatusBar();
    void leavingCombo1WithARefusedRateShowsTheBox();
    void refusedMenuSettingsKeepOpenPort();
    void failedReopeningLeavesPortClosed();
    void lostPortClosesAndCanReopen();
    void sameLineHowEverWritten_data();
    void sameLineHowEverWritten();

private:
    std::unique_ptr<WindowFixture> openLine_;  // one open port for the rate table
};

void SerialLinkTest::openAndCloseSwitchLayouts()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    ui(w).Command10->setEnabled(true);
    // One editor control on and another off before the snapshot: an opening or closing that
    // switched the whole group one way would then show as a difference.
    ui(w).Combo5->setEnabled(true);
    ui(w).Option1->setEnabled(false);
    const QList<bool> editor = enabledStates(editorControls(w));
    // A marker in one of the lines. Opening has to keep it, closing has to empty the label.
    ui(w).Label17->setText(QStringLiteral("x"));

    ui(w).Command7->click();
    QVERIFY(w.serialPort().portOpen());
    verifyOpenLayout(w);
    QCOMPARE(fixture.platform.boxes.size(), 1);
    QCOMPARE(fixture.platform.boxes[0].text, QStringLiteral("   温馨提醒您 串口 已经打开 ！   "));
    QCOMPARE(fixture.platform.boxes[0].title, QStringLiteral("温馨提醒您"));
    QCOMPARE(fixture.platform.boxes[0].icon, Platform::Icon::Information);
    QCOMPARE(enabledStates(editorControls(w)), editor);
    QCOMPARE(ui(w).Label17->text(), QStringLiteral("x"));

    // The status bar is refreshed only after the box is closed.
    QString panelWhileBoxUp;
    // Each box raised from here on overwrites panelWhileBoxUp, so the value is compared before the
    // menu command below raises further boxes.
    fixture.platform.onMessageBox = [&](const RecordingPlatform::Box&) { panelWhileBoxUp = w.panelText(1); };
    // The three clocks are started by hand so that closing has something to stop; on idle timers
    // the check after it would prove nothing.
    ui(w).Timer2->start();
    ui(w).Timer3->start();
    ui(w).Timer4->start();
    ui(w).Command7->click();
    QVERIFY(!w.serialPort().portOpen());
    verifyClosedLayout(w);
    QCOMPARE(panelWhileBoxUp, QStringLiteral("正在通信中...."));
    // The list still holds the box from opening, hence last() and not the first entry.
    QCOMPARE(fixture.platform.boxes.last().text, QStringLiteral("   温馨提醒您 串口 已经关闭 ！  "));
    QCOMPARE(fixture.platform.boxes.last().icon, Platform::Icon::Information);
    QCOMPARE(enabledStates(editorControls(w)), editor);
    QCOMPARE(ui(w).Label17->text(), QString());
    for (QTimer* clock : {ui(w).Timer2, ui(w).Timer3, ui(w).Timer4})
        QVERIFY(!clock->isActive());

    // The menu command does the same.
    ui(w).mnuConnect->trigger();
    verifyOpenLayout(w);
    ui(w).mnuConnect->trigger();
    verifyClosedLayout(w);
}

void SerialLinkTest::onlyCom3Present()
{
    // Only COM3 exists here, while the window starts out on COM1. The first click must therefore
    // fail, and choosing COM3 in the menu must be enough to make the next one succeed.
    WindowFixture fixture({3});
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();

    ui(w).Command7->click();
    QVERIFY(!w.serialPort().portOpen());
    QCOMPARE(fixture.platform.boxes.size(), 1);
    QVERIFY(fixture.platform.boxes[0].text.startsWith(QStringLiteral("串口1  找不到 .\r\n")));
    // Behind the fixed first line comes a reason whose wording is left open; only that there is
    // one is checked.
    QVERIFY(fixture.platform.boxes[0].text.size() > QStringLiteral("串口1  找不到 .\r\n").size());
    QCOMPARE(fixture.platform.boxes[0].title, appTitle);
    QCOMPARE(fixture.platform.boxes[0].icon, Platform::Icon::None);
    QCOMPARE(ui(w).Command7->text(), QStringLiteral("打开串口"));
    QVERIFY(!ui(w).lick->isEnabled());

    // Choosing a port while none is open may change the number, the menu mark and panel 2, and
    // nothing else. These two copies show that the settings and the monitor line stay.
    const QString settings = w.panelText(3);
    const QString monitor = ui(w).Label33->text();
    fixture.platform.clear();
    ui(w).mnuCom[3]->trigger();
    QCOMPARE(w.serialPort().commPort(), 3);
    QVERIFY(!w.serialPort().portOpen());
    // The mark is exclusive: of the four items only number 3 may carry it.
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(ui(w).mnuCom[n]->isChecked(), n == 3);
    QCOMPARE(w.panelText(2), QStringLiteral(" COM 3"));
    QCOMPARE(w.panelText(1), QStringLiteral("尚未打开串口"));
    QCOMPARE(w.panelText(3), settings);
    QCOMPARE(ui(w).Label33->text(), monitor);
    QVERIFY(fixture.platform.boxes.isEmpty());

    ui(w).Command7->click();
    QVERIFY(w.serialPort().portOpen());
    verifyOpenLayout(w);
}

void SerialLinkTest::choosingThePortWhileOpen()
{
    WindowFixture fixture({1, 2});
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    fixture.platform.clear();

    // The same port again: closed and reopened, still usable.
    w.mnuCom_Click(1);
    QVERIFY(w.serialPort().portOpen());
    QVERIFY(fixture.platform.boxes.isEmpty());
    // Reading the bytes at the far end shows that the reopened port really carries data and is not
    // merely flagged as open. None of the bytes is zero, because a QByteArray made from a literal
    // ends at the first zero.
    w.serialPort().output("\x01\x02");
    QCOMPARE(fixture.line(1).readExactly(2, 1000), QByteArray("\x01\x02"));

    ui(w).mnuCom[2]->trigger();
    QVERIFY(w.serialPort().portOpen());
    QCOMPARE(w.serialPort().commPort(), 2);
    QVERIFY(ui(w).mnuCom[2]->isChecked() && !ui(w).mnuCom[1]->isChecked());
    QCOMPARE(w.panelText(2), QStringLiteral(" COM 2"));
    // Read from the second terminal, so the byte proves that the output moved along with the port
    // number.
    w.serialPort().output("\x03");
    QCOMPARE(fixture.line(2).readExactly(1, 1000), QByteArray("\x03"));
}

void SerialLinkTest::failingChoiceWhileOpenKeepsOpenLayout()
{
    WindowFixture fixture({1, 2});
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    // The second line is dead before it is chosen, so the window has already given up COM1 when
    // opening COM2 fails.
    fixture.line(2).hangUp();
    fixture.platform.clear();

    ui(w).mnuCom[2]->trigger();
    QVERIFY(!w.serialPort().portOpen());
    // The number falls back to the port that worked before, and the menu mark and panel 2 go back
    // with it.
    QCOMPARE(w.serialPort().commPort(), 1);
    QVERIFY(ui(w).mnuCom[1]->isChecked() && !ui(w).mnuCom[2]->isChecked());
    QCOMPARE(fixture.platform.boxes.size(), 1);
    QVERIFY(fixture.platform.boxes[0].text.startsWith(QStringLiteral("Com2 is not available.\r\n")));
    QCOMPARE(fixture.platform.boxes[0].title, appTitle);
    QCOMPARE(fixture.platform.boxes[0].icon, Platform::Icon::None);
    // The expected state is a mixture: button caption and controls as for an open port, panel 1 as
    // for a closed one. Neither layout check fits, so the widgets are looked at one by one. What
    // the next click does follows the port and not the caption: it opens, although the button says
    // close.
    QCOMPARE(ui(w).Command7->text(), QStringLiteral("关闭串口"));
    QVERIFY(ui(w).lick->isEnabled());
    QCOMPARE(w.panelText(1), QStringLiteral("尚未打开串口"));
    QCOMPARE(w.panelText(2), QStringLiteral(" COM 1"));

    // The next click of the port button opens the old port.
    ui(w).Command7->click();
    QVERIFY(w.serialPort().portOpen());
    QCOMPARE(w.serialPort().commPort(), 1);
    verifyOpenLayout(w);
}

void SerialLinkTest::portButtonDiscardsWaitingBytes()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    // A write answered by 32 bytes that are not its echo: a whole echo's worth.
    w.Command1_Click();
    // Takes the request off the line first, so that what follows arrives as the answer to a write
    // already sent.
    fixture.line(1).read(300);
    QVERIFY(fixture.line(1).write(QByteArray(32, char(0xEE))));
    // Each byte is shown as two hex digits without separators, so 32 bytes make 64 characters.
    QVERIFY(fixture.waitFor([&] { return ui(w).txtResponse->text().size() == 64; }));
    QVERIFY(fixture.line(1).write("\xAA\xBB\xCC"));
    // Waiting until exactly three bytes are buffered makes sure there is something to discard.
    // Closing earlier could pass just because the bytes had not arrived yet.
    QVERIFY(fixture.waitFor([&] { return w.serialPort().inBufferCount() == 3; }));

    // Shows that a last reply is there, so that finding it empty after the click means it was
    // cleared.
    QVERIFY(!bytesToHex(w.session().reception().lastReply()).isEmpty());
    ui(w).Command7->click();  // closes; the waiting bytes are dropped first
    QVERIFY(ui(w).txtResponse->text().isEmpty());
    QVERIFY(bytesToHex(w.session().reception().lastReply()).isEmpty());
    ui(w).Command7->click();  // opens again
    QVERIFY(w.serialPort().portOpen());
    // Gives leftover bytes time to turn up before the buffer is declared empty.
    fixture.pump(100);
    QCOMPARE(w.serialPort().inBufferCount(), 0);
    QVERIFY(w.serialPort().input().isEmpty());
}

void SerialLinkTest::menuSettings_data()
{
    QTest::addColumn<QString>("menu");
    // The position of the item in its menu array, which is not always the value: speed 5 is 9600
    // and parity 0 is E, while data 7 is indeed 7 bits.
    QTest::addColumn<int>("index");
    // The settings in force afterwards. For a refused row these are the ones the window starts
    // with, 1200,n,8,1.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("refused");

    QTest::newRow("Even") << "parity" << 0 << "1200,E,8,1" << false;
    QTest::newRow("7 data bits") << "data" << 7 << "1200,n,7,1" << false;
    QTest::newRow("9,600") << "speed" << 5 << "9600,n,8,1" << false;
    QTest::newRow("2 stop bits") << "stop" << 2 << "1200,n,8,2" << false;
    // 1200 is in force from the start, so this row checks that choosing an item a second time
    // leaves its mark on.
    QTest::newRow("same item again") << "speed" << 3 << "1200,n,8,1" << false;
    // Not expressible on this system: refused, the old settings stay.
    QTest::newRow("1.5 stop bits") << "stop" << 1 << "1200,n,8,1" << true;
    QTest::newRow("4 data bits") << "data" << 4 << "1200,n,8,1" << true;
}

void SerialLinkTest::menuSettings()
{
    QFETCH(QString, menu);
    QFETCH(int, index);
    QFETCH(QString, settings);
    QFETCH(bool, refused);

    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    // A menu name other than parity, data or stop is taken as speed, so a misspelt name in the
    // table would silently trigger a speed item.
    QAction* item = menu == "parity" ? ui(w).mnuParitySel[index]
                  : menu == "data"   ? ui(w).mnuDataBSel[index]
                  : menu == "stop"   ? ui(w).mnuStopSel[index]
                                     : ui(w).mnuSpeedSel[index];
    item->trigger();
    QCOMPARE(w.serialPort().settings(), settings);
    QCOMPARE(w.panelText(3), settings);
    // Triggering a checkable action can move the mark before the settings are judged; after a
    // refusal it has to be off this item again.
    QCOMPARE(item->isChecked(), !refused);
    QCOMPARE(fixture.platform.boxes.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(fixture.platform.boxes[0].title, appTitle);
        QCOMPARE(fixture.platform.boxes[0].icon, Platform::Icon::None);
        // The box must name the value that was refused. Only the stop and data menus have refused
        // rows, so two texts are enough.
        QVERIFY(fixture.platform.boxes[0].text.contains(menu == "stop" ? QStringLiteral("1.5 位停止位")
                                                                        : QStringLiteral("4 位数据位")));
        // The mark stays on the item in force.
        QVERIFY(menu == "stop" ? ui(w).mnuStopSel[0]->isChecked() : ui(w).mnuDataBSel[8]->isChecked());
    }
}

void SerialLinkTest::combo1OverridesMenuChoice()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    ui(w).mnuParitySel[0]->trigger();
    QCOMPARE(w.serialPort().settings(), QStringLiteral("1200,E,8,1"));
    ui(w).Label33->setText(QStringLiteral("old"));

    // With the old rate selected the first key replaces it; otherwise the digits would be added to
    // what is there.
    ui(w).Combo1->lineEdit()->selectAll();
    QTest::keyClicks(ui(w).Combo1->lineEdit(), QStringLiteral("4800"));
    // Combo1 applies a whole line of its own, rate,n,8,1, so the even parity chosen a moment ago
    // is gone from the settings.
    QCOMPARE(w.serialPort().settings(), QStringLiteral("4800,n,8,1"));
    QCOMPARE(w.panelText(3), QStringLiteral("4800,n,8,1"));
    QVERIFY(ui(w).Label33->text().isEmpty());
    // The menu marks do not follow Combo1: Even stays marked although n is in force.
    QVERIFY(ui(w).mnuParitySel[0]->isChecked());
    QVERIFY(!ui(w).mnuParitySel[2]->isChecked());

    // Leaving the list is no choice from it: nothing is refreshed again.
    ui(w).Label33->setText(QStringLiteral("kept"));
    // Emitting the signal directly stands for leaving the field and needs no real change of focus.
    emit ui(w).Combo1->lineEdit()->editingFinished();
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("kept"));
    QCOMPARE(ui(w).Combo1->currentText(), QStringLiteral("4800"));
}

void SerialLinkTest::menuChoiceKeepsPortState()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    // Chosen while the port is closed: the setting is kept for later and must not open the port.
    ui(w).mnuSpeedSel[5]->trigger();
    QVERIFY(!w.serialPort().portOpen());
    fixture.openPort();
    ui(w).mnuParitySel[3]->trigger();
    QVERIFY(w.serialPort().portOpen());
    // Unlike Combo1, a menu choice replaces only its own part, so the 9600 chosen before opening
    // survives the change of parity.
    QCOMPARE(w.serialPort().settings(), QStringLiteral("9600,O,8,1"));
    QCOMPARE(fixture.line(1).baudRate(), 9600);
    QCOMPARE(w.panelText(1), QStringLiteral("正在通信中...."));
}

void SerialLinkTest::ratesReachTheDevice_data()
{
    // The index picks the menu item, the rate is what the terminal must report. On Linux 14400,
    // 56000, 128000 and 256000 have no termios constant of their own, so they arrive only if the
    // port hands the driver the plain number.
    QTest::addColumn<int>("menuIndex");
    QTest::addColumn<int>("rate");
    QTest::newRow("110") << 0 << 110;
    QTest::newRow("9600") << 5 << 9600;
    QTest::newRow("14400") << 6 << 14400;
    QTest::newRow("38400") << 9 << 38400;
    QTest::newRow("56000") << 10 << 56000;
    QTest::newRow("128000") << 11 << 128000;
    QTest::newRow("256000") << 12 << 256000;
}

void SerialLinkTest::ratesReachTheDevice()
{
    QFETCH(int, menuIndex);
    QFETCH(int, rate);

    // Whichever row runs first opens the port, so a single row can be run alone. Later rows find
    // the line at 2400, left by the row before; no row asks for that rate, so each menu choice is
    // a real change.
    if (!openLine_) {
        openLine_ = std::make_unique<WindowFixture>();
        QVERIFY(openLine_->start());
        openLine_->openPort();
    }
    WindowFixture& fixture = *openLine_;
    FrmMain& w = fixture.window();

    ui(w).mnuSpeedSel[menuIndex]->trigger();
    QVERIFY(w.serialPort().portOpen());
    QCOMPARE(fixture.line(1).baudRate(), rate);
    QCOMPARE(w.serialPort().settings(), QStringLiteral("%1,n,8,1").arg(rate));

    // Combo1 refreshes the line straight away.
    w.setListText(ui(w).Combo1, QStringLiteral("2400"));
    QCOMPARE(fixture.line(1).baudRate(), 2400);
    QCOMPARE(w.serialPort().settings(), QStringLiteral("2400,n,8,1"));
}

void SerialLinkTest::refusedSettingsKeepLastWorking_data()
{
    QTest::addColumn<QString>("typed");
    // A piece of text the box must contain, to tell the operator what was wrong. The empty rate
    // needs a phrase of its own, since any message contains an empty string.
    QTest::addColumn<QString>("named");
    QTest::newRow("not a rate") << "fast" << "fast";
    QTest::newRow("empty") << "" << QStringLiteral("没有给出波特率");
    QTest::newRow("negative") << "-9600" << "-9600";
    // Larger than 4294967295, the most an unsigned 32-bit number holds, so the conversion itself
    // fails.
    QTest::newRow("beyond any counter") << "99999999999" << "99999999999";
}

void SerialLinkTest::refusedSettingsKeepLastWorking()
{
    QFETCH(QString, typed);
    QFETCH(QString, named);

    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    // Moves away from the starting 1200 first. Keeping 4800 then shows that the last accepted
    // settings stay, not the initial ones.
    w.setListText(ui(w).Combo1, QStringLiteral("4800"));
    fixture.platform.clear();

    w.setListText(ui(w).Combo1, typed);
    QVERIFY(w.serialPort().portOpen());
    QCOMPARE(w.serialPort().settings(), QStringLiteral("4800,n,8,1"));
    QCOMPARE(w.panelText(3), QStringLiteral("4800,n,8,1"));
    QCOMPARE(fixture.line(1).baudRate(), 4800);
    QCOMPARE(fixture.platform.boxes.size(), 1);
    QCOMPARE(fixture.platform.boxes[0].title, appTitle);
    QCOMPARE(fixture.platform.boxes[0].icon, Platform::Icon::None);
    QVERIFY2(fixture.platform.boxes[0].text.contains(named), qPrintable(fixture.platform.boxes[0].text));
    // The box quotes the whole refused line. For the empty rate that is “,n,8,1”.
    QVERIFY(fixture.platform.boxes[0].text.startsWith(QStringLiteral("串口设置“%1,n,8,1”不可用：").arg(typed)));
}

// On the way to "4800" the field is empty for a moment, and "4800x" is a
// slip of the finger: neither may stop the operator with a box.
void SerialLinkTest::typedRatesRefusedOnlyInTheStatusBar()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    fixture.platform.clear();
    QLineEdit* field = ui(w).Combo1->lineEdit();

    field->selectAll();
    // One Backspace removes the whole selection, so the field goes from 1200 to empty in a single
    // change.
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(ui(w).Combo1->currentText(), QString());
    QCOMPARE(w.serialPort().settings(), QStringLiteral("1200,n,8,1"));
    QCOMPARE(w.panelText(6), QStringLiteral("串口设置“,n,8,1”不可用：没有给出波特率"));

    // Typed key by key and noted after each one, because each digit is applied at once: 4, 48 and
    // 480 are positive whole numbers and count as rates on the way to 4800.
    QStringList applied;
    for (const QChar digit : QStringLiteral("4800")) {
        QTest::keyClick(field, digit.toLatin1());
        applied << w.serialPort().settings();
    }
    QCOMPARE(applied, (QStringList{"4,n,8,1", "48,n,8,1", "480,n,8,1", "4800,n,8,1"}));
    QCOMPARE(fixture.line(1).baudRate(), 4800);
    // An accepted rate takes the earlier refusal out of panel 6.
    QVERIFY(w.panelText(6).isEmpty());

    QTest::keyClick(field, Qt::Key_X);
    QCOMPARE(w.serialPort().settings(), QStringLiteral("4800,n,8,1"));
    QCOMPARE(w.panelText(6), QStringLiteral("串口设置“4800x,n,8,1”不可用：波特率“4800x”不是正整数"));
    QCOMPARE(w.panelText(3), QStringLiteral("4800,n,8,1"));
    QVERIFY(fixture.platform.boxes.isEmpty());
    QVERIFY(w.serialPort().portOpen());

    // What the panel shows since is not the typing's to take away.
    w.setPanelText(6, QStringLiteral("  写器件成功 "));
    // Turns 4800x back into the acceptable 4800. That would clear a refusal from panel 6, but
    // another message has replaced it and has to survive.
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(w.panelText(6), QStringLiteral("  写器件成功 "));
    QVERIFY(fixture.platform.boxes.isEmpty());
}

void SerialLinkTest::leavingCombo1WithARefusedRateShowsTheBox()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    fixture.platform.clear();
    QLineEdit* field = ui(w).Combo1->lineEdit();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("fast"));
    QVERIFY(fixture.platform.boxes.isEmpty());

    // Return makes the line edit emit editingFinished, the signal it also sends on losing the
    // focus. Now the refusal held back during typing is put in a box, and panel 6 is emptied.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(fixture.platform.boxes.size(), 1);
    QCOMPARE(fixture.platform.boxes[0].text, QStringLiteral("串口设置“fast,n,8,1”不可用：波特率“fast”不是正整数"));
    QCOMPARE(fixture.platform.boxes[0].title, appTitle);
    QVERIFY(w.panelText(6).isEmpty());
    QCOMPARE(w.serialPort().settings(), QStringLiteral("1200,n,8,1"));

    // Said once: leaving again without typing raises nothing.
    emit field->editingFinished();
    // The field still holds the refused text, so the window must remember that it has been
    // reported.
    QCOMPARE(fixture.platform.boxes.size(), 1);

    // A rate the program puts there is judged at once, as before.
    w.setListText(ui(w).Combo1, QString());
    QCOMPARE(fixture.platform.boxes.size(), 2);
}

void SerialLinkTest::refusedMenuSettingsKeepOpenPort()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    fixture.platform.clear();
    // 1.5 stop bits again, this time with the port open: menuSettings() tries the refusal only on
    // a closed one.
    ui(w).mnuStopSel[1]->trigger();
    QVERIFY(w.serialPort().portOpen());
    QCOMPARE(w.serialPort().settings(), QStringLiteral("1200,n,8,1"));
    QCOMPARE(fixture.platform.boxes.size(), 1);
    verifyOpenLayout(w);
}

void SerialLinkTest::failedReopeningLeavesPortClosed()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    ui(w).Timer4->start();
    fixture.platform.clear();

    fixture.line(1).hangUp();  // gone before the window hears of it
    // Triggered before any events are processed, so it is the change of settings that runs into
    // the dead line and not the notice of the hang-up.
    ui(w).mnuSpeedSel[5]->trigger();
    QVERIFY(!w.serialPort().portOpen());
    verifyClosedLayout(w);
    QVERIFY(!ui(w).Timer4->isActive());
    QCOMPARE(fixture.platform.boxes.size(), 1);
    QCOMPARE(fixture.platform.boxes[0].title, appTitle);
    QCOMPARE(fixture.platform.boxes[0].icon, Platform::Icon::None);
    QVERIFY(fixture.platform.boxes[0].text.contains(QLatin1String("COM1")));
    // Lets a late notice of the hang-up come through; it must not raise a second box for the same
    // loss.
    fixture.pump(200);
    QCOMPARE(fixture.platform.boxes.size(), 1);
}

void SerialLinkTest::lostPortClosesAndCanReopen()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    fixture.platform.clear();
    ui(w).Timer4->start();

    const double before = processorSeconds();
    fixture.line(1).hangUp();
    // Nothing touches the port here. The window has to find out by itself while events are
    // processed.
    QVERIFY(fixture.waitFor([&] { return !w.serialPort().portOpen(); }, 3000));
    // Runs on after the port has closed: a notifier still firing on the dead line would keep the
    // process busy here and show up in the processor time.
    fixture.pump(500);
    const double used = processorSeconds() - before;
    QVERIFY2(used < 0.4, qPrintable(QStringLiteral("%1 s of processor time").arg(used)));

    QCOMPARE(fixture.platform.boxes.size(), 1);
    // The window's words, then the control's, then the system's own.
    const QString lost = QStringLiteral("串口1  已断开 .\r\nCOM1 (%1) 已断开：").arg(fixture.filePath("com1"));
    QVERIFY2(fixture.platform.boxes[0].text.startsWith(lost), qPrintable(fixture.platform.boxes[0].text));
    // The system's own words vary, so only their presence behind the known beginning is checked.
    QVERIFY(fixture.platform.boxes[0].text.size() > lost.size());
    QCOMPARE(fixture.platform.boxes[0].title, appTitle);
    verifyClosedLayout(w);
    QVERIFY(!ui(w).Timer4->isActive());

    // Plugged in again: the port opens as before.
    PseudoTerminal& line = fixture.replugLine(1);
    ui(w).Command7->click();
    QVERIFY(w.serialPort().portOpen());
    verifyOpenLayout(w);
    // Read from the terminal that replugLine() returned, which shows that the port was opened on
    // the new line.
    w.serialPort().output("\x42");
    QCOMPARE(line.readExactly(1, 1000), QByteArray("\x42"));
}


void SerialLinkTest::sameLineHowEverWritten_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("identical") << "9600,n,8,1" << "9600,n,8,1" << true;
    // Only the case of the parity letter differs, and that makes no difference on the line.
    QTest::newRow("parity in capitals") << "9600,E,7,2" << "9600,e,7,2" << true;
    QTest::newRow("other rate") << "9600,n,8,1" << "4800,n,8,1" << false;
    QTest::newRow("other parity") << "9600,n,8,1" << "9600,o,8,1" << false;
    QTest::newRow("other data bits") << "9600,n,8,1" << "9600,n,7,1" << false;
    QTest::newRow("other stop bits") << "9600,n,8,1" << "9600,n,8,2" << false;
}

// Settings alike on the line are not handed to the driver again.
void SerialLinkTest::sameLineHowEverWritten()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    const LineSettingsParse a = parseLineSettings(first);
    const LineSettingsParse b = parseLineSettings(second);
    // Both texts must parse before the results are dereferenced; a failing QVERIFY leaves the test
    // here.
    QVERIFY(a.settings && b.settings);
    QCOMPARE(sameLine(*a.settings, *b.settings), same);
}

// The window needs the QApplication that this macro creates. The moc file has to be included
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(SerialLinkTest)
#include "test_serial_link.moc"
