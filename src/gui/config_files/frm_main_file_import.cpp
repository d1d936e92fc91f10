// "文件导入": loading the current module configuration file into the editor.
#include "config_files/config_keys.h"
#include "config_files/option_selection.h"
#include "config_files/profile_store.h"
#include "config_files/window_settings.h"
#include "main_window/frm_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace configKeys;

namespace {

// "0" means this transfer type is not selected; any other text is its length.
void importTransferType(FrmMain& window, const QString& value, QComboBox* lengthList, QRadioButton* option)
{
    // Only the exact text "0" deselects; an empty value would go into the list and select the
    // option.
    if (value != QLatin1String("0")) {
        window.setListText(lengthList, value);
        setOptionSelected(option, true);
    } else {
        // The list's text is not touched in this branch.
        setOptionSelected(option, false);
    }
}

} // namespace

void FrmMain::Command3_Click()
{
    // Has to run before the path is built: it fills Text4 and Text5, which scratchModuleFilePath
    // joins.
    readSettingsIntoScratch(*this);
    const QString path = scratchModuleFilePath(*this);
    auto read = [&path](const QString& section, const QString& key) {
        return readProfileString(section, key, path);
    };
    // Values go in through setListText, which runs the list's change handler even when the
    // imported text equals the one already shown.
    importTransferType(*this, read(typeSection, byteLengthKey), Combo6, Option1);
    importTransferType(*this, read(typeSection, frameLengthKey), Combo7, Option2);
    setListText(Combo3, read(moduleSection, lineBaudKey));
    setListText(Combo4, read(moduleSection, portBaudKey));
    setListText(Combo5, read(moduleSection, frequencyKey));
    DA_Address->setText(read(moduleSection, addressKey));
}
