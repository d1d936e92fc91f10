// The reply time-out and the write window.
#include "main_window/frm_main.h"
#include "protocol/message_texts.h"

#include <QTimer>

void FrmMain::Timer4_Timer()
{
    // Bytes already waiting mean the module did answer.
    if (MSComm1.inBufferCount() == 0) {
        if (state.readPending && !state.writePending) {
            platform_.messageBox(withConnectionAdvice(QStringLiteral(" 读取信息失败  ！")), promptTitle(),
                                 Platform::Icon::Information);
            setPanelText(6, QStringLiteral(" 读取信息失败　 请检查模块及线路再　读取."));
        }
        if (!state.readPending && state.writePending) {
            platform_.messageBox(withConnectionAdvice(QStringLiteral(" 写器件失败  ！")), promptTitle(),
                                 Platform::Icon::Information);
            setPanelText(6, QStringLiteral(" 写器件失败　 请检查模块及线路再写."));
        }
    }
    Timer4->stop();
}

// No event of the port at all since the write request: whatever was
// received is dropped.
void FrmMain::Timer3_Timer()
{
    state.rxHex.clear();
}
