/*
 * Finds the settings file, moves its two module file entries through the scratch fields Text4 and
 * Text5, and reports failed writes. scratchModuleFilePath joins whatever those fields hold, so
 * readSettingsIntoScratch has to run first if the file's values are wanted.
 */
#include "config_window/window_settings.h"

#include "ini/config_keys.h"
#include "config_window/file_messages.h"
#include "ini/files_folder.h"
#include "ini/join_path.h"
#include "ini/profile_store.h"
#include "ini/settings_file.h"
#include "config_window/frm_main.h"

#include <QLineEdit>

using namespace configKeys;

QString settingsPathOf(FrmMain& window)
{
    return settingsFilePath(filesFolder(window.platform().programFolder()), window.state.settingsFileName);
}

void readSettingsIntoScratch(FrmMain& window)
{
    const QString path = settingsPathOf(window);
    window.Text4->setText(readProfileString(settingsSection, pathKey, path));
    window.Text5->setText(readProfileString(settingsSection, documentKey, path));
}

QString scratchModuleFilePath(FrmMain& window)
{
    return joinPath(window.Text4->text(), window.Text5->text());
}

bool saveProfileEntries(FrmMain& window, const QList<ProfileEntry>& entries, const QString& path)
{
    ProfileWriteFailure failure;
    // failure is looked at only after a false return, when its reason goes into the box.
    if (writeProfileEntries(entries, path, &failure))
        return true;
    window.platform().messageBox(saveFailureText(path, failure), saveFailureTitle(), Platform::Icon::Information);
    return false;
}
