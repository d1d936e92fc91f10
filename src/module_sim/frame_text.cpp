/*
 * Renders the module state's raw parameter codes as one readable line, and byte arrays as a
 * checksum or spaced hex. describeParameters gives each code to its own helper, and a code outside
 * a helper's range falls through to unknownCode, so an odd value stays visible in the line.
 */
#include "module_sim/frame_text.h"

#include <QStringList>

namespace {

QString unknownCode(quint8 code)
{
    // Zero-padded to two digits: code 10 reads "?0A".
    return QStringLiteral("?%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

QString typeText(quint8 code)
{
    if (code == 1)
        return QStringLiteral("定长");
    if (code == 2)
        return QStringLiteral("定帧");
    return unknownCode(code);
}

QString lengthText(quint8 type, quint8 code)
{
    if (type == 1)
        return QStringLiteral("%1个字节").arg(code);
    // Codes 1 to 8 count blocks of 32 bytes, so 8 reads 256. Codes 9 and 10 leave that rule and
    // need their own lines.
    if (type == 2 && code >= 1 && code <= 8)
        return QStringLiteral("%1个字节").arg(code * 32);
    if (type == 2 && code == 9)
        return QStringLiteral("512个字节");
    if (type == 2 && code == 10)
        return QStringLiteral("1024个字节");
    return unknownCode(code);
}

QString lineBaudText(quint8 code)
{
    return code >= 1 && code <= 6 ? QStringLiteral("%1Bps").arg(code * 100) : unknownCode(code);
}

QString serialBaudText(quint8 code)
{
    // A rate of zero is taken as no rate for this code.
    const int rate = serialBaudRateOfCode(code);
    return rate ? QStringLiteral("%1Bps").arg(rate) : unknownCode(code);
}

QString frequencyText(quint8 code)
{
    static const char* const texts[] = {"202.9KHz", "170KHz", "140.2KHz", "113.2KHz", "88.5KHz", "65.8KHz"};
    // The range check also guards the index, since code 1 is entry 0.
    return code >= 1 && code <= 6 ? QString::fromLatin1(texts[code - 1]) : unknownCode(code);
}

} // namespace

quint8 byteSum(const QByteArray& bytes)
{
    quint8 sum = 0;
    // The cast wraps at 256: 0xFF plus 0x02 leaves 0x01.
    for (const char byte : bytes)
        sum = quint8(sum + quint8(byte));
    return sum;
}

QString spacedHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString describeParameters(const ModuleState& state)
{
    return QStringList{
        QStringLiteral("type ") + typeText(state.typeCode),
        QStringLiteral("length ") + lengthText(state.typeCode, state.lengthCode),
        QStringLiteral("line ") + lineBaudText(state.lineBaudCode),
        QStringLiteral("serial ") + serialBaudText(state.serialBaudCode),
        QStringLiteral("frequency ") + frequencyText(state.frequencyCode),
        QStringLiteral("address %1").arg(state.address),
    }.join(QStringLiteral(", "));
}
