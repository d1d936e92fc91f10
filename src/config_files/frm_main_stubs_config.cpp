// STUB-PENDING: replaced by the file commands.
#include "main_window/frm_main.h"
void FrmMain::Command9_Click() {}
void FrmMain::Command6_Click() {}
void FrmMain::Command3_Click() {}
void FrmMain::Command2_Click() {}
