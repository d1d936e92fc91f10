// The window against a simulated module on a pseudo-terminal: reads, writes,
// the automatic search, and what the program makes of each fault the module
// can be told to show.
#include "module_sim/module_simulator.h"
#include "wire/hex_text.h"
#include "support/configured_module.h"
#include "support/window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

// Runs the real window against a module simulator joined to it by a pseudo-terminal, and checks
// both ends after each exchange. A test builds its own Bench, starts it, clicks a button and waits
// either for receive events or for a fixed silence. It then compares the labels, message boxes and
// timers of the window with the state and log of the module. Faults are set in the simulator's
// options before the Bench is built, and time-outs and search steps are fired by calling the timer
// handlers directly. The metatype lets whole fault sets travel through the data tables.
Q_DECLARE_METATYPE(FaultOptions)

namespace {

const QString readShownText = QStringLiteral("读取模块信息成功　以上是模块的返回值　　");
const QString readFailedText = QStringLiteral("　读取模块信息不成功　请改变串口波特率再重试　　");
const QString bytesArrivedText = QStringLiteral("　恭喜。。　通信已成功　　");
// Has to stand above the two time-out boxes that append it: objects at namespace scope in one file
// are initialised in the order of their definition.
const QString advice = QStringLiteral("\r\n\r\n 请检查 模块的正确连接 以及　电路线路 ");
const QString readTimeOutBox = QStringLiteral(" 读取信息失败  ！") + advice;
const QString writeTimeOutBox = QStringLiteral(" 写器件失败  ！") + advice;
const QString writtenBox = QStringLiteral("   写器件成功    ！");
const QString promptTitle = QStringLiteral("提示");

// Long enough for a reply at 9600 Bps to have come and been taken, were one sent.
constexpr int noReplyWaitMs = 300;

// How the window shows moduleAt9600(), in the order of shownValues().
const QStringList moduleAt9600Values = {
    QStringLiteral("定长"),   QStringLiteral("32个字节"), QStringLiteral("600Bps"), QStringLiteral("9600Bps"),
    QStringLiteral("65.8KHz"), QStringLiteral("4660"),    QStringLiteral("33"),     QStringLiteral("5"),
};

// A 5 ms delay keeps a whole reply far inside noReplyWaitMs, so silence after that wait means that
// no reply was sent and not that it was late.
SimulatorOptions quickOptions(const FaultOptions& faults = {})
{
    SimulatorOptions options;
    options.responseDelayMs = 5;
    options.faults = faults;
    return options;
}

// A module on COM1 and the window with that port open at 9600 Bps.
class Bench {
public:
    explicit Bench(const ModuleState& state = moduleAt9600(), const SimulatorOptions& options = quickOptions())
        : module(state, options)
    {
        // The sink and the event handler below both capture this, so a Bench has to stay where it
        // was built.
        module.setLogSink([this](const QString& line) { moduleLog.append(line); });
    }

    // The order matters: the pseudo-terminal must exist before its path can be given to COM1, and
    // the port must be mapped before the window starts. False means that some step failed, so
    // tests wrap the call in QVERIFY.
    bool start()
    {
        if (!module.createPseudoTerminal())
            return false;
        fixture.useDevice(1, module.devicePath());
        if (!fixture.start())
            return false;
        fixture.openPort();
        // After the window's own handler, so each entry is what one event left.
        QObject::connect(&w().serialPort(), &CommControl::onComm, [this] { shownAfterEvent.append(shownValues()); });
        w().setListText(ui(w()).Combo1, QStringLiteral("9600"));
        // Drops the boxes and tones recorded during start-up, so that the tests can count from
        // zero.
        fixture.platform.clear();
        return w().serialPort().portOpen();
    }

    FrmMain& w() { return fixture.window(); }
    RecordingPlatform& platform() { return fixture.platform; }
    // Each onComm signal adds one snapshot, so the number of snapshots is the number of receive
    // events since the start.
    int events() const { return int(shownAfterEvent.size()); }

    // "当前配置": type, length, line rate, serial rate, frequency, address,
    // hardware number, software version.
    QStringList shownValues()
    {
        // The labels are not numbered in the order shown: the length comes from Label25[7] but
        // stands second, which shifts the ones after it. The serial rate, for example, is entry 3
        // of the list and Label25[2] in the window.
        FrmMain& win = w();
        return {ui(win).Label25[0]->text(), ui(win).Label25[7]->text(), ui(win).Label25[1]->text(), ui(win).Label25[2]->text(),
                ui(win).Label25[3]->text(), ui(win).Label25[4]->text(), ui(win).Label25[5]->text(), ui(win).Label25[6]->text()};
    }

    // Clicks a button and waits for that many more receive events.
    bool clickAndWait(QPushButton* button, int moreEvents = 1, int timeoutMs = 3000)
    {
        // Fixed before the click, so that earlier events do not count and one raised during the
        // click does. With one event behind it, a wait for one more ends at two. Further events
        // may still follow, so a test that needs the final state pumps a little longer.
        const int target = events() + moreEvents;
        button->click();
        return fixture.waitFor([&] { return events() >= target; }, timeoutMs);
    }

    // Clicks a button and lets the time a reply would need pass.
    void clickAndLetTimePass(QPushButton* button)
    {
        // Silence is not checked here. The caller compares events() afterwards, since a module
        // answering garbage does raise one.
        button->click();
        fixture.pump(noReplyWaitMs);
    }

    void setEditor(const QString& frameLength, const QString& lineRate, const QString& serialRate,
                   const QString& frequency, const QString& address)
    {
        // Option2 selects the fixed frame type, whose length comes from Combo7. A test of Combo6
        // has to switch to Option1 after this call.
        ui(w()).Option2->setChecked(true);
        w().setListText(ui(w()).Combo7, frameLength);
        w().setListText(ui(w()).Combo3, lineRate);
        w().setListText(ui(w()).Combo4, serialRate);
        w().setListText(ui(w()).Combo5, frequency);
        ui(w()).DA_Address->setText(address);
    }

    // Frames the module has heard, one line each.
    QStringList heard()
    {
        // Picks the received frames out of the log by their arrow. An empty list therefore shows
        // that no request reached the module, even if other lines were logged.
        return moduleLog.filter(QStringLiteral(" <- "));
    }

    // Declared first: the window lets go of the line before the module drops it.
    ModuleSimulator module;
    WindowFixture fixture;
    QList<QStringList> shownAfterEvent;
    QStringList moduleLog;
};

// A refused write: one box of its own naming the field, nothing on the
// line, nothing armed, and the module as it was.
void checkNothingWritten(Bench& bench, const QString& field)
{
    // Works only for a Bench on an unchanged moduleAt9600() that has had no exchange yet. The
    // checks on the log and the event count come first, because the read at the end adds to both.
    // A failing check leaves this helper only, and the calling test runs on.
    FrmMain& w = bench.w();
    QCOMPARE(bench.heard(), QStringList());
    QCOMPARE(bench.events(), 0);
    QCOMPARE(bench.module.state(), moduleAt9600());
    QVERIFY(!ui(w).Timer4->isActive() && !ui(w).Timer3->isActive());
    QVERIFY(!w.session().reception().writePending());
    // Guards last(), which must not be called on an empty list. Only the last box is examined, so
    // a caller that wants exactly one box checks the number itself.
    QVERIFY(!bench.platform().boxes.isEmpty());
    const RecordingPlatform::Box box = bench.platform().boxes.last();
    QVERIFY2(box.text.contains(field), qPrintable(box.text));
    QCOMPARE(box.title, promptTitle);
    QCOMPARE(box.icon, Platform::Icon::Information);

    // The module still answers at its own rate with its own values.
    QVERIFY(bench.clickAndWait(ui(w).lick));
    // A full read at the old rate shows that the refusal left the port usable and the module's
    // serial rate as it was.
    QCOMPARE(bench.shownValues(), moduleAt9600Values);
}

} // namespace

// The first group covers ordinary exchanges, the second the faults of the module or the line, and
// the third the values that the window has to refuse before anything is sent.
class WindowWithModuleTest : public QObject {
    Q_OBJECT
private slots:
    void readAtTheModuleRateShowsItsValues();
    void readAtAnotherRateGetsNoReply_data();
    void readAtAnotherRateGetsNoReply();
    void writeChangesTheModuleAndTheNextReadShowsIt();
    void unconfiguredModuleGivesTheDefaults();
    void searchFindsTheModuleRate();

    void replyInPiecesIsShownAndCompleted_data();
    void replyInPiecesIsShownAndCompleted();
    void droppedReplyEndsInTheTimeOut();
    void corruptedReplyByte_data();
    void corruptedReplyByte();
    void echoNotMatchingTheRequestIsNotConfirmed_data();
    void echoNotMatchingTheRequestIsNotConfirmed();
    void garbageBeforeTheReplyFailsTheRead();
    void silentModuleEndsInTheTimeOut_data();
    void silentModuleEndsInTheTimeOut();
    void hangUpClosesThePort();

    void refusedListValueSendsNothing_data();
    void refusedListValueSendsNothing();
    void listTextWithoutCodeSendsNothing_data();
    void listTextWithoutCodeSendsNothing();
    void importedLengthWithoutCodeSendsNothing();
};

void WindowWithModuleTest::readAtTheModuleRateShowsItsValues()
{
    Bench bench;
    QVERIFY(bench.start());
    QVERIFY(bench.clickAndWait(ui(bench.w()).lick));
    // The whole reply must arrive as a single event. If it were split, the labels would pass
    // through a half-filled state, as the test with pieces shows.
    QCOMPARE(bench.events(), 1);
    QCOMPARE(bench.shownValues(), moduleAt9600Values);
    QCOMPARE(ui(bench.w()).Label33->text(), readShownText);
    QCOMPARE(bench.w().panelText(6), QStringLiteral("恭喜..通信成功　串口波特率：9600,n,8,1"));
    QVERIFY(!ui(bench.w()).Timer4->isActive());
    // A successful read gives one beep and no box, while the failed read with garbage gives
    // neither.
    QCOMPARE(bench.platform().tones.size(), 1);
    QVERIFY(bench.platform().boxes.isEmpty());
}

void WindowWithModuleTest::readAtAnotherRateGetsNoReply_data()
{
    QTest::addColumn<bool>("garbage");
    QTest::newRow("module deaf to it") << false;
    QTest::newRow("module hears garbage") << true;
}

// At a wrong rate the module cannot make sense of the request. A module that
// answers noise shows up as a failed read; one that keeps quiet as a time-out.
void WindowWithModuleTest::readAtAnotherRateGetsNoReply()
{
    QFETCH(bool, garbage);
    SimulatorOptions options = quickOptions();
    // Decides which way the request fails: with garbage, bytes arrive and end the wait at once,
    // and without it nothing but the timer can end the read.
    options.garbageOnWrongRate = garbage;
    Bench bench(moduleAt9600(), options);
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    w.setListText(ui(w).Combo1, QStringLiteral("4800"));
    bench.clickAndLetTimePass(ui(w).lick);

    // Null strings compare equal to empty ones in Qt, so eight of them stand for eight blank
    // labels.
    const QStringList nothingShown(8, QString());
    QCOMPARE(bench.shownValues(), nothingShown);
    if (garbage) {
        QCOMPARE(bench.events(), 1);
        QCOMPARE(ui(w).Label33->text(), readFailedText);
        QVERIFY(!ui(w).Timer4->isActive());
        QVERIFY(bench.platform().boxes.isEmpty());
        return;
    }
    QCOMPARE(bench.events(), 0);
    QVERIFY(ui(w).Timer4->isActive());
    // Calls the handler directly in place of sitting out the timer's 4 seconds. The check before
    // it makes sure that the click really armed the timer.
    w.Timer4_Timer();
    QCOMPARE(bench.platform().boxes.size(), 1);
    QCOMPARE(bench.platform().boxes[0].text, readTimeOutBox);
    QCOMPARE(bench.platform().boxes[0].title, promptTitle);
    QCOMPARE(w.panelText(6), QStringLiteral(" 读取信息失败　 请检查模块及线路再　读取."));
}

void WindowWithModuleTest::writeChangesTheModuleAndTheNextReadShowsIt()
{
    Bench bench;
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    // Has to watch before the click, or a change made while waiting for the echo would be missed.
    QSignalSpy taken(&bench.module, &ModuleSimulator::stateChanged);
    bench.setEditor(QStringLiteral("64个字节"), QStringLiteral("500Bps"), QStringLiteral("4800Bps"),
                    QStringLiteral("140.2KHz"), QStringLiteral("300"));
    QVERIFY(bench.clickAndWait(ui(w).Command1));
    // The echo reaching the window is not taken as proof that the module has stored the values, so
    // its state is read only after its own signal.
    QVERIFY(bench.fixture.waitFor([&] { return taken.size() == 1; }));

    QCOMPARE(bench.platform().boxes.size(), 1);
    QCOMPARE(bench.platform().boxes[0].text, writtenBox);
    QCOMPARE(bench.platform().boxes[0].title, promptTitle);
    QCOMPARE(ui(w).Label18->text(), QStringLiteral("模块地址：300"));
    const ModuleState written = bench.module.state();
    QCOMPARE(written[ModuleParameter::Type], quint8(0x02));
    QCOMPARE(written[ModuleParameter::Length], quint8(0x02));
    // The texts travel as codes: 500Bps is stored as 5 and 4800Bps as 3. The address goes as a
    // number, and 300 needs the 16 bits that its field has.
    QCOMPARE(written[ModuleParameter::LineBaud], quint8(0x05));
    QCOMPARE(written[ModuleParameter::SerialBaud], quint8(0x03));
    QCOMPARE(written[ModuleParameter::Frequency], quint8(0x03));
    QCOMPARE(written[ModuleParameter::Address], quint16(300));
    QCOMPARE(written.hardwareNumber, moduleAt9600().hardwareNumber);

    // The module now listens at 4800 Bps only.
    bench.clickAndLetTimePass(ui(w).lick);
    // The single event is still the echo of the write. The list stands at 9600 while the module
    // has moved to 4800, so this read goes unheard until the list follows below.
    QCOMPARE(bench.events(), 1);
    w.setListText(ui(w).Combo1, QStringLiteral("4800"));
    QVERIFY(bench.clickAndWait(ui(w).lick));
    QCOMPARE(bench.shownValues(),
             (QStringList{QStringLiteral("定帧"), QStringLiteral("64个字节"), QStringLiteral("500Bps"),
                          QStringLiteral("4800Bps"), QStringLiteral("140.2KHz"), QStringLiteral("300"),
                          QStringLiteral("33"), QStringLiteral("5")}));
}

void WindowWithModuleTest::unconfiguredModuleGivesTheDefaults()
{
    ModuleState state = moduleAt9600();
    state.configured = false;
    Bench bench(state);
    QVERIFY(bench.start());
    QVERIFY(bench.clickAndWait(ui(bench.w()).lick));
    QCOMPARE(bench.platform().boxes.size(), 1);
    QCOMPARE(bench.platform().boxes[0].text, QStringLiteral("  模块参数未配置，以默认值运行 ！  "));
    QCOMPARE(bench.platform().boxes[0].title, QStringLiteral("温馨提醒您"));
    // The default texts are spelled differently from the usual ones, 300BPS against 300Bps for
    // example, so they are written out here. Frequency and address stay blank, but the hardware
    // number and software version are still the module's own.
    QCOMPARE(bench.shownValues(),
             (QStringList{QStringLiteral("定帧"), QStringLiteral("32字节"), QStringLiteral("300BPS"),
                          QStringLiteral("1200BPS"), QString(), QString(), QStringLiteral("33"),
                          QStringLiteral("5")}));
}

// Each search step is ticked by hand once the previous rate has had its chance.
void WindowWithModuleTest::searchFindsTheModuleRate()
{
    ModuleState state = moduleAt9600();
    // Code 3 is 4800Bps, a rate other than the 9600 that Bench puts in the list, so the search has
    // to change the rate to succeed.
    state[ModuleParameter::SerialBaud] = 0x03;
    Bench bench(state);
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    ui(w).Command4->click();
    QCOMPARE(ui(w).Command4->text(), QStringLiteral("关闭搜索"));
    for (int step = 1; step <= 2; ++step) {
        w.Timer2_Timer();
        bench.fixture.pump(noReplyWaitMs);
        // The first two ticks try rates at which this module stays quiet, and the third reaches
        // 4800. A change in the order of the rates searched would need another number of steps
        // here.
        QCOMPARE(bench.events(), 0);
    }
    w.Timer2_Timer();
    QVERIFY(bench.fixture.waitFor([&] { return bench.events() == 1; }));

    QCOMPARE(ui(w).Command4->text(), QStringLiteral("自动搜索"));
    // The search must stop itself on success. If the timer ran on, its next tick would move the
    // port away from the rate just found.
    QVERIFY(!ui(w).Timer2->isActive());
    QCOMPARE(ui(w).Combo1->currentText(), QStringLiteral("4800"));
    QCOMPARE(w.serialPort().settings(), QStringLiteral("4800,n,8,1"));
    QCOMPARE(bench.shownValues()[3], QStringLiteral("4800Bps"));
    QCOMPARE(ui(w).Label33->text(), readShownText);
}

void WindowWithModuleTest::replyInPiecesIsShownAndCompleted_data()
{
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<QList<QStringList>>("shown");
    QTest::addColumn<QString>("monitorText");
    QStringList headOnly = moduleAt9600Values;
    // The reply is 34 bytes long, so a piece of 17 holds its first half. The hardware number, byte
    // 32, and the software version come in the second half and read as 0 until then.
    headOnly[6] = headOnly[7] = QStringLiteral("0");
    QTest::newRow("header in the first piece")
        << 17 << QList<QStringList>{headOnly, moduleAt9600Values} << readShownText;
    // The text received starts afresh after every failure, so no piece ever
    // begins with the header again.
    const QStringList nothing(8, QString());
    // 34 bytes in pieces of 3 make 11 full pieces and one of a single byte, hence 12 events, each
    // leaving the labels blank.
    QTest::newRow("header cut") << 3 << QList<QStringList>(12, nothing) << readFailedText;
}

void WindowWithModuleTest::replyInPiecesIsShownAndCompleted()
{
    QFETCH(int, pieceSize);
    QFETCH(QList<QStringList>, shown);
    QFETCH(QString, monitorText);
    FaultOptions faults;
    faults.fragmentSize = pieceSize;
    faults.fragmentGapMs = 150; // well above the quiet time that ends a receive event
    Bench bench(moduleAt9600(), quickOptions(faults));
    QVERIFY(bench.start());
    // Twelve pieces have 11 gaps of 150 ms between them, about 1.7 s in all, so the wait is given
    // more room than usual.
    QVERIFY(bench.clickAndWait(ui(bench.w()).lick, int(shown.size()), 5000));
    bench.fixture.pump(noReplyWaitMs);
    // Compares the snapshots of all events and not just the last, so an extra event during the
    // pump above would fail the test too.
    QCOMPARE(bench.shownAfterEvent, shown);
    QCOMPARE(ui(bench.w()).Label33->text(), monitorText);
}

void WindowWithModuleTest::droppedReplyEndsInTheTimeOut()
{
    FaultOptions faults;
    // Drops every second reply: the first read is answered, the second is lost and the third is
    // answered again, which shows that a time-out does not stop later reads.
    faults.dropEvery = 2;
    Bench bench(moduleAt9600(), quickOptions(faults));
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    QVERIFY(bench.clickAndWait(ui(w).lick));
    QCOMPARE(bench.shownValues(), moduleAt9600Values);

    bench.clickAndLetTimePass(ui(w).lick);
    QCOMPARE(bench.events(), 1);
    QVERIFY(ui(w).Timer4->isActive());
    QCOMPARE(ui(w).Timer4->interval(), 4000);
    w.Timer4_Timer();
    QCOMPARE(bench.platform().lastBoxText(), readTimeOutBox);
    QVERIFY(!ui(w).Timer4->isActive());

    QVERIFY(bench.clickAndWait(ui(w).lick));
    QCOMPARE(ui(w).Label33->text(), readShownText);
    // Still the one box from the time-out, so the read that followed added none.
    QCOMPARE(bench.platform().boxes.size(), 1);
}

void WindowWithModuleTest::corruptedReplyByte_data()
{
    // Bytes are counted from 1, which makes 34 the last of the reply. The fault inverts all bits
    // of the byte: 21 hex, the hardware number 33, becomes DE hex, which is 222.
    QTest::addColumn<int>("byte");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("monitorText");
    QStringList badFrequency = moduleAt9600Values;
    badFrequency[4].clear(); // code 06 became F9: no frequency of the table
    QTest::newRow("frequency") << 9 << badFrequency << readShownText;
    QStringList badHardware = moduleAt9600Values;
    badHardware[6] = QStringLiteral("222"); // 21 became DE
    QTest::newRow("hardware number") << 32 << badHardware << readShownText;
    // The closing byte is not looked at.
    QTest::newRow("closing byte") << 34 << moduleAt9600Values << readShownText;
    // Only damage to the header fails the read as a whole. A changed value byte alters its own
    // label and leaves the other seven as they were.
    QTest::newRow("header") << 2 << QStringList(8, QString()) << readFailedText;
}

void WindowWithModuleTest::corruptedReplyByte()
{
    QFETCH(int, byte);
    QFETCH(QStringList, shown);
    QFETCH(QString, monitorText);
    FaultOptions faults;
    faults.corruptByte = byte;
    Bench bench(moduleAt9600(), quickOptions(faults));
    QVERIFY(bench.start());
    QVERIFY(bench.clickAndWait(ui(bench.w()).lick));
    QCOMPARE(bench.shownValues(), shown);
    QCOMPARE(ui(bench.w()).Label33->text(), monitorText);
}

void WindowWithModuleTest::echoNotMatchingTheRequestIsNotConfirmed_data()
{
    QTest::addColumn<FaultOptions>("faults");
    FaultOptions wrongEcho;
    wrongEcho.wrongEcho = true;
    QTest::newRow("wrong echo") << wrongEcho;
    FaultOptions corrupted;
    corrupted.corruptByte = 12;
    QTest::newRow("corrupted echo") << corrupted;
    FaultOptions garbage;
    garbage.garbageBefore = 3;
    QTest::newRow("garbage before the echo") << garbage;
}

// The module took the parameters over, but the program cannot know: no
// confirmation, and no failure either, since bytes did come.
void WindowWithModuleTest::echoNotMatchingTheRequestIsNotConfirmed()
{
    QFETCH(FaultOptions, faults);
    Bench bench(moduleAt9600(), quickOptions(faults));
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    // The serial rate stays at 9600Bps, the module's present one, so the write changes the other
    // values but not the rate of the line.
    bench.setEditor(QStringLiteral("64个字节"), QStringLiteral("500Bps"), QStringLiteral("9600Bps"),
                    QStringLiteral("140.2KHz"), QStringLiteral("300"));
    QVERIFY(bench.clickAndWait(ui(w).Command1));
    bench.fixture.pump(noReplyWaitMs);

    // The module began with address 4660, so seeing 300 shows that it did take the write, although
    // the window reports no success.
    QVERIFY(bench.fixture.waitFor([&] { return bench.module.state()[ModuleParameter::Address] == 300; }));
    QVERIFY(bench.platform().boxes.isEmpty());
    QVERIFY(ui(w).txtResponse->text() != ui(w).Text3->text());
    QCOMPARE(ui(w).Label33->text(), bytesArrivedText);
    QVERIFY(ui(w).Label18->text().isEmpty());
    // Any bytes at all stop the time-out, even the wrong ones. Otherwise a failure box would
    // follow for a write that the module had carried out.
    QVERIFY(!ui(w).Timer4->isActive());
}

void WindowWithModuleTest::garbageBeforeTheReplyFailsTheRead()
{
    FaultOptions faults;
    faults.garbageBefore = 3;
    Bench bench(moduleAt9600(), quickOptions(faults));
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    // Fills the labels first, so that blank ones at the end prove that the failed read cleared
    // them and not merely that nothing was ever shown.
    for (QLabel* value : ui(w).Label25)
        value->setText(QStringLiteral("old"));
    QVERIFY(bench.clickAndWait(ui(w).lick));
    bench.fixture.pump(noReplyWaitMs);

    // A reply's length of bytes is handed on at once, the 3 left over once
    // the line is quiet: both fail.
    QCOMPARE(bench.events(), 2);
    QCOMPARE(ui(w).Label33->text(), readFailedText);
    QCOMPARE(bench.shownValues(), QStringList(8, QString()));
    QVERIFY(bytesToHex(w.session().reception().received()).isEmpty());
    // Text9 keeps the bytes as they came, the three of garbage and then the start of the reply,
    // although the reception's own text has been emptied by the failure.
    QVERIFY(ui(w).Text9->text().startsWith(QStringLiteral("0080F8E1E2E3E4")));
    QVERIFY(bench.platform().boxes.isEmpty());
    QVERIFY(bench.platform().tones.isEmpty());
}

void WindowWithModuleTest::silentModuleEndsInTheTimeOut_data()
{
    QTest::addColumn<bool>("write");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
}

void WindowWithModuleTest::silentModuleEndsInTheTimeOut()
{
    QFETCH(bool, write);
    FaultOptions faults;
    faults.silent = true;
    Bench bench(moduleAt9600(), quickOptions(faults));
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    bench.setEditor(QStringLiteral("64个字节"), QStringLiteral("500Bps"), QStringLiteral("9600Bps"),
                    QStringLiteral("140.2KHz"), QStringLiteral("300"));
    // The editor is filled in both cases but matters for the write alone. Both requests share
    // Timer4, and the texts below show that its handler tells them apart.
    bench.clickAndLetTimePass(write ? ui(w).Command1 : ui(w).lick);

    QCOMPARE(bench.events(), 0);
    QVERIFY(ui(w).Timer4->isActive());
    w.Timer4_Timer();
    QCOMPARE(bench.platform().boxes.size(), 1);
    QCOMPARE(bench.platform().boxes[0].text, write ? writeTimeOutBox : readTimeOutBox);
    QCOMPARE(w.panelText(6), write ? QStringLiteral(" 写器件失败　 请检查模块及线路再写.")
                                   : QStringLiteral(" 读取信息失败　 请检查模块及线路再　读取."));
    QVERIFY(!ui(w).Timer4->isActive());
    // A silent module does not store the write either, unlike one that sends a wrong echo.
    QCOMPARE(bench.module.state(), moduleAt9600());
}

void WindowWithModuleTest::hangUpClosesThePort()
{
    FaultOptions faults;
    // The first request is answered as usual and the second makes the module hang up, so the
    // window loses a line that was working.
    faults.hangUpAfter = 2;
    Bench bench(moduleAt9600(), quickOptions(faults));
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    QVERIFY(bench.clickAndWait(ui(w).lick));
    QCOMPARE(bench.shownValues(), moduleAt9600Values);
    QVERIFY(bench.platform().boxes.isEmpty());

    ui(w).lick->click();
    // Waits for the port to close and not for a receive event, as no reply is due. The pump after
    // it gives a second box time to appear, which the count below would catch.
    QVERIFY(bench.fixture.waitFor([&] { return !w.serialPort().portOpen(); }));
    bench.fixture.pump(noReplyWaitMs);
    QVERIFY(!bench.module.isLineOpen());
    QCOMPARE(bench.platform().boxes.size(), 1);
    QVERIFY(bench.platform().boxes[0].text.startsWith(QStringLiteral("串口1  已断开 .\r\n")));
    QCOMPARE(bench.platform().boxes[0].title, Platform::applicationTitle());
    QCOMPARE(ui(w).Command7->text(), QStringLiteral("打开串口"));
    QVERIFY(!ui(w).lick->isEnabled());
    QVERIFY(!ui(w).Command1->isEnabled());
    // The second click had started a read. Its timer must stop with the port, or a time-out box
    // would follow the one about the lost line.
    QVERIFY(!ui(w).Timer4->isActive());
}

void WindowWithModuleTest::refusedListValueSendsNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    const QString byteLength = QStringLiteral("定字节长度");
    // The length is stored in one byte, so 300 is too large, and so is &H100, which is 256 in
    // Visual Basic's notation. The others are negative or longer than a 64-bit number can hold.
    for (const char* text : {"300个字节", "-1个字节", "-0.6个字节", "&H100个字节", "12345678901234567890个字节"})
        QTest::addRow("Combo6 %s", text) << "Combo6" << QString::fromUtf8(text) << byteLength;
    for (const char* text : {"-100Bps", "255.500Bps"})
        QTest::addRow("Combo3 %s", text) << "Combo3" << QString::fromUtf8(text) << QStringLiteral("线上波特率");
}

// Add0 refuses the value and leaves the code empty: the frame would lose a
// byte and every later field would move.
void WindowWithModuleTest::refusedListValueSendsNothing()
{
    QFETCH(QString, list);
    QFETCH(QString, text);
    QFETCH(QString, field);
    Bench bench;
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    bench.setEditor(QStringLiteral("64个字节"), QStringLiteral("500Bps"), QStringLiteral("4800Bps"),
                    QStringLiteral("140.2KHz"), QStringLiteral("300"));
    // The length in Combo6 counts only for the fixed byte type, while setEditor() has chosen the
    // frame type.
    if (list == QLatin1String("Combo6"))
        ui(w).Option1->setChecked(true);
    w.setListText(w.findChild<QComboBox*>(list), text);
    // Forgets any box raised while the text was being entered, so that the one examined later must
    // come from the click on the write button.
    bench.platform().clear();

    bench.clickAndLetTimePass(ui(w).Command1);
    checkNothingWritten(bench, field);
}

void WindowWithModuleTest::listTextWithoutCodeSendsNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("withCode");
    QTest::addColumn<QString>("withoutCode");
    QTest::addColumn<QString>("field");
    QTest::newRow("Combo7") << "Combo7" << QStringLiteral("64个字节") << QStringLiteral("1024个字节")
                            << QStringLiteral("定帧长度");
    QTest::newRow("Combo4") << "Combo4" << "2400Bps" << "19200Bps" << QStringLiteral("串口波特率");
    QTest::newRow("Combo5") << "Combo5" << "88.5kHz" << "88.6kHz" << QStringLiteral("频点");
}

// The list keeps the code of the text before: the module would take over a
// value the window no longer shows, and the write would be confirmed.
void WindowWithModuleTest::listTextWithoutCodeSendsNothing()
{
    QFETCH(QString, list);
    QFETCH(QString, withCode);
    QFETCH(QString, withoutCode);
    QFETCH(QString, field);
    Bench bench;
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    QComboBox* combo = w.findChild<QComboBox*>(list);
    // A text with a code has to come first. It leaves that code behind in the list, and the second
    // text, which has none, must not be sent under it.
    w.setListText(combo, withCode);
    w.setListText(combo, withoutCode);
    // Entering such a text is allowed without a word, and the refusal comes only with the click on
    // the write button.
    QVERIFY(bench.platform().boxes.isEmpty());

    bench.clickAndLetTimePass(ui(w).Command1);
    QCOMPARE(bench.platform().boxes.size(), 1);
    checkNothingWritten(bench, field);
}

// A module may hold a frame length the list does not offer; "参数导入" puts
// its text into the list, where it has no code.
void WindowWithModuleTest::importedLengthWithoutCodeSendsNothing()
{
    ModuleState state = moduleAt9600();
    state[ModuleParameter::Type] = 0x02;
    // Code 0A hex is shown as 1024个字节, which the import then copies into Combo7.
    state[ModuleParameter::Length] = 0x0A;
    Bench bench(state);
    QVERIFY(bench.start());
    FrmMain& w = bench.w();
    QVERIFY(bench.clickAndWait(ui(w).lick));
    w.Command2_Click();
    QCOMPARE(ui(w).Combo7->currentText(), QStringLiteral("1024个字节"));
    QVERIFY(ui(w).Option2->isChecked());
    // The read above has already put a frame in the log, and it would be taken for a write below.
    bench.moduleLog.clear();

    bench.clickAndLetTimePass(ui(w).Command1);
    QCOMPARE(bench.platform().boxes.size(), 1);
    QVERIFY(bench.platform().boxes[0].text.contains(QStringLiteral("定帧长度")));
    QCOMPARE(bench.heard(), QStringList());
    // The comparison is with this test's own state. checkNothingWritten() does not fit here, as it
    // expects moduleAt9600() and no earlier event.
    QCOMPARE(bench.module.state(), state);
    QVERIFY(!ui(w).Timer4->isActive());
}

QTEST_MAIN(WindowWithModuleTest)
#include "test_window_with_module_sim.moc"
