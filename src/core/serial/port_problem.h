#pragma once

#include "serial/port_map.h"

#include <QString>

// Why a serial device could not be opened, told to the operator in Chinese:
// the user may not open it, another program holds it, or it is gone.
struct PortProblem {
    enum Kind { None, NoPermission, InUse, Gone };
    Kind kind = None;
    QString description;
    bool found() const { return kind != None; }
};

// Looks at the device after an open has failed. refusedAsBusy: the serial
// layer reported a permission error, which is also how it reports a device
// locked or held exclusively by another program. None when no reason is seen.
// name: the device as the operator knows it, e.g. "COM1 (/dev/ttyUSB0)".
PortProblem diagnosePortProblem(const QString& devicePath, const QString& name, bool refusedAsBusy);

// Why a Windows port could not be opened, from the open's own error: Windows
// opens a port for one program at a time, so a refusal means another program
// holds it; not found means the adapter is gone. systemText: Windows' own
// wording of the error, added to the text. None for any other error.
PortProblem windowsOpenProblem(const QString& name, bool notFound, bool refused, const QString& systemText);

// The reason given for the first of the ports whose device this user may
// not open; empty when the user may open them all.
QString firstPermissionProblem(const PortMap& ports);

// How the user stands to the group that owns the device.
enum class GroupMembership {
    NotMember,        // must join the group, then log in again
    JoinedNotLoggedIn, // listed in the group, but this login started before
    Member,           // already has the group: the device's mode shuts it out
};

// The texts name the device as the operator knows it ("COM1 (/dev/ttyUSB0)").
QString noPermissionText(const QString& name, const QString& userName, const QString& groupName,
                         GroupMembership membership);
// holder: the program found holding the device ("minicom (1234)"), or empty.
QString inUseText(const QString& name, const QString& holder);
QString goneText(const QString& name);
