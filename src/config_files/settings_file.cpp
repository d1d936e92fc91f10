/*
 * Builds the settings file's path and records folder and document through three writes to one
 * section.
 */
#include "config_files/settings_file.h"

#include "config_files/config_keys.h"
#include "config_files/join_path.h"
#include "config_files/profile_store.h"

using namespace configKeys;

QString settingsFilePath(const QString& programFolder, const QString& settingsFileName)
{
    return joinPath(programFolder, settingsFileName);
}

void writeSettingsEntries(const QString& settingsPath, const QString& folder, const QString& document)
{
    // Section, key, value and file path are all strings, so a swapped pair would still compile.
    writeProfileString(settingsSection, pathKey, folder, settingsPath);
    writeProfileString(settingsSection, QString(), QString(), settingsPath);
    writeProfileString(settingsSection, documentKey, document, settingsPath);
}
