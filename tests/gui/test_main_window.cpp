// The main window as it comes up: controls, menus, status bar, the files of
// the first start, and both ways out.
#include "config_window/clickable_label.h"
#include "config_window/twips.h"
#include "desktop/qt_own_texts.h"
#include "support/window_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStringDecoder>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

// The file is opened without text mode, so the \r\n line ends reach the comparison unchanged. A
// file that cannot be opened gives an empty array, which then differs from the expected content.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Turns expected text into the encoding of the settings files, where a Chinese character takes two
// bytes.
QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// Returns what the user reads on a control, whatever its kind. Push buttons and radio buttons are
// both covered by QAbstractButton. A widget of another kind gives an empty string, so a table row
// with an empty text also fits a control that has no caption.
QString textOf(QWidget* widget)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* list = qobject_cast<QComboBox*>(widget))
        return list->currentText();
    if (auto* field = qobject_cast<QLineEdit*>(widget))
        return field->text();
    if (auto* frame = qobject_cast<QGroupBox*>(widget))
        return frame->title();
    return QString();
}

} // namespace

// The control table, the screen reader test and the font test read the shared window and must
// leave it unchanged. Tests that start again, open a port or need a fresh folder build their own
// WindowFixture, so their order does not matter.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void controls_data();
    void controls();
    void listsAndMenus();
    void statusBarAfterStartUp();
    void readableByScreenReaders();
    void fontsResolveToSimplifiedChinese();
    void firstStartWritesBothFiles();
    void laterStartOnlyReads();
    void noPortEndsBeforeAnyWindow();
    void onlyCom3Present();
    void exitClosesPortFirst();
    void boxButtonsInChinese();
    void exitAfterEditingTheAddress();
    void closingTheWindowReleasesThePort();
    void badFilesAndPortsAreHarmless_data();
    void badFilesAndPortsAreHarmless();

private:
    std::unique_ptr<WindowFixture> shared_;  // one window for the control table
};

void MainWindowTest::initTestCase()
{
    shared_ = std::make_unique<WindowFixture>();
    QVERIFY(shared_->start());
}

void MainWindowTest::cleanupTestCase()
{
    // Destroys the window while the application object still exists, which widgets need.
    shared_.reset();
}

void MainWindowTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Positions are given in twips and converted by twipsRect(). They are compared with
    // geometry(), which is relative to the parent, so moving a control into another container
    // changes the numbers expected here.
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");

    // The row name doubles as the object name under which controls() looks the widget up,
    // including the index in names such as "Label25(0)".
    auto row = [](const char* name, const char* text, int l, int t, int w, int h, bool enabled, bool visible) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(text) << twipsRect(l, t, w, h) << enabled << visible;
    };
    row("Command7", "打开串口", 480, 120, 1095, 375, true, true);
    // No port is open in this window. Of the buttons listed here, just Command7, which opens the
    // port, and Command5, which exits, can be used in that state.
    row("Command4", "自动搜索", 2040, 120, 975, 375, false, true);
    row("Command5", "退出", 8760, 120, 855, 375, true, true);
    row("lick", "读取参数", 720, 4200, 1095, 375, false, true);
    row("Command2", "参数导入", 2160, 4200, 1095, 375, false, true);
    row("Command6", "打开设置", 3960, 4200, 975, 375, false, true);
    row("Command3", "文件导入", 5040, 4200, 975, 375, false, true);
    row("Command8", "保存设置", 6120, 4200, 975, 375, false, true);
    row("Command10", "锁定", 7320, 4200, 735, 375, false, true);
    row("Command1", "写器件", 8280, 4200, 1215, 375, false, true);
    row("Command9", "...", 7920, 3480, 495, 255, false, true);
    row("Frame5", "", 480, 600, 3015, 4095, true, true);
    row("Label26", "串口波特率：", 360, 240, 1095, 255, true, true);
    row("Frame6", "当前配置", 720, 1200, 2535, 2535, true, true);
    row("Label4", "传输类型", 120, 330, 1095, 255, true, true);
    row("Label2", "类型长度", 120, 600, 1095, 255, true, true);
    row("Label9", "线上波特率", 120, 840, 1095, 255, true, true);
    row("Label10", "串口波特率", 120, 1120, 1095, 255, true, true);
    row("Label13", "频　　点", 120, 1395, 1095, 255, true, true);
    row("Label21", "模块地址", 120, 1632, 1095, 255, true, true);
    row("Label22", "硬　件　号", 120, 1890, 1095, 255, true, true);
    row("Label24", "软件版本", 120, 2160, 1095, 255, true, true);
    row("Label25(0)", "", 1320, 330, 975, 255, true, true);
    row("Label25(7)", "", 1320, 600, 975, 255, true, true);
    row("Label25(6)", "", 1320, 2160, 975, 255, true, true);
    row("Frame1(0)", "参数设置", 3840, 600, 5775, 4095, true, true);
    row("Label3(0)", "线上波特率", 3120, 720, 1095, 255, true, true);
    row("Label6", "串口波特率", 3120, 1200, 1095, 255, true, true);
    row("Label7", "频　　　点", 3120, 1680, 1095, 255, true, true);
    row("Label8", "模块地址", 3120, 2160, 1095, 255, true, true);
    row("Label28", "参数保存路径设置：", 240, 2880, 1815, 255, true, true);
    row("Frame2", "传输类型", 3960, 1320, 2775, 1455, true, true);
    row("Frame4", "监视窗口", 480, 4800, 9135, 1260, true, true);
    row("Combo1", "1200", 1680, 240, 855, 300, true, true);
    row("Option1", "定字节长度", 4200, 1680, 1215, 255, true, true);
    row("Option2", "定帧长度", 4200, 2280, 1095, 255, true, true);
    row("Combo6", "8个字节", 1560, 360, 1095, 300, true, true);
    row("Combo7", "32个字节", 1560, 960, 1095, 300, true, true);
    row("Combo3", "300Bps", 8160, 1320, 1095, 300, true, true);
    row("Combo4", "1200Bps", 8160, 1800, 1095, 300, true, true);
    // The one list that is disabled at the start; its text is still set and is written to the
    // module file on the first start.
    row("Combo5", "113.2KHz", 8160, 2280, 1095, 300, false, true);
    row("DA_Address", "1", 8160, 2745, 1095, 270, true, true);
    row("Label23", "通信失败，请先打开串口", 2160, 120, 3495, 375, true, true);
    // This label and the six after it exist but stay hidden, while Label33 is shown although it is
    // empty.
    row("Label11", "完整数据包：", 120, 240, 8775, 255, true, false);
    row("Label17", "", 120, 480, 1935, 255, true, false);
    row("Label30", "", 2520, 480, 1815, 255, true, false);
    row("Label31", "", 4320, 480, 2055, 255, true, false);
    row("Label32", "", 120, 720, 2175, 255, true, false);
    row("Label18", "", 2520, 720, 1335, 255, true, false);
    row("Label20", "", 4320, 720, 1095, 255, true, false);
    row("Label33", "", 1080, 960, 4935, 255, true, true);
    row("Picture1", "", 6698, 480, 2415, 735, true, true);
}

void MainWindowTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);

    auto* widget = shared_->find<QWidget>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(textOf(widget), text);
    QCOMPARE(widget->geometry(), place);
    QCOMPARE(widget->isEnabled(), enabled);
    // isHidden() looks at the control's own flag. isVisible() would also be false whenever a
    // parent is not on screen.
    QCOMPARE(!widget->isHidden(), visible);
}

void MainWindowTest::listsAndMenus()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();

    QCOMPARE(w.windowTitle(), QStringLiteral("载波模块参数配置 （VORLIX V1.0）") + QString(30, QLatin1Char(' ')));
    // Ending in 30 blanks but not in 31 pins the exact number of trailing blanks.
    QVERIFY(w.windowTitle().endsWith(QString(30, QLatin1Char(' ')) ) && !w.windowTitle().endsWith(QString(31, QLatin1Char(' '))));

    QCOMPARE(ui(w).Combo6->count(), 32);
    // Entry n stands at index n - 1, so the "8个字节" shown at the start is index 7.
    for (int n = 1; n <= 32; ++n)
        QCOMPARE(ui(w).Combo6->itemText(n - 1), QStringLiteral("%1个字节").arg(n));
    QCOMPARE(ui(w).Combo7->count(), 9);
    QCOMPARE(ui(w).Combo7->itemText(8), QStringLiteral("512个字节"));
    QCOMPARE(ui(w).Combo1->count(), 4);
    QCOMPARE(ui(w).Combo5->itemText(4), QStringLiteral("88.5kHz"));
    QCOMPARE(ui(w).Combo3->itemText(0), QStringLiteral("100Bps"));
    QCOMPARE(ui(w).Combo4->itemText(3), QStringLiteral("9600Bps"));
    QVERIFY(ui(w).Option2->isChecked() && !ui(w).Option1->isChecked());
    QVERIFY(!ui(w).Text2->isEnabled());

    // Filling the lists at start-up converts nothing.
    QVERIFY(w.formState().lineBaudCode.isEmpty() && w.formState().lengthCode.isEmpty());

    // Forty hex digits, that is twenty bytes of FF.
    QCOMPARE(w.formState().fillerHex, QString(40, QLatin1Char('F')));
    QCOMPARE(w.formState().settingsFileName, QStringLiteral("sys.ini"));
    // The clocks have their intervals from the start, in milliseconds, but none may run yet.
    for (QTimer* clock : {ui(w).Timer2, ui(w).Timer3, ui(w).Timer4})
        QVERIFY(!clock->isActive());
    QCOMPARE(ui(w).Timer2->interval(), 2000);
    QCOMPARE(ui(w).Timer4->interval(), 4000);
    QCOMPARE(ui(w).Timer3->interval(), 10000);
    QCOMPARE(ui(w).Label12->text(), QStringLiteral("Label12"));
    QCOMPARE(ui(w).Label16->text(), QStringLiteral("0"));

    // The & marks the access key and is part of text(): "11&0" appears as 110 with the second 0 as
    // its key.
    const QStringList speeds = {"11&0", "&300", "&600", "&1,200", "&2,400", "&9,600", "14,400",
                                "19,200", "28,800", "3&8,400", "56,000", "128,000", "256,000"};
    for (int i = 0; i < 13; ++i) {
        QCOMPARE(ui(w).mnuSpeedSel[i]->text(), speeds[i]);
        // Index 3 is "&1,200". Together with 8 data bits, no parity and the first stop bit entry
        // checked below, it matches the "1200,n,8,1" of the status bar.
        QCOMPARE(ui(w).mnuSpeedSel[i]->isChecked(), i == 3);
    }
    // The index is the number of data bits itself, so this array is used from 4 to 8.
    for (int i = 4; i <= 8; ++i)
        QCOMPARE(ui(w).mnuDataBSel[i]->isChecked(), i == 8);
    QCOMPARE(ui(w).mnuParitySel[2]->text(), QStringLiteral("&None"));
    QVERIFY(ui(w).mnuParitySel[2]->isChecked());
    QCOMPARE(ui(w).mnuStopSel[1]->text(), QStringLiteral("1.&5"));
    QVERIFY(ui(w).mnuStopSel[0]->isChecked());
    // mnuCom is indexed by port number, so COM1 is entry 1.
    QCOMPARE(ui(w).mnuCom[1]->text(), QStringLiteral("Com &1"));
    QVERIFY(ui(w).mnuCom[1]->isChecked());
    QCOMPARE(ui(w).mnuHelpSel[0]->text(), QStringLiteral("&测试说明"));
    QCOMPARE(ui(w).mnuHelpSel[1]->text(), QStringLiteral("&关于我们"));
    QCOMPARE(ui(w).mnuSettings->title(), QStringLiteral("&串口设置"));
    QCOMPARE(ui(w).mnuHelp->title(), QStringLiteral("&帮助"));
}

void MainWindowTest::statusBarAfterStartUp()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    // panelText() counts panels from 1, and so do the object names, which is why the loop below
    // adds 1 to its index.
    QCOMPARE(w.panelText(1), QStringLiteral("尚未打开串口"));
    QCOMPARE(w.panelText(2), QStringLiteral(" COM 1"));
    QCOMPARE(w.panelText(3), QStringLiteral("1200,n,8,1"));
    QCOMPARE(w.panelText(4), QStringLiteral("HEX"));
    QCOMPARE(w.panelText(6), QString());
    QCOMPARE(ui(w).mnuConnect->text(), QStringLiteral("&打开串口"));
    const int widths[6] = {1550, 1000, 1200, 800, 1000, 3960};
    for (int i = 0; i < 6; ++i) {
        auto* panel = fixture.find<QLabel>(QStringLiteral("StatusBar1.Panel%1").arg(i + 1));
        QVERIFY(panel);
        // The widths are listed in twips and pass through the same conversion as the control
        // positions.
        QCOMPARE(panel->width(), twips(widths[i]));
    }
}

void MainWindowTest::readableByScreenReaders()
{
    FrmMain& w = shared_->window();
    // Qt keeps ownership of the interfaces it returns, so the test does not delete them.
    auto interfaceOf = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };

    QAccessibleInterface* button = interfaceOf(ui(w).Command7);
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("打开串口"));
    QVERIFY(!button->state().disabled);
    // The disabled state from the control table has to reach the screen reader too, not just the
    // screen.
    QVERIFY(interfaceOf(ui(w).lick)->state().disabled);

    QAccessibleInterface* option = interfaceOf(ui(w).Option2);
    QCOMPARE(option->text(QAccessible::Name), QStringLiteral("定帧长度"));
    QVERIFY(option->state().checked);
    QVERIFY(!interfaceOf(ui(w).Option1)->state().checked);

    QAccessibleInterface* warning = interfaceOf(ui(w).Label23);
    QCOMPARE(warning->role(), QAccessible::StaticText);
    QCOMPARE(warning->text(QAccessible::Name), QStringLiteral("通信失败，请先打开串口"));
    QCOMPARE(interfaceOf(shared_->find<QLabel>("StatusBar1.Panel1"))->text(QAccessible::Name),
             QStringLiteral("尚未打开串口"));
    // Picture1 has no caption to read out, so its object name is expected as the accessible name.
    QCOMPARE(interfaceOf(ui(w).Picture1)->text(QAccessible::Name), QStringLiteral("Picture1"));
}

void MainWindowTest::fontsResolveToSimplifiedChinese()
{
    FrmMain& w = shared_->window();
    // 宋体 must be the first choice, and the Latin spelling must be in the list for systems that
    // know the font by that name.
    QVERIFY(w.font().families().startsWith(QStringLiteral("宋体")));
    QVERIFY(w.font().families().contains(QStringLiteral("SimSun")));
    // Without 宋体 on this machine the first installed SC family is used.
    const QString resolved = QFontInfo(ui(w).Label23->font()).family();
    // QFontInfo names the font really used, while font().family() would just repeat the request.
    // Any of the three matches will do, because the result depends on the installed fonts.
    QVERIFY2(resolved.contains(QLatin1String("SC")) || resolved.contains(QStringLiteral("宋体"))
                 || resolved.contains(QLatin1String("SimSun")),
             qPrintable(resolved));
    // Read with pointSizeF() because sizes such as 14.25 and 10.5 have a fraction that pointSize()
    // cannot return.
    QCOMPARE(ui(w).Label23->font().pointSizeF(), 14.25);
    QVERIFY(ui(w).Label23->font().bold());
    QCOMPARE(ui(w).Label33->font().pointSizeF(), 10.5);
    QCOMPARE(ui(w).Frame1->font().pointSizeF(), 12.0);
    QCOMPARE(ui(w).Label7->font().pointSizeF(), 10.5);
}

void MainWindowTest::firstStartWritesBothFiles()
{
    // A new fixture has neither file yet, which makes this a first start.
    WindowFixture fixture;
    QVERIFY(fixture.start());
    const QString folder = fixture.programFolder();
    QCOMPARE(ui(fixture.window()).Text2->text(), folder);

    // The comparison is byte for byte, so encoding, line ends, key order and the final line break
    // are all fixed by it.
    const QByteArray expectedSettings = gbk(QStringLiteral("[载波模块配置文件保存路径]\r\nPath=%1\r\nDocument=Configuration.ini\r\n").arg(folder));
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), expectedSettings);

    // These are the values the window shows at the start: 300Bps, 1200Bps, 113.2KHz and address 1.
    // Option2 is the checked transfer type, so its key carries the length "32个字节" and the key of
    // Option1 gets 0.
    const QByteArray expectedModule = gbk(QStringLiteral(
        "[载波模块配置文件]\r\n线上波特率=300Bps\r\n串口波特率=1200Bps\r\n频　　　点=113.2KHz\r\n模块地址=1\r\n"
        "[传输类型]\r\n定字节长度=0\r\n定帧长度=32个字节\r\n"));
    const QByteArray module = readBytes(fixture.filePath("Configuration.ini"));
    QCOMPARE(module, expectedModule);
    // Checks one stretch in raw bytes without going through gbk(), so it does not depend on the
    // encoder used for the expected text.
    QVERIFY(module.contains(QByteArray::fromHex("C6B5A1A1A1A1A1A1B5E3")));
}

void MainWindowTest::laterStartOnlyReads()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    const QByteArray settings = readBytes(fixture.filePath("sys.ini"));
    const QByteArray module = readBytes(fixture.filePath("Configuration.ini"));
    // The second start runs in the same folder and finds the files of the first. Comparing their
    // bytes with the copies taken before shows that nothing was rewritten differently.
    QVERIFY(fixture.start());
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settings);
    QCOMPARE(readBytes(fixture.filePath("Configuration.ini")), module);
    QCOMPARE(ui(fixture.window()).Text2->text(), fixture.programFolder());
}

void MainWindowTest::noPortEndsBeforeAnyWindow()
{
    WindowFixture fixture(QList<int>{});
    // With no port at all, start() reports false. The platform object records the exit instead of
    // ending the process, so the test can go on and look at the box, the exit code and the window.
    QVERIFY(!fixture.start());
    QCOMPARE(fixture.platform.boxes.size(), 1);
    QCOMPARE(fixture.platform.boxes[0].text, QStringLiteral("    电脑上找不到串口端口    ."));
    QCOMPARE(fixture.platform.boxes[0].title, QStringLiteral("Direr"));
    QCOMPARE(fixture.platform.boxes[0].icon, Platform::Icon::None);
    QCOMPARE(fixture.platform.exits, QList<int>{0});
    QVERIFY(!fixture.window().isVisible());
    // sys.ini exists even now, so the settings are written before the missing port ends the start.
    QVERIFY(QFile::exists(fixture.filePath("sys.ini")));
}

void MainWindowTest::onlyCom3Present()
{
    WindowFixture fixture({3});
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    QVERIFY(!ui(w).mnuCom[1]->isEnabled());
    QVERIFY(!ui(w).mnuCom[2]->isEnabled());
    QVERIFY(ui(w).mnuCom[3]->isEnabled());
    QVERIFY(!ui(w).mnuCom[4]->isEnabled());
    // The selection does not move to the port that exists: COM1 stays checked although it is
    // disabled, and the serial port object and the status bar agree with it.
    QVERIFY(ui(w).mnuCom[1]->isChecked());
    // A present port shows its device path as the tool tip; an absent one says that no device is
    // assigned.
    QCOMPARE(ui(w).mnuCom[3]->toolTip(), fixture.filePath("com3"));
    QCOMPARE(ui(w).mnuCom[1]->toolTip(), QStringLiteral("No device is assigned to COM1"));
    QCOMPARE(w.serialPort().commPort(), 1);
    QCOMPARE(w.panelText(1), QStringLiteral("尚未打开串口"));
    QCOMPARE(w.panelText(2), QStringLiteral(" COM 1"));
    QCOMPARE(w.panelText(3), QStringLiteral("1200,n,8,1"));
    QCOMPARE(w.panelText(4), QStringLiteral("HEX"));
    QVERIFY(fixture.platform.boxes.isEmpty());
}

void MainWindowTest::exitClosesPortFirst()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    fixture.openPort();
    QVERIFY(w.serialPort().portOpen());
    // Drops whatever opening the port recorded, so the empty lists below speak for the click
    // alone.
    fixture.platform.clear();

    // The button works in two steps. With the port open, the first click closes it and stays in
    // the program; the second finds it closed and exits with code 0.
    ui(w).Command5->click();
    QVERIFY(!w.serialPort().portOpen());
    QVERIFY(fixture.platform.exits.isEmpty());
    QVERIFY(fixture.platform.boxes.isEmpty());
    // Panel 1 and Command7 still carry their open-port texts after this click, although the port
    // is closed.
    QCOMPARE(w.panelText(1), QStringLiteral("正在通信中...."));
    QCOMPARE(ui(w).Command7->text(), QStringLiteral("关闭串口"));

    ui(w).Command5->click();
    QCOMPARE(fixture.platform.exits, QList<int>{0});
}

// The boxes' standard buttons speak Chinese with the rest of the window.
void MainWindowTest::boxButtonsInChinese()
{
    // Returns null when the translation file is not installed, so the check below names the
    // package to install.
    QTranslator* texts = installQtOwnTexts(QStringLiteral("zh_CN"));
    QVERIFY2(texts, "qtbase_zh_CN.qm is missing (package qt6-translations-l10n)");
    QMessageBox box;
    QStringList captions;
    // The pattern removes the access key in both forms, "(&Y)" with its brackets or a lone &, so
    // "是(&Y)" is compared as "是". The order of the buttons is the order of the expected captions.
    for (QMessageBox::StandardButton button : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No})
        captions.append(box.addButton(button)->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&"))));
    QCOMPARE(captions, QStringList({"确定", "取消", "是", "否"}));
    // The translator applies to the whole application, so it is taken out again before the next
    // test runs.
    QCoreApplication::removeTranslator(texts);
    delete texts;
}

// Typing into the address field and going straight to "退出" with the port
// closed: the one click that takes the keyboard from the field ends the program.
void MainWindowTest::exitAfterEditingTheAddress()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    w.show();
    QApplication::setActiveWindow(&w);
    // The keyboard focus goes to widgets of the active window, so the test waits for activation
    // before it clicks.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QLineEdit* address = ui(w).DA_Address;
    QTest::mouseClick(address, Qt::LeftButton);
    // Focus can arrive a little after the click; this macro keeps handling events until it does or
    // the time runs out.
    QTRY_COMPARE(QApplication::focusWidget(), address);
    // Without the selection the digits would be added to the "1" already in the field.
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("1234"));
    QCOMPARE(address->text(), QStringLiteral("1234"));

    QTest::mouseClick(ui(w).Command5, Qt::LeftButton);
    // Exactly one exit must be recorded. The port is closed, so the first click goes straight to
    // the exit, and leaving the edited field must neither swallow it nor raise a box.
    QCOMPARE(fixture.platform.exits, QList<int>{0});
    QVERIFY(fixture.platform.boxes.isEmpty());
}

void MainWindowTest::closingTheWindowReleasesThePort()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    fixture.openPort();
    QVERIFY(fixture.window().serialPort().portOpen());
    // Unlike the exit button, closing the window releases the port in a single step.
    fixture.window().close();
    QVERIFY(!fixture.window().serialPort().portOpen());

    // Released: another program can open the device now.
    QSerialPort other;
    other.setPortName(fixture.line(1).devicePath());
    // QSerialPort opens a device exclusively, so this succeeds only after the window has let go of
    // it.
    QVERIFY(other.open(QIODevice::ReadWrite));
}

void MainWindowTest::badFilesAndPortsAreHarmless_data()
{
    QTest::addColumn<QByteArray>("settingsFile");
    QTest::addColumn<QByteArray>("portsFile");
    // "@FOLDER@" stands for the fixture's program folder, a null string means that the text just
    // has to begin with "ab", and any other value is compared as it is. An empty settingsFile
    // means that no sys.ini is written beforehand.
    QTest::addColumn<QString>("shownFolder");

    const QByteArray goodPorts = "[ports]\r\nCOM1=@LINE@\r\n";
    // COM1 works and COM2 names a device that is not there. The start must succeed and merely
    // leave COM2 disabled.
    QTest::newRow("missing device in ports.ini")
        << QByteArray() << QByteArray("[ports]\r\nCOM1=@LINE@\r\nCOM2=/dev/does-not-exist\r\n") << QString("@FOLDER@");
    // The literal is split before "cd" because a hex escape takes in every hex digit that follows
    // it; joined, \xfe would swallow both letters. What the invalid bytes turn into is left open,
    // so only the beginning of the path is checked.
    QTest::newRow("invalid GBK") << QByteArray("[\xd4\xd8\xb2\xa8\xc4\xa3\xbf\xe9\xc5\xe4\xd6\xc3\xce\xc4\xbc\xfe\xb1\xa3\xb4\xe6\xc2\xb7\xbe\xb6]\r\nPath=ab\xff\xfe" "cd\r\n")
                                 << goodPorts << QString();
    // Without its section sys.ini records nothing: the start is a first start.
    QTest::newRow("NUL bytes") << QByteArray("[x]\r\nPath=a\0b\r\n", 14) << goodPorts << QString("@FOLDER@");
    QTest::newRow("long line") << QByteArray(100000, 'x') << goodPorts << QString("@FOLDER@");
    QTest::newRow("binary garbage") << QByteArray::fromHex("00ff13e1e2e3e4915b5d3d0d0a0a0dfffe") << goodPorts << QString("@FOLDER@");
    // Here the section is present, so this is not a first start and the folder is not filled in;
    // the missing key shows as "<NO>".
    QTest::newRow("section without Path")
        << QByteArray("[\xd4\xd8\xb2\xa8\xc4\xa3\xbf\xe9\xc5\xe4\xd6\xc3\xce\xc4\xbc\xfe\xb1\xa3\xb4\xe6\xc2\xb7\xbe\xb6]\r\nDocument=a.ini\r\n")
        << goodPorts << QString("<NO>");
}

void MainWindowTest::badFilesAndPortsAreHarmless()
{
    QFETCH(QByteArray, settingsFile);
    QFETCH(QByteArray, portsFile);
    QFETCH(QString, shownFolder);

    // Building the fixture provides the folder and the line, and nothing is read before start(),
    // so the files can be placed in between.
    WindowFixture fixture;
    if (!settingsFile.isEmpty()) {
        // The file object lives in its own block, as does the one for ports.ini. Leaving the block
        // closes the file and writes out its buffer before start() reads it.
        QFile file(fixture.filePath("sys.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(settingsFile);
    }
    {
        QFile file(fixture.filePath("ports.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The device path is known only once the fixture exists, so the table carries a
        // placeholder. replace() changes the row's local copy.
        file.write(portsFile.replace("@LINE@", fixture.line(1).devicePath().toUtf8()));
    }
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    // Holds for each row: COM1 is usable whatever sys.ini contains, and COM2 is either not listed
    // or has no device.
    QVERIFY(ui(w).mnuCom[1]->isEnabled());
    QVERIFY(!ui(w).mnuCom[2]->isEnabled());
    // The null check tells the "begins with" case from an exact comparison; an empty string that
    // is not null would demand an empty field.
    if (shownFolder == QLatin1String("@FOLDER@"))
        QCOMPARE(ui(w).Text2->text(), fixture.programFolder());
    else if (!shownFolder.isNull())
        QCOMPARE(ui(w).Text2->text(), shownFolder);
    else
        QVERIFY(ui(w).Text2->text().startsWith(QLatin1String("ab")));
}

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
