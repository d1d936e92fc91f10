/*
 * Works on frames as text: the bytes are turned into hex digits first, and the checksum, the
 * spaced form and the parameter list are all made from those digits.
 */
#include "module_sim/frame_text.h"

#include "codec/code_tables.h"
#include "codec/hex_text.h"

#include <QStringList>

namespace {

struct Field {
    const char* name;
    int start;
    int length;
};

// Digit positions of the parameters, as the program decodes them.
constexpr Field parameterFields[] = {
    {"type", 9, 2},  {"length", 11, 2},    {"line", 13, 2},    {"serial", 15, 2},
    {"frequency", 17, 2}, {"address", 19, 4},
};

// Positions count from 1 but mid() counts from 0, hence the minus one: the address, start 19 and
// length 4, is mid(18, 4), the digits of bytes 10 and 11. A field that decodes to nothing is shown
// as its raw digits after a question mark.
QString fieldText(const QString& hex, const Field& field)
{
    const QString text = decodeField(hex, field.start, field.length);
    return text.isEmpty() ? QLatin1Char('?') + hex.mid(field.start - 1, field.length) : text;
}

} // namespace

quint8 checksumOf(const QByteArray& bytesBeforeChecksum)
{
    return quint8(hexNumber(checksumDigits(bytesToHex(bytesBeforeChecksum))));
}

QString spacedHex(const QByteArray& bytes)
{
    return addspace(bytesToHex(bytes)).trimmed();
}

QString describeParameters(const QByteArray& frame)
{
    const QString hex = bytesToHex(frame);
    QStringList parts;
    for (const Field& field : parameterFields)
        parts.append(QLatin1String(field.name) + QLatin1Char(' ') + fieldText(hex, field));
    return parts.join(QStringLiteral(", "));
}
