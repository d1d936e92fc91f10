#pragma once

#include "ini/profile_store.h"

#include <QList>
#include <QString>

// Full path of the settings file in the program's folder.
QString settingsFilePath(const QString& programFolder, const QString& settingsFileName);

// What records the current module file: "Path", the empty entry, "Document".
// Written in one replacement, so that they never name two different files.
QList<ProfileEntry> settingsEntries(const QString& folder, const QString& document);

// Whether sys.ini records a module file: a file without its section (cut
// short, or another program's) is no record of a first start.
bool holdsSettings(const QString& settingsPath);

// Whether a module file holds parameters (one of its two sections), as one
// an operator has saved does.
bool holdsModuleParameters(const QString& modulePath);
