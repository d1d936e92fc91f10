/*
 * Finds which other process holds a flock on a device by matching the device file's identity
 * against the kernel's lock table, then looks up that process's name. Both lookups read /proc
 * afresh on each call, so the answer may be outdated as soon as it is returned.
 */
#include "serial/device_holder.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

std::optional<DeviceHolder> namedProcess(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The kernel ends the name with a newline, which trimmed() removes.
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return DeviceHolder{name, pid};
}

// /proc/locks names every lock with its owner and the file's device and
// inode: "1: FLOCK  ADVISORY  WRITE 4242 00:19:14 0 EOF" (device numbers in
// hex); a waiter's line has "->" and holds nothing.
std::optional<DeviceHolder> deviceLockHolder(const QString& devicePath)
{
    struct stat device;
    // stat follows symbolic links, so a link and the device node it points to give the same inode.
    if (::stat(QFile::encodeName(devicePath).constData(), &device) != 0)
        return std::nullopt;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const qint64 self = QCoreApplication::applicationPid();
    const QByteArray all = locks.readAll();
    for (const QByteArray& line : all.split('\n')) {
        // Columns are padded with runs of spaces; collapsing them keeps the field numbers fixed. A
        // waiter's line has "->" as field 1 and so fails the FLOCK test.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK")
            continue;
        const QList<QByteArray> file = fields.at(5).split(':');
        bool ok = file.size() == 3;
        // Device numbers are hex but the inode is decimal: "00:19:14" is major 0, minor 25, inode
        // 14. Once one conversion fails, ok stays false and the rest are skipped.
        const uint lockMajor = ok ? file.at(0).toUInt(&ok, 16) : 0;
        const uint lockMinor = ok ? file.at(1).toUInt(&ok, 16) : 0;
        const qulonglong inode = ok ? file.at(2).toULongLong(&ok) : 0;
        const qint64 pid = ok ? fields.at(4).toLongLong(&ok) : 0;
        // st_dev is the file system the node lies on, which is what the lock table lists, not the
        // device the node stands for (st_rdev).
        if (!ok || lockMajor != major(device.st_dev) || lockMinor != minor(device.st_dev) || inode != device.st_ino)
            continue;
        if (pid > 0 && pid != self)
            return namedProcess(pid);
    }
    return std::nullopt;
}
