// What the module's bytes mean for the request outstanding, without a port
// or a window: replies whole and in pieces, the unconfigured reply, write
// echoes, and the bounds on the received text.
#include "wire/hex_text.h"
#include "wire/module_frames.h"
#include "link/reply_reception.h"

#include <QtTest>

using Outcome = ReplyReception::Outcome;
using Chunks = QList<QByteArray>;

namespace {

// The request outstanding when bytes arrive. Table rows carry it as data and ask() turns it into
// calls on ReplyReception, so the same chunk can be judged in each state: a whole read reply gives
// ReadReplyShown after Read, but BytesOnly after Write or Nothing.
enum class Request { Nothing, Read, Write };

QByteArray readReply()
{
    // The default state makes a frame that receive() shows as a read reply; unconfiguredReply()
    // starts from the same state and clears only the configured flag. Both frames are 34 bytes
    // long.
    return readReplyFrame(ModuleState());
}

QByteArray unconfiguredReply()
{
    ModuleState blank;
    blank.configured = false;
    return readReplyFrame(blank);
}

QByteArray writeRequest()
{
    ModuleState parameters;
    // 258 is 0x0102, so the two bytes of the address differ from each other and from zero. The
    // finished frame is 32 bytes long, the same number that firstBytes() is limited to.
    parameters[ModuleParameter::Address] = 258;
    return writeRequestFrame(parameters);
}

QString hexOf(const QByteArray& bytes)
{
    // Two digits per byte, so offsets in the table are doubled: byte 17 of a reply is digit 34,
    // and a whole reply is 68 digits.
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// The bytes cut at the given places.
Chunks cut(const QByteArray& bytes, const QList<int>& at)
{
    Chunks chunks;
    int from = 0;
    // The places must ascend, since a negative length makes mid() run to the end. 34 bytes cut at
    // {4, 20} give pieces of 4, 16 and 14 bytes.
    for (int to : at) {
        chunks << bytes.mid(from, to - from);
        from = to;
    }
    // The rest follows as the last chunk, so n places give n + 1 chunks and an empty list gives
    // the bytes whole.
    chunks << bytes.mid(from);
    return chunks;
}

QString nameOf(Outcome outcome)
{
    // With names, whole lists of outcomes can be compared and a failure prints words. There is no
    // default label, so a compiler can warn when Outcome gains a value without a case here.
    switch (outcome) {
    case Outcome::BytesOnly: return QStringLiteral("BytesOnly");
    case Outcome::ReadReplyShown: return QStringLiteral("ReadReplyShown");
    case Outcome::Unconfigured: return QStringLiteral("Unconfigured");
    case Outcome::ReadFailed: return QStringLiteral("ReadFailed");
    case Outcome::WriteConfirmed: return QStringLiteral("WriteConfirmed");
    }
    return QStringLiteral("?");
}

void ask(ReplyReception& reception, Request request)
{
    switch (request) {
    case Request::Nothing:
        break;
    case Request::Read:
        reception.startRead();
        break;
    case Request::Write:
        // A write takes two calls in this order: prepareWrite() empties the texts and the stored
        // request, and only startWrite() makes the write pending, with the bytes its echo is
        // compared with.
        reception.prepareWrite();
        reception.startWrite(writeRequest());
        break;
    }
}

// The outcome of each chunk, by name.
QStringList receiveAll(ReplyReception& reception, const Chunks& chunks)
{
    // One entry per chunk, in order. The reception keeps its state between chunks, so a later
    // outcome can depend on the earlier ones.
    QStringList outcomes;
    for (const QByteArray& chunk : chunks)
        outcomes << nameOf(reception.receive(chunk));
    return outcomes;
}

} // namespace

// addColumn() and QFETCH need a metatype for an enum of the test's own. The macro specialises a Qt
// template, so it stands at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Request)

class ReplyReceptionTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest finds the table by name: it calls chunks_data() first and then chunks() once for each
    // row.
    void chunks_data();
    void chunks();
    void readReplyFieldsFillLater();
    void newReadEmptiesSecondAccumulation();
    void confirmedWriteKeepsEcho();
    void writeAfterRead();
    void forgetRequest_data();
    void forgetRequest();
    void forgetLastReply();
    void floodStaysBounded_data();
    void floodStaysBounded();
};

// Each row: the request outstanding, the chunks received, the outcome of
// each chunk, and the bytes (in hex) after the last one.
void ReplyReceptionTest::chunks_data()
{
    // Names and types of the columns must agree with the QFETCH lines in chunks(); a mismatch
    // shows only at run time.
    QTest::addColumn<Request>("request");
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QString>("received");
    // The second text. Because an event adds everything received so far and not just its own
    // chunk, single bytes make it grow by 2, 4, 6 and more digits: 56 after seven events, 72 after
    // the eighth, and then no further.
    QTest::addColumn<QString>("accumulated");

    const QByteArray reply = readReply();
    const QString replyHex = hexOf(reply);
    const QByteArray blank = unconfiguredReply();
    const QString blankHex = hexOf(blank);
    const QByteArray request = writeRequest();
    const QString requestHex = hexOf(request);
    QByteArray differing = request;
    // Flipping the lowest bit changes one hex digit and keeps the length, so only a comparison of
    // the content can tell this echo from the request.
    differing[10] = char(differing[10] ^ 0x01);

    // A read reply.
    QTest::newRow("read reply in one chunk")
        << Request::Read << Chunks{reply} << QStringList{"ReadReplyShown"} << replyHex << replyHex;
    // The first half leaves 17 bytes in both texts. The second completes received() to 34 bytes
    // and adds all 34 to the accumulation, which ends at 34 + 68 = 102 digits.
    QTest::newRow("read reply in halves")
        << Request::Read << cut(reply, {17}) << QStringList{"ReadReplyShown", "ReadReplyShown"} << replyHex
        << replyHex.left(34) + replyHex;
    // Four bytes are enough to show a reply. The accumulation takes 8, then 40, then 68 digits: it
    // holds 48 before the last event, still within its bound, and ends at 116.
    QTest::newRow("read reply: header alone first")
        << Request::Read << cut(reply, {4, 20}) << QStringList(3, "ReadReplyShown") << replyHex
        << replyHex.left(8) + replyHex.left(40) + replyHex;
    QTest::newRow("read reply and more: the text keeps the reply first")
        << Request::Read << Chunks{reply + reply} << QStringList{"ReadReplyShown"} << replyHex + replyHex
        << replyHex + replyHex;
    QTest::newRow("read reply of a module with other codes")
        << Request::Read << Chunks{QByteArray::fromHex("E1E2E3E4") + QByteArray(30, char(0x00))}
        << QStringList{"ReadReplyShown"} << "E1E2E3E4" + QString(60, '0') << "E1E2E3E4" + QString(60, '0');

    // Fewer than four bytes first: every piece fails, each starting afresh.
    QTest::newRow("first chunk of 3 bytes")
        << Request::Read << cut(reply, {3}) << QStringList{"ReadFailed", "ReadFailed"} << QString()
        << replyHex.left(6) + replyHex.mid(6);
    // The pieces are 1, 3, 3 and 27 bytes. The accumulation joins them to the full 68 digits, but
    // only the unconfigured reply is recognised there, so an ordinary reply broken up this way
    // stays failed.
    QTest::newRow("first chunk of 1 byte, then 3-byte pieces")
        << Request::Read << cut(reply, {1, 4, 7}) << QStringList(4, "ReadFailed") << QString()
        << replyHex.left(2) + replyHex.mid(2, 6) + replyHex.mid(8, 6) + replyHex.mid(14);
    QTest::newRow("a whole reply after a failed piece")
        << Request::Read << Chunks{QByteArray::fromHex("05"), reply} << QStringList{"ReadFailed", "ReadReplyShown"}
        << replyHex << "05" + replyHex;
    QTest::newRow("bytes 05 E1 with a read outstanding")
        << Request::Read << Chunks{QByteArray::fromHex("05E1")} << QStringList{"ReadFailed"} << QString()
        << QStringLiteral("05E1");

    // The unconfigured reply, recognised in the second accumulation.
    QTest::newRow("unconfigured reply in one chunk")
        << Request::Read << Chunks{blank} << QStringList{"Unconfigured"} << blankHex << blankHex;
    // The pieces are 10, 10 and 14 bytes. Each failure empties received(), so it ends with only
    // the last 14 bytes (digit 40 onwards), while the accumulation has reached all 34 and is
    // recognised.
    QTest::newRow("unconfigured reply in three chunks")
        << Request::Read << cut(blank, {10, 20}) << QStringList{"ReadFailed", "ReadFailed", "Unconfigured"}
        << blankHex.mid(40) << blankHex;
    QTest::newRow("unconfigured reply in three chunks, FF alone first")
        << Request::Read << cut(blank, {1, 31}) << QStringList{"ReadFailed", "ReadFailed", "Unconfigured"}
        << blankHex.mid(62) << blankHex;
    // The accumulation holds 35 bytes, one too many, though the reply arrived whole in the second
    // chunk: it is judged as a whole and not searched for a reply inside it.
    QTest::newRow("unconfigured reply after a stray byte: 70 digits, not recognised")
        << Request::Read << Chunks{QByteArray(1, char(0xFF)), blank} << QStringList{"ReadFailed", "ReadFailed"}
        << QString() << "FF" + blankHex;
    QTest::newRow("unconfigured reply one byte short")
        << Request::Read << Chunks{blank.left(33)} << QStringList{"ReadFailed"} << QString() << blankHex.left(66);
    // The length is right (30 + 1 + 3 = 34 bytes), so it is the content that fails here.
    QTest::newRow("unconfigured reply with 30 bytes FF")
        << Request::Read << Chunks{QByteArray(30, char(0xFF)) + char(0xFE) + blank.mid(31)}
        << QStringList{"ReadFailed"} << QString() << QString(60, 'F') + "FE" + blankHex.mid(62);
    // Up to 68 digits the second accumulation grows; beyond, no more.
    QTest::newRow("second accumulation of 68 digits grows once more")
        << Request::Read << Chunks{QByteArray(34, char(0x00)), QByteArray::fromHex("AA")}
        << QStringList{"ReadFailed", "ReadFailed"} << QString() << QString(68, '0') + "AA";
    // 35 zero bytes are 70 digits, already past the bound, so nothing of the reply that follows is
    // added.
    QTest::newRow("second accumulation stops past 68 digits")
        << Request::Read << Chunks{QByteArray(35, char(0x00)), blank} << QStringList{"ReadFailed", "ReadFailed"}
        << QString() << QString(70, '0');

    // The echo of a write request.
    QTest::newRow("echo equal to the request")
        << Request::Write << Chunks{request} << QStringList{"WriteConfirmed"} << QString() << requestHex;
    // The match is made on the joined 32 bytes and empties received(). The accumulation keeps 32
    // digits from the first event and 64 from the second.
    QTest::newRow("echo in two chunks")
        << Request::Write << cut(request, {16}) << QStringList{"BytesOnly", "WriteConfirmed"} << QString()
        << requestHex.left(32) + requestHex;
    // Each event adds all received so far to the second accumulation, until
    // it is longer than 68 digits.
    QTest::newRow("echo in single bytes")
        << Request::Write << cut(request, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                           21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31})
        << QStringList(31, "BytesOnly") + QStringList{"WriteConfirmed"} << QString()
        << requestHex.left(2) + requestHex.left(4) + requestHex.left(6) + requestHex.left(8) + requestHex.left(10)
            + requestHex.left(12) + requestHex.left(14) + requestHex.left(16);
    QTest::newRow("echo differing in one digit")
        << Request::Write << Chunks{differing} << QStringList{"BytesOnly"} << hexOf(differing) << hexOf(differing);
    QTest::newRow("echo without its checksum")
        << Request::Write << Chunks{request.left(31)} << QStringList{"BytesOnly"} << requestHex.left(62)
        << requestHex.left(62);
    // The comparison starts at the first byte received, so the stray 00 shifts the echo for good.
    // The accumulation takes 00 and then 00 with the request, hence the four zeros.
    QTest::newRow("echo after a stray byte never matches")
        << Request::Write << Chunks{QByteArray::fromHex("00"), request} << QStringList{"BytesOnly", "BytesOnly"}
        << "00" + requestHex << "0000" + requestHex;
    // Only as many bytes as the request has are compared. The 55 behind them does not prevent the
    // match and leaves received() with the rest.
    QTest::newRow("echo followed by more bytes in its chunk")
        << Request::Write << Chunks{request + char(0x55)} << QStringList{"WriteConfirmed"} << QString()
        << requestHex + "55";
    // Confirming empties received() but leaves the write pending, so an equal frame starts at the
    // front again and matches anew.
    QTest::newRow("a second echo confirms again")
        << Request::Write << Chunks{request, request} << QStringList(2, "WriteConfirmed") << QString()
        << requestHex + requestHex;
    QTest::newRow("read reply while a write is outstanding")
        << Request::Write << Chunks{reply} << QStringList{"BytesOnly"} << replyHex << replyHex;

    // Nothing asked.
    QTest::newRow("bytes 05 E1 with no request")
        << Request::Nothing << Chunks{QByteArray::fromHex("05E1")} << QStringList{"BytesOnly"}
        << QStringLiteral("05E1") << QStringLiteral("05E1");
    QTest::newRow("read reply with no request")
        << Request::Nothing << Chunks{reply} << QStringList{"BytesOnly"} << replyHex << replyHex;
    QTest::newRow("unconfigured reply with no request")
        << Request::Nothing << Chunks{blank} << QStringList{"BytesOnly"} << blankHex << blankHex;
    QTest::newRow("echo with no request")
        << Request::Nothing << Chunks{request} << QStringList{"BytesOnly"} << requestHex << requestHex;
    QTest::newRow("empty chunk with no request")
        << Request::Nothing << Chunks{QByteArray()} << QStringList{"BytesOnly"} << QString() << QString();
}

void ReplyReceptionTest::chunks()
{
    QFETCH(Request, request);
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, outcomes);
    QFETCH(QString, received);
    QFETCH(QString, accumulated);

    ReplyReception reception;
    // The request must come before the chunks, because startRead() and prepareWrite() empty the
    // received text.
    ask(reception, request);
    QCOMPARE(receiveAll(reception, chunks), outcomes);
    QCOMPARE(hexOf(reception.received()), received);
    QCOMPARE(hexOf(reception.accumulated()), accumulated);
    // The outcome never changes which request is outstanding.
    QCOMPARE(reception.readPending(), request == Request::Read);
    QCOMPARE(reception.writePending(), request == Request::Write);
    // A confirmed write is the exception: lastReply() is emptied while firstBytes() keeps the
    // echo. Otherwise firstBytes() is the first 32 bytes of lastReply(), or all of it when it is
    // shorter.
    if (outcomes.last() != QStringLiteral("WriteConfirmed"))
        QCOMPARE(reception.firstBytes(), reception.lastReply().left(writeRequestSize));
}

// Shown from the first piece with the header, the later pieces complete the
// text that is decoded.
void ReplyReceptionTest::readReplyFieldsFillLater()
{
    const QByteArray reply = readReply();
    ReplyReception reception;
    reception.startRead();

    // 17 bytes are fewer than 32, so firstBytes() is all of them for now; with the reply complete
    // it stops at 32 of the 34.
    QCOMPARE(reception.receive(reply.left(17)), Outcome::ReadReplyShown);
    QCOMPARE(reception.lastReply(), reply.left(17));
    QCOMPARE(reception.firstBytes(), reply.left(17));
    QCOMPARE(reception.receive(reply.mid(17)), Outcome::ReadReplyShown);
    QCOMPARE(reception.lastReply(), reply);
    QCOMPARE(reception.firstBytes(), reply.left(writeRequestSize));
}

// A failed read keeps the second accumulation; only the next read request
// empties it.
void ReplyReceptionTest::newReadEmptiesSecondAccumulation()
{
    const QByteArray blank = unconfiguredReply();
    ReplyReception reception;
    reception.startRead();
    QCOMPARE(reception.receive(QByteArray::fromHex("AA")), Outcome::ReadFailed);
    // AA and these 34 bytes make 35 in the accumulation, so even a whole reply fails.
    QCOMPARE(reception.receive(blank), Outcome::ReadFailed);

    // The same bytes as before now stand alone in the emptied accumulation, which is all that
    // turns the failure into a recognised reply.
    reception.startRead();
    QVERIFY(reception.accumulated().isEmpty());
    QVERIFY(reception.received().isEmpty() && reception.lastReply().isEmpty());
    QCOMPARE(reception.receive(blank), Outcome::Unconfigured);
    QCOMPARE(reception.accumulated(), blank);
}

void ReplyReceptionTest::confirmedWriteKeepsEcho()
{
    const QByteArray request = writeRequest();
    ReplyReception reception;
    reception.prepareWrite();
    reception.startWrite(request);
    QCOMPARE(reception.writeRequest(), request);

    QCOMPARE(reception.receive(request.left(20)), Outcome::BytesOnly);
    QCOMPARE(reception.receive(request.mid(20)), Outcome::WriteConfirmed);
    QCOMPARE(reception.echo(), request);
    QVERIFY(reception.received().isEmpty());
    QVERIFY(reception.lastReply().isEmpty());
    QCOMPARE(reception.firstBytes(), request);
    QVERIFY(!reception.readPending() && reception.writePending());

    // Later bytes leave the echo of the confirmed write alone.
    QCOMPARE(reception.receive(QByteArray::fromHex("0102")), Outcome::BytesOnly);
    QCOMPARE(reception.echo(), request);
}

// Bytes of a read that are still in the text when a write is prepared do
// not spoil its echo.
void ReplyReceptionTest::writeAfterRead()
{
    const QByteArray request = writeRequest();
    ReplyReception reception;
    reception.startRead();
    QCOMPARE(reception.receive(readReply()), Outcome::ReadReplyShown);

    // Left at the front of received(), the 34 bytes of the read reply would keep the echo from
    // ever matching. prepareWrite() removes them before the request goes out.
    reception.prepareWrite();
    QVERIFY(reception.received().isEmpty() && reception.lastReply().isEmpty());
    QVERIFY(reception.firstBytes().isEmpty() && reception.writeRequest().isEmpty());
    QVERIFY(reception.readPending()); // until the request goes out
    reception.startWrite(request);
    QVERIFY(!reception.readPending() && reception.writePending());
    QCOMPARE(reception.receive(request), Outcome::WriteConfirmed);
}

void ReplyReceptionTest::forgetRequest_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("read") << Request::Read << readReply();
    QTest::newRow("unconfigured") << Request::Read << unconfiguredReply();
    QTest::newRow("write") << Request::Write << writeRequest();
}

// "参数导入": nothing is outstanding any more, so a reply only adds bytes.
void ReplyReceptionTest::forgetRequest()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, reply);
    ReplyReception reception;
    ask(reception, request);
    // Four bytes are enough for a pending read to be shown. They also leave text behind, so that
    // forgetRequest() has something to clear.
    QCOMPARE(reception.receive(QByteArray::fromHex("E1E2E3E4")), request == Request::Read ? Outcome::ReadReplyShown
                                                                                       : Outcome::BytesOnly);

    reception.forgetRequest();
    QVERIFY(!reception.readPending() && !reception.writePending());
    QVERIFY(reception.received().isEmpty());
    // With its request still pending each of these frames would get an outcome of its own. That
    // the text equals the reply alone also shows the four earlier bytes are gone.
    QCOMPARE(reception.receive(reply), Outcome::BytesOnly);
    QCOMPARE(reception.received(), reply);
}

// The port button forgets the last reply and its first digits, nothing else.
void ReplyReceptionTest::forgetLastReply()
{
    ReplyReception reception;
    reception.startRead();
    QCOMPARE(reception.receive(readReply()), Outcome::ReadReplyShown);
    reception.forgetLastReply();
    QVERIFY(reception.lastReply().isEmpty() && reception.firstBytes().isEmpty());
    QCOMPARE(reception.received(), readReply());
    QCOMPARE(reception.accumulated(), readReply());
    QVERIFY(reception.readPending());
}

void ReplyReceptionTest::floodStaysBounded_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("no request") << Request::Nothing << QByteArray::fromHex("00") << "BytesOnly";
    // The whole reply stands in front, so every later chunk finds it there and it is shown again.
    QTest::newRow("read shown again and again") << Request::Read << readReply() << "ReadReplyShown";
    QTest::newRow("write never echoed") << Request::Write << QByteArray::fromHex("00") << "BytesOnly";
}

// A stream of bytes keeps at most two replies' worth of text, however long
// it runs, in one chunk or in many.
void ReplyReceptionTest::floodStaysBounded()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, first);
    QFETCH(QString, outcome);
    ReplyReception reception;
    ask(reception, request);

    // A mebibyte in one event, then 1000 chunks of 64 bytes: the limit has to hold both when one
    // chunk is cut and when later ones find the text full.
    QCOMPARE(nameOf(reception.receive(first + QByteArray(1 << 20, char(0x5A)))), outcome);
    QCOMPARE(reception.received().size(), ReplyReception::receivedLimit);
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(nameOf(reception.receive(QByteArray(64, char(i)))), outcome);
    QCOMPARE(reception.received().size(), ReplyReception::receivedLimit);
    // What exceeds the limit is dropped from the end. The front has to stay, since a reply or an
    // echo is recognised by the first bytes.
    QCOMPARE(reception.received().left(first.size()), first);
    QCOMPARE(reception.lastReply(), reception.received());
    // An event may still add to an accumulation of exactly readReplySize bytes, and it adds at
    // most a full received(); the sum of the two is the largest size possible.
    QVERIFY(reception.accumulated().size() <= readReplySize + ReplyReception::receivedLimit);
    QCOMPARE(reception.firstBytes().size(), writeRequestSize);
}

// Runs with a QCoreApplication, so no display is needed. The .moc include below belongs here
// because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(ReplyReceptionTest)
#include "test_reply_reception.moc"
