// The automatic search for the module's serial baud rate: every 2 s the PC
// side of the line moves to the next of 1200, 2400, 4800 and 9600 baud and a
// read request goes out, until a reply comes, the operator stops the search,
// or two passes have gone unanswered.
#include "main_window/frm_main.h"
#include "protocol/message_texts.h"
#include "protocol/hidden_counter.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

struct SearchStep {
    const char* settings;
    const char* panelPrefix;
    const char* monitorPrefix;
};

const SearchStep searchSteps[4] = {
    {"1200,n,8,1", "正在检测..", "正在检测...."},
    {"2400,n,8,1", "正在检测...", "正在检测....."},
    {"4800,n,8,1", "正在检测....", "正在检测......"},
    {"9600,n,8,1", "正在检测.....", "正在检测......."},
};

constexpr int stepsPerPass = 4;
constexpr int passesBeforeGivingUp = 2;

const QString idleCaption = QStringLiteral("自动搜索");

void giveUp(FrmMain& w)
{
    w.Timer2->stop();
    setCounter(w.Label29, 0);
    w.platform().messageBox(withConnectionAdvice(QStringLiteral(" 通信失败  ！")), promptTitle(),
                            Platform::Icon::Information);
    w.setPanelText(6, QStringLiteral("通信失败 请检查模块及线路 再自动搜索."));
}

void tryStep(FrmMain& w, const SearchStep& step)
{
    w.MSComm1.setSettings(QString::fromUtf8(step.settings));
    w.setListText(w.Combo1, w.MSComm1.settings().left(4));
    w.setPanelText(6, QString::fromUtf8(step.panelPrefix) + w.MSComm1.settings());
    w.Label33->setText(QString::fromUtf8(step.monitorPrefix) + w.MSComm1.settings());
    w.lick_Click();
}

} // namespace

void FrmMain::Command4_Click()
{
    if (Command4->text() == idleCaption) {
        Command4->setText(QStringLiteral("关闭搜索"));
        setCounter(Label29, 0);
        setCounter(Label27, 0);
        Timer2->start();
        Timer4->stop();
        setCounter(Label16, 1);
    } else {
        Command4->setText(idleCaption);
        Timer2->stop();
        Timer4->stop();
        setCounter(Label16, 0);
    }
}

void FrmMain::Timer2_Timer()
{
    qint64 step = counterValue(Label27) + 1;
    setCounter(Label27, step);
    if (step == stepsPerPass + 1) {
        const qint64 passes = counterValue(Label29) + 1;
        setCounter(Label29, passes);
        setCounter(Label27, 0);
        step = 0;
        if (passes == passesBeforeGivingUp)
            giveUp(*this);
    }
    // Bytes already waiting: their receive event ends the search.
    if (MSComm1.inBufferCount() != 0) {
        Timer2->stop();
        return;
    }
    if (step >= 1 && step <= stepsPerPass)
        tryStep(*this, searchSteps[step - 1]);
}
