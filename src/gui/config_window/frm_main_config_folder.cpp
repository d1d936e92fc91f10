// "...": choosing the folder of the module configuration file.
#include "ini/config_keys.h"
#include "config_window/module_save.h"
#include "ini/settings_file.h"
#include "config_window/window_settings.h"
#include "config_window/frm_main.h"

#include <QLineEdit>

using namespace configKeys;

// Makes "Configuration.ini" in the chosen folder the current module file and
// saves the editor into it; entries the file holds beyond ours stay.
void FrmMain::Command9_Click()
{
    const QString folder = platform_.chooseFolder(QStringLiteral("把系数配置的文件存放到这个文件夹："));
    if (folder.isEmpty())
        return;
    Text2->setText(folder);
    state.configFolder = folder;
    state.configFileName = defaultDocument;
    saveProfileEntries(*this, settingsEntries(folder, defaultDocument), settingsPathOf(*this));
    writeallThenSave(*this);
}
