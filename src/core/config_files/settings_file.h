#pragma once

#include <QString>

// Full path of the settings file in the program's folder.
QString settingsFilePath(const QString& programFolder, const QString& settingsFileName);

// Records the current module file: "Path", the empty entry, "Document".
void writeSettingsEntries(const QString& settingsPath, const QString& folder, const QString& document);
