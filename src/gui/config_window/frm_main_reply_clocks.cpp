// The reply time-out and the write window: the session's clocks, the
// window's boxes.
#include "config_window/frm_main.h"
#include "config_window/message_texts.h"

// The clock only passes its tick on; the session keeps the count and decides when the wait is
// over.
void FrmMain::Timer4_Timer()
{
    session_.replyTimeoutTick();
}

void FrmMain::Timer3_Timer()
{
    session_.writeWindowTick();
}

void FrmMain::showReadTimedOut()
{
    platform_.messageBox(withConnectionAdvice(QStringLiteral(" 读取信息失败  ！")), promptTitle(),
                         Platform::Icon::Information);
    // Written after the box call, so this text is what panel 6 holds once the box has been dealt
    // with.
    setPanelText(6, QStringLiteral(" 读取信息失败　 请检查模块及线路再　读取."));
}

void FrmMain::showWriteTimedOut()
{
    platform_.messageBox(withConnectionAdvice(QStringLiteral(" 写器件失败  ！")), promptTitle(),
                         Platform::Icon::Information);
    setPanelText(6, QStringLiteral(" 写器件失败　 请检查模块及线路再写."));
}
