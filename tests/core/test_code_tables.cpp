/*
 * Checks two opposite conversions: a list text into a two-digit hex code, and a field of a hex
 * reply into the text shown for it. Fixed tables pin single cases, a round trip decodes a code and
 * encodes the text again, and random input checks the form of the results. Replies are hex text,
 * and a field is named by its first digit counted from 1, so byte n starts at digit 2n - 1: byte 5
 * at 9, byte 33 at 65. The tests share the helpers that build replies and put an encoder's answer
 * into one word, and keep no state between them.
 */
#include "wire/code_tables.h"
#include "support/random_text.h"
#include "support/test_seed.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <climits>
#include <functional>

namespace {

using Encoder = std::function<EncodedCode(const QString&)>;

// A list name that is not in the table gives an empty std::function, and calling that throws
// std::bad_function_call.
Encoder encoderOf(const QString& list)
{
    // The table is static because the random test alone asks for an encoder 20,000 times.
    static const QHash<QString, Encoder> encoders{
        {"Combo3", encodeLineBaud},   {"Combo4", encodePortBaud},     {"Combo5", encodeFrequency},
        {"Combo6", encodeByteLength}, {"Combo7", encodeFrameLength},
    };
    return encoders.value(list);
}

// One readable word for what an encoder gave: the code, "unchanged" or "refused".
QString outcome(const EncodedCode& encoded)
{
    // Unchanged and Refused must come without a code. If one does carry a code, the word says so
    // and no longer matches the expected "unchanged" or "refused".
    switch (encoded.kind) {
    case EncodedCode::Kind::Code:
        return encoded.code;
    case EncodedCode::Kind::Unchanged:
        return encoded.code.isEmpty() ? "unchanged" : "unchanged with code " + encoded.code;
    case EncodedCode::Kind::Refused:
        return encoded.code.isEmpty() ? "refused" : "refused with code " + encoded.code;
    }
    // Reached only when the kind holds a value outside the three cases above.
    return "?";
}

// A 34-byte read reply: header E1E2E3E4, then bytes 5 to 11 as given, zeros,
// and the hardware number and software version at bytes 32 and 33.
QString replyWith(const QString& bytes5to11, const QString& hardware = "00", const QString& software = "00")
{
    // The digits add up to 8 + 14 + 40 + 2 + 2 + 2 = 68, which is 34 bytes. The forty zeros are
    // bytes 12 to 31, so the length of bytes5to11 must be 14 digits or the last fields move.
    return "E1E2E3E4" + bytes5to11 + QString("00").repeated(20) + hardware + software + "00";
}

// Bytes 5 to 11 with one code put at the byte of a field.
QString fieldsWith(int start, const QString& code, const QString& type = "01")
{
    QString fields = type + QString("00").repeated(6);
    // The start counts from the beginning of the whole reply, where this text begins at digit 9.
    // Start 13 therefore becomes index 4, the third byte here. A two-digit code keeps the length
    // at 14.
    fields.replace(start - 9, 2, code);
    return fields;
}

QString twoDigits(int code)
{
    // Code 10 becomes "a", then "A", then "0A", the same upper-case form that the encoders give.
    return QString::number(code, 16).toUpper().rightJustified(2, u'0');
}

} // namespace

// Each _data slot fills the table for the slot of the same name, which then runs once per row; the
// two random tests have no table and loop by themselves.
class CodeTablesTest : public QObject {
    Q_OBJECT

private slots:
    void encodesListTexts_data();
    void encodesListTexts();
    void decodesFields_data();
    void decodesFields();
    void decodedTextsEncodeBack_data();
    void decodedTextsEncodeBack();
    void randomListTextsAreHandled();
    void randomRepliesAreDecoded();
};

void CodeTablesTest::encodesListTexts_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The line baud code is the number of hundreds: 300 gives 03. 25600 would need 256, more than
    // one byte holds, so it is refused, while a text without a number counts as 0.
    QTest::newRow("300Bps") << "Combo3" << "300Bps" << "03";
    QTest::newRow("600Bps") << "Combo3" << "600Bps" << "06";
    QTest::newRow("000Bps") << "Combo3" << "000Bps" << "00";
    QTest::newRow("no number in line baud") << "Combo3" << "abcdefBps" << "00";
    QTest::newRow("line baud above 255") << "Combo3" << "25600Bps" << "refused";
    QTest::newRow("negative line baud") << "Combo3" << "-100Bps" << "refused";
    // The port baud code is a position in a short table, not a computed value. A rate that is
    // missing from it, such as 19200, is reported as unchanged rather than refused.
    QTest::newRow("9600Bps") << "Combo4" << "9600Bps" << "04";
    QTest::newRow("1200Bps") << "Combo4" << "1200Bps" << "01";
    QTest::newRow("19200Bps") << "Combo4" << "19200Bps" << "unchanged";
    QTest::newRow("9600.0Bps") << "Combo4" << "9600.0Bps" << "04";
    // The frequency is compared as a number, so 170.0 and 170 give the same code, and the unit may
    // be spelled KHz or kHz.
    QTest::newRow("202.9KHz") << "Combo5" << "202.9KHz" << "01";
    QTest::newRow("170.0KHz") << "Combo5" << "170.0KHz" << "02";
    QTest::newRow("170KHz") << "Combo5" << "170KHz" << "02";
    QTest::newRow("140.2KHz") << "Combo5" << "140.2KHz" << "03";
    QTest::newRow("113.2KHz") << "Combo5" << "113.2KHz" << "04";
    QTest::newRow("88.5kHz") << "Combo5" << "88.5kHz" << "05";
    QTest::newRow("88.5KHz") << "Combo5" << "88.5KHz" << "05";
    QTest::newRow("65.8kHz") << "Combo5" << "65.8kHz" << "06";
    // A difference of 0.00001 is already enough to miss the table entry.
    QTest::newRow("near but not 202.9") << "Combo5" << "202.90001KHz" << "unchanged";
    // In this list the code is the byte count itself in hex, so 32 gives 20 and 255 gives FF, the
    // largest count that fits.
    QTest::newRow("8 bytes") << "Combo6" << QStringLiteral("8个字节") << "08";
    QTest::newRow("32 bytes by byte") << "Combo6" << QStringLiteral("32个字节") << "20";
    QTest::newRow("255 bytes") << "Combo6" << QStringLiteral("255个字节") << "FF";
    QTest::newRow("300 bytes") << "Combo6" << QStringLiteral("300个字节") << "refused";
    QTest::newRow("-1 bytes") << "Combo6" << QStringLiteral("-1个字节") << "refused";
    // The number is rounded before its sign matters: -0.3 becomes 0 and passes, where -1 is
    // refused.
    QTest::newRow("-0.3 bytes") << "Combo6" << QStringLiteral("-0.3个字节") << "00";
    // The same text has another code in this list: 32 bytes is 20 as a count in Combo6, but entry
    // 01 here.
    QTest::newRow("32 bytes by frame") << "Combo7" << QStringLiteral("32个字节") << "01";
    QTest::newRow("512 bytes by frame") << "Combo7" << QStringLiteral("512个字节") << "09";
    QTest::newRow("1024 bytes by frame") << "Combo7" << QStringLiteral("1024个字节") << "unchanged";
    QTest::newRow("33 bytes by frame") << "Combo7" << QStringLiteral("33个字节") << "unchanged";

    // Texts no longer than the unit leave nothing to read: the number is 0.
    const QStringList shortTexts{"", "5", "<NO>", "Bps"};
    // Combo3 and Combo6 compute their code, so the number 0 gives 00. The other three look the
    // number up and have no entry for 0. Even "5" counts as 0, since it is no longer than the
    // unit.
    const QHash<QString, QString> shortOutcome{{"Combo3", "00"},        {"Combo4", "unchanged"},
                                               {"Combo5", "unchanged"}, {"Combo6", "00"},
                                               {"Combo7", "unchanged"}};
    // The braces hold C strings, so each turn builds its own QString by value.
    for (const QString list : {"Combo3", "Combo4", "Combo5", "Combo6", "Combo7"}) {
        for (const QString& text : shortTexts)
            QTest::addRow("%s short \"%s\"", qPrintable(list), qPrintable(text)) << list << text << shortOutcome[list];
    }
}

void CodeTablesTest::encodesListTexts()
{
    QFETCH(QString, list);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(outcome(encoderOf(list)(text)), expected);
}

void CodeTablesTest::decodesFields_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");

    // Read in order, the bytes are type 02, length 01, line baud 03, port baud 01, frequency 04
    // and address 0001. The hardware number 12 is 18 in decimal and the version FF is 255.
    const QString sample = replyWith("02010301040001", "12", "FF");
    QTest::newRow("type") << sample << 9 << 2 << QStringLiteral("定帧");
    // The type byte decides how the length byte is read. Under type 02 it is a table entry, so 01
    // means 32 bytes; under type 01 it is the count itself, so 20 in hex means 32 bytes.
    QTest::newRow("frame length") << sample << 11 << 2 << QStringLiteral("32个字节");
    QTest::newRow("line baud") << sample << 13 << 2 << "300Bps";
    QTest::newRow("port baud") << sample << 15 << 2 << "1200Bps";
    QTest::newRow("frequency") << sample << 17 << 2 << "113.2KHz";
    QTest::newRow("address") << sample << 19 << 4 << "1";
    // The address takes its two bytes whatever length is asked for, even 0.
    QTest::newRow("address ignores length") << sample << 19 << 0 << "1";
    QTest::newRow("hardware number") << sample << 63 << 2 << "18";
    QTest::newRow("software version") << sample << 65 << 2 << "255";
    // Four digits from here are "0103", which is not an entry of the length table, so the text is
    // empty.
    QTest::newRow("type read with the length's own length") << sample << 11 << 4 << "";

    QTest::newRow("byte length 20") << replyWith("01200000000000") << 11 << 2 << QStringLiteral("32个字节");
    QTest::newRow("byte length 00") << replyWith("01000000000000") << 11 << 2 << QStringLiteral("0个字节");
    // 0A is the last entry of the table; 0B and 00 lie outside it and give an empty text.
    QTest::newRow("frame length 0A") << replyWith("020A0000000000") << 11 << 2 << QStringLiteral("1024个字节");
    QTest::newRow("frame length 0B") << replyWith("020B0000000000") << 11 << 2 << "";
    QTest::newRow("frame length 00") << replyWith("02000000000000") << 11 << 2 << "";
    QTest::newRow("type 03") << replyWith("03010000000000") << 9 << 2 << "";
    QTest::newRow("length under type 03") << replyWith("03010000000000") << 11 << 2 << "";
    QTest::newRow("line baud 00") << replyWith("01000000000000") << 13 << 2 << "000Bps";
    // The line baud is read from the leading decimal digits of the code: 1A counts as 1 and gives
    // 100, 0A counts as 0 and gives 000.
    QTest::newRow("line baud 1A") << replyWith("0100" "1A00000000") << 13 << 2 << "100Bps";
    QTest::newRow("line baud 0A") << replyWith("0100" "0A00000000") << 13 << 2 << "000Bps";
    QTest::newRow("port baud 04") << replyWith("010000" "0400000000") << 15 << 2 << "9600Bps";
    QTest::newRow("port baud 00") << replyWith("01000000000000") << 15 << 2 << "";
    // Reading stops at the A, so the code counts as 1 and gives the first rate.
    QTest::newRow("port baud 1A, leading digit") << replyWith("010000" "1A00000000") << 15 << 2 << "1200Bps";
    QTest::newRow("frequency 02") << replyWith("01000000" "02000000") << 17 << 2 << "170KHz";
    QTest::newRow("frequency 05") << replyWith("01000000" "05000000") << 17 << 2 << "88.5KHz";
    QTest::newRow("frequency 07") << replyWith("01000000" "07000000") << 17 << 2 << "";
    QTest::newRow("address 0000") << replyWith("01000000000000") << 19 << 4 << "0";
    // The high byte comes first: 01 00 is 1 * 256 + 0.
    QTest::newRow("address 0100") << replyWith("01000000000100") << 19 << 4 << "256";
    QTest::newRow("address FFFF") << replyWith("0100000000FFFF") << 19 << 4 << "65535";
    // A start that is not the first digit of a known field gives an empty text, also when it lies
    // inside the reply.
    QTest::newRow("other start") << sample << 10 << 2 << "";
    QTest::newRow("start 0") << sample << 0 << 2 << "";
    QTest::newRow("negative start") << sample << -9 << 2 << "";
    // The sum of start and length does not fit in an int here; the answer must still be an empty
    // text.
    QTest::newRow("start far beyond") << sample << INT_MAX << INT_MAX << "";
    QTest::newRow("negative length") << sample << 9 << -1 << "";
    // A length past the end takes what is left, "FF00", which is 65280.
    QTest::newRow("length beyond the reply") << sample << 65 << INT_MAX << "65280";

    // An incomplete reply decodes its missing fields as the code 00 would.
    QTest::newRow("header only, type") << "E1E2E3E4" << 9 << 2 << "";
    QTest::newRow("header only, line baud") << "E1E2E3E4" << 13 << 2 << "000Bps";
    QTest::newRow("header only, address") << "E1E2E3E4" << 19 << 4 << "0";
    QTest::newRow("empty, version") << "" << 65 << 2 << "0";
    QTest::newRow("half a field") << "E1E2E3E40" << 9 << 2 << "";

    QTest::newRow("not hex, type") << "E1E2E3E4ZZ" << 9 << 2 << "";
    // Digits that are not hex count as 0 for the byte length, but give an empty text for the
    // version below.
    QTest::newRow("not hex, byte length") << "E1E2E3E401ZZ" << 11 << 2 << QStringLiteral("0个字节");
    QTest::newRow("not hex, version") << replyWith("01000000000000", "00", "ZZ") << 65 << 2 << "";
}

void CodeTablesTest::decodesFields()
{
    QFETCH(QString, reply);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, text);
    QCOMPARE(decodeField(reply, start, length), text);
}

void CodeTablesTest::decodedTextsEncodeBack_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("expected");

    // Adds one row per code from firstCode to lastCode. The code is put into an otherwise zero
    // reply and is also the expected result, because decoding and encoding must cancel out.
    const auto addRows = [](const char* list, int start, int firstCode, int lastCode, const QString& type) {
        for (int code = firstCode; code <= lastCode; ++code) {
            const QString digits = twoDigits(code);
            QTest::addRow("%s %s", list, qPrintable(digits))
                << list << replyWith(fieldsWith(start, digits, type)) << start << digits;
        }
    };
    // The byte length has a text for each of the 256 values of its byte, so the whole range must
    // come back.
    addRows("Combo6", 11, 0x00, 0xFF, "01");
    // Type 02 is needed here, because under type 01 the same byte would be read as a plain count.
    addRows("Combo7", 11, 0x01, 0x09, "02");
    // Codes with a letter would not come back: 0A decodes to 000Bps, and that encodes to 00.
    addRows("Combo3", 13, 0x00, 0x06, "01");
    addRows("Combo4", 15, 0x01, 0x04, "01");
    addRows("Combo5", 17, 0x01, 0x06, "01");
    // This entry works in one direction only: 0A decodes to 1024 bytes, but the encoder has no
    // code for that text.
    QTest::newRow("Combo7 0A") << "Combo7" << replyWith(fieldsWith(11, "0A", "02")) << 11 << "unchanged";
}

void CodeTablesTest::decodedTextsEncodeBack()
{
    QFETCH(QString, list);
    QFETCH(QString, reply);
    QFETCH(int, start);
    QFETCH(QString, expected);
    const QString decoded = decodeField(reply, start, 2);
    // An empty text encodes to 00 in Combo3 and Combo6, so without this check the rows for code 00
    // could pass although nothing was decoded.
    QVERIFY(!decoded.isEmpty());
    QCOMPARE(outcome(encoderOf(list)(decoded)), expected);
}

namespace {

// Gives 0 to 79 characters, where a whole reply has 68, so replies cut short, replies that are too
// long and odd digit counts all can occur.
QString randomReply(QRandomGenerator& random)
{
    QString reply;
    const int length = random.bounded(0, 80);
    for (int i = 0; i < length; ++i) {
        // About one character in twenty is an arbitrary UTF-16 unit, few enough that many fields
        // still hold real hex digits.
        if (random.bounded(20) == 0)
            reply += QChar(char16_t(random.bounded(0x10000)));
        else
            reply += QStringLiteral("0123456789ABCDEF").at(random.bounded(16));
    }
    return reply;
}

} // namespace

void CodeTablesTest::randomListTextsAreHandled()
{
    static const QRegularExpression twoHexDigits("^[0-9A-F]{2}$");
    QRandomGenerator random = seededRandom(4242);
    for (int i = 0; i < 4000; ++i) {
        const QString text = randomListText(random);
        for (const QString list : {"Combo3", "Combo4", "Combo5", "Combo6", "Combo7"}) {
            const EncodedCode encoded = encoderOf(list)(text);
            // A code must be two upper-case hex digits, and any other kind must leave the code
            // empty. The message names the list and the text, as the row name does in the table
            // tests.
            if (encoded.kind == EncodedCode::Kind::Code)
                QVERIFY2(twoHexDigits.match(encoded.code).hasMatch(), qPrintable(list + ": " + text));
            else
                QVERIFY2(encoded.code.isEmpty(), qPrintable(list + ": " + text));
        }
    }
}

void CodeTablesTest::randomRepliesAreDecoded()
{
    static const int fieldStarts[] = {9, 11, 13, 15, 17, 19, 63, 65};
    QRandomGenerator random = seededRandom(1717);
    for (int i = 0; i < 5000; ++i) {
        const QString reply = randomReply(random);
        // Half of the starts are real field starts. Drawn from -5 to 89 alone, one of these eight
        // would turn up in only about 8 of 95 tries, and most calls would end at the unknown
        // start.
        const bool knownStart = random.bounded(2) == 0;
        const int start = knownStart ? fieldStarts[random.bounded(int(std::size(fieldStarts)))]
                                     : random.bounded(-5, 90);
        const int length = random.bounded(-5, 90);
        const QString text = decodeField(reply, start, length);
        // The type is the one field whose text is checked here, as it has just two possible
        // values. For the other starts the call only has to return.
        if (start == 9)
            QVERIFY(text.isEmpty() || text == QStringLiteral("定长") || text == QStringLiteral("定帧"));
    }
}

QTEST_GUILESS_MAIN(CodeTablesTest)
#include "test_code_tables.moc"
