// A conversation with a module without a window: the frames the session puts
// on a real pseudo-terminal, the simulated module's replies, and the clocks
// (their ticks called directly).
#include "wire/hex_text.h"
#include "module_sim/module_simulator.h"
#include "wire/module_frames.h"
#include "link/module_session.h"
#include "serial/comm_control.h"
#include "terminal/pseudo_terminal.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs a ModuleSession over a pseudo-terminal and checks both ends: the bytes that reach the line,
// and the signals and clocks that follow. The test plays the module by hand where the exact bytes
// matter and uses ModuleSimulator for whole exchanges. Replies reach the session only while the
// event loop runs, which waitFor allows; the helpers below can hold it back on purpose. The long
// clocks are not waited for: their tick methods are called directly, after the request that arms
// them.
QString hexOf(const QByteArray& bytes)
{
    return bytesToHex(bytes);
}

// A session on COM1, which leads to the given device, its port open.
struct OpenSession {
    // The session works on this port by reference, so the port is declared first: members are
    // destroyed in reverse order, and the session goes before the port it uses.
    CommControl port;
    std::unique_ptr<ModuleSession> session;

    // The port number is mapped to the device before it is chosen, and the session is made while
    // the port is still closed. Call open() before sending anything.
    explicit OpenSession(const QString& devicePath, BaudSearch::Plan plan = BaudSearch::windowPlan())
    {
        PortMap map;
        map.setDevicePath(1, devicePath);
        port.setPortMap(map);
        port.setCommPort(1);
        session = std::make_unique<ModuleSession>(port, std::move(plan));
    }
    // Asks for both the result of the call and the port's own state, so a failure that is not
    // reported still shows.
    bool open() { return !port.setPortOpen(true).failed() && port.portOpen(); }
};

// Waits, without letting the session take them, until bytes are in the port.
bool bytesWaiting(CommControl& port, PseudoTerminal& line, const QByteArray& bytes)
{
    // Polls for at most 500 * 2 ms, about one second. Sleeping does not run the event loop, so no
    // event hands the bytes to the session and they stay in the port's buffer. waitFor in its
    // place would let the session take them.
    line.write(bytes);
    for (int i = 0; i < 500 && port.inBufferCount() == 0; ++i)
        QThread::msleep(2);
    return port.inBufferCount() > 0;
}

// The three clocks are compared together, so each check also shows that the other clocks were left
// alone or stopped.
struct Clocks {
    bool reply;
    bool writeWindow;
    bool search;
};

// A snapshot of which clocks run at this moment; it does not tell how much time they have left.
Clocks armed(ModuleSession& s)
{
    return {s.replyTimeout().isActive(), s.writeWindow().isActive(), s.searchClock().isActive()};
}

// QCOMPARE needs this to compare two snapshots. A clock added to the struct must be added here and
// in the text below, or its changes pass unseen.
bool operator==(const Clocks& a, const Clocks& b)
{
    return a.reply == b.reply && a.writeWindow == b.writeWindow && a.search == b.search;
}

// For QCOMPARE's message.
char* toString(const Clocks& clocks)
{
    // QCOMPARE frees this text with delete[], so it has to be a copy made by qstrdup and not a
    // pointer into a temporary.
    return qstrdup(QStringLiteral("reply %1, write window %2, search %3")
                       .arg(clocks.reply).arg(clocks.writeWindow).arg(clocks.search).toLatin1().constData());
}

} // namespace

class ModuleSessionTest : public QObject {
    Q_OBJECT
private slots:
    void clocksAtFirst();
    void readRequestsRollTheSequence();
    void sendRepeat();
    void replyOnTheLine();
    void clocksOfTheRequests();
    void replyTimeoutTick_data();
    void replyTimeoutTick();
    void noTimeOutWithBytesWaiting();
    void otherPortEventOnlyClosesWriteWindow();
    void writeWindowDropsReceivedText();
    void readAndWriteTheSimulatedModule();
    void searchFindsTheSimulatedModule();
};

// A new session has its intervals set but no clock running, and this needs no open port.
void ModuleSessionTest::clocksAtFirst()
{
    CommControl port;
    ModuleSession session(port);
    QCOMPARE(session.replyTimeout().interval(), 4000);
    QVERIFY(session.replyTimeout().isSingleShot());
    QCOMPARE(session.writeWindow().interval(), 10000);
    QCOMPARE(session.searchClock().interval(), 2000);
    QCOMPARE(armed(session), (Clocks{false, false, false}));
    QCOMPARE(session.sequenceNumber(), 0);

    // The last number of the plan is the interval of the search clock in milliseconds; the session
    // above uses 2000.
    ModuleSession fast(port, BaudSearch::Plan{{9600, 115200}, 1, 30});
    QCOMPARE(fast.searchClock().interval(), 30);
}

// 1, 2, ..., 9, 0, 1: each read request carries the next number and its sum.
void ModuleSessionTest::readRequestsRollTheSequence()
{
    // The frames are gathered and read from the line in one piece at the end, which also shows
    // that nothing else was sent between them.
    PseudoTerminal line;
    QVERIFY(line.isValid());
    OpenSession open(line.devicePath());
    QVERIFY(open.open());
    ModuleSession& session = *open.session;

    QByteArray expected;
    // The number goes up before the frame is built: the first read carries 1, the tenth 0 and the
    // eleventh 1 again.
    for (int i = 1; i <= 11; ++i) {
        const QByteArray frame = session.read();
        QCOMPARE(session.sequenceNumber(), i % 10);
        QCOMPARE(frame, readRequestFrame(i % 10));
        expected += readRequestFrame(i % 10);
    }
    // The expected frames come from the same function the session may use, so one is spelled out
    // here as a fixed point.
    QCOMPARE(hexOf(readRequestFrame(1)), QStringLiteral("9192939401014C"));
    QCOMPARE(line.readExactly(expected.size(), 2000), expected);
    // After a read the port's threshold is the size of a read reply. A write, in the next test,
    // sets it to the size of a write request, because the answer is its echo.
    QCOMPARE(open.port.receiveThreshold(), readReplySize);
}

void ModuleSessionTest::sendRepeat()
{
    PseudoTerminal line;
    OpenSession open(line.devicePath());
    QVERIFY(open.open());
    open.session->setSendRepeat(3);
    open.session->read();
    // The three copies are identical: the sequence number moves on once for a read, not once for
    // each copy.
    QCOMPARE(line.readExactly(3 * readRequestSize, 2000), readRequestFrame(1).repeated(3));

    const QByteArray request = writeRequestFrame(ModuleState());
    open.session->setSendRepeat(1);
    open.session->write(request);
    QCOMPARE(line.readExactly(writeRequestSize, 2000), request);
    QCOMPARE(open.port.receiveThreshold(), writeRequestSize);
}

// The reply written by the module's end reaches the session's signals.
void ModuleSessionTest::replyOnTheLine()
{
    PseudoTerminal line;
    OpenSession open(line.devicePath());
    QVERIFY(open.open());
    ModuleSession& session = *open.session;
    // The spies are attached before the request goes out, so no signal of an early reply is
    // missed.
    QSignalSpy shown(&session, &ModuleSession::readReplyReceived);
    QSignalSpy bytes(&session, &ModuleSession::bytesReceived);
    QSignalSpy outcomes(&session, &ModuleSession::replyOutcome);

    session.read();
    QCOMPARE(line.readExactly(readRequestSize, 2000), readRequestFrame(1));
    const QByteArray reply = readReplyFrame(ModuleState());
    QVERIFY(line.write(reply));
    // The reply may arrive in several pieces, so the wait is for the full size and not for the
    // first signal. The pieces are joined below and must give the reply without loss or
    // repetition.
    QVERIFY(waitFor([&] { return session.reception().received().size() == readReplySize; }));

    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last().at(0).toByteArray(), reply);
    QByteArray all;
    for (const QList<QVariant>& event : bytes)
        all += event.at(0).toByteArray();
    QCOMPARE(all, reply);
    // Each piece received gives one outcome. Only the last has to be the shown reply, since
    // earlier ones may have judged an incomplete frame.
    QCOMPARE(outcomes.size(), bytes.size());
    QCOMPARE(outcomes.last().at(0).value<ReplyReception::Outcome>(), ReplyReception::Outcome::ReadReplyShown);
    // The answer stops the reply clock; left running, it would report a time-out for a read that
    // was answered.
    QCOMPARE(armed(session), (Clocks{false, false, false}));
}

void ModuleSessionTest::clocksOfTheRequests()
{
    PseudoTerminal line;
    OpenSession open(line.devicePath());
    QVERIFY(open.open());
    ModuleSession& session = *open.session;

    session.read();
    // A read arms the reply clock alone. A write arms the write window as well, which the next
    // read has to close again.
    QCOMPARE(armed(session), (Clocks{true, false, false}));
    session.write(writeRequestFrame(ModuleState()));
    QCOMPARE(armed(session), (Clocks{true, true, false}));
    // A read closes the write window.
    session.read();
    QCOMPARE(armed(session), (Clocks{true, false, false}));

    // While the search runs its clock watches for the reply instead.
    session.startSearch();
    QCOMPARE(armed(session), (Clocks{false, false, true}));
    session.read();
    // A read during the search must not start the 4 s clock, or it could report a time-out in the
    // middle of a step. Stopping the search does not bring that clock back either.
    QCOMPARE(armed(session), (Clocks{false, false, true}));
    session.stopSearch();
    QCOMPARE(armed(session), (Clocks{false, false, false}));
    QVERIFY(!session.search().running());

    // Sets up a write and a search together, so stopClocks has more than one kind of clock to deal
    // with.
    session.write(writeRequestFrame(ModuleState()));
    session.startSearch();
    session.stopClocks();
    QCOMPARE(armed(session), (Clocks{false, false, false}));
}

void ModuleSessionTest::replyTimeoutTick_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("readTimeOuts");
    QTest::addColumn<int>("writeTimeOuts");
    QTest::newRow("read") << "read" << 1 << 0;
    QTest::newRow("write") << "write" << 0 << 1;
    // With no request, or one that was forgotten, the tick is silent: a time-out is reported only
    // for a request that is still outstanding.
    QTest::newRow("nothing outstanding") << "" << 0 << 0;
    QTest::newRow("forgotten read") << "forgotten read" << 0 << 0;
}

// The 4 s clock's tick, called at once: the request went unanswered.
void ModuleSessionTest::replyTimeoutTick()
{
    QFETCH(QString, request);
    QFETCH(int, readTimeOuts);
    QFETCH(int, writeTimeOuts);
    PseudoTerminal line;
    OpenSession open(line.devicePath());
    QVERIFY(open.open());
    ModuleSession& session = *open.session;
    QSignalSpy readTimedOut(&session, &ModuleSession::readTimedOut);
    QSignalSpy writeTimedOut(&session, &ModuleSession::writeTimedOut);

    // Matches "read" and "forgotten read" alike, so the forgotten case first makes a real request
    // and then drops it.
    if (request.endsWith(QStringLiteral("read")))
        session.read();
    if (request == QStringLiteral("forgotten read"))
        session.forgetRequest();
    if (request == QStringLiteral("write"))
        session.write(writeRequestFrame(ModuleState()));

    session.replyTimeoutTick();
    QCOMPARE(readTimedOut.size(), readTimeOuts);
    QCOMPARE(writeTimedOut.size(), writeTimeOuts);
    // After a read or write the clock is still running when the tick is called by hand, so the
    // tick itself has to stop it; being single-shot helps only when the timer fires.
    QVERIFY(!session.replyTimeout().isActive());
}

// Bytes already in the port mean the module did answer.
void ModuleSessionTest::noTimeOutWithBytesWaiting()
{
    PseudoTerminal line;
    OpenSession open(line.devicePath());
    QVERIFY(open.open());
    ModuleSession& session = *open.session;
    QSignalSpy readTimedOut(&session, &ModuleSession::readTimedOut);
    session.read();
    // A single byte, far short of a reply, is enough. It has to be still in the port when the tick
    // looks, hence the helper that keeps the event loop still.
    QVERIFY(bytesWaiting(open.port, line, QByteArray::fromHex("E1")));

    session.replyTimeoutTick();
    QVERIFY(readTimedOut.isEmpty());
    // The clock ends here too, though no time-out was reported.
    QVERIFY(!session.replyTimeout().isActive());
}

void ModuleSessionTest::otherPortEventOnlyClosesWriteWindow()
{
    PseudoTerminal line;
    OpenSession open(line.devicePath());
    QVERIFY(open.open());
    ModuleSession& session = *open.session;
    QSignalSpy outcomes(&session, &ModuleSession::replyOutcome);
    session.write(writeRequestFrame(ModuleState()));
    QCOMPARE(open.port.commEvent(), 0); // nothing has arrived

    // Called by hand with no receive event at the port. The write window closes, but the reply
    // clock runs on and the write stays pending, so a later echo can still confirm it.
    session.handlePortEvent();
    QCOMPARE(armed(session), (Clocks{true, false, false}));
    QVERIFY(outcomes.isEmpty());
    QVERIFY(session.reception().writePending());
}

// Ten seconds without any event of the port after a write: what had come
// so far is dropped, so a late echo is judged alone.
void ModuleSessionTest::writeWindowDropsReceivedText()
{
    PseudoTerminal line;
    OpenSession open(line.devicePath());
    QVERIFY(open.open());
    ModuleSession& session = *open.session;
    const QByteArray request = writeRequestFrame(ModuleState());
    QSignalSpy confirmed(&session, &ModuleSession::writeConfirmed);
    session.write(request);
    // One stray byte ahead of the echo. If it were kept, the received text would be 00 followed by
    // the request, which is not the echo that was sent.
    QVERIFY(line.write(QByteArray::fromHex("00")));
    QVERIFY(waitFor([&] { return !session.reception().received().isEmpty(); }));

    session.writeWindowTick();
    // Only the text is dropped. The write is still waited for, as the confirmation below shows.
    QVERIFY(session.reception().received().isEmpty());
    QVERIFY(line.write(request));
    QVERIFY(waitFor([&] { return !confirmed.isEmpty(); }));
    QCOMPARE(confirmed.first().at(0).toByteArray(), request);
}

// The simulated module answers a read with its parameters and a write with
// the echo, then holds what was written.
void ModuleSessionTest::readAndWriteTheSimulatedModule()
{
    ModuleState state;
    // Address and hardware number are given values of their own, so that a reply made from a
    // default state would not pass.
    state[ModuleParameter::Address] = 300;
    state.hardwareNumber = 7;
    ModuleSimulator module(state);
    QString error;
    QVERIFY2(module.createPseudoTerminal(&error), qPrintable(error));
    OpenSession open(module.devicePath());
    QVERIFY(open.open());
    ModuleSession& session = *open.session;
    QSignalSpy shown(&session, &ModuleSession::readReplyReceived);
    QSignalSpy confirmed(&session, &ModuleSession::writeConfirmed);

    session.read();
    QVERIFY(waitFor([&] { return session.reception().received().size() == readReplySize; }));
    QCOMPARE(shown.last().at(0).toByteArray(), readReplyFrame(state));

    ModuleState next = state;
    next[ModuleParameter::Type] = 0x01;
    next[ModuleParameter::Address] = 1234;
    const QByteArray request = writeRequestFrame(next);
    // Comes before the write, while the reply of the first read is still held as received.
    session.prepareWrite();
    session.write(request);
    QVERIFY(waitFor([&] { return !confirmed.isEmpty(); }));
    QCOMPARE(confirmed.first().at(0).toByteArray(), request);
    // The echo can reach the session before the module has taken over the values, so the new
    // address is waited for and not checked at once.
    QVERIFY(waitFor([&] { return module.state()[ModuleParameter::Address] == 1234; }));

    session.read();
    QVERIFY(waitFor([&] { return session.reception().received().size() == readReplySize; }));
    // The written parameters come back together with hardware number 7, which the write left
    // alone. The sequence number is 2 after two reads: the write in between does not count.
    QCOMPARE(shown.last().at(0).toByteArray(), readReplyFrame(next));
    QCOMPARE(session.sequenceNumber(), 2);
}

// A driver without a window: each step sets the line's rate and reads; the
// module at 4800 Bd answers the third step, which ends the search.
void ModuleSessionTest::searchFindsTheSimulatedModule()
{
    ModuleState state;
    // Code 3 is 4800 Bd, the third rate of the plan, so two steps have to fail first and 9600 must
    // not be reached.
    state[ModuleParameter::SerialBaud] = 0x03;
    ModuleSimulator module(state);
    QString error;
    QVERIFY2(module.createPseudoTerminal(&error), qPrintable(error));
    // The clock is armed but never comes due: the test ticks it.
    OpenSession open(module.devicePath(), BaudSearch::Plan{{1200, 2400, 4800, 9600}, 1, 60000});
    QVERIFY(open.open());
    ModuleSession& session = *open.session;
    QList<qint32> tried;
    // The session only announces a step; setting the rate and reading are left to whoever listens.
    // The rate has to be set before the read, or the request goes out at the previous one.
    connect(&session, &ModuleSession::searchStepDue, &session, [&](int, qint32 rate) {
        tried << rate;
        QVERIFY(!open.port.setSettings(QStringLiteral("%1,n,8,1").arg(rate)).failed());
        session.read();
    });
    QSignalSpy shown(&session, &ModuleSession::readReplyReceived);
    QSignalSpy gaveUp(&session, &ModuleSession::searchGaveUp);

    session.startSearch();
    // Five ticks are one more than the plan has rates, so the loop ends even if the module is
    // never found.
    for (int tick = 0; tick < 5 && session.search().running(); ++tick) {
        session.searchTick();
        // The result is ignored on purpose: at 1200 and 2400 no answer comes and the wait runs its
        // full 600 ms. At 4800 the reply ends the search and the wait returns early.
        waitFor([&] { return !session.search().running(); }, 600);
    }
    QCOMPARE(tried, (QList<qint32>{1200, 2400, 4800}));
    QVERIFY(!session.search().running());
    QVERIFY(gaveUp.isEmpty());
    QCOMPARE(armed(session), (Clocks{false, false, false}));
    // The search may end before the whole reply is in, so its remaining bytes are waited for
    // before the frame is compared.
    QVERIFY(waitFor([&] { return session.reception().received().size() == readReplySize; }));
    QCOMPARE(shown.last().at(0).toByteArray(), readReplyFrame(state));
    // The line stays at the rate that was found; ending the search does not put the old settings
    // back.
    QCOMPARE(open.port.settings(), QStringLiteral("4800,n,8,1"));
}

// No window system is needed, but the main still sets up a QCoreApplication, without which the
// timers and port events would not be delivered.
QTEST_GUILESS_MAIN(ModuleSessionTest)
#include "test_module_session.moc"
