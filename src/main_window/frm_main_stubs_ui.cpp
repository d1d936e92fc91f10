// STUB-PENDING: replaced by the editor lock, help and About.
#include "main_window/frm_main.h"
void FrmMain::Command10_Click() {}
void FrmMain::mnuHelpSel_Click(int) {}
void FrmMain::Picture1_Click() {}
