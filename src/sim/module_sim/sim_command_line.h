#pragma once

#include "module_sim/module_options.h"
#include "module_sim/module_simulator.h"
#include "program/command_line_front.h"
#include "wire/module_state.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

struct SimulatorSetup {
    QString devicePath; // empty: create a pseudo-terminal
    QString linkPath;
    bool quiet = false;
    QString fixturePath;      // a fixture script: modules placed and taken away in turn
    QString writeHistoryPath; // with a fixture: one line appended per write received
    SimulatorOptions options;
    StateOverrides overrides;
};

class SimulatorCommandLine {
public:
    SimulatorCommandLine();
    CommandLineOutcome parse(const QStringList& arguments);
    QString helpText() const { return parser_.helpText(); }
    QString errorText() const { return error_; }
    const SimulatorSetup& setup() const { return setup_; }

private:
    bool readFixture();

    QCommandLineParser parser_;
    SimulatorSetup setup_;
    QString error_;
};
