// sys.ini (beside the program where it may write there): read at every
// start, created at the first.
#include "ini/config_keys.h"
#include "ini/join_path.h"
#include "ini/files_folder.h"
#include "config_window/module_save.h"
#include "ini/profile_store.h"
#include "ini/settings_file.h"
#include "config_window/window_settings.h"
#include "config_window/frm_main.h"

#include <QLineEdit>

using namespace configKeys;

void FrmMain::initSettingsFile()
{
    const QString path = settingsPathOf(*this);
    if (holdsSettings(path)) {
        Text2->setText(readProfileString(settingsSection, pathKey, path));
        return;
    }
    const QString folder = filesFolder(platform_.programFolder());
    Text2->setText(folder);
    state.configFolder = folder;
    state.configFileName = defaultDocument;
    // Without sys.ini the next start is a first start again, and makes the
    // module file then; made now, it would hold the placeholders only.
    if (!saveProfileEntries(*this, settingsEntries(state.configFolder, state.configFileName), path))
        return;
    // An operator's module file (a program folder copied to a new PC) stays
    // as it is; only a missing one, or one holding none of our sections,
    // gets the editor's first values.
    if (holdsModuleParameters(joinPath(state.configFolder, state.configFileName)))
        return;
    writeallThenSave(*this);
}
