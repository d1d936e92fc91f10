#include "serial/device_holder.h"

// Where no process table shows locks (Windows opens a port for one program
// at a time and says nothing of the holder), no holder is found.
std::optional<DeviceHolder> deviceLockHolder(const QString&)
{
    return std::nullopt;
}

std::optional<DeviceHolder> namedProcess(qint64)
{
    return std::nullopt;
}
