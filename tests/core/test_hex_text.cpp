/*
 * Checks the helpers that turn hex text into decimal text, byte sums, checksums, spaced text and
 * byte buffers, and numbers into two hex digits. They build on one another in meaning: the
 * checksum is the byte sum modulo 256 in two digits, and turning a buffer back into hex gives the
 * text it was filled from when that text is upper-case hex of exactly its size. Tables pin the
 * edge cases, above all odd digit counts, characters that are not hex and numbers beyond a limit.
 * A last test feeds random text to the same functions and checks sizes, bounds and character sets
 * instead of exact values.
 */
#include "wire/hex_text.h"
#include "support/test_seed.h"

#include <QRandomGenerator>
#include <QtTest>

// No data members are shared, so the tests and their rows can run alone or in another order.
class HexTextTest : public QObject {
    Q_OBJECT

private slots:
    void hexToDecimalText_data();
    void hexToDecimalText();
    void byteSum_data();
    void byteSum();
    void byteSumOfLongTextDoesNotWrap();
    void checksumOfFrame_data();
    void checksumOfFrame();
    void numberToTwoDigits_data();
    void numberToTwoDigits();
    void spacesPairs_data();
    void spacesPairs();
    void buildsFrameBuffer_data();
    void buildsFrameBuffer();
    void bytesToHexText();
    void randomTextsAreHandled();
};

void HexTextTest::hexToDecimalText_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("decimal");

    QTest::newRow("FF") << "FF" << "255";
    QTest::newRow("ff") << "ff" << "255";
    QTest::newRow("0A") << "0A" << "10";
    QTest::newRow("E1") << "E1" << "225";
    QTest::newRow("00") << "00" << "0";
    // An empty text is the number 0, while a text with a wrong character gives an empty result, so
    // the two can be told apart.
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("1G") << "1G" << "";
    // QString's own number parsing would skip a leading blank and accept a sign; here both make
    // the text invalid.
    QTest::newRow("leading blank") << " 1" << "";
    QTest::newRow("sign") << "-1" << "";
    QTest::newRow("full-width digits") << QStringLiteral("ＦＦ") << "";
    QTest::newRow("leading zeros") << "0000000000000000000001" << "1";
    QTest::newRow("64 bits") << "FFFFFFFFFFFFFFFF" << "18446744073709551615";
    // This is one more than the largest unsigned 64-bit value, so the conversion cannot go through
    // a 64-bit integer.
    QTest::newRow("beyond 64 bits") << "10000000000000000" << "18446744073709551616";
    // The value is 2^53 + 1, the first whole number a double cannot hold; through a double it
    // would end in 992.
    QTest::newRow("beyond double precision") << "20000000000001" << "9007199254740993";
    QTest::newRow("128 bits") << "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"
                              << "340282366920938463463374607431768211455";
}

void HexTextTest::hexToDecimalText()
{
    QFETCH(QString, hex);
    QFETCH(QString, decimal);
    QCOMPARE(Hex2Dec(hex), decimal);
}

void HexTextTest::byteSum_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("sum");

    // In decimal the bytes are 145 + 146 + 147 + 148 = 586.
    QTest::newRow("read header") << "91929394" << 586;
    QTest::newRow("read request 1") << "919293940101" << 588;
    QTest::newRow("write header") << "E1E2E3E4" << 906;
    QTest::newRow("lower case") << "e1e2e3e4" << 906;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("lone digit") << "F" << 15;
    // Digits are paired from the left and a lone last digit counts by its own value: 255 + 15 =
    // 270.
    QTest::newRow("lone last digit") << "FFF" << 270;
    QTest::newRow("pair not hex") << "GG01" << 1;
    // One wrong digit makes its whole pair count as 0. The 1 of "1G" adds nothing, and only the 01
    // after it does.
    QTest::newRow("half a pair not hex") << "1G01" << 1;
}

void HexTextTest::byteSum()
{
    QFETCH(QString, hex);
    QFETCH(int, sum);
    QCOMPARE(Chnums(hex), sum);
}

void HexTextTest::byteSumOfLongTextDoesNotWrap()
{
    // The sum is 51,000,000, far beyond 16 bits but well within an int.
    const QString hex = QString("FF").repeated(200000);
    QCOMPARE(Chnums(hex), 200000 * 255);
    QCOMPARE(checksumDigits(hex), QString::number(200000 * 255 % 256, 16).toUpper().rightJustified(2, u'0'));
}

void HexTextTest::checksumOfFrame_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("checksum");

    // The sum 588 is 2 * 256 + 76, and 76 is 4C.
    QTest::newRow("read request 1") << "919293940101" << "4C";
    QTest::newRow("write header") << "E1E2E3E4" << "8A";
    // The header sums to 906 and 76 in hex adds 118, which makes 1024 = 4 * 256, so nothing
    // remains.
    QTest::newRow("sum a multiple of 256") << "E1E2E3E476" << "00";
    QTest::newRow("sum below 16 keeps two digits") << "05" << "05";
    QTest::newRow("empty") << "" << "00";
}

void HexTextTest::checksumOfFrame()
{
    QFETCH(QString, frame);
    QFETCH(QString, checksum);
    QCOMPARE(::checksumDigits(frame), checksum);
}

void HexTextTest::numberToTwoDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("digits");

    QTest::newRow("5") << "5" << true << "05";
    QTest::newRow("15") << "15" << true << "0F";
    QTest::newRow("16") << "16" << true << "10";
    QTest::newRow("255") << "255" << true << "FF";
    QTest::newRow("255.0") << "255.0" << true << "FF";
    QTest::newRow("256") << "256" << false << "";
    // Refused although it would round to 255: a value above the upper limit is not saved by
    // rounding.
    QTest::newRow("just above 255") << "255.4" << false << "";
    // A text without a number counts as 0 and is accepted; refusal is kept for numbers out of
    // range.
    QTest::newRow("not a number") << "abc" << true << "00";
    QTest::newRow("empty") << "" << true << "00";
    QTest::newRow("hex") << "&H1F" << true << "1F";
    QTest::newRow("hex above 255") << "&H100" << false << "";
    // Halves go to the even neighbour: 2.5 becomes 2, and 15.5 becomes 16, which is 10 in hex.
    QTest::newRow("2.5 to even") << "2.5" << true << "02";
    QTest::newRow("15.5 to even") << "15.5" << true << "10";
    QTest::newRow("254.6") << "254.6" << true << "FF";
    // Leading blanks are skipped and reading ends at the first character that cannot belong to the
    // number.
    QTest::newRow("blanks and unit") << "  7个字节" << true << "07";
    QTest::newRow("-0.3 rounds to zero") << "-0.3" << true << "00";
    // At the lower end the rounded value decides: -0.5 goes to the even neighbour 0 and passes,
    // -0.6 goes to -1 and is refused.
    QTest::newRow("-0.5 rounds to zero") << "-0.5" << true << "00";
    QTest::newRow("-0.6") << "-0.6" << false << "";
    QTest::newRow("-1") << "-1" << false << "";
    // Four hundred nines exceed the range of a double, and such a text must still be refused
    // rather than turned into some code.
    QTest::newRow("huge") << QString(400, u'9') << false << "";
    QTest::newRow("huge negative") << "-" + QString(400, u'9') << false << "";
}

void HexTextTest::numberToTwoDigits()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, digits);
    const std::optional<QString> result = add0Digits(text);
    QCOMPARE(result.has_value(), accepted);
    // A refused text has no value, and the optional may be read only when it holds one.
    if (accepted)
        QCOMPARE(*result, digits);
}

void HexTextTest::spacesPairs_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("spaced");

    // A blank follows each group, the last one included, so the result ends in a blank.
    QTest::newRow("pairs") << "9192" << "91 92 ";
    QTest::newRow("odd length") << "E1E" << "E1 E ";
    QTest::newRow("one digit") << "A" << "A ";
    QTest::newRow("empty") << "" << "";
}

void HexTextTest::spacesPairs()
{
    QFETCH(QString, hex);
    QFETCH(QString, spaced);
    QCOMPARE(addspace(hex), spaced);
}

void HexTextTest::buildsFrameBuffer_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("bytes");

    // The buffer has the size asked for, and bytes the text does not reach stay zero.
    QTest::newRow("short write request") << "E1E2" << 32
                                         << QByteArray::fromHex("E1E2") + QByteArray(30, '\0');
    QTest::newRow("read request") << "91929394010150" << 7 << QByteArray::fromHex("91929394010150");
    QTest::newRow("lower case") << "e1" << 2 << QByteArray::fromHex("E100");
    // With an odd digit count, these rows agree with half the count rounded to the even neighbour:
    // 13 digits fill 6 bytes, 15 fill 8 and one fills none. So the last F of the 15-digit row
    // becomes 0F, while a lone F is dropped.
    QTest::newRow("13 digits fill 6") << "0102030405060" << 8 << QByteArray::fromHex("0102030405060000");
    QTest::newRow("15 digits fill 8") << "010203040506070" << 8 << QByteArray::fromHex("0102030405060700");
    QTest::newRow("15 digits, last alone") << "01020304050607F" << 8 << QByteArray::fromHex("010203040506070F");
    QTest::newRow("one digit fills none") << "F" << 2 << QByteArray(2, '\0');
    // A pair that is not hex becomes a zero byte and keeps its place, so the bytes after it do not
    // move.
    QTest::newRow("pair not hex") << "ZZ01" << 2 << QByteArray::fromHex("0001");
    QTest::newRow("pairs beyond buffer dropped") << "010203" << 2 << QByteArray::fromHex("0102");
    QTest::newRow("no buffer") << "0102" << 0 << QByteArray();
    QTest::newRow("negative size") << "0102" << -5 << QByteArray();
}

void HexTextTest::buildsFrameBuffer()
{
    QFETCH(QString, hex);
    QFETCH(int, size);
    QFETCH(QByteArray, bytes);
    QCOMPARE(frameBuffer(hex, size), bytes);
}

void HexTextTest::bytesToHexText()
{
    QCOMPARE(bytesToHex(QByteArray::fromHex("000AFFe1")), QString("000AFFE1"));
    QCOMPARE(bytesToHex(QByteArray()), QString());
    // 4 + 28 bytes fill the buffer exactly, so no padding is added and the text must come back
    // unchanged.
    const QString request = "E1E2E3E4" + QString("00").repeated(28);
    QCOMPARE(bytesToHex(frameBuffer(request, 32)), request);
}

// Any code unit, lone surrogates included, mixed with hex digits.
static QString randomHexishText(QRandomGenerator& random)
{
    QString text;
    const int length = random.bounded(0, 80);
    for (int i = 0; i < length; ++i) {
        // About one character in four is an arbitrary UTF-16 unit; the others come from a string
        // of 10 + 6 + 6 = 22 digits, which the bound of the index must match.
        if (random.bounded(4) == 0)
            text += QChar(char16_t(random.bounded(0x10000)));
        else
            text += QStringLiteral("0123456789ABCDEFabcdef").at(random.bounded(22));
    }
    return text;
}

void HexTextTest::randomTextsAreHandled()
{
    QRandomGenerator random = seededRandom(77);
    for (int i = 0; i < 5000; ++i) {
        const QString text = randomHexishText(random);
        const QString decimal = Hex2Dec(text);
        QVERIFY(decimal.isEmpty() || decimal.toStdString().find_first_not_of("0123456789") == std::string::npos);
        // There are at most (size + 1) / 2 groups, and a group adds at most 255.
        QVERIFY(Chnums(text) <= 255 * (text.size() + 1) / 2);
        QCOMPARE(checksumDigits(text).size(), 2);
        // One blank is added per group begun: three characters make two groups and give a size of
        // 5.
        QCOMPARE(addspace(text).size(), text.size() + (text.size() + 1) / 2);
        QCOMPARE(frameBuffer(text, 32).size(), 32);
        // The result is not looked at, since random text may be accepted or refused; the call only
        // has to return.
        add0Digits(text);
    }
}

QTEST_GUILESS_MAIN(HexTextTest)
#include "test_hex_text.moc"
