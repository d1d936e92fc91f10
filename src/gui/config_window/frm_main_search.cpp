// The automatic search for the module's serial baud rate: every 2 s the PC
// side of the line moves to the next of 1200, 2400, 4800 and 9600 baud and a
// read request goes out, until a reply comes, the operator stops the search,
// or two passes have gone unanswered. The session keeps the search; the
// window shows its progress.
#include "config_window/frm_main.h"
#include "config_window/message_texts.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString idleCaption = QStringLiteral("自动搜索");
const QString searchingCaption = QStringLiteral("关闭搜索");

// Progress texts of step n (1 to 4): the dots grow with the step.
QString panelPrefix(int step)
{
    return QStringLiteral("正在检测") + QString(step + 1, QLatin1Char('.'));
}

QString monitorPrefix(int step)
{
    return QStringLiteral("正在检测") + QString(step + 3, QLatin1Char('.'));
}

QString lineSettingsOf(qint32 rate)
{
    return QString::number(rate) + QStringLiteral(",n,8,1");
}

} // namespace

void FrmMain::Command4_Click()
{
    if (session_.search().running())
        session_.stopSearch();
    else
        session_.startSearch();
    showSearchState();
    showSearchCounters();
}

void FrmMain::Timer2_Timer()
{
    session_.searchTick();
}

void FrmMain::showSearchTick()
{
    showSearchCounters();
}

void FrmMain::showSearchState()
{
    const bool running = session_.search().running();
    Command4->setText(running ? searchingCaption : idleCaption);
    Label16->setText(running ? QStringLiteral("1") : QStringLiteral("0"));
}

void FrmMain::showSearchCounters()
{
    Label27->setText(QString::number(session_.search().step()));
    Label29->setText(QString::number(session_.search().passesDone()));
}

void FrmMain::showSearchGaveUp()
{
    showSearchCounters();
    platform_.messageBox(withConnectionAdvice(QStringLiteral(" 通信失败  ！")), promptTitle(),
                         Platform::Icon::Information);
    setPanelText(6, QStringLiteral("通信失败 请检查模块及线路 再自动搜索."));
}

void FrmMain::trySearchStep(int step, qint32 rate)
{
    showSearchCounters();
    MSComm1.setSettings(lineSettingsOf(rate));
    setListText(Combo1, MSComm1.settings().left(4));
    setPanelText(6, panelPrefix(step) + MSComm1.settings());
    Label33->setText(monitorPrefix(step) + MSComm1.settings());
    lick_Click();
}
