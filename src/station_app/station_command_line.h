#pragma once

#include "program/command_line_front.h"
#include "station/station_options.h"

#include <QCommandLineParser>
#include <QString>

// carrier-station's options: the language and, to fill the window's setup
// before the operator looks at it, the station options of carrier-cli station.
class StationCommandLine {
public:
    // The description, --help, --version and the options.
    static void describe(QCommandLineParser& parser);

    StationCommandLine();
    CommandLineOutcome parse(const QStringList& arguments);

    QString helpText() const { return parser_.helpText(); }
    QString error() const { return error_; }
    QString language() const { return language_; } // "en", "zh" or empty: the system's
    // The setup's options as typed; read once the station's language is
    // installed, so that a refusal is said in it.
    const StationOptionTexts& setupOptions() const { return setupOptions_; }

private:
    QCommandLineParser parser_;
    StationOptionTexts setupOptions_;
    QString language_;
    QString error_;
};
