#include "port_listing.h"

#include "serial/port_map.h"

#include <QSerialPortInfo>

namespace {

QString hex4(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

} // namespace

CommandReport listPorts(const PortMap& map)
{
    CommandReport report;
    report.command = QStringLiteral("ports");
    for (int n = 1; n <= PortMap::portCount; ++n)
        report.ports.append(PortEntry{QStringLiteral("COM%1").arg(n), map.devicePath(n), {}, {}, {}, {}});
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        PortEntry device;
        device.device = info.systemLocation();
        device.description = info.description();
        device.manufacturer = info.manufacturer();
        if (info.hasVendorIdentifier() && info.hasProductIdentifier())
            device.usbId = hex4(info.vendorIdentifier()) + QLatin1Char(':') + hex4(info.productIdentifier());
        device.serialNumber = info.serialNumber();
        report.devices.append(device);
    }
    return report;
}
