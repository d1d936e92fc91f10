/*
 * Builds the Windows port list from two sources. The registry map of the serial drivers gives the
 * names first; the device database then fills in description, manufacturer and USB ids, and adds
 * ports the map lacks. The order matters, because the second step looks up its ports in the result
 * of the first. If the device database cannot be opened, the plain names are still returned,
 * sorted. The serial number lookup runs the whole listing again on each call.
 */
#include "serial/serial_port_list.h"

#include <QRegularExpression>
#include <algorithm>

#include <windows.h>
#include <setupapi.h>
#include <devguid.h>

namespace {

QString registryText(HKEY key, const wchar_t* name)
{
    wchar_t value[256] = {};
    // One character less than the zeroed buffer holds, 255 of 256, because a registry string may
    // be stored without its terminating null; the spare character then ends the text. A longer
    // value makes the query fail and yields an empty string.
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS
        || type != REG_SZ)
        return QString();
    return QString::fromWCharArray(value);
}

QString deviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property)
{
    wchar_t value[512] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, property, nullptr, reinterpret_cast<BYTE*>(value),
                                           sizeof value - sizeof(wchar_t), nullptr))
        return QString();
    return QString::fromWCharArray(value);
}

SerialPortEntry comPort(const QString& name)
{
    SerialPortEntry port;
    port.portName = name;
    port.location = name;
    return port;
}

// The ports the serial drivers have announced (Wine fills this from its
// Ports key and its dosdevices).
QList<SerialPortEntry> serialCommPorts()
{
    QList<SerialPortEntry> ports;
    HKEY map = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &map)
        != ERROR_SUCCESS)
        return ports;
    // Only ERROR_NO_MORE_ITEMS ends the loop; an entry that cannot be read or is not text is
    // skipped. The lengths are set afresh in each round because the call overwrites them with the
    // sizes it found.
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD nameLength = 255;
        wchar_t value[256] = {};
        DWORD valueSize = sizeof value - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(map, i, name, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(value), &valueSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        ports.append(comPort(QString::fromWCharArray(value)));
    }
    RegCloseKey(map);
    return ports;
}

// What Device Manager knows of each port, by port name: the friendly name
// ("USB-SERIAL CH340 (COM3)"), and for USB adapters the instance
// "USB\VID_1A86&PID_7523\5&1A2B3C&0&2" (or a serial number as the last part).
// A port of the Ports class not in SERIALCOMM is added.
void addDeviceDetails(QList<SerialPortEntry>& ports)
{
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    // SetupAPI checks this size and refuses the structure if it is not set before the first call.
    device.cbSize = sizeof device;
    static const QRegularExpression comName(QStringLiteral("^COM[0-9]+$"), QRegularExpression::CaseInsensitiveOption);
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const QString portName = registryText(key, L"PortName");
        RegCloseKey(key);
        if (!comName.match(portName).hasMatch()) // printer ports (LPT1) share the class
            continue;
        // Case is ignored so that a "com3" in one source meets "COM3" in the other instead of
        // being listed twice.
        auto known = std::find_if(ports.begin(), ports.end(), [&portName](const SerialPortEntry& port) {
            return port.portName.compare(portName, Qt::CaseInsensitive) == 0;
        });
        if (known == ports.end()) {
            ports.append(comPort(portName.toUpper()));
            // Appending may move the list's storage, so the iterator is taken anew.
            known = ports.end() - 1;
        }
        SerialPortEntry& port = *known;
        port.description = deviceProperty(devices, device, SPDRP_FRIENDLYNAME);
        port.manufacturer = deviceProperty(devices, device, SPDRP_MFG);
        wchar_t id[512] = {};
        if (!SetupDiGetDeviceInstanceIdW(devices, &device, id, 511, nullptr))
            continue;
        const QString instance = QString::fromWCharArray(id);
        static const QRegularExpression usb(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})\\\\([^\\\\]*)$"),
                                            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = usb.match(instance);
        if (!match.hasMatch())
            continue;
        port.vendorId = match.captured(1).toUShort(nullptr, 16);
        port.productId = match.captured(2).toUShort(nullptr, 16);
        // Windows makes up an instance with '&' in it for adapters without a serial number.
        if (!match.captured(3).contains(QLatin1Char('&')))
            port.serialNumber = match.captured(3);
    }
    SetupDiDestroyDeviceInfoList(devices);
}

} // namespace

QList<SerialPortEntry> availableSerialPorts()
{
    QList<SerialPortEntry> ports = serialCommPorts();
    addDeviceDetails(ports);
    return inNaturalNameOrder(ports);
}

QList<SerialPortEntry> stationPortChoices()
{
    return availableSerialPorts();
}

QString examplePortName()
{
    return QStringLiteral("COM3");
}

QString adapterSerialNumber(const QString& location)
{
    // The location of a listed port is its bare name, so "com3" finds COM3 but the \\.\COM3 form
    // finds nothing and gives an empty string.
    for (const SerialPortEntry& port : availableSerialPorts()) {
        if (port.location.compare(location, Qt::CaseInsensitive) == 0)
            return port.serialNumber;
    }
    return QString();
}
