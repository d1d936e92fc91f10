/*
 * Names the settings file, lists the entries that record folder and document, and recognises
 * settings and module files by their sections.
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

QList<ProfileEntry> settingsEntries(const QString& folder, const QString& document)
{
    return {{settingsSection, pathKey, folder},
            {settingsSection, QString(), QString()},
            {settingsSection, documentKey, document}};
}

bool holdsSettings(const QString& settingsPath)
{
    return profileHasSection(settingsSection, settingsPath);
}

bool holdsModuleParameters(const QString& modulePath)
{
    // Either section is enough, and no key is looked at, so incomplete parameters still count.
    return profileHasSection(moduleSection, modulePath) || profileHasSection(typeSection, modulePath);
}
