#pragma once

#include "exit_code.h"
#include "link/module_probe.h"
#include "wire/reply_fields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One of COM1..COM4, or a serial device the system lists.
struct PortEntry {
    QString name;         // COM1..COM4; empty for a listed device
    QString device;       // empty: nothing assigned
    QString description;
    QString manufacturer;
    QString usbId;        // "0403:6001", empty when not USB
    QString serialNumber;
};

// Everything a command found out, printed as tables or as one JSON object.
struct CommandReport {
    QString command;
    ExitCode exitCode = ExitCode::Done;
    QString error;

    QString port;   // as given
    QString device; // what it stands for
    int baud = 0;   // the module's serial baud rate at the end

    std::optional<ModuleReading> module;   // read, scan, save; write and apply: before the change
    std::optional<QByteArray> planned;     // write and apply: the write request
    bool written = false;                  // the echo confirmed the write
    std::optional<ModuleReading> readBack; // after the write
    QList<ReplyField> differences;         // read back against planned
    QList<ScanAttempt> attempts;
    QString file;
    QList<PortEntry> ports;                // COM1..COM4
    QList<PortEntry> devices;              // the system's serial devices

    bool failed() const { return exitCode != ExitCode::Done; }
};
