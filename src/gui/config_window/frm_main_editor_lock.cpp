// The editor lock: Command10 disables or enables the parameter editor and
// the file commands; its caption names the action of the next click.
#include "config_window/frm_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString lockCaption = QStringLiteral("锁定");
const QString unlockCaption = QStringLiteral("解锁");

} // namespace

// The controls the lock switches, in the order they are switched.
QList<QWidget*> FrmMain::lockSet() const
{
    return {Command2, Command3, Command6, Command8, Command9, Option1, Option2,
            Combo3,   Combo4,   Combo5,   Combo6,   Combo7,   DA_Address};
}

void FrmMain::Command10_Click()
{
    const bool locking = Command10->text() == lockCaption;
    Command10->setText(locking ? unlockCaption : lockCaption);
    for (QWidget* control : lockSet())
        control->setEnabled(!locking);
    Label33->setText(locking ? QStringLiteral("已锁定") : QStringLiteral("已解锁"));
}
