#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Devices to write into, as the system's: /dev/full (every write fails with
// ENOSPC, a disk that is always full) and /dev/null (takes everything). For
// a user they are the system's own (whose folder a user cannot change); for
// root, who could replace them by mistake, nodes of the same devices made in
// folder, so that a program that wrongly replaces the file replaces that
// node only. Empty when none can be had.
inline QString testDevicePath(const QString& folder, const char* name, unsigned minor)
{
    if (geteuid() != 0)
        return QStringLiteral("/dev/") + QLatin1String(name);
    const QByteArray node = QFile::encodeName(QDir(folder).filePath(QStringLiteral("device-") + QLatin1String(name)));
    ::unlink(node.constData());
    if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
        return QString();
    return QFile::decodeName(node);
}

inline QString fullDevicePath(const QString& folder)
{
    return testDevicePath(folder, "full", 7);
}

inline QString nullDevicePath(const QString& folder)
{
    return testDevicePath(folder, "null", 3);
}

// Whether path (through symbolic links) is still a character device.
inline bool isCharacterDevice(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISCHR(status.st_mode);
}
