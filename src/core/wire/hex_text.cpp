/*
 * Converts between hex text, bytes and decimal text. The byte sum, the spaced display and the send
 * buffer cut their pairs through one helper, so they agree on where each byte begins. Text that is
 * not hex becomes 0 on the numeric path through hexNumber, while Hex2Dec answers it with an empty
 * text.
 */
#include "wire/hex_text.h"

#include "text/hex_digit.h"
#include "text/number_reading.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

bool isHexText(QStringView hex)
{
    return std::all_of(hex.begin(), hex.end(), [](QChar c) { return hexDigitValue(c) >= 0; });
}

// Base-10^9 limbs, least significant first: exact for hex texts of any length.
using DecimalLimbs = std::vector<quint32>;
constexpr quint64 limbBase = 1000000000;

void multiplyAdd(DecimalLimbs& limbs, quint32 factor, quint32 addend)
{
    // The addend enters as the first carry. A limb of 999999999 with factor 16 and addend 1 makes
    // 15999999985, which leaves 999999985 and carries 15 into a new limb.
    quint64 carry = addend;
    for (quint32& limb : limbs) {
        const quint64 v = quint64(limb) * factor + carry;
        limb = quint32(v % limbBase);
        carry = v / limbBase;
    }
    if (carry != 0)
        limbs.push_back(quint32(carry));
}

QString limbsToText(const DecimalLimbs& limbs)
{
    // Only the top limb goes unpadded; the zeros inside lower limbs count, so {5, 1} reads
    // "1000000005".
    QString text = QString::number(limbs.back());
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it)
        text += QString::number(*it).rightJustified(9, u'0');
    return text;
}

// The hex pieces a frame is cut into: pairs, the lone last digit alone.
QStringView pairAt(QStringView hex, qsizetype index)
{
    return hex.mid(2 * index, 2);
}

int pairValue(QStringView pair)
{
    return int(hexNumber(pair));
}

qint64 byteSum(QStringView hex)
{
    // Rounds up so that a lone last digit is summed too: "123" gives 18 + 3 = 21.
    const qsizetype pieces = (hex.size() + 1) / 2;
    qint64 sum = 0;
    for (qsizetype k = 0; k < pieces; ++k)
        sum += pairValue(pairAt(hex, k));
    return sum;
}

QString twoHexDigits(int byte)
{
    // Expects 0 to 255; a larger value would come out longer than two digits.
    return QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

} // namespace

QString Hex2Dec(const QString& hex)
{
    if (!isHexText(hex))
        return QString();
    // The first limb of 0 turns the empty text into "0" and gives limbsToText a last limb to read.
    DecimalLimbs limbs{0};
    for (QChar c : hex)
        multiplyAdd(limbs, 16, quint32(hexDigitValue(c)));
    return limbsToText(limbs);
}

double hexNumber(QStringView hex)
{
    if (!isHexText(hex))
        return 0;
    // Exact up to 2^53; beyond that the low digits may be rounded.
    double value = 0;
    for (QChar c : hex)
        value = value * 16 + hexDigitValue(c);
    return value;
}

int Chnums(const QString& hex)
{
    return int(std::min<qint64>(byteSum(hex), std::numeric_limits<int>::max()));
}

QString checksumDigits(const QString& frameWithoutChecksum)
{
    // Always two digits, also for a sum below 16 (no frame's header allows one).
    return twoHexDigits(int(byteSum(frameWithoutChecksum) % 256));
}

std::optional<QString> add0Digits(const QString& numberText)
{
    const double value = readNumber(numberText);
    // The upper bound is tested before rounding, so 255.4 is refused. The lower one is tested
    // after it, so -0.5 rounds to 0 and gives "00".
    if (value > 255)
        return std::nullopt;
    const qint64 rounded = roundHalfEven(value);
    if (rounded < 0)
        return std::nullopt;
    return twoHexDigits(int(rounded));
}

QString addspace(const QString& hex)
{
    QString spaced;
    for (qsizetype k = 0; 2 * k < hex.size(); ++k) {
        spaced += pairAt(hex, k);
        spaced += u' ';
    }
    return spaced;
}

QByteArray frameBuffer(const QString& hex, int bufferSize)
{
    QByteArray buffer(std::max(bufferSize, 0), '\0');
    // Half the length, halves to even: 13 digits fill 6 positions, 15 fill 8.
    const qint64 pieces = roundHalfEven(hex.size() / 2.0);
    const qint64 filled = std::min<qint64>(pieces, buffer.size());
    for (qint64 k = 0; k < filled; ++k)
        buffer[k] = char(pairValue(pairAt(hex, k)));
    return buffer;
}

QString bytesToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex()).toUpper();
}
