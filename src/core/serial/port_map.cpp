/*
 * Decides which device stands for each port number and recognises the names people type for ports.
 * fromProgramFolder() fills the map from one source: fixed COM names where ports are not files,
 * else a ports.ini, else the devices the system lists. The accessors count ports from 1 while
 * paths_ counts from 0, and they check the range themselves. An empty path means that no device is
 * assigned.
 */
#include "serial/port_map.h"

#include "ini/config_keys.h"
#include "ini/files_folder.h"
#include "ini/profile_store.h"
#include "serial/serial_port_list.h"
#include "system/operating_system.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString portsFileName = QStringLiteral("ports.ini");
const QString noValue = configKeys::missingValue;

// USB and ACM adapters first (where a module is usually plugged in), then the
// rest, each group in natural name order so the mapping is stable.
QStringList systemSerialDevices()
{
    QStringList adapters, others;
    for (const SerialPortEntry& port : availableSerialPorts()) {
        const QString name = port.portName;
        if (name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyACM")))
            adapters.append(port.location);
        else
            others.append(port.location);
    }
    // Numeric mode puts ttyUSB2 before ttyUSB10, which plain text order would reverse.
    QCollator natural;
    natural.setNumericMode(true);
    std::sort(adapters.begin(), adapters.end(), natural);
    std::sort(others.begin(), others.end(), natural);
    return adapters + others;
}

// The first ports.ini found beside the program, in the user's
// configuration folder or in the system's.
QString findPortsFile(const QString& programFolder)
{
    // The order of the folders decides: the first file found is used alone, and later ones are not
    // merged into it.
    for (const QString& folder : portsFileFolders(programFolder)) {
        const QString path = QDir(folder).filePath(portsFileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

} // namespace

PortMap PortMap::fromProgramFolder(const QString& programFolder)
{
    PortMap map;
    if (!serialPortsAreFiles()) {
        // The names are assigned without a look at whether such a port exists; that shows only
        // when it is opened.
        for (int n = 1; n <= portCount; ++n)
            map.setDevicePath(n, QStringLiteral("COM%1").arg(n));
        return map;
    }
    const QString portsFile = findPortsFile(programFolder);
    if (!portsFile.isEmpty()) {
        for (int n = 1; n <= portCount; ++n) {
            const QString path = readProfileString(QStringLiteral("ports"), QStringLiteral("COM%1").arg(n), portsFile);
            // A key absent from the file leaves its port unassigned. The listed devices do not
            // fill the gap, since the file's presence alone rules them out.
            if (path != noValue)
                map.setDevicePath(n, path);
        }
    } else {
        const QStringList devices = systemSerialDevices();
        // With two devices, ports 1 and 2 are set and ports 3 and 4 stay empty.
        for (int n = 1; n <= portCount && n <= devices.size(); ++n)
            map.setDevicePath(n, devices[n - 1]);
    }
    return map;
}

QString PortMap::devicePath(int n) const
{
    return n >= 1 && n <= portCount ? paths_[n - 1] : QString();
}

QString PortMap::deviceName(int n) const
{
    const QString path = devicePath(n);
    // A number out of range also has an empty path, so 7 gives "COM7".
    if (path.isEmpty())
        return QStringLiteral("COM%1").arg(n);
    // Where the system names its ports itself, the device is the name.
    return serialPortsAreFiles() ? QStringLiteral("COM%1 (%2)").arg(n).arg(path) : path;
}

void PortMap::setDevicePath(int n, const QString& path)
{
    // A number out of range is ignored, which keeps the write inside the array.
    if (n >= 1 && n <= portCount)
        paths_[n - 1] = path;
}

int comPortNumber(const QString& name)
{
    // The length check turns away "COM10", which would otherwise pass as port 1.
    if (name.size() != 4 || !name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return 0;
    // digitValue() is -1 for a character that is no digit, so "COMx" fails the range check just as
    // "COM5" does.
    const int number = name.at(3).digitValue();
    return number >= 1 && number <= PortMap::portCount ? number : 0;
}

bool isComPortName(const QString& name)
{
    if (serialPortsAreFiles())
        return comPortNumber(name) != 0;
    // Accepts COM1 to COM999; the first digit may not be 0, so "COM0" and "COM01" fail.
    static const QRegularExpression systemPort(QStringLiteral("^COM[1-9][0-9]{0,2}$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return systemPort.match(name).hasMatch();
}

QString portNameOf(const QString& given)
{
    // Device paths keep their case, because they can be case-sensitive.
    return isComPortName(given) ? given.toUpper() : given;
}
