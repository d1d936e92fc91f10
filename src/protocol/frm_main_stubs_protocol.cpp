// STUB-PENDING: replaced by the protocol handlers.
#include "main_window/frm_main.h"
void FrmMain::lick_Click() {}
void FrmMain::Command1_Click() {}
void FrmMain::MSComm1_OnComm() {}
void FrmMain::Command4_Click() {}
void FrmMain::Timer2_Timer() {}
void FrmMain::Timer3_Timer() {}
void FrmMain::Timer4_Timer() {}
