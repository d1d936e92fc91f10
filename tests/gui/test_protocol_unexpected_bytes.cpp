// Bytes the protocol does not expect, and bytes that come the way a real
// line brings them: a few at a time, during a beep, or as an endless stream.
#include "support/resident_memory.h"
#include "wire/hex_text.h"
#include "support/test_seed.h"
#include "test_protocol_helpers.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>

#include <unistd.h>

namespace {

// Writes without ever waiting: what the line cannot take now is dropped.
void writeSome(PseudoTerminal& line, const QByteArray& bytes)
{
    [[maybe_unused]] const ssize_t n = ::write(line.masterFd(), bytes.constData(), size_t(bytes.size()));
}

// Started afresh from the seed before each test function.
QRandomGenerator bytesRandom;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(bytesRandom.bounded(256));
    return bytes;
}

// What the window keeps of received bytes stays within two replies' worth.
bool bounded(FrmMain& w)
{
    return bytesToHex(w.session().reception().received()).size() <= 136 && bytesToHex(w.session().reception().lastReply()).size() <= 136 && ui(w).txtResponse->text().size() <= 64
        && ui(w).Text9->text().size() <= 68 + 136;
}

// Streams random bytes at about 20 kB/s for the given time, then checks that
// the window still answers at once and that its texts stayed bounded.
void streamRandomBytes(OpenWindow& open, int durationMs)
{
    FrmMain& w = open.w();
    QElapsedTimer clock;
    clock.start();
    qint64 worstTickMs = 0;
    QElapsedTimer sinceTick;
    sinceTick.start();
    while (clock.elapsed() < durationMs) {
        writeSome(open.line(), randomBytes(40));
        open.fixture.pump(2);
        worstTickMs = std::max(worstTickMs, sinceTick.restart());
        if (!bounded(w))
            break;
    }
    QVERIFY(bounded(w));
    QVERIFY2(worstTickMs < 1000, qPrintable(QString::number(worstTickMs)));
    QVERIFY(open.fixture.waitFor([&] { return w.serialPort().inBufferCount() == 0; }, 5000));
    QVERIFY(bounded(w));
    QVERIFY(open.events > 0);

    // Still working: a read request goes out and its reply is shown.
    open.line().read(100, 100);
    ui(w).lick->click();
    QCOMPARE(open.sent(7).left(4), frames::readRequestHeader);
    QVERIFY(open.receive(readReply()));
    QCOMPARE(ui(w).Label25[4]->text(), QStringLiteral("1"));
}

} // namespace

class ProtocolUnexpectedBytesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { bytesRandom = seededRandom(606); }
    void replyPacedByTheLine();
    void bytesDuringTheBoxGetTheirOwnEvent();
    void bytesBeyondTheReceiveBufferDuringTheBoxAreDropped();
    void floodDuringTheBoxKeepsMemoryFlat_data();
    void floodDuringTheBoxKeepsMemoryFlat();
    void garbageInsteadOfAReply();
    void replyLongerThan34Bytes();
    void bytesWithNoRequestStayBounded();
    void moreBytesAfterAShownReply();
    void streamAfterAWrite();
    void randomStream();
};

// A module at 4800 baud: a byte every 2 ms. The first event holds far more
// than the header, so the reply is shown rather than failed.
void ProtocolUnexpectedBytesTest::replyPacedByTheLine()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    const QByteArray reply = readReply();
    for (char byte : reply) {
        open.line().write(QByteArray(1, byte));
        open.fixture.pump(2);
    }
    QVERIFY(open.fixture.waitFor([&] { return w.serialPort().inBufferCount() == 0 && open.events > 0; }));
    open.fixture.pump(100);
    QCOMPARE(shownValues(w), (QStringList{"定帧", "32个字节", "300Bps", "1200Bps", "113.2KHz", "1", "18", "10"}));
    QCOMPARE(bytesToHex(w.session().reception().received()).size(), 68);
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("读取模块信息成功　以上是模块的返回值　　"));
}

// Bytes arriving while the handler waits in its box are not handled inside
// it, but get an event of their own right after.
void ProtocolUnexpectedBytesTest::bytesDuringTheBoxGetTheirOwnEvent()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.Command1_Click();
    const QByteArray request = open.sent(32);
    QString receivedDuringBox = QStringLiteral("unset");
    open.fixture.platform.onMessageBox = [&](const RecordingPlatform::Box&) {
        open.line().write(QByteArray::fromHex("0102"));
        open.fixture.pump(300);
        receivedDuringBox = bytesToHex(w.session().reception().received());
    };
    QVERIFY(open.receive(request));
    QCOMPARE(receivedDuringBox, QString());
    QCOMPARE(bytesToHex(w.session().reception().echo()), QString::fromLatin1(request.toHex().toUpper()));
    QVERIFY(open.fixture.waitFor([&] { return open.events == 2; }));
    QCOMPARE(bytesToHex(w.session().reception().received()), QStringLiteral("0102"));
    QCOMPARE(w.serialPort().inBufferCount(), 0);
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
}

// While the box waits the control holds what its receive buffer takes, the
// first 68 bytes, and loses the rest, as a serial control does.
void ProtocolUnexpectedBytesTest::bytesBeyondTheReceiveBufferDuringTheBoxAreDropped()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.Command1_Click();
    const QByteArray request = open.sent(32);
    QByteArray stream;
    for (int i = 0; i < 100; ++i)
        stream += char(i);
    int waitingDuringBox = -1;
    open.fixture.platform.onMessageBox = [&](const RecordingPlatform::Box&) {
        for (int i = 0; i < stream.size(); i += 10) {
            open.line().write(stream.mid(i, 10));
            open.fixture.pump(5);
        }
        open.fixture.pump(100);
        waitingDuringBox = w.serialPort().inBufferCount();
    };
    QVERIFY(open.receive(request));
    QCOMPARE(waitingDuringBox, 68);
    QVERIFY(open.fixture.waitFor([&] { return open.events == 2; }));
    open.fixture.pump(200);
    QCOMPARE(open.events, 2);
    QCOMPARE(w.serialPort().inBufferCount(), 0);
    QCOMPARE(bytesToHex(w.session().reception().received()), QString::fromLatin1(stream.left(68).toHex().toUpper()));
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
}

void ProtocolUnexpectedBytesTest::floodDuringTheBoxKeepsMemoryFlat_data()
{
    QTest::addColumn<bool>("unconfigured");
    QTest::newRow("write confirmed") << false;
    QTest::newRow("module not configured") << true;
}

// A line that keeps bringing bytes, one at a time as a slow line does, while
// the operator leaves a box of the receive handler open.
void ProtocolUnexpectedBytesTest::floodDuringTheBoxKeepsMemoryFlat()
{
    QFETCH(bool, unconfigured);
    const int floodBytes = qEnvironmentVariableIntValue("CARRIER_FLOOD_BYTES") > 0
        ? qEnvironmentVariableIntValue("CARRIER_FLOOD_BYTES") : 20000;
    OpenWindow open;
    FrmMain& w = open.w();
    QByteArray answer;
    if (unconfigured) {
        w.lick_Click();
        open.sent(7);
        answer = ::unconfiguredReply();
    } else {
        w.Command1_Click();
        answer = open.sent(32);
    }
    qint64 residentBefore = 0;
    qint64 residentDuringBox = 0;
    open.fixture.platform.onMessageBox = [&](const RecordingPlatform::Box&) {
        // The first bytes warm up whatever the line and the event loop allocate once.
        for (int i = 0; i < floodBytes + 1000; ++i) {
            if (i == 1000)
                residentBefore = residentKiB();
            open.line().write(QByteArray(1, char(i)));
            QCoreApplication::processEvents();
        }
        open.fixture.pump(100);
        residentDuringBox = residentKiB();
        QVERIFY(w.serialPort().inBufferCount() <= 68);
    };
    QVERIFY(open.receive(answer));
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
    QVERIFY(open.fixture.waitFor([&] { return open.events == 2 && w.serialPort().inBufferCount() == 0; }));
    const qint64 residentAfter = residentKiB();
    qInfo("%d bytes during the box; resident memory %lld KiB before, %lld KiB while the box waits, %lld KiB after",
          floodBytes, residentBefore, residentDuringBox, residentAfter);
    QVERIFY(bounded(w));
    if (!residentMemoryComparable) {
        qInfo("resident memory not compared under AddressSanitizer");
        return;
    }
    constexpr qint64 marginKiB = 3 * 1024;
    QVERIFY2(residentDuringBox - residentBefore <= marginKiB,
             qPrintable(QStringLiteral("grew by %1 KiB").arg(residentDuringBox - residentBefore)));
    QVERIFY2(residentAfter - residentBefore <= marginKiB,
             qPrintable(QStringLiteral("grew by %1 KiB").arg(residentAfter - residentBefore)));
}

void ProtocolUnexpectedBytesTest::garbageInsteadOfAReply()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    QVERIFY(open.receive(QByteArray::fromHex("00FF") + frames::parameterHeader + randomBytes(200)));
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("　读取模块信息不成功　请改变串口波特率再重试　　"));
    QVERIFY(bytesToHex(w.session().reception().received()).isEmpty());
    QCOMPARE(bytesToHex(w.session().reception().lastReply()).size(), 136);
    QVERIFY(ui(w).Text9->text().size() > 68);
    QVERIFY(open.fixture.platform.boxes.isEmpty());
    QVERIFY(bounded(w));
}

void ProtocolUnexpectedBytesTest::replyLongerThan34Bytes()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    const QByteArray reply = readReply() + QByteArray::fromHex("AABBCCDDEEFF");
    QVERIFY(open.receive(reply));
    QCOMPARE(bytesToHex(w.session().reception().received()), QString::fromLatin1(reply.toHex().toUpper()));
    QCOMPARE(ui(w).Label25[4]->text(), QStringLiteral("1"));
    QCOMPARE(ui(w).Label25[6]->text(), QStringLiteral("10"));
    QCOMPARE(open.fixture.platform.tones.size(), 1);

    // Even one that looks unconfigured: with more than 34 bytes it is not.
    w.lick_Click();
    QVERIFY(open.receive(::unconfiguredReply() + char(0)));
    QVERIFY(open.fixture.platform.boxes.isEmpty());
}

void ProtocolUnexpectedBytesTest::bytesWithNoRequestStayBounded()
{
    OpenWindow open;
    FrmMain& w = open.w();
    for (int i = 0; i < 20; ++i) {
        QVERIFY(open.receive(randomBytes(50)));
        QVERIFY(bounded(w));
    }
    QCOMPARE(bytesToHex(w.session().reception().received()).size(), 136);
    QVERIFY(open.fixture.platform.boxes.isEmpty() && open.fixture.platform.tones.isEmpty());
}

// The first 68 digits keep deciding: fields stay as the reply gave them.
void ProtocolUnexpectedBytesTest::moreBytesAfterAShownReply()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    QVERIFY(open.receive(readReply()));
    for (int i = 0; i < 5; ++i)
        QVERIFY(open.receive(randomBytes(60)));
    QVERIFY(bounded(w));
    QCOMPARE(bytesToHex(w.session().reception().received()).left(68), QString::fromLatin1(readReply().toHex().toUpper()));
    QCOMPARE(ui(w).Label25[5]->text(), QStringLiteral("18"));
    QCOMPARE(open.fixture.platform.tones.size(), 6);
}

void ProtocolUnexpectedBytesTest::streamAfterAWrite()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.Command1_Click();
    open.sent(32);
    for (int i = 0; i < 10; ++i)
        QVERIFY(open.receive(randomBytes(50)));
    QVERIFY(bounded(w));
    QVERIFY(open.fixture.platform.boxes.isEmpty());
}

// PROTOCOL_STREAM_MS sets the length of each stream for a longer run by hand.
void ProtocolUnexpectedBytesTest::randomStream()
{
    const int durationMs = qEnvironmentVariableIntValue("PROTOCOL_STREAM_MS") > 0
        ? qEnvironmentVariableIntValue("PROTOCOL_STREAM_MS") : 2000;
    OpenWindow open;
    streamRandomBytes(open, durationMs);
    // Once more with a read request outstanding at the start.
    open.w().lick_Click();
    streamRandomBytes(open, durationMs);
}

QTEST_MAIN(ProtocolUnexpectedBytesTest)
#include "test_protocol_unexpected_bytes.moc"
