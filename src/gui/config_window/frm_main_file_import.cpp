// "文件导入": loading the current module configuration file into the editor.
#include "wire/module_file.h"
#include "config_window/option_selection.h"
#include "config_window/window_settings.h"
#include "config_window/frm_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// "0" means this transfer type is not selected; any other text is its length.
void importTransferType(FrmMain& window, const QString& value, QComboBox* lengthList, QRadioButton* option)
{
    if (value != QLatin1String("0")) {
        window.setListText(lengthList, value);
        setOptionSelected(option, true);
    } else {
        setOptionSelected(option, false);
    }
}

} // namespace

void FrmMain::Command3_Click()
{
    readSettingsIntoScratch(*this);
    const ModuleFileTexts file = readModuleFileTexts(scratchModuleFilePath(*this));
    importTransferType(*this, file.byteLength, Combo6, Option1);
    importTransferType(*this, file.frameLength, Combo7, Option2);
    setListText(Combo3, file[ModuleParameter::LineBaud]);
    setListText(Combo4, file[ModuleParameter::SerialBaud]);
    setListText(Combo5, file[ModuleParameter::Frequency]);
    DA_Address->setText(file[ModuleParameter::Address]);
}
