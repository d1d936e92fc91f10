/*
 * Parses and compares serial settings strings. Fields are checked from left to right and the first
 * bad one ends the parse with a message for the operator, so settings are returned only when all
 * four passed. Nothing is trimmed: in "1200, n,8,1" the parity field is two characters long and is
 * refused.
 */
#include "serial/line_settings.h"

#include <QStringList>

namespace {

// Accepts ASCII digits only, which rules out signs and spaces that toInt would let through, as in
// "+1200".
bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

LineSettingsParse refuse(const QString& why)
{
    return {std::nullopt, why};
}

} // namespace

LineSettings moduleLine(int baudRate)
{
    LineSettings line;
    line.baudRate = baudRate;
    line.text = QStringLiteral("%1,n,8,1").arg(baudRate);
    return line;
}

LineSettingsParse parseLineSettings(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        return refuse(QStringLiteral("“%1”不是“波特率,校验位,数据位,停止位”形式的串口设置").arg(text));

    LineSettings s;
    s.text = text;

    const QString& baud = fields[0];
    bool ok = false;
    const int rate = baud.toInt(&ok);
    if (baud.isEmpty())
        return refuse(QStringLiteral("没有给出波特率"));
    // Digits alone are not enough: "99999999999" overflows int, which clears ok.
    if (!isDigits(baud) || !ok || rate <= 0)
        return refuse(QStringLiteral("波特率“%1”不是正整数").arg(baud));
    s.baudRate = rate;

    const QString parity = fields[1];
    // The length test comes first, since parity[0] needs a character to be there.
    if (parity.size() != 1 || !QStringLiteral("neomsNEOMS").contains(parity[0]))
        return refuse(QStringLiteral("校验位“%1”不是 n、e、o、m、s 之一").arg(parity));
    s.parity = parity[0];

    const QString& data = fields[2];
    // Tested ahead of the range so that 4 gets its own explanation.
    if (data == QLatin1String("4"))
        return refuse(QStringLiteral("本机串口不能设置 4 位数据位"));
    // A number too long for int converts to 0 and is refused as below 5.
    if (!isDigits(data) || data.toInt() < 5 || data.toInt() > 8)
        return refuse(QStringLiteral("数据位“%1”不是 5、6、7、8 之一").arg(data));
    s.dataBits = data.toInt();

    const QString& stop = fields[3];
    if (stop == QLatin1String("1.5"))
        return refuse(QStringLiteral("本机串口驱动不支持 1.5 位停止位"));
    if (stop != QLatin1String("1") && stop != QLatin1String("2"))
        return refuse(QStringLiteral("停止位“%1”不是 1、2 之一").arg(stop));
    s.stopBits = stop;

    return {s, {}};
}

// Ignores the text and the parity's case, so "1200,N,8,1" equals "1200,n,8,1".
bool sameLine(const LineSettings& a, const LineSettings& b)
{
    return a.baudRate == b.baudRate && a.parity.toLower() == b.parity.toLower() && a.dataBits == b.dataBits
        && a.stopBits == b.stopBits;
}
