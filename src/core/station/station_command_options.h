#pragma once

#include "station/station_option_refusal.h"

#include <QCommandLineOption>
#include <QString>
#include <array>

// A station option as a command line spells it, once for carrier-station
// and carrier-cli station: its name without dashes, its value's name
// (nullptr for a switch) and its help.
struct StationCommandOption {
    StationOption option;
    const char* name;
    const char* valueName;
    const char* help;
};

extern const std::array<StationCommandOption, 15> stationCommandOptions;

const StationCommandOption& stationCommandOption(StationOption option);

// The option for a parser; `context` goes before the help ("station: ").
QCommandLineOption stationCommandLineOption(StationOption option, const QString& context = QString());
