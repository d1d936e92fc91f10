/*
 * Names the entries and sections that record the current module file, leaving all file access to
 * the profile store.
 */
#include "ini/settings_file.h"

#include "ini/config_keys.h"
#include "ini/join_path.h"
#include "ini/profile_store.h"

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
    // One section is enough; the file is read a second time only when the first is absent.
    return profileHasSection(moduleSection, modulePath) || profileHasSection(typeSection, modulePath);
}
