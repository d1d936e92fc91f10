#include "ini/machine_folder.h"

#include <QDir>

QString machineDataFolder()
{
    return QStringLiteral("/var/lib/carrier-config");
}

// The package makes the folder with the serial users' group; made here (a
// build run as root, a copy without the package) it is the creator's.
bool makeMachineDataFolder(const QString& folder)
{
    return QDir().mkpath(folder);
}
