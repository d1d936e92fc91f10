#pragma once

// Everything the core does differently on one operating system than on
// another, behind one set of declarations. Each system has its own files,
// chosen by CMake: operating_system_posix.cpp with operating_system_linux.cpp
// (what only Linux has: /proc, /dev/serial/by-id, its serial driver's low
// latency) on Linux, operating_system_windows.cpp on Windows. The rest of
// the core is written once for every system. The serial port class itself
// (serial/serial_device.h) is the one other choice by system.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class QObject;

// --- Folders

// The PC's own folder of the project, shared by every operator account (the
// station's default records): /var/lib/carrier-config on Linux,
// %ProgramData%\carrier-config on Windows.
QString machineDataFolder();

// Makes folder (and its parents) where it is missing, so that every
// operator account may read and write in it: on Linux as the package makes
// it (group-writable, set up by the installation), on Windows with the
// Users group allowed to modify, as the installer makes it. False when it
// could not be made.
bool makeMachineDataFolder(const QString& folder);

// Whether this user's files (sys.ini, module files) may be kept in the
// program's own folder: not under Program Files on Windows, where the folder
// may take them but they do not belong.
bool mayKeepFilesIn(const QString& programFolder);

// --- Files

// Which file a path names at this moment: its device (volume) and inode
// (file index). A file deleted and made again, or another file moved to the
// path, has another identity even with the same name and contents.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;

    // Nothing when no file is linked at path.
    static std::optional<FileIdentity> of(const QString& path);
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// --- Text

// GBK, the encoding of the module files and sys.ini, both ways: bytes GBK
// cannot decode become U+FFFD (a lead byte left alone at the end too), text
// it cannot hold becomes "?". Qt has GBK only through ICU, which the Windows
// build lacks; there it is code page 936.
QString decodeGbk(QByteArrayView bytes);
QByteArray encodeGbk(const QString& text);

// --- Serial ports

// A serial port the system knows, as far as it tells: on Linux through Qt's
// port list with the stable /dev/serial/by-id names, on Windows from the
// registry's SERIALCOMM map and SetupAPI with the names Device Manager shows.
struct SerialPortEntry {
    QString portName;     // "ttyUSB0", "COM3"
    QString location;     // what opens it: "/dev/ttyUSB0", "COM3"
    QString description;  // "USB-SERIAL CH340 (COM3)"
    QString manufacturer;
    QString serialNumber;
    QString stableName;   // Linux: "usb-1a86_USB_Serial-if00-port0" (/dev/serial/by-id); empty elsewhere
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
};

// Every port the system lists, in no particular order.
QList<SerialPortEntry> systemSerialPorts();

// Whether a station's lane may be given the port: on Windows every COM
// port, on Linux the USB and ACM adapters (the built-in ttyS ports are
// rarely wired).
bool isAdapterPort(const SerialPortEntry& port);

// How a port is typed here, for a field's example: "COM3", "/dev/ttyUSB0".
QString examplePortName();

// The serial number of the USB adapter behind location; empty when it has none.
QString adapterSerialNumber(const QString& location);

// Which adapter a port is: what stays with the adapter (its USB serial
// number) and where it is plugged in (its USB position, hub ports included).
// Either may be empty where the system or the adapter does not tell.
struct AdapterIdentity {
    QString serialNumber; // "A10K3XYZ"; empty when the adapter has none
    QString position;     // Linux: the /dev/serial/by-path name, else the USB interface ("1-1.3:1.0"); Windows: the location path
    bool isKnown() const { return !serialNumber.isEmpty() || !position.isEmpty(); }
    bool operator==(const AdapterIdentity& other) const
    {
        return serialNumber == other.serialNumber && position == other.position;
    }
    bool operator!=(const AdapterIdentity& other) const { return !(*this == other); }
};

// What stands behind a port's name at this moment.
struct AdapterReading {
    enum class Presence {
        Present,      // one device: identity tells which
        Gone,         // no device by that name
        ClaimedTwice, // two devices present claim the name (Windows: one COM number given twice)
    };
    Presence presence = Presence::Gone;
    AdapterIdentity identity;
};

// The adapter behind location as the system shows it (Linux: sysfs and
// /dev/serial/by-path; Windows: SetupAPI's device properties of the COM port).
// readAdapter() (system/adapter_identity.h) is the one caller.
AdapterReading systemAdapterReading(const QString& location);

// Whether a serial port is a device file (/dev/ttyUSB0) that this program
// maps to COM1…COM9 itself, or (Windows) the system names its ports COMn.
bool serialPortsAreFiles();

// --- Serial devices

// The name to open a device by: Qt takes a name without a folder for one in
// /dev, so a device named from the working folder is given whole.
QString serialDeviceOpenName(const QString& path);

// Locks an open device for this program, so that two names for one device
// (a symbolic link, /dev/serial/by-id) cannot let two programs share it.
// False when another program holds it; the lock ends with the descriptor.
// Windows opens a port for one program at a time by itself.
bool lockOpenDevice(qintptr handle);

// Asks the serial driver behind an open device to hand on received bytes at
// once, as terminal programs do: a USB adapter (FTDI) otherwise holds them
// for up to 16 ms. Only Linux offers it; a driver that refuses (a
// pseudo-terminal, a built-in port) is left as it is.
void requestLowLatency(qintptr handle);

// Bytes the driver holds for an open device that the port has not fetched
// yet; 0 where the system does not tell.
int bytesWaitingInDriver(qintptr handle);

// A process that holds a device, as the system shows it.
struct DeviceHolder {
    QString name; // the process's name as the kernel keeps it
    qint64 pid = 0;
};

// The process holding the device's lock (flock, as this program and other
// careful serial programs take it), whatever name the device was opened by;
// nothing when no such lock is seen (always on Windows, which says nothing
// of the holder). Not the first process with the device open: that may be
// one that merely looks at it.
std::optional<DeviceHolder> deviceLockHolder(const QString& devicePath);

// The process's name; nothing when it cannot be seen.
std::optional<DeviceHolder> namedProcess(qint64 pid);

// How the user stands to the group that owns a device.
enum class GroupMembership {
    NotMember,         // not listed in the group
    JoinedNotLoggedIn, // listed in the group, but this login started before
    Member,            // this login has the group
};

// Why this user may not read and write a device file: who the user is, the
// device's owner, group and mode.
struct DevicePermissions {
    QString userName;
    QString ownerName;
    QString groupName;
    bool groupIsRoot = false;
    uint mode = 0; // permission bits, e.g. 0660
    GroupMembership membership = GroupMembership::NotMember;
};

// Only when this user cannot open the device for reading and writing;
// nothing on Windows, whose ports are no files to look at.
std::optional<DevicePermissions> refusedDevicePermissions(const QString& devicePath);

// --- The program's process

// SIGINT, SIGTERM and (where it exists) SIGHUP, each caught once and handed
// to onSignal in the event loop of the calling thread (a handler may do next
// to nothing). The returned object, a child of parent, watches; destroyed,
// it gives the signals back to the system. One at a time in a program.
QObject* catchStopSignals(std::function<void(int signalNumber)> onSignal, QObject* parent);

// The last call of a program's main, once everything it made is closed and
// destroyed: what it wrote to its standard streams is flushed and the
// process ends with the code. On Windows it ends without the libraries'
// process-detach calls: there the PostgreSQL client's Winsock clean-up can
// wait forever once the program's other threads are gone, and a finished
// station would never exit.
int endProcess(int code);

// Whether the libraries the program needs beyond Qt's core (the PostgreSQL
// driver, libpq) are shipped beside it (Windows) or come from the system's
// packages (Linux): what to tell a person when one is missing.
bool librariesComeWithProgram();

// --- The PostgreSQL client

// Where libpq looks for the shared records' password, as the person would
// write it: "~/.pgpass", "%APPDATA%\postgresql\pgpass.conf".
QString postgresPasswordFile();
