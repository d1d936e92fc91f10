// The simulated module's receiver: what it answers to which bytes.
#include "support/frames.h"
#include "wire/frame_text.h"
#include "wire/module_frames.h"
#include "module_sim/module_responder.h"
#include "module_sim/reply_faults.h"

#include <QtTest>

using Kind = ModuleExchange::Kind;
// Qt needs ModuleState as a metatype before it can be the type of a test data column.
Q_DECLARE_METATYPE(ModuleState)

namespace {

using frames::hex;

// A write request for type 01, length 08, line 06, serial code `serial`,
// frequency 02, address 0x1234.
QByteArray writeRequest(const char* serial)
{
    // Put together by hand because the tests also need serial codes that the module lacks, such as
    // 05 or FF.
    QByteArray frame = frames::parameterHeader + hex("01 08 06") + hex(serial) + hex("02 12 34") + frames::filler;
    // An 8-bit sum wraps at 256, which is just the checksum wanted: the low byte of the sum over
    // header, parameters and filler.
    quint8 sum = 0;
    for (char byte : frame)
        sum += quint8(byte);
    return frame + char(sum);
}

// Comparing the kinds first also guards what follows: a wrong number of exchanges ends the test
// before exchanges[0] is touched.
QList<Kind> kinds(const QList<ModuleExchange>& exchanges)
{
    QList<Kind> result;
    for (const ModuleExchange& e : exchanges)
        result.append(e.kind);
    return result;
}

} // namespace

// The tests hand bytes to ModuleResponder::receive together with the rate they were sent at, and
// look at the exchanges that come back. The responder doesn't take over a written state by itself:
// it offers it in stateAfterReply, and the caller passes it to setState once the reply is out.
class ModuleResponderTest : public QObject {
    Q_OBJECT

private slots:
    // Pairs a state with the literal bytes of its reply, so the encoding is checked against fixed
    // frames and not against the code that builds them.
    void readRequestGetsTheReplyOfTheState_data()
    {
        QTest::addColumn<ModuleState>("state");
        QTest::addColumn<QByteArray>("reply");
        ModuleState configured;
        QTest::newRow("configured") << configured
                                    << frames::defaultReadReply;
        ModuleState other;
        other[ModuleParameter::Type] = 0x01;
        other[ModuleParameter::Length] = 0x20;
        other[ModuleParameter::LineBaud] = 0x06;
        other[ModuleParameter::SerialBaud] = 0x04;
        other[ModuleParameter::Frequency] = 0x06;
        other[ModuleParameter::Address] = 0xFFFF;
        other.hardwareNumber = 0x01;
        other.softwareVersion = 0xFE;
        // After the filler come hardware 01, software FE and the checksum A4. The address FFFF
        // fills both of its bytes.
        QTest::newRow("other values") << other
                                      << frames::parameterHeader + hex("01 20 06 04 06 FF FF") + frames::filler
                                             + hex("01 FE A4");
        ModuleState unconfigured;
        unconfigured.configured = false;
        QTest::newRow("unconfigured") << unconfigured << frames::unconfiguredReply;
    }

    void readRequestGetsTheReplyOfTheState()
    {
        QFETCH(ModuleState, state);
        QFETCH(QByteArray, reply);
        ModuleResponder responder(state);
        // Sent at the state's own rate, because the second row listens at the rate of code 4 and
        // would call 1200 wrong.
        const auto exchanges = responder.receive(frames::readRequest1, state.serialBaudRate());
        QCOMPARE(kinds(exchanges), QList<Kind>{Kind::ReadRequest});
        // Compared as hex text so that a failure shows readable bytes.
        QCOMPARE(exchanges[0].reply.toHex(' ').toUpper(), reply.toHex(' ').toUpper());
        // A read must not offer a new state, or the caller would take over something that nobody
        // wrote.
        QVERIFY(!exchanges[0].stateAfterReply);
    }

    void bytesArrivingOneByOneMakeOneFrame()
    {
        ModuleResponder responder;
        const QByteArray request = readRequestFrame(9);
        // Sequence 9 raises the checksum: the header adds up to 24A in hex, plus 09 and 01 gives
        // 254, so the last byte is 54.
        QCOMPARE(request, frames::readRequestHeader + hex("09 01 54"));
        // The first six bytes must give nothing, not even noise, since they may still become a
        // frame. The seventh completes it and leaves nothing pending.
        for (int i = 0; i < request.size() - 1; ++i)
            QVERIFY(responder.receive(request.mid(i, 1), 1200).isEmpty());
        QCOMPARE(kinds(responder.receive(request.right(1), 1200)), QList<Kind>{Kind::ReadRequest});
        QCOMPARE(responder.pendingByteCount(), 0);
    }

    // Goes through a write in the order a caller must keep: receive, send the echo, then setState.
    // The rate shows the effect, as the module changes from 1200 to 4800 only with the last step.
    void writeIsEchoedAndTakenOverAfterwards()
    {
        ModuleState unconfigured;
        unconfigured.configured = false;
        ModuleResponder responder(unconfigured);
        const QByteArray request = writeRequest("03");
        const auto exchanges = responder.receive(request, 1200);
        QCOMPARE(kinds(exchanges), QList<Kind>{Kind::WriteRequest});
        QCOMPARE(exchanges[0].reply, request);
        // Nothing changes before the echo has gone out.
        QCOMPARE(responder.state(), unconfigured);

        // Begins with a copy of the old state because a write carries no hardware or software
        // number; those must stay. The write also makes the module configured.
        ModuleState expected = unconfigured;
        expected[ModuleParameter::Type] = 0x01;
        expected[ModuleParameter::Length] = 0x08;
        expected[ModuleParameter::LineBaud] = 0x06;
        expected[ModuleParameter::SerialBaud] = 0x03;
        expected[ModuleParameter::Frequency] = 0x02;
        expected[ModuleParameter::Address] = 0x1234;
        expected.configured = true;
        QCOMPARE(*exchanges[0].stateAfterReply, expected);

        responder.setState(*exchanges[0].stateAfterReply);
        // Code 3 is in force now, so a request at the old 1200 is reported as being at the wrong
        // rate.
        QCOMPARE(kinds(responder.receive(readRequestFrame(1), 1200)), QList<Kind>{Kind::WrongRate});
        const auto atNewRate = responder.receive(readRequestFrame(2), 4800);
        QCOMPARE(kinds(atNewRate), QList<Kind>{Kind::ReadRequest});
        // The tail holds what the write left alone, hardware 0x12 (18) and software 0x0A (10),
        // followed by the checksum EC.
        QCOMPARE(atNewRate[0].reply, frames::parameterHeader + hex("01 08 06 03 02 12 34") + frames::filler + hex("12 0A EC"));
    }

    // The codes that the module knows are 1 to 4, so 00 and 05 lie just outside on either side and
    // FF is the largest byte.
    void writeWithARateTheModuleLacksKeepsItsRate_data()
    {
        QTest::addColumn<QByteArray>("serialCode");
        QTest::newRow("00") << QByteArray("00");
        QTest::newRow("05") << QByteArray("05");
        QTest::newRow("FF") << QByteArray("FF");
    }

    // Such a write is not refused. The module keeps serial code 1, its default, and takes the
    // rest, as the address 0x1234 shows; otherwise it would end up at a rate nobody can reach it
    // at.
    void writeWithARateTheModuleLacksKeepsItsRate()
    {
        QFETCH(QByteArray, serialCode);
        ModuleResponder responder;
        const auto exchanges = responder.receive(writeRequest(serialCode.constData()), 1200);
        QCOMPARE(kinds(exchanges), QList<Kind>{Kind::WriteRequest});
        QCOMPARE((*exchanges[0].stateAfterReply)[ModuleParameter::SerialBaud], quint8(1));
        QCOMPARE((*exchanges[0].stateAfterReply)[ModuleParameter::Address], quint16(0x1234));
    }

    // What comes of a stream of bytes, however it is cut into chunks.
    void streamIsSortedIntoFrames_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<Kind>>("expected");
        const QByteArray read = readRequestFrame(1);
        const QByteArray write = writeRequest("01");
        // 91 opens a read request but E1 follows instead of 92, so this false start must be
        // counted as noise together with its neighbours.
        QTest::newRow("noise before a frame") << hex("00 55 91 E1 AA") + read
                                              << QList<Kind>{Kind::Noise, Kind::ReadRequest};
        QTest::newRow("bad checksum, then a good frame")
            << frames::readRequest1BadSum + read << QList<Kind>{Kind::BadChecksum, Kind::ReadRequest};
        // The checksum is right, 24A+01+02 being 24D in hex, so the frame is turned down for the
        // 02 where a read request has 01.
        QTest::newRow("read request of unknown form")
            << frames::readRequestHeader + hex("01 02 4D") + read << QList<Kind>{Kind::UnknownForm, Kind::ReadRequest};
        QTest::newRow("write with a wrong checksum")
            << write.chopped(1) + char(write.back() + 1) + read << QList<Kind>{Kind::BadChecksum, Kind::ReadRequest};
        // The write lacks one byte, so the 91 that opens the read is taken as its checksum. The
        // read is found all the same, which means the bytes of a failed frame have to be looked at
        // again and not thrown away.
        QTest::newRow("cut-off write swallows the start of a read")
            << write.chopped(1) + read << QList<Kind>{Kind::BadChecksum, Kind::ReadRequest};
        // Five bytes of the read take two from the write to make up seven, and these two must be
        // given back for the write to be recognised.
        QTest::newRow("cut-off read swallows the start of a write")
            << read.left(5) + write << QList<Kind>{Kind::BadChecksum, Kind::WriteRequest};
        QTest::newRow("two frames back to back") << read + write << QList<Kind>{Kind::ReadRequest, Kind::WriteRequest};
        // The reply is two bytes longer than a write and has its hardware number where a write has
        // the checksum. So the check fails there, and what remains is noise up to the read.
        QTest::newRow("a reply looks like a write but is too long to be one")
            << readReplyFrame(ModuleState{}) + read
            << QList<Kind>{Kind::BadChecksum, Kind::Noise, Kind::ReadRequest};
    }

    void streamIsSortedIntoFrames()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<Kind>, expected);
        // The same stream is cut into single bytes, threes, sevens (the length of a read request)
        // and one piece. Sorting must not depend on the cuts, and a fresh responder each time
        // keeps one run from affecting the next.
        for (const int chunk : {1, 3, 7, int(stream.size())}) {
            ModuleResponder responder;
            QList<Kind> seen;
            QList<QByteArray> replies;
            for (int at = 0; at < stream.size(); at += chunk) {
                for (const ModuleExchange& e : responder.receive(stream.mid(at, chunk), 1200)) {
                    // Noise found chunk by chunk is one stretch of noise.
                    if (!(e.kind == Kind::Noise && !seen.isEmpty() && seen.back() == Kind::Noise))
                        seen.append(e.kind);
                    if (!e.reply.isEmpty())
                        replies.append(e.reply);
                }
            }
            QCOMPARE(seen, expected);
            // Read and write requests are answered once each; noise, bad checksums and unknown
            // forms must stay without a reply.
            QCOMPARE(replies.size(), expected.count(Kind::ReadRequest) + expected.count(Kind::WriteRequest));
        }
    }

    // The rate comes with each chunk, so one frame can be made of bytes sent at different rates.
    void frameSentPartlyAtAnotherRateIsNotAnswered()
    {
        ModuleResponder responder; // listens at 1200
        const QByteArray request = readRequestFrame(1);
        QCOMPARE(kinds(responder.receive(request, 2400)), QList<Kind>{Kind::WrongRate});
        // Three bytes at the wrong rate are no complete frame yet, so nothing is reported; the
        // responder has to remember that they came at 2400.
        QVERIFY(responder.receive(request.left(3), 2400).isEmpty());
        // The rest comes at the right rate and completes the frame, yet its first part spoils it:
        // one WrongRate and no reply.
        const auto mixed = responder.receive(request.mid(3), 1200);
        QCOMPARE(kinds(mixed), QList<Kind>{Kind::WrongRate});
        QVERIFY(mixed[0].reply.isEmpty());
        // A clean request straight afterwards is answered, so the spoiled frame has left nothing
        // behind.
        QCOMPARE(kinds(responder.receive(request, 1200)), QList<Kind>{Kind::ReadRequest});
    }
    // The log speaks the program's language: its texts, or the raw code where it has none.
    void parametersAreDescribedAsTheProgramShowsThem_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("text");
        // The length text depends on the type: under type 2 the length code 1 means 32 bytes.
        QTest::newRow("frame length") << writeRequestFrame(ModuleState())
                                      << QStringLiteral("type 定帧, length 32个字节, line 300Bps, serial 1200Bps, "
                                                        "frequency 113.2KHz, address 1");
        // Under type 1 the length code is the number of bytes itself, here 8. The address bytes 12
        // 34 read as 4660.
        QTest::newRow("byte length") << writeRequest("04")
                                     << QStringLiteral("type 定长, length 8个字节, line 600Bps, serial 9600Bps, "
                                                       "frequency 170KHz, address 4660");
        // A code without a text is shown as a question mark and two hex digits. Line code 02 and
        // the address are still put into words beside them, and the frame needs no checksum to be
        // described.
        QTest::newRow("unknown codes") << frames::parameterHeader + hex("03 0B 02 07 00 FF FF")
                                       << QStringLiteral("type ?03, length ?0B, line 200Bps, serial ?07, "
                                                         "frequency ?00, address 65535");
    }

    void parametersAreDescribedAsTheProgramShowsThem()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, text);
        QCOMPARE(describeParameters(frame), text);
    }

    // The ways a module may fill a read reply's last byte, and a byte changed
    // in read replies only: echoes stay whole, so a write is confirmed.
    void lastByteAndReadOnlyCorruptionLeaveEchoesWhole()
    {
        // The faults work on exchanges as the responder returns them, so one real read and one
        // real write are made first and then reused.
        ModuleResponder responder;
        const ModuleExchange read = responder.receive(readRequestFrame(1), 1200).first();
        const ModuleExchange write = responder.receive(writeRequestFrame(ModuleState{}), 1200).first();
        const QByteArray plain = readReplyFrame(ModuleState{});
        QCOMPARE(read.reply, plain);

        FaultOptions fixed;
        fixed.lastByte = {LastReplyByte::Kind::Fixed, 0x16, 1};
        // Positions count from 1, so 10 means the byte at index 9, and corrupting inverts all its
        // bits.
        fixed.corruptReadByte = 10;
        ReplyFaults faults(fixed);
        QByteArray expected = plain;
        expected[9] = char(~quint8(expected[9]));
        // Index 33 is the last byte of the reply, where the checksum normally is.
        expected[33] = char(0x16);
        QCOMPARE(faults.decide(read).bytes, expected);
        // The same faults must leave the echo of a write alone, or the sender would take the write
        // for failed.
        QCOMPARE(faults.decide(write).bytes, write.reply);

        // Random bytes come from the seed: the same seed, the same bytes.
        FaultOptions random;
        random.lastByte = {LastReplyByte::Kind::Random, 0, 42};
        // Two objects with the same seed have to stay in step over all the calls below, as each
        // one draws its own series.
        ReplyFaults first(random), second(random);
        QByteArray lastBytes;
        for (int i = 0; i < 16; ++i) {
            const QByteArray reply = first.decide(read).bytes;
            // The random byte may replace the last one only; the 33 before it stay as they are.
            QCOMPARE(reply.left(33), plain.left(33));
            QCOMPARE(second.decide(read).bytes, reply);
            lastBytes.append(reply.back());
        }
        QVERIFY(lastBytes != QByteArray(16, lastBytes.front())); // not one fixed byte
    }
};

QTEST_GUILESS_MAIN(ModuleResponderTest)
#include "test_module_sim_responder.moc"
