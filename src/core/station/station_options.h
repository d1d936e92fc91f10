#pragma once

#include "station/station_option_refusal.h"
#include "station/station_setup.h"

#include <QString>
#include <QStringList>
#include <optional>

class QCommandLineParser;

// A station's options as typed: on the command line of carrier-cli station
// or carrier-station, or into the station window's setup fields.
struct StationOptionTexts {
    QString file;
    QStringList ports;                  // each may name several, separated by commas or blanks
    std::optional<QString> start;       // given: the sequence policy
    std::optional<QString> step;
    std::optional<QString> addressList; // given: the list policy; the file is read at once
    bool typed = false;                 // the address typed for each unit
    QString hardware;                   // "18, 19"; empty: any
    QString software;
    QString records;
    QString addressSpace;
    QString stationName;
    std::optional<QString> poll;
    QString bindings;                   // the bindings file; read at once
    std::optional<QString> lease;

    // From a command line whose parser knows the station's options
    // (station_command_options.h).
    static StationOptionTexts fromCommandLine(const QCommandLineParser& parser);
};

// What the setup is for: a run, which needs a file and a port; only the
// window's fields (carrier-station's command line: the operator may choose
// the file and the ports later); or binding the ports to their adapters,
// which needs the ports and the bindings file to write (not read).
enum class StationSetupUse { Run, FillWindow, Bind };

struct StationOptionsReading {
    StationSetup setup;
    std::optional<StationOptionRefusal> refusal; // set: the setup is not to be used
};

// The one reader of a station's options, behind carrier-cli station,
// carrier-station's command line and the window's setup: the same values are
// taken or refused the same way everywhere. Ends with checkStationSetup().
StationOptionsReading readStationOptions(const StationOptionTexts& texts, StationSetupUse use);

// Checks a setup however it was made (Station::start checks every one): a
// file and a port where a run needs them; ports written COM1 to COM4 or as
// device paths, none twice; the address policy's numbers; no password in the
// records location; the address space's name; the poll and response times;
// no control character in the station's name, the file's name or a port.
// COM names come back in capitals.
std::optional<StationOptionRefusal> checkStationSetup(StationSetup& setup, StationSetupUse use);

// A records location holds no password: a command line shows in process
// lists and shell histories, a field on the screen. The shared records take
// theirs from PGPASSWORD or ~/.pgpass.
std::optional<StationOptionRefusal> checkRecordsLocation(const QString& location);
