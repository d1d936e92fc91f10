// Number reading, hex text, checksum and code-table helpers on arbitrary input.

#include "fuzz_check.h"

#include "wire/code_tables.h"
#include "wire/hex_text.h"
#include "text/number_reading.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QRegularExpression>
#include <QSet>

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

// The pattern ends in \z because $ would also accept a trailing line feed. Empty text passes, so
// callers that need digits check the size as well.
bool isUpperHex(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F]*\\z"));
    return pattern.match(text).hasMatch();
}

// Empty text counts as hex, and checkHexText() accordingly expects it to read as 0.
bool isHex(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]*\\z"));
    return pattern.match(text).hasMatch();
}

// Plain decimal text: digits, no sign, no leading zero except "0" itself.
bool isDecimalText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(0|[1-9][0-9]*)\\z"));
    return pattern.match(text).hasMatch();
}

// The number at the start of a text, read with the C library as a second
// opinion; nothing for texts too long to compare exactly.
std::optional<double> referenceNumber(const QString& text)
{
    static const QRegularExpression hexPattern(QStringLiteral("^[ \\t\\r\\n]*&[Hh]([0-9A-Fa-f]*)"));
    static const QRegularExpression decimalPattern(
        QStringLiteral("^[ \\t\\r\\n]*([+-]?)([0-9]*)(\\.[0-9]*)?"));
    const QRegularExpressionMatch hex = hexPattern.match(text);
    if (hex.hasMatch()) {
        const QString digits = hex.captured(1);
        // 13 hex digits are 52 bits, which a double holds exactly; longer texts could differ by
        // rounding alone.
        if (digits.size() > 13)
            return std::nullopt;
        // The prefix without digits, "&H", reads as 0.
        return digits.isEmpty() ? 0.0 : double(digits.toLongLong(nullptr, 16));
    }
    const QRegularExpressionMatch decimal = decimalPattern.match(text);
    // Every part of the pattern is optional, so it matches any text. Exponents are not part of it:
    // "1e5" gives 1.
    const QByteArray number =
        (decimal.captured(1) + decimal.captured(2) + decimal.captured(3)).toLatin1();
    // No digits at all, as in "", "-" or "+.", means 0. A text such as ".5" has a longer third
    // part and goes on to strtod.
    if (decimal.captured(2).isEmpty() && decimal.captured(3).size() <= 1)
        return 0.0;
    return std::strtod(number.constData(), nullptr);
}

void checkReadNumber(const QString& text)
{
    const double value = readNumber(text);
    // Comes before the comparison, so it also covers texts too long for a reference value.
    FUZZ_CHECK(!std::isnan(value), shown(text));
    const std::optional<double> expected = referenceNumber(text);
    if (!expected)
        return;
    // A fraction too small for a normal double may read as 0.
    const bool tiny = std::fabs(*expected) < DBL_MIN;
    FUZZ_CHECK(value == *expected || (tiny && value == 0),
               shown(text) + QStringLiteral(" read %1, expected %2").arg(value).arg(*expected));
}

void checkRounding(double value)
{
    const qint64 rounded = roundHalfEven(value);
    // NaN has no nearest integer; 0 is the result required for it.
    if (std::isnan(value)) {
        FUZZ_CHECK(rounded == 0, QString::number(value));
        return;
    }
    if (std::fabs(value) >= 4e18)
        return; // clamped or beyond exact integer steps
    const double distance = std::fabs(double(rounded) - value);
    FUZZ_CHECK(distance <= 0.5, QString::number(value, 'g', 17));
    // Only a tie has a distance of exactly 0.5, and it must go to the even neighbour: 2.5 to 2,
    // 3.5 to 4.
    if (distance == 0.5)
        FUZZ_CHECK(rounded % 2 == 0, QString::number(value, 'g', 17));
}

// Sum of the pairs of a hex text, the lone last digit alone.
qint64 pairSum(const QString& hex)
{
    // "ABC" gives AB + C, that is 171 + 12 = 183. An empty text gives 0.
    qint64 sum = 0;
    for (qsizetype at = 0; at < hex.size(); at += 2)
        sum += hex.mid(at, 2).toInt(nullptr, 16);
    return sum;
}

// The checksum must be two upper-case digits for any text. The remaining checks split: text that
// is not hex must give an empty decimal and the number 0, while hex text is compared with values
// worked out here.
void checkHexText(const QString& text)
{
    const QString decimal = Hex2Dec(text);
    const int sum = Chnums(text);
    const QString checksum = checksumDigits(text);
    FUZZ_CHECK(sum >= 0, shown(text));
    FUZZ_CHECK(checksum.size() == 2 && isUpperHex(checksum), shown(text) + u' ' + checksum);
    if (!isHex(text)) {
        FUZZ_CHECK(decimal.isEmpty(), shown(text) + u' ' + decimal);
        FUZZ_CHECK(hexNumber(text) == 0, shown(text));
        return;
    }
    FUZZ_CHECK(isDecimalText(decimal), shown(text) + u' ' + decimal);
    // Up to 13 digits the value fits both a qint64 and, exactly, a double, so equality can be
    // demanded of both readings.
    if (text.size() <= 13) {
        const qint64 value = text.isEmpty() ? 0 : text.toLongLong(nullptr, 16);
        FUZZ_CHECK(decimal == QString::number(value), shown(text) + u' ' + decimal);
        FUZZ_CHECK(hexNumber(text) == double(value), shown(text));
    }
    const qint64 expectedSum = pairSum(text);
    FUZZ_CHECK(sum == expectedSum, shown(text) + QStringLiteral(" sum %1").arg(sum));
    // The checksum is the low byte of the sum: "FFFF" adds up to 510, and 510 % 256 = 254 is "FE".
    FUZZ_CHECK(checksum.toInt(nullptr, 16) == expectedSum % 256, shown(text) + u' ' + checksum);
}

void checkAdd0(const QString& text)
{
    const std::optional<QString> digits = add0Digits(text);
    const double value = readNumber(text);
    if (!digits) {
        // A refusal is allowed only above 255 or when the rounded value is negative. The text
        // "-0.5" rounds to 0 and so must give digits, whereas "255.4" may be refused, or else must
        // give "FF".
        FUZZ_CHECK(value > 255 || roundHalfEven(value) < 0, shown(text));
        return;
    }
    FUZZ_CHECK(digits->size() == 2 && isUpperHex(*digits), shown(text) + u' ' + *digits);
    FUZZ_CHECK(digits->toInt(nullptr, 16) == roundHalfEven(value), shown(text) + u' ' + *digits);
}

void checkSpacing(const QString& text)
{
    const QString spaced = addspace(text);
    // One space follows each pair and also a lone last digit: "ABC" becomes "AB C ", which is 3 +
    // (3 + 1) / 2 = 5 characters.
    FUZZ_CHECK(spaced.size() == text.size() + (text.size() + 1) / 2, shown(text));
    QString unspaced;
    for (qsizetype at = 0; at < spaced.size(); at += 3) {
        FUZZ_CHECK(spaced.endsWith(u' '), shown(text));
        // Takes the space off each group of three; the last group may be just a digit and its
        // space.
        unspaced += spaced.mid(at, 3).chopped(1);
    }
    FUZZ_CHECK(unspaced == text, shown(text) + u' ' + shown(spaced));
}

void checkBuffers(const QString& text, const QByteArray& bytes, int bufferSize)
{
    const QByteArray buffer = frameBuffer(text, bufferSize);
    // A negative size must give an empty buffer rather than fail.
    FUZZ_CHECK(buffer.size() == std::max(bufferSize, 0), shown(text));
    if (isHex(text) && text.size() % 2 == 0) {
        // The text may be longer or shorter than the buffer. "AABB" in one byte leaves AA; in four
        // bytes it gives AA BB followed by two zero bytes, which the count below verifies.
        const QByteArray expected = QByteArray::fromHex(text.toLatin1()).left(buffer.size());
        FUZZ_CHECK(buffer.startsWith(expected), shown(text));
        FUZZ_CHECK(buffer.mid(expected.size()).count('\0') == buffer.size() - expected.size(),
                   shown(text));
    }

    const QString hex = bytesToHex(bytes);
    FUZZ_CHECK(hex.size() == 2 * bytes.size() && isUpperHex(hex), shown(hex));
    FUZZ_CHECK(QByteArray::fromHex(hex.toLatin1()) == bytes, shown(hex));
    // With a buffer of exactly the right size, bytes to hex and back must lose nothing.
    FUZZ_CHECK(frameBuffer(hex, int(bytes.size())) == bytes, shown(hex));
}

// What each field of a reply may decode to.
bool isDecodedText(int start, const QString& text, bool hexReply)
{
    static const QSet<QString> types{QString(), QStringLiteral("定长"), QStringLiteral("定帧")};
    static const QSet<QString> portBauds{QString(), QStringLiteral("1200Bps"), QStringLiteral("2400Bps"),
                                         QStringLiteral("4800Bps"), QStringLiteral("9600Bps")};
    static const QSet<QString> frequencies{
        QString(), QStringLiteral("202.9KHz"), QStringLiteral("170KHz"), QStringLiteral("140.2KHz"),
        QStringLiteral("113.2KHz"), QStringLiteral("88.5KHz"), QStringLiteral("65.8KHz")};
    static const QRegularExpression length(QStringLiteral("^(0|[1-9][0-9]*)个字节\\z"));
    static const QRegularExpression lineBaud(QStringLiteral("^(0|[1-9][0-9]*)00Bps\\z"));
    switch (start) {
    case 9: return types.contains(text);
    case 11: return text.isEmpty() || length.match(text).hasMatch();
    case 13: return lineBaud.match(text).hasMatch();
    case 15: return portBauds.contains(text);
    case 17: return frequencies.contains(text);
    // Four hex digits reach at most FFFF, hence the limit.
    case 19: return isDecimalText(text) && text.toInt() <= 65535;
    // For a reply that is not hex these two fields may also come out empty; for a hex reply a
    // number is required, even if the text is too short to reach them.
    case 63:
    case 65: return hexReply ? isDecimalText(text) : (text.isEmpty() || isDecimalText(text));
    default: return text.isEmpty();
    }
}

// A code exists only with Kind::Code; every other kind must leave it empty, so that a caller
// cannot take a stray code for a valid one.
void checkEncoded(const EncodedCode& encoded, const QString& listText)
{
    if (encoded.kind == EncodedCode::Kind::Code)
        FUZZ_CHECK(encoded.code.size() == 2 && isUpperHex(encoded.code), shown(listText));
    else
        FUZZ_CHECK(encoded.code.isEmpty(), shown(listText));
}

// A decoded text put back into its list encodes to a code that decodes to
// the same text.
void checkRoundTrip(const QString& reply, int start, EncodedCode (*encode)(const QString&))
{
    // Compares texts rather than codes, so an encoder may pick another code than the reply held,
    // provided it decodes to the same text.
    const QString decoded = decodeField(reply, start, 2);
    // Positions count from 1 and a field takes two characters, so field 11 needs a reply of at
    // least 12. A shorter one has no whole field to replace.
    if (decoded.isEmpty() || reply.size() < start + 1)
        return;
    const EncodedCode encoded = encode(decoded);
    if (encoded.kind != EncodedCode::Kind::Code)
        return;
    QString changed = reply;
    changed.replace(start - 1, 2, encoded.code);
    FUZZ_CHECK(decodeField(changed, start, 2) == decoded,
               shown(reply) + QStringLiteral(" field %1 %2 -> %3").arg(start).arg(decoded, encoded.code));
}

void checkDecoding(const QString& reply, bool hexReply, int start, int length)
{
    for (int field : {9, 11, 13, 15, 17, 19, 63, 65}) {
        const QString text = decodeField(reply, field, field == 19 ? 4 : 2);
        FUZZ_CHECK(isDecodedText(field, text, hexReply),
                   shown(reply) + QStringLiteral(" field %1: ").arg(field) + text);
    }
    // Arbitrary, even negative, positions and lengths. The result is ignored; the call only has to
    // return without a crash or a sanitizer report.
    decodeField(reply, start, length);
    if (!hexReply)
        return;
    checkRoundTrip(reply, 15, encodePortBaud);
    checkRoundTrip(reply, 17, encodeFrequency);
    // Field 11 is written from one of two lists, and the type decoded from field 9 decides which
    // encoder belongs to it.
    checkRoundTrip(reply, 11, decodeField(reply, 9, 2) == QStringLiteral("定长") ? encodeByteLength
                                                                                : encodeFrameLength);
    // Line rates above 9 have no two-digit code that decodes back to them.
    if (decodeField(reply, 13, 2).size() == 6)
        checkRoundTrip(reply, 13, encodeLineBaud);
}

// Texts outside an encoder's list matter as much as listed ones here: whatever the answer, kind
// and code must agree.
void checkEncoders(const QString& text)
{
    for (auto encode : {encodeLineBaud, encodePortBaud, encodeFrequency, encodeByteLength,
                        encodeFrameLength})
        checkEncoded(encode(text), text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Saved inputs keep their meaning only while the calls below keep their order, types and
    // ranges. The remaining bytes are taken last because that call empties the provider.
    FuzzedDataProvider input(data, size);
    const int start = input.ConsumeIntegralInRange(-2, 70);
    const int length = input.ConsumeIntegralInRange(-2, 8);
    const int bufferSize = input.ConsumeIntegralInRange(-1, 40);
    const double number = input.ConsumeFloatingPoint<double>();
    const QByteArray bytes = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());
    // Invalid UTF-8 turns into replacement characters, so text can differ from bytes; the checks
    // that need the raw input get bytes itself.
    const QString text = QString::fromUtf8(bytes);

    checkReadNumber(text);
    checkRounding(number);
    checkRounding(readNumber(text));
    checkHexText(text);
    checkAdd0(text);
    checkSpacing(text);
    checkBuffers(text, bytes, bufferSize);
    checkEncoders(text);
    checkDecoding(text, isHex(text), start, length);
    // Random text is seldom hex, so the same bytes are decoded again as hex digits. This reaches
    // the round trips on every input, and hexReply is true by construction.
    checkDecoding(bytesToHex(bytes), true, start, length);
    return 0;
}
