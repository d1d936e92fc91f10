// The read request: "读取参数", also sent by every step of the search.
#include "wire/hex_text.h"
#include "config_window/frm_main.h"

#include <QLabel>

void FrmMain::lick_Click()
{
    for (QLabel* line : {Label30, Label31, Label32, Label17, Label18, Label20})
        line->clear();
    Combo1_Change();
    session_.setSendRepeat(1);
    const QByteArray frame = session_.read();
    showSessionState();
    Label11->setText(QStringLiteral("发送完整数据包：") + addspace(bytesToHex(frame)));
}
