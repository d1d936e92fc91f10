// Port detection, choice, opening and closing, and the two window layouts.
#include "config_window/frm_main.h"
#include "config_window/message_texts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

const QString closedText = QStringLiteral("　  串口已经关闭 ！ 　如需下载请再次打开串口 　　");
const QString openedText = QStringLiteral("　 串口已经打开  ！ 　");

} // namespace

// Each port's menu item names the device behind it.
void FrmMain::showPortDevices()
{
    mnuPort->setToolTipsVisible(true);
    for (int n = 1; n <= PortMap::portCount; ++n) {
        const QString path = MSComm1.portMap().devicePath(n);
        mnuCom[n]->setToolTip(path.isEmpty() ? QStringLiteral("No device is assigned to COM%1").arg(n) : path);
    }
}

// Tries each port by opening it and closing it again at once. A port that fails to open has its
// menu item disabled, and the result is false only when none of the four opened, on which load()
// ends the program.
bool FrmMain::detectPorts()
{
    bool found = false;
    // Counting down makes COM1 the last number selected, the one load() then shows through
    // showPortStatus.
    for (int n = 4; n >= 1; --n) {
        MSComm1.setCommPort(n);
        if (MSComm1.setPortOpen(true).failed()) {
            mnuCom[n]->setEnabled(false);
        } else {
            found = true;
            MSComm1.setPortOpen(false);
        }
    }
    return found;
}

// Reads everything back from MSComm1 instead of taking it from the caller, so it fits after a
// change that succeeded as well as after one that was refused.
void FrmMain::showPortStatus()
{
    const bool open = MSComm1.portOpen();
    setPanelText(1, open ? QStringLiteral("正在通信中....") : QStringLiteral("尚未打开串口"));
    mnuConnect->setText(open ? QStringLiteral("关闭&串口") : QStringLiteral("&打开串口"));
    setPanelText(2, QStringLiteral(" COM %1").arg(MSComm1.commPort()));
    setPanelText(3, MSComm1.settings());
    setPanelText(4, QStringLiteral("HEX"));
}

// With the port open, choosing another means close, change the number, open again. If COM1 is in
// use and COM3 cannot be opened, the box names COM3, the number goes back to 1 and the check mark
// stays where it was.
void FrmMain::mnuCom_Click(int index)
{
    const int old = MSComm1.commPort();
    CommFailure failure;
    if (MSComm1.portOpen()) {
        MSComm1.setPortOpen(false);
        MSComm1.setCommPort(index);
        failure = MSComm1.setPortOpen(true);
        if (failure.failed()) {
            platform_.messageBox(QStringLiteral("Com%1 is not available.\r\n%2").arg(index).arg(failure.description),
                                 Platform::applicationTitle(), Platform::Icon::None);
            MSComm1.setCommPort(old);
        }
    } else {
        MSComm1.setCommPort(index);
    }
    // With the port closed, failure keeps its default value and counts as success, so the mark
    // moves without the port being tried.
    if (!failure.failed()) {
        for (int n = 1; n <= 4; ++n)
            mnuCom[n]->setChecked(n == index);
    }
    showPortStatus();
}

// One handler both opens and closes: the port's present state decides which, so the menu item and
// Command7 share it.
void FrmMain::mnuConnect_Click()
{
    Timer3->stop();
    if (MSComm1.portOpen()) {
        MSComm1.setPortOpen(false);
        showPortClosed();
        platform_.messageBox(QStringLiteral("   温馨提醒您 串口 已经关闭 ！  "), noticeTitle(), Platform::Icon::Information);
    } else {
        const CommFailure failure = MSComm1.setPortOpen(true);
        if (failure.failed()) {
            platform_.messageBox(QStringLiteral("串口%1  找不到 .\r\n%2").arg(MSComm1.commPort()).arg(failure.description),
                                 Platform::applicationTitle(), Platform::Icon::None);
        } else {
            showOpenLayout();
            Command7->setText(QStringLiteral("关闭串口"));
            Label33->setText(openedText);
            platform_.messageBox(QStringLiteral("   温馨提醒您 串口 已经打开 ！   "), noticeTitle(), Platform::Icon::Information);
        }
    }
    showPortStatus();
}

void FrmMain::Command7_Click()
{
    // The last reply is dropped and the hidden controls are refreshed before the port is toggled.
    session_.forgetLastReply();
    showSessionState();
    mnuConnect_Click();
    Timer3->stop();
}

// A device that vanished while open (an adapter pulled out): the port is
// already closed; the window follows as if the operator had closed it.
void FrmMain::handlePortLost(const QString& description)
{
    showPortClosed();
    showPortStatus();
    platform_.messageBox(QStringLiteral("串口%1  已断开 .\r\n%2").arg(MSComm1.commPort()).arg(description),
                         Platform::applicationTitle(), Platform::Icon::None);
}

// The window after the port has been closed: no clock runs on, the closed
// layout with empty reply lines, and the closing text in the monitor line.
void FrmMain::showPortClosed()
{
    // This only updates the window and the clocks; the callers have closed the port, or found it
    // closed, beforehand.
    session_.stopClocks();
    showClosedLayout();
    clearReplyLines();
    Command7->setText(QStringLiteral("打开串口"));
    Label33->setText(closedText);
}

// Command7 is not in this list, so the port can still be reopened from the closed layout.
void FrmMain::showClosedLayout()
{
    for (QPushButton* button : {lick, Command1, Command2, Command3, Command4, Command6, Command8, Command9, Command10})
        button->setEnabled(false);
    Label23->show();
    for (QLabel* line : {Label11, Label17, Label18, Label30, Label31, Label32, Label20})
        line->hide();
}

void FrmMain::showOpenLayout()
{
    for (QPushButton* button : {lick, Command1, Command2, Command3, Command4, Command6, Command8, Command9, Command10})
        button->setEnabled(true);
    Label23->hide();
    // Label20, the checksum line, is left out here; Command1_Click makes it visible when a write
    // is requested.
    for (QLabel* line : {Label11, Label17, Label18, Label30, Label31, Label32})
        line->show();
}

void FrmMain::clearReplyLines()
{
    for (QLabel* line : {Label17, Label18, Label20, Label30, Label31, Label32})
        line->clear();
}
