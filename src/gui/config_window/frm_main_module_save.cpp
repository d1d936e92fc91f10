// Saving the editor into the module configuration file ("保存设置"), and the
// placeholders a new file starts with; the entries come from the core.
#include "ini/join_path.h"
#include "wire/module_file.h"
#include "config_window/module_save.h"
#include "ini/profile_store.h"
#include "config_window/window_settings.h"
#include "config_window/frm_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

ModuleFileValues FrmMain::editorValues() const
{
    ModuleFileTexts shown{Combo6->currentText(), Combo7->currentText(),
                          QStringList(moduleSectionParameters().size())};
    shown[ModuleParameter::LineBaud] = Combo3->currentText();
    shown[ModuleParameter::SerialBaud] = Combo4->currentText();
    shown[ModuleParameter::Frequency] = Combo5->currentText();
    shown[ModuleParameter::Address] = DA_Address->text();
    return {Option1->isChecked(), Option2->isChecked(), shown};
}

QString FrmMain::placeholderFilePath() const
{
    return joinPath(state.configFolder, state.configFileName);
}

// "保存设置" saves into the file sys.ini names now, whatever the window holds.
QString FrmMain::saveFilePath()
{
    readSettingsIntoScratch(*this);
    state.configFileName = Text5->text();
    return scratchModuleFilePath(*this);
}

// Each save replaces the file once, so a crash never leaves half a parameter set.
void FrmMain::writeall()
{
    saveProfileEntries(*this, placeholderEntries(), placeholderFilePath());
}

void FrmMain::Command8_Click()
{
    saveProfileEntries(*this, editorEntries(editorValues()), saveFilePath());
}

void writeallThenSave(FrmMain& window)
{
    const QString placeholderPath = window.placeholderFilePath();
    const QString savePath = window.saveFilePath();
    if (savePath == placeholderPath) {
        saveProfileEntries(window, newModuleFileEntries(window.editorValues()), savePath);
        return;
    }
    saveProfileEntries(window, placeholderEntries(), placeholderPath);
    saveProfileEntries(window, editorEntries(window.editorValues()), savePath);
}
