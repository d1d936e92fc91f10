// Line settings: the four settings menus and the PC-side refresh from Combo1.
#include "config_window/frm_main.h"
#include "serial/settings_merge.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

int checkedIndex(QAction* const* items, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}

void checkOnly(QAction* const* items, int first, int last, int index)
{
    for (int i = first; i <= last; ++i)
        items[i]->setChecked(i == index);
}

const char* const speedPatterns[13] = {"110,,,", "300,,,", "600,,,", "1200,,,", "2400,,,", "9600,,,",
                                       "14400,,,", "19200,,,", "28800,,,", "38400,,,", "56000,,,",
                                       "128000,,,", "256000,,,"};
const char* const parityPatterns[5] = {",E,,", ",M,,", ",N,,", ",O,,", ",S,,"};
const char* const stopPatterns[3] = {",,,1", ",,,1.5", ",,,2"};

} // namespace

// The clicked item takes the check mark and its field goes into the settings;
// when the settings are refused the mark goes back to where it was, so the
// menu keeps showing what is in force.
void FrmMain::chooseSettingsItem(QAction* const* items, int first, int last, int index, const QString& pattern)
{
    if (index < first || index > last)
        return;
    const int previous = checkedIndex(items, first, last);
    checkOnly(items, first, last, index);
    if (!mergeSettings(pattern) && previous >= 0)
        checkOnly(items, first, last, previous);
}

void FrmMain::mnuSpeedSel_Click(int index)
{
    chooseSettingsItem(mnuSpeedSel, 0, 12, index, index >= 0 && index <= 12 ? QLatin1String(speedPatterns[index]) : QString());
}

void FrmMain::mnuDataBSel_Click(int index)
{
    chooseSettingsItem(mnuDataBSel, 4, 8, index, QStringLiteral(",,%1,").arg(index));
}

void FrmMain::mnuParitySel_Click(int index)
{
    chooseSettingsItem(mnuParitySel, 0, 4, index, index >= 0 && index <= 4 ? QLatin1String(parityPatterns[index]) : QString());
}

void FrmMain::mnuStopSel_Click(int index)
{
    chooseSettingsItem(mnuStopSel, 0, 2, index, index >= 0 && index <= 2 ? QLatin1String(stopPatterns[index]) : QString());
}

// The port is closed around the change and reopened when it was open. Settings
// the driver refuses leave the last working ones in force; a port that cannot
// be reopened is left closed, with the window in its closed layout.
bool FrmMain::mergeSettings(const QString& pattern)
{
    const QString old = MSComm1.settings();
    const bool wasOpen = MSComm1.portOpen();
    if (wasOpen)
        MSComm1.setPortOpen(false);

    CommFailure refusal = MSComm1.setSettings(mergeSettingsFields(old, pattern));
    if (wasOpen) {
        CommFailure reopen = MSComm1.setPortOpen(true);
        if (reopen.number == CommControl::SettingsRefused) {
            MSComm1.setSettings(old);
            refusal = reopen;
            reopen = MSComm1.setPortOpen(true);
        }
        if (reopen.failed()) {
            showPortClosed();
            refusal = reopen;
        }
    }
    if (refusal.failed())
        showSettingsRefusal(refusal);
    showPortStatus();
    return !refusal.failed();
}

void FrmMain::Combo1_Change()
{
    refreshLineFromCombo1(RefusalShown::InBox);
}

void FrmMain::Combo1_Click()
{
    Combo1_Change();
}

// Every keystroke applies the rate typed so far; on the way to "9600" the
// field passes through "", "9" and "96", so a refusal while typing is only
// noted in the status bar. Leaving the field with a refused rate says so in
// a box.
void FrmMain::Combo1_Typed()
{
    refreshLineFromCombo1(RefusalShown::InStatusBar);
}

void FrmMain::Combo1_LostFocus()
{
    const CommFailure refusal = typedRefusal_;
    clearTypedRateNotice();
    if (refusal.failed())
        showSettingsRefusal(refusal);
}

void FrmMain::refreshLineFromCombo1(RefusalShown shown)
{
    const CommFailure refusal = MSComm1.setSettings(Combo1->currentText() + QStringLiteral(",n,8,1"));
    clearTypedRateNotice();
    if (refusal.failed() && shown == RefusalShown::InBox)
        showSettingsRefusal(refusal);
    else if (refusal.failed())
        showTypedRateNotice(refusal);
    setPanelText(3, MSComm1.settings());
    Label33->clear();
}

void FrmMain::showTypedRateNotice(const CommFailure& refusal)
{
    typedRefusal_ = refusal;
    setPanelText(6, refusal.description);
}

// The notice goes once it no longer holds; anything written to the panel since stays.
void FrmMain::clearTypedRateNotice()
{
    if (typedRefusal_.failed() && panelText(6) == typedRefusal_.description)
        setPanelText(6, QString());
    typedRefusal_ = CommFailure();
}

void FrmMain::showSettingsRefusal(const CommFailure& failure)
{
    platform_.messageBox(failure.description, Platform::applicationTitle(), Platform::Icon::None);
}
