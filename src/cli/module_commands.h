#pragma once

#include "cli_request.h"
#include "command_report.h"
#include "link/module_link.h"

class TraceSink;

// The subcommands that talk to a module: read, write, scan, apply and save.
// Each checks what it can before it opens the port, reaches the module at
// the rate given or found, and leaves its findings in one report.
class ModuleCommands {
public:
    ModuleCommands(const CliRequest& request, const PortMap& map, TraceSink& trace);
    CommandReport run();

private:
    void read();
    void write();
    void scan();
    void apply();
    void save();

    bool openPort();
    // The module's reading into report_.module: at --baud, or found by the scan.
    bool reachModule();
    bool scanRates();
    bool readAtFixedRate(int rate, std::optional<ModuleReading>& reading);
    std::optional<ModuleReading> attempt(int rate, ScanAttempt& outcome);
    // Writes the planned parameters, waits for the echo, reads them back.
    bool changeModule(const ModuleState& planned);
    std::optional<ModuleState> moduleFileParameters();
    bool portStillThere();
    bool fail(ExitCode code, const QString& message);

    const CliRequest& request_;
    const PortMap& map_;
    TraceSink& trace_;
    ModuleLink link_;
    CommandReport report_;
};
