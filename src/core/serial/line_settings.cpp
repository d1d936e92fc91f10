#include "serial/line_settings.h"

#include <QStringList>

namespace {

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

LineSettingsParse parseLineSettings(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        return refuse(QStringLiteral("\"%1\" is not a settings string of the form baud,parity,data bits,stop bits.").arg(text));

    LineSettings s;
    s.text = text;

    const QString& baud = fields[0];
    bool ok = false;
    const int rate = baud.toInt(&ok);
    if (baud.isEmpty())
        return refuse(QStringLiteral("No baud rate is given."));
    if (!isDigits(baud) || !ok || rate <= 0)
        return refuse(QStringLiteral("The baud rate \"%1\" is not a whole number of bits per second.").arg(baud));
    s.baudRate = rate;

    const QString parity = fields[1];
    if (parity.size() != 1 || !QStringLiteral("neomsNEOMS").contains(parity[0]))
        return refuse(QStringLiteral("The parity \"%1\" is not one of n, e, o, m, s.").arg(parity));
    s.parity = parity[0];

    const QString& data = fields[2];
    if (data == QLatin1String("4"))
        return refuse(QStringLiteral("4 data bits cannot be set on this system's serial ports."));
    if (!isDigits(data) || data.toInt() < 5 || data.toInt() > 8)
        return refuse(QStringLiteral("The data bits \"%1\" are not one of 5, 6, 7, 8.").arg(data));
    s.dataBits = data.toInt();

    const QString& stop = fields[3];
    if (stop == QLatin1String("1.5"))
        return refuse(QStringLiteral("1.5 stop bits are not supported by this system's serial driver."));
    if (stop != QLatin1String("1") && stop != QLatin1String("2"))
        return refuse(QStringLiteral("The stop bits \"%1\" are not one of 1, 2.").arg(stop));
    s.stopBits = stop;

    return {s, {}};
}

bool sameLine(const LineSettings& a, const LineSettings& b)
{
    return a.baudRate == b.baudRate && a.parity.toLower() == b.parity.toLower() && a.dataBits == b.dataBits
        && a.stopBits == b.stopBits;
}
