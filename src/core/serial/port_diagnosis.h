#pragma once

#include "serial/port_map.h"
#include "system/operating_system.h"

#include <QString>
#include <optional>

// Why a serial port could not be opened, as found on the system. Facts only:
// portDiagnosisText() words them in the language installed.
struct PortDiagnosis {
    enum class Kind {
        None,         // nothing found that explains the failure
        Unassigned,   // no device stands for the port
        Gone,         // the device does not exist (unplugged, disconnected)
        NoPermission, // this user may not read and write the device
        InUse,        // another program holds the device
        Other,        // the system refused for another reason, in systemText
    };
    // What the person can do about a permission refused.
    enum class Remedy {
        JoinGroup,        // join the device's group, then log in again
        LogInAgain,       // already joined: only a new login is missing
        AskAdministrator, // no group gives access: the device's own rights must change
    };

    PortDiagnosis() = default;
    PortDiagnosis(Kind kind, const QString& port, const QString& systemText = QString())
        : kind(kind), port(port), systemText(systemText)
    {
    }

    Kind kind = Kind::None;
    QString port;       // as the person knows it: "COM1 (/dev/ttyUSB0)", or a device path
    QString systemText; // the system's own words for the failure, where they add something

    // NoPermission: the user and the device's owner, group and mode.
    DevicePermissions permissions;

    // InUse: the program holding the device's lock, where it can be seen;
    // holderSought when the system was searched for it (not on Windows).
    std::optional<DeviceHolder> holder;
    bool holderSought = false;

    bool found() const { return kind != Kind::None; }
    // Whether joining the group would give access: the group may read and
    // write, and it is not root (which nobody joins to use a serial port).
    bool groupGivesAccess() const;
    Remedy remedy() const;
};

// What the serial layer said about an open that failed.
struct OpenRefusal {
    bool notFound = false;
    bool refused = false; // a permission error, also how a device held by another program is reported
    QString systemText;
};

// Looks at the device after an open has failed. port: the device as the
// person knows it. Kind Other, with the system's words, when nothing more
// is found.
PortDiagnosis diagnoseOpenFailure(const QString& devicePath, const QString& port, const OpenRefusal& said);

// The same on Windows, from the open's own error alone: Windows opens a port
// for one program at a time, so a refusal means another program holds it;
// its ports are no files to look at.
PortDiagnosis windowsOpenFailure(const QString& port, const OpenRefusal& said);

// A port that no device stands for.
PortDiagnosis unassignedPort(const QString& port);

// The device opened, but another program holds its lock.
PortDiagnosis heldPort(const QString& devicePath, const QString& port);

// The first of the ports whose device exists but this user may not open.
std::optional<PortDiagnosis> firstRefusedPort(const PortMap& ports);
