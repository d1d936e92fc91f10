/*
 * Builds the report for the ports command: first the COM names with their mapped devices, then
 * what the system lists, each device with its USB id if both halves are known.
 */
#include "port_listing.h"

#include "serial/port_map.h"
#include "serial/serial_port_list.h"

namespace {

// Pads to four lower-case digits, so 1027 becomes "0403" and USB ids keep one width.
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
    for (const SerialPortEntry& port : availableSerialPorts()) {
        PortEntry device;
        device.device = port.location;
        device.description = port.description;
        device.manufacturer = port.manufacturer;
        if (port.vendorId && port.productId)
            device.usbId = hex4(*port.vendorId) + QLatin1Char(':') + hex4(*port.productId);
        device.serialNumber = port.serialNumber;
        report.devices.append(device);
    }
    return report;
}
