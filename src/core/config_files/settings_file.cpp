#include "config_files/settings_file.h"

#include "config_files/config_keys.h"
#include "config_files/join_path.h"
#include "config_files/profile_store.h"

using namespace configKeys;

QString settingsFilePath(const QString& programFolder, const QString& settingsFileName)
{
    return joinPath(programFolder, settingsFileName);
}

// One replacement of the file: "Path" and "Document" never name two different files.
void writeSettingsEntries(const QString& settingsPath, const QString& folder, const QString& document)
{
    writeProfileEntries({{settingsSection, pathKey, folder},
                         {settingsSection, QString(), QString()},
                         {settingsSection, documentKey, document}},
                        settingsPath);
}
