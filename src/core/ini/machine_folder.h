#pragma once

#include <QString>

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
