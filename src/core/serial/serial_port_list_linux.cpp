/*
 * Lists the serial ports through Qt and adds to each the udev link name that outlasts replugging.
 * availableSerialPorts gathers and sorts the entries, and stationPortChoices keeps those of that
 * list whose device name has an adapter's prefix. No list is kept between calls.
 */
#include "serial/serial_port_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

// The udev links that keep naming an adapter whatever order it was plugged
// in: /dev/serial/by-id/usb-1a86_USB_Serial-if00-port0 -> ../../ttyUSB0.
QString stableNameOf(const QString& location)
{
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // Both sides are compared as canonical paths, since the links are relative. A path that does
    // not exist resolves to an empty string, and the isEmpty test keeps a dangling link from
    // matching a missing device.
    const QString target = QFileInfo(location).canonicalFilePath();
    // QDir::System lets links to device nodes through, which are not regular files. Sorting by
    // name makes the choice repeatable when two links lead to one device.
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (link.isSymLink() && !target.isEmpty() && link.canonicalFilePath() == target)
            return link.fileName();
    }
    return QString();
}

} // namespace

QList<SerialPortEntry> availableSerialPorts()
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
    return inNaturalNameOrder(ports);
}

QList<SerialPortEntry> stationPortChoices()
{
    QList<SerialPortEntry> adapters;
    for (const SerialPortEntry& port : availableSerialPorts()) {
        if (port.portName.startsWith(QLatin1String("ttyUSB")) || port.portName.startsWith(QLatin1String("ttyACM")))
            adapters.append(port);
    }
    return adapters;
}

QString examplePortName()
{
    return QStringLiteral("/dev/ttyUSB0");
}

QString adapterSerialNumber(const QString& location)
{
    return QSerialPortInfo(location).serialNumber();
}
