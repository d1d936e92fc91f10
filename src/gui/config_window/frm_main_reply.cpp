// What the window shows of the module's bytes: read replies, the
// unconfigured reply and write echoes. The session decides what they are;
// these handlers run in the order the receive event always had.
#include "config_window/frm_main.h"
#include "config_window/message_texts.h"
#include "wire/hex_text.h"
#include "wire/module_frames.h"
#include "wire/reply_fields.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString captionLine(const QLabel* caption, const QString& value)
{
    return caption->text() + QStringLiteral("：") + value;
}

// The baud-rate field of a settings string: its text before the first comma.
QString baudRateField(const QString& settings)
{
    return settings.section(QLatin1Char(','), 0, 0);
}

} // namespace

// Labels of "当前配置" for each field of a reply.
QLabel* FrmMain::valueLabelOf(ReplyField field) const
{
    switch (field) {
    case ReplyField::Type: return Label25[0];
    case ReplyField::Length: return Label25[7];
    case ReplyField::LineBaud: return Label25[1];
    case ReplyField::SerialBaud: return Label25[2];
    case ReplyField::Frequency: return Label25[3];
    case ReplyField::Address: return Label25[4];
    case ReplyField::Hardware: return Label25[5];
    case ReplyField::Software: return Label25[6];
    }
    return nullptr;
}

// Any byte ends the search and the wait for a reply; the port's settings are
// shown as the ones that worked.
void FrmMain::MSComm1_OnComm()
{
    showSearchState();
    txtResponse->clear();

    setListText(Combo1, baudRateField(MSComm1.settings()));
    setPanelText(6, QStringLiteral("恭喜..通信成功　串口波特率：") + MSComm1.settings());
    Label33->setText(QStringLiteral("　恭喜。。　通信已成功　　"));
    setPanelText(3, MSComm1.settings());
}

void FrmMain::showReadReply(const QByteArray& reply)
{
    for (const ReplyFieldPlace& place : replyFieldPlaces)
        valueLabelOf(place.field)->setText(replyFieldText(reply, place.field));
    playsnd(2000, 80);
    Label33->setText(QStringLiteral("读取模块信息成功　以上是模块的返回值　　"));
}

// A module without parameters runs on its defaults; only its hardware
// number and software version come from the reply.
void FrmMain::showUnconfiguredReply(const QByteArray& accumulated)
{
    playsnd(2580, 100);
    platform_.messageBox(QStringLiteral("  模块参数未配置，以默认值运行 ！  "), noticeTitle(),
                         Platform::Icon::Information);
    for (const ReplyFieldPlace& place : replyFieldPlaces)
        valueLabelOf(place.field)->setText(unconfiguredFieldText(accumulated, place.field));
}

void FrmMain::showReadFailure()
{
    Label33->setText(QStringLiteral("　读取模块信息不成功　请改变串口波特率再重试　　"));
    for (QLabel* value : Label25)
        value->clear();
}

void FrmMain::showWriteConfirmed(const QByteArray& echo)
{
    Label33->setText(QStringLiteral("　写器件成功　以上是模块的返回值　　"));
    playsnd(2580, 50);
    platform_.messageBox(QStringLiteral("   写器件成功    ！"), promptTitle(), Platform::Icon::Information);
    setPanelText(6, QStringLiteral("  写器件成功 "));

    Label17->setText(QStringLiteral("传输类型：") + replyFieldText(echo, ReplyField::Type));
    Label11->setText(QStringLiteral("完整数据包：") + bytesToHex(echo));
    Label30->setText(captionLine(Label2, replyFieldText(echo, ReplyField::Length)));
    Label31->setText(captionLine(Label9, replyFieldText(echo, ReplyField::LineBaud)));
    Label32->setText(captionLine(Label10, replyFieldText(echo, ReplyField::SerialBaud)));
    Label18->setText(captionLine(Label21, replyFieldText(echo, ReplyField::Address)));
    Label20->setText(QStringLiteral("校验和 ：") + bytesToHex(echo.mid(writeChecksumOffset, 1)));
}

// The hidden storage controls follow the session, so that they read as they
// always did.
void FrmMain::showSessionState()
{
    const ReplyReception& reception = session_.reception();
    Text9->setText(bytesToHex(reception.accumulated()));
    txtResponse->setText(bytesToHex(reception.firstBytes()));
    Text3->setText(bytesToHex(reception.writeRequest()));
    if (session_.sequenceNumber() != 0 || Label12->text() != QLatin1String("Label12"))
        Label12->setText(QString::number(session_.sequenceNumber()));
}
