#include "system/operating_system.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

#include <windows.h>
#include <cfgmgr32.h>
#include <devguid.h>
#include <sddl.h>
#include <setupapi.h>

QString machineDataFolder()
{
    QString programData = QDir::fromNativeSeparators(qEnvironmentVariable("ProgramData"));
    if (programData.isEmpty())
        programData = QStringLiteral("C:/ProgramData");
    return QDir(programData).filePath(QStringLiteral("carrier-config"));
}

// ProgramData lets each account read what another made, but only the
// creator write it: one more entry lets Users (S-1-5-32-545) modify the
// folder and what is made in it. The parent's inherited entries stay.
bool makeMachineDataFolder(const QString& folder)
{
    const QString parent = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;0x1301bf;;;BU)", SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return QDir().mkpath(folder);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const std::wstring path = QDir::toNativeSeparators(QDir::cleanPath(folder)).toStdWString();
    const bool made = CreateDirectoryW(path.c_str(), &attributes) || GetLastError() == ERROR_ALREADY_EXISTS;
    LocalFree(descriptor);
    return made;
}

namespace {

// Installed programs live under Program Files, where a user's files do not
// belong even when the folder takes them (as it does under Wine).
bool underProgramFiles(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
    for (const char* variable : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
        const QString programFiles = QDir::fromNativeSeparators(qEnvironmentVariable(variable));
        if (!programFiles.isEmpty()
            && path.startsWith(QDir::cleanPath(programFiles) + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Windows' file attributes do not tell whether this user may create files in
// a folder; trying it does.
bool takesNewFiles(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("write-probe-XXXXXX")));
    return probe.open();
}

} // namespace

bool mayKeepFilesIn(const QString& programFolder)
{
    return !underProgramFiles(programFolder) && takesNewFiles(programFolder);
}

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    // Opened for no access at all: allowed even while SQLite holds the file.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

namespace {

constexpr UINT gbkCodePage = 936;

} // namespace

// Decoded a character at a time, so that a broken sequence becomes U+FFFD
// and an ASCII byte after a lone lead byte stays itself, as with ICU's GBK.
QString decodeGbk(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead < 0x80) {
            text.append(QChar(lead));
            continue;
        }
        if (lead == 0x80) {
            text.append(QChar(0x20AC));
            continue;
        }
        const bool pair = lead != 0xFF && i + 1 < bytes.size() && uchar(bytes[i + 1]) >= 0x40 && uchar(bytes[i + 1]) != 0x7F
            && uchar(bytes[i + 1]) != 0xFF;
        wchar_t unit = 0;
        if (pair && MultiByteToWideChar(gbkCodePage, MB_ERR_INVALID_CHARS, bytes.data() + i, 2, &unit, 1) == 1) {
            text.append(QChar(char16_t(unit)));
            ++i;
        } else {
            text.append(QChar::ReplacementCharacter);
        }
    }
    return text;
}

QByteArray encodeGbk(const QString& text)
{
    // Nothing beyond the BMP is in GBK: one "?" for each such character, not
    // one for each of its two UTF-16 units.
    QString bmp;
    bmp.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        bmp.append(pair ? QChar(u'?') : text[i]);
        i += pair ? 1 : 0;
    }
    if (bmp.isEmpty())
        return QByteArray();
    const auto* units = reinterpret_cast<const wchar_t*>(bmp.utf16());
    const int size = WideCharToMultiByte(gbkCodePage, 0, units, int(bmp.size()), nullptr, 0, "?", nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(gbkCodePage, 0, units, int(bmp.size()), bytes.data(), size, "?", nullptr);
    return bytes;
}

namespace {


QString registryText(HKEY key, const wchar_t* name)
{
    wchar_t value[256] = {};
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
// The USB serial number in a device instance ID
// ("USB\\VID_0403&PID_6001\\A10K3XYZ"); Windows makes up an instance with '&'
// in it for adapters without a serial number.
QString usbSerialOfInstance(const QString& instance)
{
    static const QRegularExpression usb(QStringLiteral("^USB\\\\VID_[0-9A-F]{4}&PID_[0-9A-F]{4}\\\\([^\\\\&]*)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return usb.match(instance).captured(1);
}

// The first of a device node's location paths
// ("PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(1)#USB(3)"): where it is plugged in,
// hub ports included.
QString locationPathOf(DEVINST node)
{
    wchar_t value[1024] = {};
    ULONG size = sizeof value - 2 * sizeof(wchar_t);
    if (CM_Get_DevNode_Registry_PropertyW(node, CM_DRP_LOCATION_PATHS, nullptr, value, &size, 0) != CR_SUCCESS)
        return QString();
    return QString::fromWCharArray(value); // the multi-string's first
}

QString instanceIdOf(DEVINST node)
{
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (CM_Get_Device_IDW(node, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
        return QString();
    return QString::fromWCharArray(id);
}

// A port made by a USB driver's bus (FTDIBUS\\...) has its serial number and
// position on its parent, the USB device.
AdapterIdentity identityOfNode(DEVINST node)
{
    AdapterIdentity identity;
    identity.serialNumber = usbSerialOfInstance(instanceIdOf(node));
    identity.position = locationPathOf(node);
    DEVINST parent = 0;
    if ((identity.serialNumber.isEmpty() || identity.position.isEmpty()) && CM_Get_Parent(&parent, node, 0) == CR_SUCCESS) {
        if (identity.serialNumber.isEmpty())
            identity.serialNumber = usbSerialOfInstance(instanceIdOf(parent));
        if (identity.position.isEmpty())
            identity.position = locationPathOf(parent);
    }
    return identity;
}

void addDeviceDetails(QList<SerialPortEntry>& ports)
{
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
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
        auto known = std::find_if(ports.begin(), ports.end(), [&portName](const SerialPortEntry& port) {
            return port.portName.compare(portName, Qt::CaseInsensitive) == 0;
        });
        if (known == ports.end()) {
            ports.append(comPort(portName.toUpper()));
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

QList<SerialPortEntry> systemSerialPorts()
{
    QList<SerialPortEntry> ports = serialCommPorts();
    addDeviceDetails(ports);
    return ports;
}

bool isAdapterPort(const SerialPortEntry&)
{
    return true;
}

QString examplePortName()
{
    return QStringLiteral("COM3");
}

// Every present port device whose PortName is the name counts: two of them
// are one COM number given twice. A name the serial drivers announce without
// such a device (Wine's ports) is present with nothing known of it.
AdapterReading systemAdapterReading(const QString& location)
{
    AdapterReading reading;
    int claims = 0;
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices != INVALID_HANDLE_VALUE) {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
            HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
            if (key == INVALID_HANDLE_VALUE)
                continue;
            const QString portName = registryText(key, L"PortName");
            RegCloseKey(key);
            if (portName.compare(location, Qt::CaseInsensitive) != 0)
                continue;
            if (++claims == 1)
                reading.identity = identityOfNode(device.DevInst);
        }
        SetupDiDestroyDeviceInfoList(devices);
    }
    if (claims > 1) {
        reading.presence = AdapterReading::Presence::ClaimedTwice;
        reading.identity = AdapterIdentity();
    } else if (claims == 1) {
        reading.presence = AdapterReading::Presence::Present;
    } else {
        for (const SerialPortEntry& port : serialCommPorts()) {
            if (port.location.compare(location, Qt::CaseInsensitive) == 0)
                reading.presence = AdapterReading::Presence::Present;
        }
    }
    return reading;
}

QString adapterSerialNumber(const QString& location)
{
    for (const SerialPortEntry& port : systemSerialPorts()) {
        if (port.location.compare(location, Qt::CaseInsensitive) == 0)
            return port.serialNumber;
    }
    return QString();
}

bool serialPortsAreFiles()
{
    return false;
}

QString serialDeviceOpenName(const QString& path)
{
    return path;
}

bool lockOpenDevice(qintptr)
{
    return true;
}

void requestLowLatency(qintptr) {}

int bytesWaitingInDriver(qintptr)
{
    return 0;
}

std::optional<DeviceHolder> deviceLockHolder(const QString&)
{
    return std::nullopt;
}

std::optional<DeviceHolder> namedProcess(qint64)
{
    return std::nullopt;
}

std::optional<DevicePermissions> refusedDevicePermissions(const QString&)
{
    return std::nullopt;
}

namespace {

const int stopSignals[] = {SIGINT, SIGTERM};

// The handler only sets a flag, which a timer looks at.
volatile std::sig_atomic_t caughtSignal = 0;

void onStopSignal(int number)
{
    caughtSignal = number;
    std::signal(number, SIG_DFL);
}

class StopSignalWatch : public QObject {
public:
    StopSignalWatch(std::function<void(int)> onSignal, QObject* parent) : QObject(parent)
    {
        for (const int number : stopSignals)
            std::signal(number, onStopSignal);
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [onSignal] {
            if (caughtSignal == 0)
                return;
            const int number = caughtSignal;
            caughtSignal = 0;
            onSignal(number);
        });
        poll->start(50);
    }

    ~StopSignalWatch() override
    {
        for (const int number : stopSignals)
            std::signal(number, SIG_DFL);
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
    TerminateProcess(GetCurrentProcess(), UINT(code));
    return code;
}

bool librariesComeWithProgram()
{
    return true;
}

// libpq's own place on Windows: the account's roaming application data.
QString postgresPasswordFile()
{
    return QStringLiteral("%APPDATA%\\postgresql\\pgpass.conf");
}
