/*
 * Finds out why a serial device could not be opened and words the reason in Chinese.
 * diagnosePortProblem() examines the device in a fixed order: existence, then permission, then a
 * program holding it. Permission is judged from the device's owner group and the user's groups,
 * and the holder is sought through /proc and lock files. windowsOpenProblem() works from the
 * reported error alone. firstPermissionProblem() applies the same permission check to a whole
 * PortMap, without any open having failed.
 */
#include "serial/port_problem.h"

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

// "minicom（进程 1234）" for a process that can be named, else empty.
QString processName(qint64 pid)
{
    // The process may have ended since its number was found, or there may be no /proc; either way
    // the name stays empty.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    return name.isEmpty() ? QString() : QStringLiteral("%1（进程 %2）").arg(name).arg(pid);
}

// Another process with the device open, as far as /proc lets this user see.
QString holderByOpenFiles(const QString& devicePath)
{
    // The links under /proc name the real device node, so a path that is itself a link, as under
    // /dev/serial/by-id, must be resolved before comparing.
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    const qint64 self = QCoreApplication::applicationPid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // Entries of /proc that are not numbers are no processes, and this program's own open
        // device must not be reported as a stranger's.
        if (!isPid || pid == self)
            continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        // QDir::System is needed because links to device nodes are not listed as plain files. A
        // folder this user may not read gives an empty list, so that process is passed over.
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            // The first match ends the search, even when its name cannot be read and the result is
            // empty.
            if (fd.symLinkTarget() == device)
                return processName(pid);
        }
    }
    return QString();
}

// The UUCP-style lock file serial programs (Qt's among them) leave, naming
// the holder's process number on its first line.
QString holderByLockFile(const QString& devicePath)
{
    // Builds the lock's name from the path: /dev/ttyUSB0 gives LCK..ttyUSB0, and /dev/pts/3 gives
    // LCK..pts_3.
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
        // A line that is no number, or this program's own number, does not count as a holder, and
        // the next folder is tried.
        if (isPid && pid > 0 && pid != QCoreApplication::applicationPid())
            return processName(pid);
    }
    return QString();
}

#ifdef Q_OS_UNIX
// Asks what groups this running process has, not what the group database says; the two differ
// after a user is added to a group until the next login.
bool sessionHasGroup(gid_t gid)
{
    if (getegid() == gid)
        return true;
    // A size of 0 makes getgroups() return only the count. Should it fail with -1, the vector
    // stays empty, the second call fails too and the loop does not run.
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? count : 0);
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[i] == gid)
            return true;
    }
    return false;
}

// Asks the group database, the counterpart of sessionHasGroup().
bool listedInGroup(const struct group& grp, const struct passwd* user)
{
    if (!user)
        return false;
    // The member list usually leaves out users who have the group as their primary one, so that is
    // compared separately.
    if (user->pw_gid == grp.gr_gid)
        return true;
    for (char** member = grp.gr_mem; member && *member; ++member) {
        if (qstrcmp(*member, user->pw_name) == 0)
            return true;
    }
    return false;
}

// Only when this user cannot open the device for reading and writing.
PortProblem permissionProblem(const QString& devicePath, const QString& name)
{
    const QByteArray path = QFile::encodeName(devicePath);
    // Only EACCES counts as a permission problem; for another error, such as a device that has
    // vanished, no reason is given here.
    if (::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return {};
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return {};
    // user points into storage that the next getpwuid() call may overwrite, and it is still needed
    // for listedInGroup() below.
    const struct passwd* user = getpwuid(geteuid());
    // A user or group without a database entry is shown by its number.
    const QString userName = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(geteuid());
    const struct group* grp = getgrgid(info.st_gid);
    const QString groupName = grp ? QString::fromLocal8Bit(grp->gr_name) : QString::number(info.st_gid);
    GroupMembership membership = GroupMembership::NotMember;
    // The session is asked first: only a group that the process lacks but the database grants
    // means that a new login is missing.
    if (sessionHasGroup(info.st_gid))
        membership = GroupMembership::Member;
    else if (grp && listedInGroup(*grp, user))
        membership = GroupMembership::JoinedNotLoggedIn;
    return {PortProblem::NoPermission, noPermissionText(name, userName, groupName, membership)};
}
#else
PortProblem permissionProblem(const QString&, const QString&) { return {}; }
#endif

} // namespace

QString noPermissionText(const QString& name, const QString& userName, const QString& groupName,
                         GroupMembership membership)
{
    const QString head = QStringLiteral("无权打开 %1：当前用户 %2 没有使用该设备的权限。").arg(name, userName);
    switch (membership) {
    case GroupMembership::NotMember:
        return head + QStringLiteral("设备属于用户组 %1，请用命令 sudo usermod -aG %1 %2 加入该组，"
                                     "然后注销并重新登录。").arg(groupName, userName);
    case GroupMembership::JoinedNotLoggedIn:
        return head + QStringLiteral("用户 %2 已加入设备所属的用户组 %1，只差重新登录：请注销并重新登录。")
                          .arg(groupName, userName);
    case GroupMembership::Member:
        break;
    }
    // Reached for Member only: the group is already there, so neither joining nor a new login
    // would help.
    return head + QStringLiteral("设备属于用户组 %1，用户 %2 已在该组中，但设备的权限设置不允许读写。")
                      .arg(groupName, userName);
}

QString inUseText(const QString& name, const QString& holder)
{
    if (holder.isEmpty())
        return QStringLiteral("%1 正被其他程序占用，请先关闭该程序。").arg(name);
    return QStringLiteral("%1 正被其他程序 %2 占用，请先关闭该程序。").arg(name, holder);
}

QString goneText(const QString& name)
{
    return QStringLiteral("%1 已不存在：设备可能已被拔出或已断开。").arg(name);
}

PortProblem diagnosePortProblem(const QString& devicePath, const QString& name, bool refusedAsBusy)
{
    if (devicePath.isEmpty())
        return {};
    if (!QFileInfo::exists(devicePath))
        return {PortProblem::Gone, goneText(name)};
    // Must come before the busy check, because a plain lack of rights is reported as the same
    // permission error and would be blamed on another program.
    const PortProblem permission = permissionProblem(devicePath, name);
    if (permission.found())
        return permission;
    if (!refusedAsBusy)
        return {};
    // An open file is looked for first and the lock file only when that gives no name. If both
    // fail, the text speaks of another program without naming it.
    QString holder = holderByOpenFiles(devicePath);
    if (holder.isEmpty())
        holder = holderByLockFile(devicePath);
    return {PortProblem::InUse, inUseText(name, holder)};
}

PortProblem windowsOpenProblem(const QString& name, bool notFound, bool refused, const QString& systemText)
{
    const QString system = QStringLiteral("（Windows：%1）").arg(systemText);
    // notFound takes precedence over refused when both are set.
    if (notFound)
        return {PortProblem::Gone, goneText(name) + system};
    if (refused)
        return {PortProblem::InUse, inUseText(name, QString()) + system};
    return {};
}

QString firstPermissionProblem(const PortMap& ports)
{
    for (int n = 1; n <= PortMap::portCount; ++n) {
        const QString path = ports.devicePath(n);
        // Unassigned and absent ports are skipped, so an empty result does not mean that the
        // devices exist.
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        const PortProblem problem = permissionProblem(path, ports.deviceName(n));
        if (problem.found())
            return problem.description;
    }
    return QString();
}
