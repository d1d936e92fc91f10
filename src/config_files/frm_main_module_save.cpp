// Saving the editor into the module configuration file ("保存设置"), and the
// placeholders a new file starts with.
#include "config_files/config_keys.h"
#include "config_files/join_path.h"
#include "config_files/profile_store.h"
#include "config_files/window_settings.h"
#include "main_window/frm_main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace configKeys;

// Each save replaces the file once, so a crash never leaves half a parameter set.
void FrmMain::writeall()
{
    // The placeholders are "*" for the two lengths and "1" for the other four settings, collected
    // in one list so that a single call writes them.
    QList<ProfileEntry> entries{{moduleSection, QString(), QString()},
                                {typeSection, byteLengthKey, QStringLiteral("*")},
                                {typeSection, frameLengthKey, QStringLiteral("*")}};
    for (const QString& key : {lineBaudKey, portBaudKey, frequencyKey, addressKey})
        entries.append({moduleSection, key, QStringLiteral("1")});
    writeProfileEntries(entries, joinPath(state.configFolder, state.configFileName));
}

void FrmMain::Command8_Click()
{
    readSettingsIntoScratch(*this);
    // The name typed in Text5 stays in the window's state, so a later writeall() writes to that
    // name too.
    state.configFileName = Text5->text();
    const QString path = scratchModuleFilePath(*this);

    // Marks the length whose option is not chosen: with only Option1 checked, the byte length gets
    // the text of Combo6 and the frame length gets "0".
    const QString unselected = QStringLiteral("0");
    // Entries are applied in list order, each to the text the one before it left, so the
    // moduleSection entry without a key takes effect ahead of the four settings that follow.
    writeProfileEntries({{typeSection, byteLengthKey, Option1->isChecked() ? Combo6->currentText() : unselected},
                         {typeSection, frameLengthKey, Option2->isChecked() ? Combo7->currentText() : unselected},
                         {moduleSection, QString(), QString()},
                         {moduleSection, lineBaudKey, Combo3->currentText()},
                         {moduleSection, portBaudKey, Combo4->currentText()},
                         {moduleSection, frequencyKey, Combo5->currentText()},
                         {moduleSection, addressKey, DA_Address->text()}},
                        path);
}
