// What every POSIX system shares; with operating_system_linux.cpp on Linux.
#include "system/operating_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

QString machineDataFolder()
{
    return QStringLiteral("/var/lib/carrier-config");
}

// The package makes the folder with the serial users' group; made here (a
// build run as root, a copy without the package) it is the creator's.
bool makeMachineDataFolder(const QString& folder)
{
    return QDir().mkpath(folder);
}

bool mayKeepFilesIn(const QString& programFolder)
{
    return QFileInfo(programFolder).isWritable();
}

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
}

namespace {

constexpr auto gbkFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

} // namespace

QString decodeGbk(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GBK", gbkFlags);
    // The GBK decoder silently drops a lead byte left without its partner at
    // the end of the input; a line break after it makes it show as U+FFFD.
    if (!bytes.isEmpty() && uchar(bytes.back()) >= 0x80) {
        QString text = decoder.decode(bytes.toByteArray() + '\n');
        text.chop(1);
        return text;
    }
    return decoder.decode(bytes);
}

QByteArray encodeGbk(const QString& text)
{
    thread_local QStringEncoder encoder("GBK", gbkFlags);
    return encoder.encode(text);
}

bool serialPortsAreFiles()
{
    return true;
}

QString serialDeviceOpenName(const QString& path)
{
    // A relative link then resolves from its own folder.
    return QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : path;
}

// The device itself is locked, not its name, and root is held to it as
// anyone is.
bool lockOpenDevice(qintptr handle)
{
    return ::flock(int(handle), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

int bytesWaitingInDriver(qintptr handle)
{
    int waiting = 0;
    if (::ioctl(int(handle), FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

namespace {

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

} // namespace

std::optional<DevicePermissions> refusedDevicePermissions(const QString& devicePath)
{
    const QByteArray path = QFile::encodeName(devicePath);
    if (::access(path.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return std::nullopt;
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    DevicePermissions permissions;
    const struct passwd* user = getpwuid(geteuid());
    permissions.userName = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(geteuid());
    const struct passwd* owner = getpwuid(info.st_uid);
    permissions.ownerName = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(info.st_uid);
    const struct group* grp = getgrgid(info.st_gid);
    permissions.groupName = grp ? QString::fromLocal8Bit(grp->gr_name) : QString::number(info.st_gid);
    permissions.groupIsRoot = info.st_gid == 0;
    permissions.mode = info.st_mode & 07777;
    if (sessionHasGroup(info.st_gid))
        permissions.membership = GroupMembership::Member;
    else if (grp && listedInGroup(*grp, user))
        permissions.membership = GroupMembership::JoinedNotLoggedIn;
    return permissions;
}

namespace {

// A closed terminal or a dropped remote session ends a run like Ctrl+C.
const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A handler may do next to nothing: it writes the signal's number into a
// socket the event loop watches.
int signalSocket[2] = {-1, -1};

void onStopSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t ignored = ::write(signalSocket[1], &byte, 1);
}

class StopSignalWatch : public QObject {
public:
    StopSignalWatch(std::function<void(int)> onSignal, QObject* parent) : QObject(parent)
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSocket) != 0)
            return;
        // Not handed on to the programs this one starts.
        for (const int socket : signalSocket)
            ::fcntl(socket, F_SETFD, FD_CLOEXEC);
        auto* notifier = new QSocketNotifier(signalSocket[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [onSignal] {
            char byte = 0;
            if (::read(signalSocket[0], &byte, 1) == 1)
                onSignal(int(byte));
        });
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // Caught once: the handler is the default again for the next.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        for (const int number : stopSignals)
            sigaction(number, &action, nullptr);
    }

    ~StopSignalWatch() override
    {
        for (const int number : stopSignals)
            std::signal(number, SIG_DFL);
        qDeleteAll(findChildren<QSocketNotifier*>());
        for (int& socket : signalSocket) {
            if (socket >= 0)
                ::close(socket);
            socket = -1;
        }
    }
};

} // namespace

QObject* catchStopSignals(std::function<void(int)> onSignal, QObject* parent)
{
    return new StopSignalWatch(std::move(onSignal), parent);
}

int endProcess(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}

bool librariesComeWithProgram()
{
    return false;
}

QString postgresPasswordFile()
{
    return QStringLiteral("~/.pgpass");
}
