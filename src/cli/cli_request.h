#pragma once

#include "wire/parameter_options.h"
#include "records_query.h"
#include "station/station_setup.h"

#include <QString>
#include <optional>

// What carrier-cli station runs: the station's setup and when to end.
struct StationRequest {
    StationSetup setup;
    int units = 0;     // end once this many units are recorded in all; 0: run until stopped
    QString exportCsv; // write the records into this CSV file instead of running
    bool bind = false; // save the adapters now on the ports into the bindings file instead of running
};

// What the person asked carrier-cli to do, every value checked.
struct CliRequest {
    enum class Command { Ports, Read, Write, Scan, Apply, Save, Station, Records };

    Command command = Command::Read;
    QString port = QStringLiteral("COM1"); // COM1..COM4 or a device path
    int baud = 0;                          // 0: find it with the scan
    int timeoutMs = 250;                   // the module's response allowance
    bool json = false;
    bool trace = false;
    bool verify = true;
    QString file;                          // apply, save
    ParameterChoice choice;                // write; apply: --address only
    StationRequest station;
    RecordsRequest records;
};
