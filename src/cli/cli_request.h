#pragma once

#include "protocol/parameter_options.h"

#include <QString>
#include <optional>

// What the person asked carrier-cli to do, every value checked.
struct CliRequest {
    enum class Command { Ports, Read, Write, Scan, Apply, Save };

    Command command = Command::Read;
    QString port = QStringLiteral("COM1"); // COM1..COM4 or a device path
    int baud = 0;                          // 0: find it with the scan
    int timeoutMs = 250;                   // the module's response allowance
    bool json = false;
    bool trace = false;
    bool verify = true;
    QString file;                          // apply, save
    ParameterChoice choice;                // write; apply: --address only
};
