#include "serial/port_diagnosis.h"

#include "system/operating_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>


namespace {

// The UUCP-style lock file serial programs (Qt's among them) leave, naming
// the holder's process number on its first line.
std::optional<DeviceHolder> holderByLockFile(const QString& devicePath)
{
    QString portName = devicePath;
    if (portName.startsWith(QLatin1String("/dev/")))
        portName.remove(0, 5);
    portName.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString& folder : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock")}) {
        QFile lock(QDir(folder).filePath(QStringLiteral("LCK..") + portName));
        if (!lock.open(QIODevice::ReadOnly))
            continue;
        bool isPid = false;
        const qint64 pid = QString::fromLatin1(lock.readLine()).trimmed().toLongLong(&isPid);
        if (isPid && pid > 0 && pid != QCoreApplication::applicationPid())
            return namedProcess(pid);
    }
    return std::nullopt;
}

// The holder of the lock, not any process with the device open (one that
// only looks at it holds nothing); unknown when no lock is seen.
PortDiagnosis inUse(const QString& devicePath, const QString& port)
{
    PortDiagnosis diagnosis{PortDiagnosis::Kind::InUse, port};
    diagnosis.holderSought = true;
    diagnosis.holder = deviceLockHolder(devicePath);
    if (!diagnosis.holder)
        diagnosis.holder = holderByLockFile(devicePath);
    return diagnosis;
}

// Only when this user cannot open the device for reading and writing.
std::optional<PortDiagnosis> permissionRefused(const QString& devicePath, const QString& port)
{
    const std::optional<DevicePermissions> refused = refusedDevicePermissions(devicePath);
    if (!refused)
        return std::nullopt;
    PortDiagnosis diagnosis{PortDiagnosis::Kind::NoPermission, port};
    diagnosis.permissions = *refused;
    return diagnosis;
}

} // namespace

bool PortDiagnosis::groupGivesAccess() const
{
    const uint groupReadWrite = 060;
    return (permissions.mode & groupReadWrite) == groupReadWrite && !permissions.groupIsRoot;
}

PortDiagnosis::Remedy PortDiagnosis::remedy() const
{
    if (!groupGivesAccess())
        return Remedy::AskAdministrator;
    switch (permissions.membership) {
    case GroupMembership::NotMember:
        return Remedy::JoinGroup;
    case GroupMembership::JoinedNotLoggedIn:
        return Remedy::LogInAgain;
    case GroupMembership::Member:
        break;
    }
    // In the group, and the group may read and write, yet refused: something
    // beyond the mode (an access list, a security module) shuts the user out.
    return Remedy::AskAdministrator;
}

PortDiagnosis diagnoseOpenFailure(const QString& devicePath, const QString& port, const OpenRefusal& said)
{
    using Kind = PortDiagnosis::Kind;
    if (!serialPortsAreFiles())
        return windowsOpenFailure(port, said);
    if (!QFileInfo::exists(devicePath))
        return {Kind::Gone, port};
    if (std::optional<PortDiagnosis> refused = permissionRefused(devicePath, port))
        return *refused;
    // A permission error on a device the user may open: it is locked or
    // held exclusively by another program.
    if (said.refused)
        return inUse(devicePath, port);
    if (said.notFound)
        return {Kind::Gone, port, said.systemText};
    return {Kind::Other, port, said.systemText};
}

PortDiagnosis windowsOpenFailure(const QString& port, const OpenRefusal& said)
{
    using Kind = PortDiagnosis::Kind;
    if (said.notFound)
        return {Kind::Gone, port, said.systemText};
    if (said.refused)
        return {Kind::InUse, port, said.systemText};
    return {Kind::Other, port, said.systemText};
}

PortDiagnosis unassignedPort(const QString& port)
{
    return {PortDiagnosis::Kind::Unassigned, port};
}

PortDiagnosis heldPort(const QString& devicePath, const QString& port)
{
    return inUse(devicePath, port);
}

std::optional<PortDiagnosis> firstRefusedPort(const PortMap& ports)
{
    for (int n = 1; n <= PortMap::portCount; ++n) {
        const QString path = ports.devicePath(n);
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        if (std::optional<PortDiagnosis> refused = permissionRefused(path, ports.deviceName(n)))
            return refused;
    }
    return std::nullopt;
}
