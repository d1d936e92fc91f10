#pragma once

#include <QLocale>
#include <QString>

// The station speaks Simplified Chinese, or English where asked: "en" or
// "zh" from the option when one is given, else English on an English system
// and Chinese on any other.
QString stationLanguage(const QString& option, const QLocale& system = QLocale::system());

// Installs the translation of the station's texts (window and core reasons)
// and Qt's own buttons for the language; false when the English translation
// is missing from the program.
bool installStationLanguage(const QString& language);
