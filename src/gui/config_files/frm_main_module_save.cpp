// Saving the editor into the module configuration file ("保存设置"), and the
// placeholders a new file starts with.
#include "config_files/config_keys.h"
#include "config_files/join_path.h"
#include "config_files/module_file.h"
#include "config_files/module_save.h"
#include "config_files/profile_store.h"
#include "config_files/window_settings.h"
#include "main_window/frm_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace configKeys;

namespace {

QList<ProfileEntry> placeholderEntries()
{
    QList<ProfileEntry> entries{{moduleSection, QString(), QString()},
                                {typeSection, byteLengthKey, QStringLiteral("*")},
                                {typeSection, frameLengthKey, QStringLiteral("*")}};
    for (const QString& key : {lineBaudKey, portBaudKey, frequencyKey, addressKey})
        entries.append({moduleSection, key, QStringLiteral("1")});
    return entries;
}

QList<ProfileEntry> editorEntries(const FrmMain& w)
{
    const QString unselected = QStringLiteral("0");
    return moduleFileEntries({w.Option1->isChecked() ? w.Combo6->currentText() : unselected,
                              w.Option2->isChecked() ? w.Combo7->currentText() : unselected,
                              w.Combo3->currentText(), w.Combo4->currentText(), w.Combo5->currentText(),
                              w.DA_Address->text()});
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
    writeProfileEntries(editorEntries(*this), saveFilePath(*this));
}

void writeallThenSave(FrmMain& window)
{
    const QString placeholderPath = placeholderFilePath(window);
    const QString savePath = saveFilePath(window);
    if (savePath == placeholderPath) {
        writeProfileEntries(placeholderEntries() + editorEntries(window), savePath);
        return;
    }
    writeProfileEntries(placeholderEntries(), placeholderPath);
    writeProfileEntries(editorEntries(window), savePath);
}
