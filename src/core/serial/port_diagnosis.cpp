#include "serial/port_diagnosis.h"

#include "serial/device_holder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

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
    std::optional<DeviceHolder> holder = deviceLockHolder(devicePath);
    if (!holder)
        holder = holderByLockFile(devicePath);
    if (holder) {
        diagnosis.holderName = holder->name;
        diagnosis.holderPid = holder->pid;
    }
    return diagnosis;
}

#ifdef Q_OS_UNIX
bool sessionHasGroup(gid_t gid)
{
    if (getegid() == gid)
        return true;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? count : 0);
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[i] == gid)
            return true;
    }
    return false;
}

bool listedInGroup(const struct group& grp, const struct passwd* user)
{
    if (!user)
        return false;
    if (user->pw_gid == grp.gr_gid)
        return true;
    for (char** member = grp.gr_mem; member && *member; ++member) {
        if (qstrcmp(*member, user->pw_name) == 0)
            return true;
    }
    return false;
}

// Only when this user cannot open the device for reading and writing.
std::optional<PortDiagnosis> permissionRefused(const QString& devicePath, const QString& port)
{
    const QByteArray path = QFile::encodeName(devicePath);
    if (::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return std::nullopt;
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    PortDiagnosis diagnosis{PortDiagnosis::Kind::NoPermission, port};
    const struct passwd* user = getpwuid(geteuid());
    diagnosis.userName = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(geteuid());
    const struct passwd* owner = getpwuid(info.st_uid);
    diagnosis.ownerName = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(info.st_uid);
    const struct group* grp = getgrgid(info.st_gid);
    diagnosis.groupName = grp ? QString::fromLocal8Bit(grp->gr_name) : QString::number(info.st_gid);
    diagnosis.groupIsRoot = info.st_gid == 0;
    diagnosis.mode = info.st_mode & 07777;
    if (sessionHasGroup(info.st_gid))
        diagnosis.membership = GroupMembership::Member;
    else if (grp && listedInGroup(*grp, user))
        diagnosis.membership = GroupMembership::JoinedNotLoggedIn;
    return diagnosis;
}
#endif

} // namespace

bool PortDiagnosis::groupGivesAccess() const
{
    const uint groupReadWrite = 060;
    return (mode & groupReadWrite) == groupReadWrite && !groupIsRoot;
}

PortDiagnosis::Remedy PortDiagnosis::remedy() const
{
    if (!groupGivesAccess())
        return Remedy::AskAdministrator;
    switch (membership) {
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
#ifdef Q_OS_UNIX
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
#else
    Q_UNUSED(devicePath);
    return windowsOpenFailure(port, said);
#endif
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
#ifdef Q_OS_UNIX
    for (int n = 1; n <= PortMap::portCount; ++n) {
        const QString path = ports.devicePath(n);
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        if (std::optional<PortDiagnosis> refused = permissionRefused(path, ports.deviceName(n)))
            return refused;
    }
#else
    Q_UNUSED(ports);
#endif
    return std::nullopt;
}
