// Saving the editor into the module configuration file ("保存设置"), and the
// placeholders a new file starts with; the entries come from the core.
#include "config_files/join_path.h"
#include "config_files/module_file_entries.h"
#include "config_files/module_save.h"
#include "config_files/profile_store.h"
#include "config_files/window_settings.h"
#include "main_window/frm_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

ModuleFileValues editorValues(const FrmMain& w)
{
    return {w.Option1->isChecked(), w.Option2->isChecked(), w.Combo6->currentText(), w.Combo7->currentText(),
            w.Combo3->currentText(), w.Combo4->currentText(), w.Combo5->currentText(), w.DA_Address->text()};
}

QString placeholderFilePath(const FrmMain& w)
{
    return joinPath(w.state.configFolder, w.state.configFileName);
}

// "保存设置" saves into the file sys.ini names now, whatever the window holds.
QString saveFilePath(FrmMain& w)
{
    readSettingsIntoScratch(w);
    w.state.configFileName = w.Text5->text();
    return scratchModuleFilePath(w);
}

} // namespace

// Each save replaces the file once, so a crash never leaves half a parameter set.
void FrmMain::writeall()
{
    writeProfileEntries(placeholderEntries(), placeholderFilePath(*this));
}

void FrmMain::Command8_Click()
{
    writeProfileEntries(editorEntries(editorValues(*this)), saveFilePath(*this));
}

void writeallThenSave(FrmMain& window)
{
    const QString placeholderPath = placeholderFilePath(window);
    const QString savePath = saveFilePath(window);
    if (savePath == placeholderPath) {
        writeProfileEntries(newModuleFileEntries(editorValues(window)), savePath);
        return;
    }
    writeProfileEntries(placeholderEntries(), placeholderPath);
    writeProfileEntries(editorEntries(editorValues(window)), savePath);
}
