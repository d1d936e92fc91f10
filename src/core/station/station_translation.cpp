/*
 * Fills the caller's translator from a Qt resource; installing it stays with the caller.
 */
#include "station/station_translation.h"

#include <QString>
#include <QTranslator>

bool loadEnglishStationTexts(QTranslator& translator)
{
    return translator.load(QStringLiteral(":/i18n/carrier_station_en.qm"));
}
