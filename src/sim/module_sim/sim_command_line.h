#pragma once

#include "module_sim/module_simulator.h"
#include "protocol/module_state.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

// Parameters given on the command line; they take precedence over the state file.
struct StateOverrides {
    std::optional<quint8> typeCode;
    std::optional<int> lengthBytes; // turned into a code by the transfer type
    std::optional<quint8> lineBaudCode;
    std::optional<quint8> serialBaudCode;
    std::optional<quint8> frequencyCode;
    std::optional<quint16> address;
    std::optional<quint8> hardwareNumber;
    std::optional<quint8> softwareVersion;
    bool unconfigured = false;

    bool setsParameters() const;
};

// Puts the overrides into a state. Any parameter makes the module configured
// unless it is told to be unconfigured. False, with a reason, when the length
// does not exist under the transfer type.
bool applyOverrides(ModuleState& state, const StateOverrides& overrides, QString* error);

struct SimulatorSetup {
    QString devicePath; // empty: create a pseudo-terminal
    QString linkPath;
    bool quiet = false;
    SimulatorOptions options;
    StateOverrides overrides;
};

class SimulatorCommandLine {
public:
    enum class Outcome { Run, ShowHelp, ShowVersion, Error };

    SimulatorCommandLine();
    Outcome parse(const QStringList& arguments);
    QString helpText() const { return parser_.helpText(); }
    QString errorText() const { return error_; }
    const SimulatorSetup& setup() const { return setup_; }

private:
    bool readParameters();
    bool readBehaviour();
    std::optional<int> number(const QString& option, int minimum, int maximum);

    QCommandLineParser parser_;
    SimulatorSetup setup_;
    QString error_;
};
