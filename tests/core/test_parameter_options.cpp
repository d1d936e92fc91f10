// The parameter options shared by the simulated module and carrier-cli, and
// the strict judging of what comes back from a module.
#include "wire/module_frames.h"
#include "wire/parameter_options.h"
#include "wire/reply_check.h"

#include <QtTest>

// Lets a ParameterChoice be stored in a test table column.
Q_DECLARE_METATYPE(ParameterChoice)

namespace {

// A module of transfer type 2 (frame) with the given raw length code; the other parameters keep
// the defaults of ModuleState.
ModuleState frameModule(quint8 lengthCode)
{
    ModuleState state;
    state[ModuleParameter::Type] = 2;
    state[ModuleParameter::Length] = lengthCode;
    return state;
}

} // namespace

class ParameterOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void optionValues_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code"); // -1: refused
        QTest::newRow("type byte") << "type" << "byte" << 1;
        QTest::newRow("type Frame") << "type" << "Frame" << -1;
        // The text is the rate itself and the result is the code for it: 600 gives 6.
        QTest::newRow("line 600") << "line-baud" << "600" << 6;
        QTest::newRow("line 350") << "line-baud" << "350" << -1;
        QTest::newRow("line 0") << "line-baud" << "0" << -1;
        QTest::newRow("serial 9600") << "serial-baud" << "9600" << 4;
        QTest::newRow("serial 19200") << "serial-baud" << "19200" << -1;
        // This option takes a frequency or its code: 170 gives 2 and 88.5 gives 5, while 6 is
        // already a code. 7 and 113 are neither and are refused, not moved to a near value.
        QTest::newRow("frequency 170") << "frequency" << "170" << 2;
        QTest::newRow("frequency 88.5") << "frequency" << "88.5" << 5;
        QTest::newRow("frequency code 6") << "frequency" << "6" << 6;
        QTest::newRow("frequency 7") << "frequency" << "7" << -1;
        QTest::newRow("frequency 113") << "frequency" << "113" << -1;
        QTest::newRow("address 65535") << "address" << "65535" << 65535;
        // Addresses run from 1 to 65535, and the whole text must be a number: 12abc is refused,
        // not read as 12.
        QTest::newRow("address 0") << "address" << "0" << -1;
        QTest::newRow("address 12abc") << "address" << "12abc" << -1;
        QTest::newRow("address 65536") << "address" << "65536" << -1;
    }

    void optionValues()
    {
        QFETCH(QString, option);
        QFETCH(QString, text);
        QFETCH(int, code);
        QString refusal;
        // Stays empty if no option name below matches, which then counts as a refusal.
        std::optional<int> read;
        if (option == "type") read = transferTypeCodeOf(text, &refusal);
        if (option == "line-baud") read = lineBaudCodeOf(text, &refusal);
        if (option == "serial-baud") read = serialBaudCodeOf(text, &refusal);
        if (option == "frequency") read = frequencyCodeOf(text, &refusal);
        if (option == "address") read = addressOf(text, 1, &refusal);
        QCOMPARE(read.value_or(-1), code);
        // A refusal names the option and what it takes.
        QCOMPARE(refusal.startsWith("--" + option + " must be"), code == -1);
    }

    void choiceOnTopOfTheModule_data()
    {
        // A choice gives the length in bytes, while a ModuleState holds a length code whose
        // meaning depends on the type. The rows check that changing one of the two keeps the pair
        // consistent.
        QTest::addColumn<ModuleState>("current");
        QTest::addColumn<ParameterChoice>("choice");
        QTest::addColumn<int>("typeCode");   // -1: refused
        QTest::addColumn<int>("lengthCode");
        ParameterChoice toByte;
        toByte[ModuleParameter::Type] = 1;
        ParameterChoice toFrame;
        toFrame[ModuleParameter::Type] = 2;
        ParameterChoice length1024;
        length1024[ModuleParameter::Length] = 1024;
        ParameterChoice address;
        address[ModuleParameter::Address] = 9;
        ModuleState byte16;
        byte16[ModuleParameter::Type] = 1;
        byte16[ModuleParameter::Length] = 16;
        // Under frame, code 1 means 32 bytes; under byte, 32 bytes has the code 0x20. The length
        // is kept and the code is translated.
        QTest::newRow("frame 32 to byte keeps 32 bytes") << frameModule(1) << toByte << 1 << 0x20;
        // Frame code 2 means 64 bytes, which the byte type does not offer, so the change of type
        // is refused instead of picking another length.
        QTest::newRow("frame 64 to byte: no such length") << frameModule(2) << toByte << -1 << 0;
        QTest::newRow("byte 16 to frame: no such length") << byte16 << toFrame << -1 << 0;
        // 1024 bytes has the code 0x0A under frame; the next row asks for the same length under
        // byte and is refused.
        QTest::newRow("1024 under frame") << frameModule(1) << length1024 << 2 << 0x0A;
        QTest::newRow("1024 under byte") << byte16 << length1024 << -1 << 0;
        QTest::newRow("address only keeps the length code") << frameModule(9) << address << 2 << 9;
    }

    void choiceOnTopOfTheModule()
    {
        QFETCH(ModuleState, current);
        QFETCH(ParameterChoice, choice);
        QFETCH(int, typeCode);
        QFETCH(int, lengthCode);
        QString refusal;
        const std::optional<ModuleState> next = withChoice(current, choice, &refusal);
        QCOMPARE(next.has_value(), typeCode != -1);
        // Refused rows end here, so the 0 in their lengthCode column is not looked at.
        if (!next) {
            QVERIFY2(refusal.contains("does not exist under --type"), qPrintable(refusal));
            return;
        }
        QCOMPARE(int((*next)[ModuleParameter::Type]), typeCode);
        QCOMPARE(int((*next)[ModuleParameter::Length]), lengthCode);
        // The address comes from the choice if it gives one, otherwise from the module's current
        // state.
        QCOMPARE(int((*next)[ModuleParameter::Address]),
                 choice[ModuleParameter::Address].value_or(current[ModuleParameter::Address]));
    }

    // A code the tables do not hold (a changed byte, an unknown module) is
    // not written back unless the person gives the value.
    void unknownCodesKeptFromTheModuleAreRefused_data()
    {
        QTest::addColumn<int>("byte"); // of the reply, counted from 1
        QTest::addColumn<QString>("option");
        QTest::newRow("line baud rate") << 7 << "--line-baud";
        QTest::newRow("serial baud rate") << 8 << "--serial-baud";
        QTest::newRow("frequency") << 9 << "--frequency";
    }

    void unknownCodesKeptFromTheModuleAreRefused()
    {
        QFETCH(int, byte);
        QFETCH(QString, option);
        ModuleState current;
        // In the order of reply bytes 7, 8 and 9, so byte - 7 is the index: byte 8 picks the
        // serial baud rate.
        quint16* codes[] = {&current[ModuleParameter::LineBaud], &current[ModuleParameter::SerialBaud], &current[ModuleParameter::Frequency]};
        *codes[byte - 7] = 0x3F;
        ParameterChoice address;
        // The choice leaves the unknown code alone, so it would have to be carried over from the
        // module; that is what must be refused.
        address[ModuleParameter::Address] = 9;
        QString refusal;
        QVERIFY(!withChoice(current, address, &refusal));
        // The code is told in hex, together with the option that replaces it.
        QVERIFY2(refusal.contains("(code 3f) is unknown; give " + option), qPrintable(refusal));
    }

    void replyVerdicts_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("verdict");
        ModuleState unconfigured;
        unconfigured.configured = false;
        const QByteArray reply = readReplyFrame(ModuleState{});
        QByteArray corrupted = reply;
        // The last byte is not recomputed after this change.
        corrupted[14] = char(0x00);
        QTest::newRow("whole reply") << reply << int(ReplyVerdict::ReadReply);
        // Bytes after a whole reply do not alter the verdict.
        QTest::newRow("reply and more") << reply + "\x01" << int(ReplyVerdict::ReadReply);
        QTest::newRow("unconfigured") << readReplyFrame(unconfigured) << int(ReplyVerdict::Unconfigured);
        QTest::newRow("first half") << reply.left(17) << int(ReplyVerdict::Incomplete);
        // A correct beginning is judged incomplete, not wrong: more bytes may still come.
        QTest::newRow("two header bytes") << reply.left(2) << int(ReplyVerdict::Incomplete);
        QTest::newRow("garbage") << QByteArray("\x12\x34\x56") << int(ReplyVerdict::NotAReply);
        // The reply must start at the first byte; it is not searched for further on. The zero byte
        // is built by count because a C string would end at it.
        QTest::newRow("garbage, then the reply") << QByteArray(1, char(0x00)) + reply << int(ReplyVerdict::NotAReply);
        // What a module sends as its last byte is its own affair.
        QTest::newRow("a byte changed") << corrupted << int(ReplyVerdict::ReadReply);
        for (const char last : {'\x00', '\x16', '\xFF'}) {
            QByteArray other = reply;
            other.back() = last;
            // Without the quint8 cast a signed char 0xFF would be widened to a negative int and
            // printed as FFFFFFFF.
            QTest::addRow("last byte %02X", quint8(last)) << other << int(ReplyVerdict::ReadReply);
            other = readReplyFrame(unconfigured);
            other.back() = last;
            QTest::addRow("unconfigured, last byte %02X", quint8(last)) << other << int(ReplyVerdict::Unconfigured);
        }
        QByteArray thirtyFF = readReplyFrame(unconfigured);
        // Index 30 is the 31st byte. Thirty bytes FF alone do not make an unconfigured reply: what
        // follows them counts, except for the last byte.
        thirtyFF[30] = char(0x00);
        QTest::newRow("30 bytes FF, then another") << thirtyFF << int(ReplyVerdict::NotAReply);
        QTest::newRow("33 bytes") << reply.left(33) << int(ReplyVerdict::Incomplete);
    }

    void lastByteIsTheSumOrNot()
    {
        QByteArray reply = readReplyFrame(ModuleState{});
        QVERIFY(lastByteIsSum(reply));
        // Adding 1 modulo 256 always gives a different byte: 0xFF becomes 0x00.
        reply.back() = char(quint8(reply.back()) + 1);
        QVERIFY(!lastByteIsSum(reply));
    }

    void replyVerdicts()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, verdict);
        // Verdicts are compared as int, the form in which the table holds them, so the enum needs
        // no metatype declaration.
        QCOMPARE(int(judgeReadReply(received)), verdict);
    }

    void echoVerdicts()
    {
        const QByteArray request = writeRequestFrame(ModuleState{});
        QByteArray other = request;
        other[10] = char(0x02);
        QCOMPARE(judgeWriteEcho(request, request), ReplyVerdict::Echo);
        // A piece that matches the request so far is incomplete; a full-length answer with a
        // different byte is a wrong echo; bytes that do not begin like the request are no reply at
        // all.
        QCOMPARE(judgeWriteEcho(request.left(20), request), ReplyVerdict::Incomplete);
        QCOMPARE(judgeWriteEcho(other, request), ReplyVerdict::WrongEcho);
        QCOMPARE(judgeWriteEcho(QByteArray("\x91\x92"), request), ReplyVerdict::NotAReply);
    }
};

QTEST_GUILESS_MAIN(ParameterOptionsTest)
#include "test_parameter_options.moc"
