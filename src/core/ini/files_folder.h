#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its files. Run from a folder it may write (a
// portable copy, a build folder) it keeps sys.ini and the default module
// configuration folder beside itself; installed in a folder it may not write
// (/usr/bin), it keeps them in the user's configuration folder. On Windows
// a program under Program Files always keeps them in the user's folder.

// The user's configuration folder for the program, e.g. ~/.config/carrier-config.
QString userConfigFolder();

// The folder for sys.ini and the default module configuration file: the
// program's folder where it is writable or holds a writable sys.ini, else
// the user's configuration folder, created when missing.
QString filesFolder(const QString& programFolder);

// The places ports.ini is looked for, in order: beside the program, the
// user's configuration folder, the system's (/etc/carrier-config).
QStringList portsFileFolders(const QString& programFolder);
