// sys.ini (beside the program where it may write there): read at every
// start, created at the first.
#include "config_files/config_keys.h"
#include "config_files/files_folder.h"
#include "config_files/module_save.h"
#include "config_files/profile_store.h"
#include "config_files/settings_file.h"
#include "config_files/window_settings.h"
#include "main_window/frm_main.h"

#include <QFileInfo>
#include <QLineEdit>

using namespace configKeys;

void FrmMain::initSettingsFile()
{
    const QString path = settingsPathOf(*this);
    if (QFileInfo(path).isFile()) {
        Text2->setText(readProfileString(settingsSection, pathKey, path));
        return;
    }
    const QString folder = filesFolder(platform_.programFolder());
    Text2->setText(folder);
    state.configFolder = folder;
    state.configFileName = defaultDocument;
    writeSettingsEntries(path, state.configFolder, state.configFileName);
    writeallThenSave(*this);
}
