#pragma once

class QTranslator;

// The station's texts (reasons, lane and record store messages, the window)
// are written in Simplified Chinese; their English translation is built from
// translations/carrier_station_en.ts into every program that links
// carrier_station_texts, window or not.
bool loadEnglishStationTexts(QTranslator& translator);
