// What only Linux has: /proc, udev's /dev/serial/by-id, the ttyUSB/ttyACM
// names and the serial driver's low latency. With operating_system_posix.cpp.
#include "system/operating_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The udev links that keep naming an adapter whatever order it was plugged
// in: /dev/serial/by-id/usb-1a86_USB_Serial-if00-port0 -> ../../ttyUSB0.
QString stableNameOf(const QString& location)
{
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // An empty target means the location leads to nothing. A dangling link also has an empty
    // canonical path, so without the isEmpty test below it would match a missing device.
    const QString target = QFileInfo(location).canonicalFilePath();
    // QDir::System is needed because these links lead to character devices, which QDir::Files
    // alone leaves out. Sorting by name makes the choice repeatable when several links lead to one
    // device.
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (link.isSymLink() && !target.isEmpty() && link.canonicalFilePath() == target)
            return link.fileName();
    }
    return QString();
}

// The udev link that names where an adapter is plugged in:
// /dev/serial/by-path/pci-0000:00:14.0-usb-0:1.3:1.0-port0 -> ../../ttyUSB0.
QString pathNameOf(const QString& device)
{
    const QDir byPath(QStringLiteral("/dev/serial/by-path"));
    // The device must already be a canonical, non-empty path: the comparison below has no guard
    // against dangling links, and systemAdapterReading returns before calling with an empty one.
    for (const QFileInfo& link : byPath.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (link.isSymLink() && link.canonicalFilePath() == device)
            return link.fileName();
    }
    return QString();
}

// Without udev's links, the USB interface the tty hangs from in sysfs
// ("1-1.3:1.0": bus 1, hub port 1, its port 3, configuration 1, interface 0).
QString usbInterfaceOf(const QString& device)
{
    // Matches an interface such as "1-1.3:1.0", but neither the USB device above it, "1-1.3", nor
    // a tty name such as "ttyUSB0".
    static const QRegularExpression usbInterface(QStringLiteral("^[0-9]+-[0-9.]+:[0-9]+\\.[0-9]+$"));
    QString node = QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(QFileInfo(device).fileName())).canonicalFilePath();
    // Climbs one folder at a time: from ".../1-1.3:1.0/ttyUSB0" the first name fails the pattern
    // and the second is returned. A tty without a device link gives an empty node and skips the
    // loop.
    for (; !node.isEmpty() && node != QLatin1String("/"); node = QFileInfo(node).path()) {
        const QString name = QFileInfo(node).fileName();
        if (usbInterface.match(name).hasMatch())
            return name;
    }
    return QString();
}

} // namespace

AdapterReading systemAdapterReading(const QString& location)
{
    AdapterReading reading;
    const QString device = QFileInfo(location).canonicalFilePath();
    if (device.isEmpty())
        return reading;
    // Set before the look-ups, so an adapter with neither serial number nor position still counts
    // as present.
    reading.presence = AdapterReading::Presence::Present;
    reading.identity.serialNumber = QSerialPortInfo(device).serialNumber();
    reading.identity.position = pathNameOf(device);
    // The two sources spell a position differently ("pci-0000:00:14.0-usb-0:1.3:1.0-port0" against
    // "1-1.3:1.0"), so positions compare equal only when both came from the same one.
    if (reading.identity.position.isEmpty())
        reading.identity.position = usbInterfaceOf(device);
    return reading;
}

QList<SerialPortEntry> systemSerialPorts()
{
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortEntry port;
        port.portName = info.portName();
        port.location = info.systemLocation();
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        port.stableName = stableNameOf(port.location);
        if (info.hasVendorIdentifier())
            port.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            port.productId = info.productIdentifier();
        ports.append(port);
    }
    return ports;
}

bool isAdapterPort(const SerialPortEntry& port)
{
    // Built-in ports such as "ttyS0" fail both prefixes.
    return port.portName.startsWith(QLatin1String("ttyUSB")) || port.portName.startsWith(QLatin1String("ttyACM"));
}

QString examplePortName()
{
    return QStringLiteral("/dev/ttyUSB0");
}

QString adapterSerialNumber(const QString& location)
{
    return QSerialPortInfo(location).serialNumber();
}

void requestLowLatency(qintptr handle)
{
    struct serial_struct serial;
    // TIOCSSERIAL writes the whole structure, so the current settings are read first and only the
    // one flag is added. A driver that refuses the read is left as it is.
    if (::ioctl(int(handle), TIOCGSERIAL, &serial) != 0 || (serial.flags & ASYNC_LOW_LATENCY))
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ::ioctl(int(handle), TIOCSSERIAL, &serial); // a refusal changes nothing
}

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
    // stat follows links, so a by-id name leads to the device node. The lock table identifies that
    // node by its filesystem and inode, hence st_dev below and not st_rdev.
    struct stat device;
    if (::stat(QFile::encodeName(devicePath).constData(), &device) != 0)
        return std::nullopt;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const qint64 self = QCoreApplication::applicationPid();
    const QByteArray all = locks.readAll();
    for (const QByteArray& line : all.split('\n')) {
        // simplified() joins runs of spaces, so the columns can be counted: in the example above,
        // field 1 is "FLOCK", field 4 the owner 4242 and field 5 "00:19:14". A waiter has "->" as
        // field 1 and drops out with the other lock kinds.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK")
            continue;
        const QList<QByteArray> file = fields.at(5).split(':');
        // Once one part fails to parse, ok stays false and the later parts are not read.
        // "00:19:14" gives major 0, minor 25 (hex 19) and inode 14, which is decimal.
        bool ok = file.size() == 3;
        const uint lockMajor = ok ? file.at(0).toUInt(&ok, 16) : 0;
        const uint lockMinor = ok ? file.at(1).toUInt(&ok, 16) : 0;
        const qulonglong inode = ok ? file.at(2).toULongLong(&ok) : 0;
        const qint64 pid = ok ? fields.at(4).toLongLong(&ok) : 0;
        if (!ok || lockMajor != major(device.st_dev) || lockMinor != minor(device.st_dev) || inode != device.st_ino)
            continue;
        // This program's own lock is passed over and the search goes on. If the owner's name can't
        // be read, the result is empty too, so an empty result does not prove that the device is
        // unlocked.
        if (pid > 0 && pid != self)
            return namedProcess(pid);
    }
    return std::nullopt;
}
