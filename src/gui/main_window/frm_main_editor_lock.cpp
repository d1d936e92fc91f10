// The editor lock: Command10 disables or enables the parameter editor and
// the file commands; its caption names the action of the next click.
#include "main_window/frm_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString lockCaption = QStringLiteral("锁定");
const QString unlockCaption = QStringLiteral("解锁");

// The controls the lock switches, in the order they are switched.
QList<QWidget*> lockSet(const FrmMain& window)
{
    return {window.Command2, window.Command3, window.Command6, window.Command8, window.Command9,
            window.Option1,  window.Option2,  window.Combo3,   window.Combo4,   window.Combo5,
            window.Combo6,   window.Combo7,   window.DA_Address};
}

} // namespace

void FrmMain::Command10_Click()
{
    const bool locking = Command10->text() == lockCaption;
    Command10->setText(locking ? unlockCaption : lockCaption);
    for (QWidget* control : lockSet(*this))
        control->setEnabled(!locking);
    Label33->setText(locking ? QStringLiteral("已锁定") : QStringLiteral("已解锁"));
}
