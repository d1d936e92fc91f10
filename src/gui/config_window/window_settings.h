#pragma once

#include "ini/profile_store.h"

#include <QList>
#include <QString>

class FrmMain;

// Full path of the window's settings file (sys.ini beside the program, or
// in the user's configuration folder when the program's folder is read-only).
QString settingsPathOf(FrmMain& window);

// Reads "Path" and "Document" afresh from the settings file into the scratch
// fields Text4 and Text5: the settings file, not the window, names the
// current module file.
void readSettingsIntoScratch(FrmMain& window);

// The module file that Text4 and Text5 name.
QString scratchModuleFilePath(FrmMain& window);

// Writes entries into a profile file. A write that fails is said in a box
// naming the file and the reason, so that nobody believes values saved that
// were not; false then.
bool saveProfileEntries(FrmMain& window, const QList<ProfileEntry>& entries, const QString& path);
