#pragma once

#include <QString>
#include <optional>

// A process that holds a device, as the system shows it.
struct DeviceHolder {
    QString name; // the process's name as the kernel keeps it
    qint64 pid = 0;
};

// The process holding the device's lock (flock, as this program and other
// careful serial programs take it), whatever name the device was opened by;
// nothing when no such lock is seen. Not the first process with the device
// open: that may be one that merely looks at it.
std::optional<DeviceHolder> deviceLockHolder(const QString& devicePath);

// The process's name; nothing when it cannot be seen.
std::optional<DeviceHolder> namedProcess(qint64 pid);
