// "参数导入": copying the values last read from the module into the editor.
#include "config_window/option_selection.h"
#include "config_window/frm_main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

void FrmMain::Command2_Click()
{
    session_.forgetRequest();

    // The labels filled from the last reply are the source, with the indexes of valueLabelOf. "定长"
    // selects Option1 and Combo6, "定帧" Option2 and Combo7; any other text, such as the empty one
    // showReadFailure leaves, returns with the editor unchanged.
    const QString transferType = Label25[0]->text();
    const bool byteLength = transferType == QStringLiteral("定长");
    if (!byteLength && transferType != QStringLiteral("定帧"))
        return;
    setOptionSelected(Option1, byteLength);
    setOptionSelected(Option2, !byteLength);
    setListText(byteLength ? Combo6 : Combo7, Label25[7]->text());

    setListText(Combo3, Label25[1]->text());
    setListText(Combo4, Label25[2]->text());
    setListText(Combo5, Label25[3]->text());
    DA_Address->setText(Label25[4]->text());
}
