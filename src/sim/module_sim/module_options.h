#pragma once

#include "module_sim/module_simulator.h"
#include "wire/parameter_options.h"

#include <QCommandLineParser>
#include <QString>
#include <optional>

// Parameters given as options; they take precedence over the state file.
struct StateOverrides {
    ParameterChoice parameters; // the length in bytes, turned into a code by the transfer type
    std::optional<quint8> hardwareNumber;
    std::optional<quint8> softwareVersion;
    bool unconfigured = false;

    bool setsParameters() const;
};

// Puts the overrides into a state. Any parameter makes the module configured
// unless it is told to be unconfigured. The transfer type and length follow
// the command-line tool's rule (chosenLengthCode): a type without a length
// keeps the number of bytes. False, with a reason, when the length does not
// exist under the transfer type.
bool applyOverrides(ModuleState& state, const StateOverrides& overrides, QString* error);

// The options that make one module: its parameters, how it answers and its
// faults. The simulator's command line and each line of a fixture script
// take the same ones.
void addModuleOptions(QCommandLineParser& parser);
// False, with a reason, at the first value out of range.
bool readModuleOptions(const QCommandLineParser& parser, StateOverrides& overrides, SimulatorOptions& options,
                       QString* error);

// The option's value as a whole number within the range, or a reason.
std::optional<int> optionNumber(const QCommandLineParser& parser, const QString& option, int minimum, int maximum,
                                QString* error);
