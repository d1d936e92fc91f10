// "打开设置": choosing the module configuration file without reading it.
#include "ini/join_path.h"
#include "ini/settings_file.h"
#include "config_window/window_settings.h"
#include "config_window/frm_main.h"

#include <QLineEdit>

void FrmMain::Command6_Click()
{
    readSettingsIntoScratch(*this);
    const QString fileName = platform_.chooseOpenFile(QStringLiteral("打开模块系数设置"), Text4->text(),
                                                      QStringLiteral("*.ini"), QStringLiteral("*.ini;"));
    // An empty name, as from a cancelled chooser, returns before the opened fields or the settings
    // entries are written, so the earlier choice stands.
    if (fileName.isEmpty())
        return;
    // Folder and name are kept apart because settingsEntries takes them as two values; only these
    // go into the settings file.
    const SplitPath split = splitAtLastSeparator(fileName);
    state.openedSplitPos = QString::number(split.splitPos);
    state.openedFolder = split.folder;
    state.openedFileName = split.fileName;
    Text2->setText(state.openedFolder);
    saveProfileEntries(*this, settingsEntries(state.openedFolder, state.openedFileName), settingsPathOf(*this));
}
