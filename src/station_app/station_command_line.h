#pragma once

#include "station/station_setup.h"

#include <QCommandLineParser>
#include <QString>

// carrier-station's options: the language and, to fill the window's setup
// before the operator looks at it, the setup options of carrier-cli station.
class StationCommandLine {
public:
    enum class Outcome { Run, ShowHelp, ShowVersion, Error };

    StationCommandLine();
    Outcome parse(const QStringList& arguments);

    QString helpText() const { return parser_.helpText(); }
    QString error() const { return error_; }
    const StationSetup& setup() const { return setup_; }
    QString language() const { return language_; } // "en", "zh" or empty: the system's

private:
    bool readAddressPolicy();
    bool readAllowedLists();
    bool readRecords();
    bool fail(const QString& text);

    QCommandLineParser parser_;
    StationSetup setup_;
    QString language_;
    QString error_;
};
