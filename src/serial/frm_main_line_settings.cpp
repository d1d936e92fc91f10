// Line settings: the four settings menus and the PC-side refresh from Combo1.
#include "main_window/frm_main.h"
#include "serial/settings_merge.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Ticks the entry at index and unticks the others from first to last, both ends included, so the
// menu acts as a group of exclusive choices. Entries outside the range are not touched.
void checkOnly(QAction* const* items, int first, int last, int index)
{
    for (int i = first; i <= last; ++i)
        items[i]->setChecked(i == index);
}

// A pattern fills one of the four comma-separated fields and leaves the others blank for the
// merge. The menu index is the position in the table, so index 5 gives 9600; the order must stay
// that of the menu.
const char* const speedPatterns[13] = {"110,,,", "300,,,", "600,,,", "1200,,,", "2400,,,", "9600,,,",
                                       "14400,,,", "19200,,,", "28800,,,", "38400,,,", "56000,,,",
                                       "128000,,,", "256000,,,"};
const char* const parityPatterns[5] = {",E,,", ",M,,", ",N,,", ",O,,", ",S,,"};
const char* const stopPatterns[3] = {",,,1", ",,,1.5", ",,,2"};

} // namespace

void FrmMain::mnuSpeedSel_Click(int index)
{
    if (index < 0 || index > 12)
        return;
    checkOnly(mnuSpeedSel, 0, 12, index);
    mergeSettings(QLatin1String(speedPatterns[index]));
}

void FrmMain::mnuDataBSel_Click(int index)
{
    // The index is the number of data bits itself, so 8 gives ",,8," and no table is needed.
    if (index < 4 || index > 8)
        return;
    checkOnly(mnuDataBSel, 4, 8, index);
    mergeSettings(QStringLiteral(",,%1,").arg(index));
}

void FrmMain::mnuParitySel_Click(int index)
{
    if (index < 0 || index > 4)
        return;
    checkOnly(mnuParitySel, 0, 4, index);
    mergeSettings(QLatin1String(parityPatterns[index]));
}

void FrmMain::mnuStopSel_Click(int index)
{
    if (index < 0 || index > 2)
        return;
    checkOnly(mnuStopSel, 0, 2, index);
    mergeSettings(QLatin1String(stopPatterns[index]));
}

// The port is closed around the change and reopened when it was open. Settings
// the driver refuses leave the last working ones in force; a port that cannot
// be reopened is left closed, with the window in its closed layout.
void FrmMain::mergeSettings(const QString& pattern)
{
    // Both values are read before anything changes: old is what the port falls back to, and
    // wasOpen decides whether it is opened again at all.
    const QString old = MSComm1.settings();
    const bool wasOpen = MSComm1.portOpen();
    if (wasOpen)
        MSComm1.setPortOpen(false);

    CommFailure refusal = MSComm1.setSettings(mergeSettingsFields(old, pattern));
    if (wasOpen) {
        CommFailure reopen = MSComm1.setPortOpen(true);
        // A refusal can also appear only on opening. The old settings then go back and the port is
        // opened once more, while refusal keeps the first reason, so the user still learns why the
        // choice did not hold.
        if (reopen.number == CommControl::SettingsRefused) {
            MSComm1.setSettings(old);
            refusal = reopen;
            reopen = MSComm1.setPortOpen(true);
        }
        // Reached by a first failure of another kind or by a failed second attempt. This failure
        // replaces an earlier refusal, so one message is shown at most.
        if (reopen.failed()) {
            Timer2->stop();
            Timer3->stop();
            Timer4->stop();
            showClosedLayout();
            Command7->setText(QStringLiteral("打开串口"));
            refusal = reopen;
        }
    }
    if (refusal.failed())
        showSettingsRefusal(refusal);
    showPortStatus();
}

void FrmMain::Combo1_Change()
{
    // The combo box supplies the speed alone, so 9600 gives "9600,n,8,1"; parity, data bits and
    // stop bits chosen in the menus are overwritten.
    const CommFailure refusal = MSComm1.setSettings(Combo1->currentText() + QStringLiteral(",n,8,1"));
    if (refusal.failed())
        showSettingsRefusal(refusal);
    // The panel is filled from the control and not from Combo1, so after a refusal it shows what
    // the control reports.
    setPanelText(3, MSComm1.settings());
    Label33->clear();
}

void FrmMain::Combo1_Click()
{
    Combo1_Change();
}

void FrmMain::showSettingsRefusal(const CommFailure& failure)
{
    platform_.messageBox(failure.description, Platform::applicationTitle(), Platform::Icon::None);
}
