// The wire model against frames spelled out by hand: headers, sizes, field
// places and the checksum, and reading fields out of frames cut short.
#include "support/frames.h"
#include "wire/module_frames.h"
#include "wire/reply_fields.h"

#include <QtTest>

namespace {

// Builds frames from a ModuleState and compares them with bytes written out by hand, then reads
// fields back from whole and shortened frames. One state serves most reading tests: its fields all
// differ, so a wrong offset gives a wrong value and not a lucky match. The hand-written frames
// come from the support header and guard the layout itself, while the tests that write and read
// back only show that both directions agree. The state made here differs from the default just in
// being unconfigured, which selects the other form of reply.
ModuleState unconfigured()
{
    ModuleState state;
    state.configured = false;
    return state;
}

// Every field a value of its own, so that a field read from the wrong place shows.
ModuleState distinctState()
{
    // Values must stay different from one another when a field is added. The two address bytes
    // differ as well, so a swapped order would read 0x3412. Hardware and software are above 0x7F,
    // so a byte widened as a signed char would turn negative: 0xAB would become -85 and not 171.
    ModuleState state;
    state[ModuleParameter::Type] = 0x01;
    state[ModuleParameter::Length] = 0x1F;
    state[ModuleParameter::LineBaud] = 0x05;
    state[ModuleParameter::SerialBaud] = 0x04;
    state[ModuleParameter::Frequency] = 0x06;
    state[ModuleParameter::Address] = 0x1234;
    state.hardwareNumber = 0xAB;
    state.softwareVersion = 0xCD;
    return state;
}

} // namespace

// Table rows are built from the model and the hand-written bytes side by side, so a change of the
// wire format has to be made in both places.
class ModuleFramesTest : public QObject {
    Q_OBJECT
private slots:
    void knownFrames_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("known");
        QTest::newRow("read request 1") << readRequestFrame(1) << frames::readRequest1;
        // The checksum by hand: 91 + 92 + 93 + 94 + 00 + 01 is 0x24B, of which the low byte 4B is
        // kept. With sequence number 1 it becomes 4C.
        QTest::newRow("read request 0") << readRequestFrame(0) << frames::hex("91 92 93 94 00 01 4B");
        QTest::newRow("write request") << writeRequestFrame(ModuleState()) << frames::defaultWriteRequest;
        QTest::newRow("read reply") << readReplyFrame(ModuleState()) << frames::defaultReadReply;
        QTest::newRow("unconfigured reply") << readReplyFrame(unconfigured()) << frames::unconfiguredReply;
        QTest::newRow("distinct fields")
            << readReplyFrame(distinctState())
            << frames::parameterHeader + frames::hex("01 1F 05 04 06 12 34") + frames::filler + frames::hex("AB CD 63");
    }

    void knownFrames()
    {
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, known);
        // Compared as spaced hex, so that a failure prints readable bytes.
        QCOMPARE(model.toHex(' '), known.toHex(' '));
    }

    void sizesAndHeaders()
    {
        QCOMPARE(readRequestFrame(1).size(), readRequestSize);
        QCOMPARE(writeRequestFrame(ModuleState()).size(), writeRequestSize);
        QCOMPARE(readReplyFrame(ModuleState()).size(), readReplySize);
        QCOMPARE(readReplyFrame(unconfigured()).size(), readReplySize);
        QCOMPARE(readRequestHeader(), frames::readRequestHeader);
        QCOMPARE(parameterFrameHeader(), frames::parameterHeader);
        // QByteArray holds plain char, so 0xFF needs the cast. The casts to quint8 below serve the
        // same end: where char is signed, 0x82 would otherwise compare as a negative number.
        QCOMPARE(unconfiguredReplyFill(), QByteArray(31, char(0xFF)));
        QCOMPARE(quint8(frames::readRequest1.at(readRequestSequenceOffset)), quint8(1));
        QCOMPARE(quint8(frames::readRequest1.at(readRequestCommandOffset)), readCommand);
        QCOMPARE(quint8(frames::defaultWriteRequest.at(writeChecksumOffset)), quint8(0x82));
    }

    void checksumIsTheSumModulo256_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("sum");
        QTest::newRow("nothing") << QByteArray() << 0;
        // FF + 02 is 0x101, and only 01 remains.
        QTest::newRow("carried over 256") << frames::hex("FF 02") << 0x01;
        // The last byte is cut off because it is the checksum itself; the sum covers what stands
        // before it.
        QTest::newRow("a read request") << frames::readRequest1.chopped(1) << 0x4C;
        // 1000 * 255 is 255000, which leaves 24 after division by 256. The sum passes 256 many
        // times over, not just once.
        QTest::newRow("a thousand FF") << QByteArray(1000, char(0xFF)) << (1000 * 0xFF) % 256;
    }

    void checksumIsTheSumModulo256()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, sum);
        QCOMPARE(int(checksumOf(bytes)), sum);
    }

    void sequenceRollsOverAfterNine()
    {
        // Starts from 0, the number of a session that has sent nothing. Eleven steps go past the
        // turn from 9 to 0 and one further, to show that counting goes on from there.
        QList<int> sequence{0};
        for (int i = 0; i < 11; ++i)
            sequence.append(nextReadSequence(sequence.last()));
        QCOMPARE(sequence, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
    }

    // Each field read back from the place it was written to.
    void fieldsSitWhereTheyAreWritten_data()
    {
        // The field is kept as an int, which the test table can hold without registering the enum,
        // and is cast back in the test.
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("type") << int(ReplyField::Type) << frames::hex("01");
        QTest::newRow("length") << int(ReplyField::Length) << frames::hex("1F");
        QTest::newRow("line baud") << int(ReplyField::LineBaud) << frames::hex("05");
        QTest::newRow("serial baud") << int(ReplyField::SerialBaud) << frames::hex("04");
        QTest::newRow("frequency") << int(ReplyField::Frequency) << frames::hex("06");
        QTest::newRow("address, high byte first") << int(ReplyField::Address) << frames::hex("12 34");
        QTest::newRow("hardware") << int(ReplyField::Hardware) << frames::hex("AB");
        QTest::newRow("software") << int(ReplyField::Software) << frames::hex("CD");
    }

    void fieldsSitWhereTheyAreWritten()
    {
        QFETCH(int, field);
        QFETCH(QByteArray, bytes);
        const QByteArray reply = readReplyFrame(distinctState());
        QCOMPARE(replyFieldBytes(reply, ReplyField(field)), bytes);
        // The expected value is worked out from the expected bytes, high byte first: 12 34 becomes
        // 0x1234.
        QCOMPARE(replyFieldValue(reply, ReplyField(field)), bytes.toHex().toInt(nullptr, 16));
        const ReplyFieldPlace place = placeOf(ReplyField(field));
        // Digit positions count from 1 in the frame's hex text, two digits to a byte. The address
        // at offset 9 starts at digit 19 and takes 4 digits.
        QCOMPARE(digitStartOf(ReplyField(field)), 2 * place.offset + 1);
        QCOMPARE(digitCountOf(ReplyField(field)), 2 * bytes.size());
    }

    void parametersReadBackFromAWriteRequest()
    {
        const ModuleState written = distinctState();
        // The parameters sit at the same places in a write request as in a read reply. They are
        // compared one by one, so a failure names the one that differs.
        const ModuleState read = parametersOfFrame(writeRequestFrame(written));
        QCOMPARE(read[ModuleParameter::Type], written[ModuleParameter::Type]);
        QCOMPARE(read[ModuleParameter::Length], written[ModuleParameter::Length]);
        QCOMPARE(read[ModuleParameter::LineBaud], written[ModuleParameter::LineBaud]);
        QCOMPARE(read[ModuleParameter::SerialBaud], written[ModuleParameter::SerialBaud]);
        QCOMPARE(read[ModuleParameter::Frequency], written[ModuleParameter::Frequency]);
        QCOMPARE(read[ModuleParameter::Address], written[ModuleParameter::Address]);
    }

    // A module keeps its rate on a serial rate code it cannot run at; a
    // reader of the frame still sees the code that came.
    void unknownSerialRateCode()
    {
        ModuleState odd = distinctState();
        odd[ModuleParameter::SerialBaud] = 0x07;
        const QByteArray request = writeRequestFrame(odd);
        // The old state is the default one, so its rate must survive the write. The line after it
        // reads the same frame without a module's judgement and gets 07.
        QCOMPARE(stateAfterWrite(ModuleState(), request)[ModuleParameter::SerialBaud], ModuleState()[ModuleParameter::SerialBaud]);
        QCOMPARE(parametersOfFrame(request)[ModuleParameter::SerialBaud], quint8(0x07));
    }

    // A reply cut short: the fields it holds read as they are, the others as
    // nothing (bytes) or 0 (values).
    void fieldsOfAFrameCutShort_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("value");
        // The address takes offsets 9 and 10. Ten bytes hold only its high byte: the bytes read as
        // 12 alone, while the value keeps 12 in the high place and counts the missing low byte as
        // 0.
        QTest::newRow("address high byte alone") << 10 << int(ReplyField::Address) << frames::hex("12") << 0x1200;
        QTest::newRow("no address") << 9 << int(ReplyField::Address) << QByteArray() << 0;
        // Hardware is at offset 31, just past the end of 31 bytes. Software at offset 32 is the
        // last byte of the 33 in the next row.
        QTest::newRow("no hardware") << 31 << int(ReplyField::Hardware) << QByteArray() << 0;
        QTest::newRow("software last") << 33 << int(ReplyField::Software) << frames::hex("CD") << 0xCD;
        QTest::newRow("empty frame") << 0 << int(ReplyField::Type) << QByteArray() << 0;
    }

    void fieldsOfAFrameCutShort()
    {
        QFETCH(int, size);
        QFETCH(int, field);
        QFETCH(QByteArray, bytes);
        QFETCH(int, value);
        // left() takes the front of the frame, as a reception that stopped early would hold it.
        // Reading past the end must give nothing, not fail.
        const QByteArray cut = readReplyFrame(distinctState()).left(size);
        QCOMPARE(replyFieldBytes(cut, ReplyField(field)), bytes);
        QCOMPARE(replyFieldValue(cut, ReplyField(field)), value);
    }
};

QTEST_GUILESS_MAIN(ModuleFramesTest)
#include "test_module_frames.moc"
