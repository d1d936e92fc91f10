// Reception of the module's bytes: read replies, the unconfigured reply and
// write echoes. Every receive event takes everything received since the
// request again, so a reply may come in any number of pieces.
#include "codec/code_tables.h"
#include "main_window/frm_main.h"
#include "protocol/message_texts.h"
#include "protocol/received_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Two hex digits a byte: the 34 bytes lick_Click sets as the receive threshold make 68.
constexpr int replyDigits = 68;
// 32 bytes; a write is judged by this many digits.
constexpr int echoDigits = 64;

void showFields(FrmMain& w, const QString& reply)
{
    w.Label25[0]->setText(decodeField(reply, 9, 2));
    // Label order is not field order: index 7 shows the field at 11, between those of indexes 0
    // and 1.
    w.Label25[7]->setText(decodeField(reply, 11, 2));
    w.Label25[1]->setText(decodeField(reply, 13, 2));
    w.Label25[2]->setText(decodeField(reply, 15, 2));
    w.Label25[3]->setText(decodeField(reply, 17, 2));
    w.Label25[4]->setText(decodeField(reply, 19, 4));
    w.Label25[5]->setText(decodeField(reply, 63, 2));
    w.Label25[6]->setText(decodeField(reply, 65, 2));
}

// A module without parameters runs on its defaults; only its hardware
// number and software version come from the reply.
void showDefaults(FrmMain& w)
{
    w.playsnd(2580, 100);
    w.platform().messageBox(QStringLiteral("  模块参数未配置，以默认值运行 ！  "), QStringLiteral("温馨提醒您"),
                            Platform::Icon::Information);
    w.Label25[0]->setText(QStringLiteral("定帧"));
    w.Label25[7]->setText(QStringLiteral("32字节"));
    w.Label25[1]->setText(QStringLiteral("300BPS"));
    w.Label25[2]->setText(QStringLiteral("1200BPS"));
    w.Label25[3]->clear();
    w.Label25[4]->clear();
    // Taken from Text9, the text that was recognised as the unconfigured reply, and not from
    // lastReply.
    w.Label25[5]->setText(decodeField(w.Text9->text(), 63, 2));
    w.Label25[6]->setText(decodeField(w.Text9->text(), 65, 2));
}

// Tries the header first, then the unconfigured reply, and otherwise reports failure. readPending
// stays set, so later bytes are again treated as a read reply.
void showReadReply(FrmMain& w)
{
    if (w.state.lastReply.startsWith(QLatin1String("E1E2E3E4"))) {
        showFields(w, w.state.lastReply);
        w.playsnd(2000, 80);
        w.Label33->setText(QStringLiteral("读取模块信息成功　以上是模块的返回值　　"));
    } else if (isUnconfiguredReply(w.Text9->text())) {
        showDefaults(w);
    } else {
        w.Label33->setText(QStringLiteral("　读取模块信息不成功　请改变串口波特率再重试　　"));
        for (QLabel* value : w.Label25)
            value->clear();
        // The next event then starts with its own bytes instead of adding to unrecognised ones.
        // Text9 keeps them.
        w.state.rxHex.clear();
    }
}

QString captionLine(const QLabel* caption, const QString& value)
{
    return caption->text() + QStringLiteral("：") + value;
}

// Runs once the echo has matched Text3. It shows the echoed fields and then empties both reply
// texts, so the same echo is not counted again with later bytes.
void confirmWrite(FrmMain& w)
{
    w.Label33->setText(QStringLiteral("　写器件成功　以上是模块的返回值　　"));
    w.playsnd(2580, 50);
    w.platform().messageBox(QStringLiteral("   写器件成功    ！"), promptTitle(), Platform::Icon::Information);
    w.setPanelText(6, QStringLiteral("  写器件成功 "));

    const QString echo = w.state.lastReply;
    w.Label17->setText(QStringLiteral("传输类型：") + decodeField(echo, 9, 2));
    w.Label11->setText(QStringLiteral("完整数据包：") + echo);
    w.Label30->setText(captionLine(w.Label2, decodeField(echo, 11, 2)));
    w.Label31->setText(captionLine(w.Label9, decodeField(echo, 13, 2)));
    w.Label32->setText(captionLine(w.Label10, decodeField(echo, 15, 2)));
    w.Label18->setText(captionLine(w.Label21, decodeField(echo, 19, 4)));
    // mid counts from 0, so these are digits 63 and 64, the last byte of a 64-digit echo.
    w.Label20->setText(QStringLiteral("校验和 ：") + echo.mid(62, 2));

    w.state.rxHex.clear();
    w.state.lastReply.clear();
    w.Timer4->stop();
}

} // namespace

void FrmMain::MSComm1_OnComm()
{
    // Stopped for every kind of event, since Timer3 would otherwise empty rxHex.
    Timer3->stop();
    if (MSComm1.commEvent() != CommControl::ReceiveEvent)
        return;

    // Any byte ends the search and the wait for a reply.
    Command4->setText(QStringLiteral("自动搜索"));
    Timer4->stop();
    Timer2->stop();
    // lick_Click reads this as the search flag: left at 1, the next single read would run without
    // its Timer4 time-out.
    Label16->setText(QStringLiteral("0"));
    txtResponse->clear();
    MSComm1.inputLen = 0;
    const QByteArray bytes = MSComm1.input();

    // A search may have moved the port to another rate, so the list is set to the one in use.
    setListText(Combo1, baudRateField(MSComm1.settings()));
    setPanelText(6, QStringLiteral("恭喜..通信成功　串口波特率：") + MSComm1.settings());
    Label33->setText(QStringLiteral("　恭喜。。　通信已成功　　"));
    setPanelText(3, MSComm1.settings());

    appendReceived(state.rxHex, bytes);
    // A copy, because showReadReply may empty rxHex while the reply is still needed.
    state.lastReply = state.rxHex;
    // Text9 outlives the emptying of rxHex, so pieces not recognised singly can be recognised
    // together. The size is checked before appending, so the text may end up longer than 68
    // digits.
    if (Text9->text().size() <= replyDigits)
        Text9->setText(Text9->text() + state.lastReply);
    txtResponse->setText(state.lastReply.left(echoDigits));

    // Exactly one pending flag has to be set, or nothing more is shown. A write echo that is still
    // too short differs from Text3 and waits for the next event, which compares the longer text.
    if (state.readPending && !state.writePending)
        showReadReply(*this);
    else if (!state.readPending && state.writePending && txtResponse->text() == Text3->text())
        confirmWrite(*this);
}
