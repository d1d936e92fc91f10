/*
 * Translates between the texts of the editor lists and the codes in a frame. Encoding cuts the
 * unit off by its length, reads the number that is left and either writes it as two hex digits or
 * looks it up in a table, where the position plus one is the code. Decoding starts from a digit
 * position: decodeField finds the parameter row that begins there and calls the row's function.
 * The length is the one field that needs another one, so its function goes back through
 * decodeField for the transfer type.
 */
#include "wire/code_tables.h"

#include "text/hex_digit.h"
#include "wire/hex_text.h"
#include "text/number_reading.h"
#include "wire/parameter_tables.h"
#include "wire/module_parameters.h"

#include <array>

namespace {

using parameterTables::carrierFrequenciesKHz;
using parameterTables::frameLengths;
using parameterTables::listedFrameLengths;
using parameterTables::serialBaudRates;

// Three characters long, the same number that encodeByteLength and encodeFrameLength cut off.
const QString bytesUnit = QStringLiteral("个字节");

// The list text without its unit; a text no longer than the unit leaves nothing.
QString numberPart(const QString& listText, qsizetype unitLength)
{
    // The unit is cut by length and not compared, so "113.2KHz" and "88.5kHz" both lose three
    // characters whatever their case.
    return listText.size() > unitLength ? listText.left(listText.size() - unitLength) : QString();
}

EncodedCode codeFromAdd0(const QString& numberText)
{
    const std::optional<QString> digits = add0Digits(numberText);
    if (!digits)
        return {EncodedCode::Kind::Refused, QString()};
    return {EncodedCode::Kind::Code, *digits};
}

// The code of a value among the first `count` entries of a table.
template <typename T, std::size_t N>
EncodedCode codeFromTable(double value, const std::array<T, N>& values, std::size_t count = N)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i] == value)
            return {EncodedCode::Kind::Code, QString::number(i + 1).rightJustified(2, u'0')};
    }
    return {EncodedCode::Kind::Unchanged, QString()};
}

// Decimal text of a table value: 170 gives "170", 202.9 gives "202.9".
QString valueText(double value)
{
    return QString::number(value);
}

// The digits of a field; fewer or none where the reply ends earlier.
QStringView fieldPiece(const QString& reply, int start, int length)
{
    // Positions count from 1 here and from 0 in the view: in a reply of 10 digits, start 9 and
    // length 4 give the last two. The view points into reply, which must outlive it.
    if (start < 1 || length <= 0 || start > reply.size())
        return QStringView();
    const qsizetype from = start - 1;
    return QStringView(reply).mid(from, std::min<qsizetype>(length, reply.size() - from));
}

// The leading decimal digits of a piece as decimal text, "0" when there are none.
QString leadingDecimalText(QStringView piece)
{
    // Leading zeros are dropped so that the result can be compared as text: "04" gives "4", and
    // "00" gives "0".
    qsizetype end = 0;
    while (end < piece.size() && isDecimalDigit(piece.at(end)))
        ++end;
    qsizetype first = 0;
    while (first < end && piece.at(first) == u'0')
        ++first;
    return first == end ? QStringLiteral("0") : piece.mid(first, end - first).toString();
}

// The table entry named by the leading decimal digits of a piece (1 the first).
template <typename T, std::size_t N>
QString tableTextByDigits(QStringView piece, const std::array<T, N>& values, const QString& unit)
{
    // Codes start at 1, so the "0" that stands for missing digits matches no entry and the text
    // stays empty.
    const QString number = leadingDecimalText(piece);
    for (std::size_t i = 0; i < N; ++i) {
        if (number == QString::number(i + 1))
            return valueText(values[i]) + unit;
    }
    return QString();
}

QString transferTypeText(QStringView piece)
{
    const double type = hexNumber(piece);
    if (type == 1)
        return QStringLiteral("定长");
    if (type == 2)
        return QStringLiteral("定帧");
    return QString();
}

QString frameLengthText(QStringView piece)
{
    // The range is checked while the code is still a double, before the cast to an index. The
    // whole table counts here, including lengths that the list does not offer.
    const double code = hexNumber(piece);
    if (code >= 1 && code <= double(frameLengths.size()))
        return valueText(frameLengths[std::size_t(code) - 1]) + bytesUnit;
    return QString();
}

QString lengthText(const QString& transferType, QStringView piece)
{
    // Under 定长 the digits are the byte count itself, so "0A" gives "10个字节"; under 定帧 they are a
    // position in the frame length table.
    if (transferType == QStringLiteral("定长")) {
        const QString bytes = Hex2Dec(piece.toString());
        return (bytes.isEmpty() ? QStringLiteral("0") : bytes) + bytesUnit;
    }
    if (transferType == QStringLiteral("定帧"))
        return frameLengthText(piece);
    return QString();
}

} // namespace

EncodedCode encodeLineBaud(const QString& listText)
{
    // Five characters cover "00Bps", which leaves the hundreds: "300Bps" becomes "3" and then
    // "03".
    return codeFromAdd0(numberPart(listText, 5));
}

EncodedCode encodePortBaud(const QString& listText)
{
    return codeFromTable(readNumber(numberPart(listText, 3)), serialBaudRates);
}

EncodedCode encodeFrequency(const QString& listText)
{
    return codeFromTable(readNumber(numberPart(listText, 3)), carrierFrequenciesKHz);
}

EncodedCode encodeByteLength(const QString& listText)
{
    return codeFromAdd0(numberPart(listText, 3));
}

EncodedCode encodeFrameLength(const QString& listText)
{
    // Only the entries the list offers are searched, so a length found only further on in the
    // table gives Unchanged.
    return codeFromTable(readNumber(numberPart(listText, 3)), frameLengths, listedFrameLengths);
}

QString decodeField(const QString& reply, int start, int length)
{
    for (const ModuleParameterRow& row : moduleParameterRows) {
        if (start == digitStartOf(row.field))
            return row.shownText(reply, start, length);
    }
    // These two show their digits as one decimal number. A reply that ends before the field gives
    // "0", as Hex2Dec does for an empty text.
    if (start == digitStartOf(ReplyField::Hardware) || start == digitStartOf(ReplyField::Software))
        return Hex2Dec(fieldPiece(reply, start, length).toString());
    return QString();
}

QString transferTypeShownText(const QString& reply, int start, int length)
{
    return transferTypeText(fieldPiece(reply, start, length));
}

QString lengthShownText(const QString& reply, int start, int length)
{
    // The length's meaning depends on the transfer type of the same reply.
    return lengthText(decodeField(reply, digitStartOf(ReplyField::Type), length), fieldPiece(reply, start, length));
}

QString lineBaudShownText(const QString& reply, int start, int length)
{
    // The code counts hundreds, hence the fixed "00" before the unit.
    return leadingDecimalText(fieldPiece(reply, start, length)) + QStringLiteral("00Bps");
}

QString serialBaudShownText(const QString& reply, int start, int length)
{
    return tableTextByDigits(fieldPiece(reply, start, length), serialBaudRates, QStringLiteral("Bps"));
}

QString frequencyShownText(const QString& reply, int start, int length)
{
    return tableTextByDigits(fieldPiece(reply, start, length), carrierFrequenciesKHz, QStringLiteral("KHz"));
}

QString addressShownText(const QString& reply, int start, int)
{
    // The high byte comes first: "0102" gives 1 * 256 + 2 = 258. Digits missing from the reply
    // count as 0.
    const int high = int(hexNumber(fieldPiece(reply, start, 2)));
    const int low = int(hexNumber(fieldPiece(reply, start + 2, 2)));
    return QString::number(high * 256 + low);
}
