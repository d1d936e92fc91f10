// The read request: "读取参数", also sent by every step of the search.
#include "codec/hex_text.h"
#include "main_window/frm_main.h"
#include "protocol/hidden_counter.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

constexpr int replyBytes = 34;

// The sequence number rolls 1, 2, ..., 9, 0, 1, ...
qint64 nextSequenceNumber(QLabel* counter)
{
    qint64 next = counterValue(counter) + 1;
    if (next == 10)
        next = 0;
    setCounter(counter, next);
    return counterValue(counter);
}

QString readRequestFrame(const QString& header, qint64 sequence)
{
    const QString frame = header + QStringLiteral("0%1").arg(sequence) + QStringLiteral("01");
    return frame + checksumDigits(frame);
}

} // namespace

void FrmMain::lick_Click()
{
    Text9->clear();
    for (QLabel* line : {Label30, Label31, Label32, Label17, Label18, Label20})
        line->clear();
    Combo1_Change();
    // While a search runs, its own clock watches for the reply.
    if (counterValue(Label16) == 1)
        Timer4->stop();
    else
        Timer4->start();
    state.rxHex.clear();
    state.lastReply.clear();
    txtResponse->clear();
    Text3->clear();
    Timer3->stop();
    state.readPending = true;
    state.writePending = false;

    const QString frame = readRequestFrame(state.requestHeader, nextSequenceNumber(Label12));
    Label11->setText(QStringLiteral("发送完整数据包：") + addspace(frame));
    state.sendRepeat = 1;
    MSComm1.setReceiveThreshold(replyBytes);
    Seashex(frame);
}
