// The reply time-out, the write window and the automatic baud search; the
// clock ticks are called directly.
#include "test_protocol_helpers.h"
#include "wire/hex_text.h"

#include <QComboBox>
#include <QPushButton>
#include <QThread>

namespace {

// Captions of Command4, naming what its next click does: this one offers to close the search,
// `idle` to start one. A search that has given up or halted keeps this caption, so the text alone
// does not prove that Timer2 runs.
const QString searching = QStringLiteral("关闭搜索");
const QString idle = QStringLiteral("自动搜索");

// Waits, without letting the window take them, until bytes are in the port.
bool bytesWaiting(FrmMain& w, const QByteArray& bytes, PseudoTerminal& line)
{
    line.write(bytes);
    // Sleeping instead of pumping keeps the event loop still, so the port's own event cannot reach
    // the window and take the bytes first. The wait ends after 500 rounds of 2 ms, about one
    // second, and the return value then tells whether anything arrived.
    for (int i = 0; i < 500 && w.serialPort().inBufferCount() == 0; ++i)
        QThread::msleep(2);
    return w.serialPort().inBufferCount() > 0;
}

} // namespace

// Each test builds its own OpenWindow, so no timer, label or search state carries over. The timers
// are real and running: a test that let the event loop run past an interval would get a tick of
// its own besides the ones it calls.
class ProtocolSearchTest : public QObject {
    Q_OBJECT
private slots:
    void readTimeOut();
    void writeTimeOut();
    void timeOutWithNothingOutstanding();
    void secondRequestRestartsTheTimeOut();
    void noBoxWhenBytesAreWaiting();
    void searchWithNoModule();
    void haltedState();
    void searchTickWithBytesWaitingHalts();
    void searchClickCancelsTimeOut();
    void writeWindowEmptiesReceivedText();
    void searchOnClosedPortGoesOn();
};

void ProtocolSearchTest::readTimeOut()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    QVERIFY(ui(w).Timer4->isActive() && ui(w).Timer4->isSingleShot());
    QString panelDuringBox;
    // Reads the panel while the box is still open, to show that the failure text is written only
    // once the box has been answered.
    open.fixture.platform.onMessageBox = [&](const RecordingPlatform::Box&) { panelDuringBox = w.panelText(6); };

    w.Timer4_Timer();
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
    QCOMPARE(open.fixture.platform.boxes[0].text,
             QStringLiteral(" 读取信息失败  ！\r\n\r\n 请检查 模块的正确连接 以及　电路线路 "));
    QCOMPARE(open.fixture.platform.boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(open.fixture.platform.boxes[0].icon, Platform::Icon::Information);
    // An unopened box would leave this empty too; the count of one box above rules that out.
    QCOMPARE(panelDuringBox, QString());
    QCOMPARE(w.panelText(6), QStringLiteral(" 读取信息失败　 请检查模块及线路再　读取."));
    QVERIFY(!ui(w).Timer4->isActive());
    // The time-out ends the waiting, not the request: the read is still marked pending afterwards.
    QVERIFY(w.session().reception().readPending() && !w.session().reception().writePending());
}

void ProtocolSearchTest::writeTimeOut()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.Command1_Click();
    QVERIFY(ui(w).Timer4->isActive());
    w.Timer4_Timer();
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
    QCOMPARE(open.fixture.platform.boxes[0].text,
             QStringLiteral(" 写器件失败  ！\r\n\r\n 请检查 模块的正确连接 以及　电路线路 "));
    QCOMPARE(open.fixture.platform.boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(w.panelText(6), QStringLiteral(" 写器件失败　 请检查模块及线路再写."));
    QVERIFY(!ui(w).Timer4->isActive());
    // The write window is a separate, longer clock (10 s against the reply's 4 s) and must survive
    // the reply time-out.
    QVERIFY(ui(w).Timer3->isActive());
}

void ProtocolSearchTest::timeOutWithNothingOutstanding()
{
    OpenWindow open;
    FrmMain& w = open.w();
    // Started by hand because no request has been made: the tick must stop the clock without
    // blaming a read or a write.
    ui(w).Timer4->start();
    w.Timer4_Timer();
    QVERIFY(open.fixture.platform.boxes.isEmpty());
    QVERIFY(!ui(w).Timer4->isActive());
}

// Arming the armed reply time-out starts its 4 s afresh: a second click gives
// the second request its full time.
void ProtocolSearchTest::secondRequestRestartsTheTimeOut()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    // 600 ms keeps the two outcomes apart. A clock that was not restarted has at most 3600 ms
    // left, a restarted one at least 3800 ms less the time of the click, and the limit of 3700
    // lies between. With less than 400 ms of waiting the two ranges would overlap.
    QTest::qWait(600);
    w.Command1_Click();
    QVERIFY(ui(w).Timer4->isActive());
    // A coarse clock may move its tick by up to 5 % (200 ms) either way; left
    // running, it would have at most 4200 - 600 ms to go.
    QVERIFY2(ui(w).Timer4->remainingTime() > 3700, qPrintable(QString::number(ui(w).Timer4->remainingTime())));
}

void ProtocolSearchTest::noBoxWhenBytesAreWaiting()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    open.sent(7);
    // A single byte, far short of a reply, is enough to keep the box away: the tick goes by
    // whether anything is waiting.
    QVERIFY(bytesWaiting(w, QByteArray(1, char(0xE1)), open.line()));
    w.Timer4_Timer();
    QVERIFY(open.fixture.platform.boxes.isEmpty());
    QVERIFY(!ui(w).Timer4->isActive());
    QCOMPARE(w.panelText(6), QString());
}

void ProtocolSearchTest::searchWithNoModule()
{
    OpenWindow open;
    FrmMain& w = open.w();
    ui(w).Command4->click();
    QCOMPARE(ui(w).Command4->text(), searching);
    QVERIFY(ui(w).Timer2->isActive());
    QCOMPARE(ui(w).Timer2->interval(), 2000);
    QCOMPARE(ui(w).Label16->text(), QStringLiteral("1"));
    // The click only arms the search; the first request belongs to the first tick.
    QVERIFY(open.line().read(100).isEmpty());

    // One entry a tick: four rates, a tick that ends the pass (0), then the four rates again. The
    // tenth tick, called after the loop, ends the second pass and gives up.
    const QList<int> rates = {1200, 2400, 4800, 9600, 0, 1200, 2400, 4800, 9600};
    const QStringList panelPrefixes = {"正在检测..", "正在检测...", "正在检测....", "正在检测....."};
    for (int tick = 0; tick < rates.size(); ++tick) {
        w.Timer2_Timer();
        const QByteArray request = open.line().read(rates[tick] ? 1000 : 100);
        if (rates[tick] == 0) {
            QVERIFY2(request.isEmpty(), "the tick ending a pass sends nothing");
            // Label29 reads 1 after the first full pass and goes back to 0 with the give-up below.
            QCOMPARE(ui(w).Label29->text(), QStringLiteral("1"));
            QCOMPARE(ui(w).Label27->text(), QStringLiteral("0"));
            continue;
        }
        const QString settings = QStringLiteral("%1,n,8,1").arg(rates[tick]);
        QCOMPARE(request.size(), 7);
        QCOMPARE(request.left(4), frames::readRequestHeader);
        QCOMPARE(open.line().baudRate(), rates[tick]);
        QCOMPARE(w.serialPort().settings(), settings);
        QCOMPARE(ui(w).Combo1->currentText(), QString::number(rates[tick]));
        // The remainder by 5 lines both passes up with the four prefixes: tick 7 is 4800 Bps and
        // takes prefix 2, as tick 2 did. Tick 4 would index past the list, but it has left through
        // the `continue` above.
        QCOMPARE(w.panelText(6), panelPrefixes[tick % 5] + settings);
        QCOMPARE(ui(w).Label33->text(), QString());
        // A search step arms no reply time-out; the next tick of Timer2, 2 s later, judges the
        // answer instead.
        QVERIFY(!ui(w).Timer4->isActive());
        QVERIFY(ui(w).Timer2->isActive());
    }
    QVERIFY(open.fixture.platform.boxes.isEmpty());

    w.Timer2_Timer();
    QVERIFY(open.line().read(100).isEmpty());
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
    QCOMPARE(open.fixture.platform.boxes[0].text,
             QStringLiteral(" 通信失败  ！\r\n\r\n 请检查 模块的正确连接 以及　电路线路 "));
    QCOMPARE(open.fixture.platform.boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(open.fixture.platform.boxes[0].icon, Platform::Icon::Information);
    QCOMPARE(w.panelText(6), QStringLiteral("通信失败 请检查模块及线路 再自动搜索."));
    QVERIFY(!ui(w).Timer2->isActive());
    // Giving up stops the clock but does not leave the search: caption and Label16 stay as they
    // were while searching, and only the two counters return to 0.
    QCOMPARE(ui(w).Command4->text(), searching);
    QCOMPARE(ui(w).Label16->text(), QStringLiteral("1"));
    QCOMPARE(ui(w).Label29->text(), QStringLiteral("0"));
    QCOMPARE(ui(w).Label27->text(), QStringLiteral("0"));
}

// After the give-up: a read request arms no time-out; one click returns to
// idle, after which a read request does, and a second click searches again.
void ProtocolSearchTest::haltedState()
{
    OpenWindow open;
    FrmMain& w = open.w();
    ui(w).Command4->click();
    // Ten ticks are the whole search: twice four rates and one tick to end each pass.
    for (int tick = 0; tick < 10; ++tick)
        w.Timer2_Timer();
    QVERIFY(!ui(w).Timer2->isActive());
    // Drops the give-up's box, so that the single box counted below is the one of the reply
    // time-out.
    open.fixture.platform.clear();

    ui(w).lick->click();
    QVERIFY(!ui(w).Timer4->isActive());

    ui(w).Command4->click();
    QCOMPARE(ui(w).Command4->text(), idle);
    QCOMPARE(ui(w).Label16->text(), QStringLiteral("0"));
    QVERIFY(!ui(w).Timer2->isActive());
    ui(w).lick->click();
    QVERIFY(ui(w).Timer4->isActive());
    w.Timer4_Timer();
    QCOMPARE(open.fixture.platform.boxes.size(), 1);

    ui(w).Command4->click();
    QCOMPARE(ui(w).Command4->text(), searching);
    QVERIFY(ui(w).Timer2->isActive());
    QCOMPARE(ui(w).Label29->text(), QStringLiteral("0"));
}

void ProtocolSearchTest::searchTickWithBytesWaitingHalts()
{
    OpenWindow open;
    FrmMain& w = open.w();
    ui(w).Command4->click();
    w.Timer2_Timer();
    QCOMPARE(open.sent(7).size(), 7);
    QVERIFY(bytesWaiting(w, QByteArray::fromHex("E1E2"), open.line()));

    w.Timer2_Timer();
    QVERIFY(!ui(w).Timer2->isActive());
    QCOMPARE(ui(w).Command4->text(), searching);
    QCOMPARE(ui(w).Label16->text(), QStringLiteral("1"));
    QCOMPARE(ui(w).Label27->text(), QStringLiteral("2"));
    QVERIFY(open.line().read(100).isEmpty());
    // The tick that finds bytes waiting must not step on to 2400: the port stays at the rate that
    // brought them.
    QCOMPARE(w.serialPort().settings(), QStringLiteral("1200,n,8,1"));

    // The waiting bytes' event then ends the search.
    QVERIFY(open.fixture.waitFor([&] { return ui(w).Command4->text() == idle; }));
    QCOMPARE(ui(w).Label16->text(), QStringLiteral("0"));
}

void ProtocolSearchTest::searchClickCancelsTimeOut()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.Command1_Click();
    QVERIFY(ui(w).Timer4->isActive());
    ui(w).Command4->click();
    QVERIFY(!ui(w).Timer4->isActive());
    QVERIFY(ui(w).Timer2->isActive());

    // A write arms the reply time-out even while the search is on, unlike a read after the
    // give-up. The click that ends the search has to cancel it as well.
    w.Command1_Click();
    QVERIFY(ui(w).Timer4->isActive());
    ui(w).Command4->click();
    QCOMPARE(ui(w).Command4->text(), idle);
    QVERIFY(!ui(w).Timer4->isActive());

    w.lick_Click();
    QVERIFY(ui(w).Timer4->isActive());
    ui(w).Command4->click();
    QVERIFY(!ui(w).Timer4->isActive());
    QVERIFY(open.fixture.platform.boxes.isEmpty());
}

void ProtocolSearchTest::writeWindowEmptiesReceivedText()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.Command1_Click();
    open.sent(32);
    QVERIFY(ui(w).Timer3->isActive());
    QCOMPARE(ui(w).Timer3->interval(), 10000);
    QVERIFY(!ui(w).Timer3->isSingleShot());

    // With nothing received the tick changes nothing, and the window, being a repeating clock,
    // stays armed.
    w.Timer3_Timer();
    QVERIFY(ui(w).Timer3->isActive());

    // Any event of the port disarms it; a tick then empties what came.
    QVERIFY(open.receive(QByteArray::fromHex("E1E2")));
    QVERIFY(!ui(w).Timer3->isActive());
    QCOMPARE(bytesToHex(w.session().reception().received()), QStringLiteral("E1E2"));
    // Called by hand although Timer3 is stopped: the emptying does not depend on the clock still
    // running.
    w.Timer3_Timer();
    QVERIFY(bytesToHex(w.session().reception().received()).isEmpty());
}

// A port closed by the exit button leaves the clocks running: the steps go
// on without sending and the give-up follows.
void ProtocolSearchTest::searchOnClosedPortGoesOn()
{
    OpenWindow open;
    FrmMain& w = open.w();
    ui(w).Command4->click();
    // Closed before the first tick, so not one request may reach the line in the whole search.
    ui(w).Command5->click();
    QVERIFY(!w.serialPort().portOpen());
    for (int tick = 0; tick < 10; ++tick)
        w.Timer2_Timer();
    // Just the give-up's box: the steps that could not send raise none of their own.
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
    QCOMPARE(w.panelText(6), QStringLiteral("通信失败 请检查模块及线路 再自动搜索."));
    QVERIFY(open.line().read(100).isEmpty());
}

QTEST_MAIN(ProtocolSearchTest)
#include "test_protocol_search.moc"
