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

void FrmMain::writeall()
{
    const QString path = joinPath(state.configFolder, state.configFileName);
    writeProfileString(moduleSection, QString(), QString(), path);
    writeProfileString(typeSection, byteLengthKey, QStringLiteral("*"), path);
    writeProfileString(typeSection, frameLengthKey, QStringLiteral("*"), path);
    for (const QString& key : {lineBaudKey, portBaudKey, frequencyKey, addressKey})
        writeProfileString(moduleSection, key, QStringLiteral("1"), path);
}

void FrmMain::Command8_Click()
{
    readSettingsIntoScratch(*this);
    state.configFileName = Text5->text();
    const QString path = scratchModuleFilePath(*this);

    const QString unselected = QStringLiteral("0");
    writeProfileString(typeSection, byteLengthKey, Option1->isChecked() ? Combo6->currentText() : unselected, path);
    writeProfileString(typeSection, frameLengthKey, Option2->isChecked() ? Combo7->currentText() : unselected, path);
    writeProfileString(moduleSection, QString(), QString(), path);
    writeProfileString(moduleSection, lineBaudKey, Combo3->currentText(), path);
    writeProfileString(moduleSection, portBaudKey, Combo4->currentText(), path);
    writeProfileString(moduleSection, frequencyKey, Combo5->currentText(), path);
    writeProfileString(moduleSection, addressKey, DA_Address->text(), path);
}
