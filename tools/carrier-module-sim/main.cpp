// carrier-module-sim: a simulated carrier module on a pseudo-terminal or a serial device.
#include "module_sim/device_link.h"
#include "module_sim/fixture_script.h"
#include "module_sim/module_fixture.h"
#include "module_sim/module_simulator.h"
#include "module_sim/module_state_file.h"
#include "module_sim/module_state_summary.h"
#include "program/quit_signals.h"
#include "module_sim/sim_command_line.h"
#include "module_sim/write_history_file.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
    std::fflush(stream);
}

int fail(const QString& reason, int exitCode = 1)
{
    printLine(stderr, QStringLiteral("carrier-module-sim: ") + reason);
    return exitCode;
}

// The state file's parameters with the command line's on top; the file is
// created or brought up to date at once.
std::optional<ModuleState> startingState(const SimulatorSetup& setup, QString* error)
{
    ModuleState state;
    const QString& path = setup.options.statePath;
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const std::optional<ModuleState> stored = loadModuleState(path, error);
        if (!stored)
            return std::nullopt;
        state = *stored;
    }
    if (!applyOverrides(state, setup.overrides, error))
        return std::nullopt;
    if (!path.isEmpty() && !saveModuleState(state, path, error))
        return std::nullopt;
    return state;
}

// Modules placed and taken away in turn, from a script; the line stays
// open until the simulator is ended.
int playFixture(QCoreApplication& app, const SimulatorSetup& setup)
{
    QString error;
    const std::optional<QList<FixtureUnit>> units = readFixtureScript(setup.fixturePath, &error);
    if (!units)
        return fail(error);
    WriteHistoryFile history;
    if (!setup.writeHistoryPath.isEmpty() && !history.open(setup.writeHistoryPath, &error))
        return fail(error);
    ModuleFixture fixture(*units);
    if (!setup.quiet)
        fixture.setLogSink([](const QString& line) { printLine(stderr, line); });
    if (!setup.writeHistoryPath.isEmpty()) {
        QObject::connect(&fixture, &ModuleFixture::writeReceived, [&history](const FixtureWrite& write) {
            QString reason;
            if (!history.append(write, &reason))
                printLine(stderr, QStringLiteral("carrier-module-sim: ") + reason);
        });
    }
    if (!fixture.createPseudoTerminal(&error))
        return fail(error);
    DeviceLink link;
    if (!setup.linkPath.isEmpty() && !link.create(setup.linkPath, fixture.devicePath(), &error))
        return fail(error);
    printLine(stdout, fixture.devicePath());
    if (!setup.quiet)
        printLine(stderr, QStringLiteral("fixture of %1 units on %2").arg(units->size()).arg(fixture.devicePath()));

    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("carrier-module-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CARRIER_VERSION));

    SimulatorCommandLine commandLine;
    const CommandLineOutcome outcome = commandLine.parse(QCoreApplication::arguments());
    if (const std::optional<int> answered = answerCommandLine(outcome, commandLine.helpText(), commandLine.errorText()))
        return *answered;
    const SimulatorSetup& setup = commandLine.setup();
    if (!setup.fixturePath.isEmpty())
        return playFixture(app, setup);

    QString error;
    const std::optional<ModuleState> state = startingState(setup, &error);
    if (!state)
        return fail(error);

    ModuleSimulator simulator(*state, setup.options);
    if (!setup.quiet)
        simulator.setLogSink([](const QString& line) { printLine(stderr, line); });
    const bool attached = setup.devicePath.isEmpty() ? simulator.createPseudoTerminal(&error)
                                                     : simulator.attachDevice(setup.devicePath, &error);
    if (!attached)
        return fail(error);

    DeviceLink link;
    if (!setup.linkPath.isEmpty() && !link.create(setup.linkPath, simulator.devicePath(), &error))
        return fail(error);
    if (setup.devicePath.isEmpty())
        printLine(stdout, simulator.devicePath());
    if (!setup.quiet) {
        printLine(stderr, QStringLiteral("module on %1%2: %3")
                              .arg(simulator.devicePath(),
                                   setup.linkPath.isEmpty() ? QString() : QStringLiteral(" (link ") + setup.linkPath + ')',
                                   moduleStateSummary(*state)));
    }

    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, &QCoreApplication::quit);
    QObject::connect(&simulator, &ModuleSimulator::lineClosed, &app, &QCoreApplication::quit);
    return app.exec();
}
