/*
 * Finds the settings file, carries its folder and document name into Text4 and Text5, and joins
 * the module file's path from those two boxes. scratchModuleFilePath reads only the boxes, so
 * readSettingsIntoScratch has to run first for the path to follow the settings file.
 */
#include "config_files/window_settings.h"

#include "config_files/config_keys.h"
#include "config_files/file_messages.h"
#include "config_files/files_folder.h"
#include "config_files/join_path.h"
#include "config_files/profile_store.h"
#include "config_files/settings_file.h"
#include "main_window/frm_main.h"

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
    // Passed to the write to receive the cause, which the message box then shows before false is
    // returned.
    ProfileWriteFailure failure;
    if (writeProfileEntries(entries, path, &failure))
        return true;
    window.platform().messageBox(saveFailureText(path, failure), saveFailureTitle(), Platform::Icon::Information);
    return false;
}
