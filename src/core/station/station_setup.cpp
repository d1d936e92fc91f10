/*
 * Parses lists of allowed numbers and decides from a setup's lease size and records location
 * whether a journal is kept.
 */
#include "station/station_setup.h"

#include "records/record_store.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Digits only, so "+18" is refused although it reads as a number.
bool isDecimal(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace

std::optional<QList<quint8>> parseNumberList(const QString& text, QString* error)
{
    QList<quint8> numbers;
    if (text.trimmed().isEmpty())
        return numbers;
    // Empty parts are kept, so "18,,19" is refused; "18, 0x1F" gives 18 and 31.
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString item = part.trimmed();
        bool ok = false;
        uint value = 0;
        if (item.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            value = item.mid(2).toUInt(&ok, 16);
        else if (isDecimal(item))
            value = item.toUInt(&ok, 10);
        // Tested before the cast below, which would turn 256 into 0.
        if (!ok || value > 255) {
            setError(error, QCoreApplication::translate("StationSetup", "“%1”不是 0 到 255 之间的数").arg(item));
            return std::nullopt;
        }
        numbers << quint8(value);
    }
    return numbers;
}

bool keepsJournal(const StationSetup& setup)
{
    return setup.leaseSize > 1 && isPostgresLocation(setup.records);
}
