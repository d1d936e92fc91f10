/*
 * Converts between typed text and a list of byte values. One unreadable part rejects the whole
 * text, and text with nothing but separators gives an empty list.
 */
#include "station_window/number_list_text.h"

#include <QRegularExpression>
#include <QStringList>

std::optional<QList<quint8>> readByteList(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;，；\\s]+"));
    QList<quint8> values;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        // The prefix is cut off before parsing, so a bare "0x" leaves nothing to read and fails.
        const bool hex = part.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
        bool ok = false;
        const uint value = hex ? part.mid(2).toUInt(&ok, 16) : part.toUInt(&ok, 10);
        if (!ok || value > 255)
            return std::nullopt;
        // A repeated value is dropped and the first place kept: "18, 0x12, 19" gives 18, 19.
        if (!values.contains(quint8(value)))
            values.append(quint8(value));
    }
    return values;
}

QString byteListText(const QList<quint8>& values)
{
    QStringList parts;
    for (quint8 value : values)
        parts.append(QString::number(value));
    return parts.join(QStringLiteral(", "));
}
