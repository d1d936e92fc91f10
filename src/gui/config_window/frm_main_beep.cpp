#include "config_window/frm_main.h"

#include <QCoreApplication>

// The beep of a reply: the tone runs to its end, then the window events that
// waited meanwhile are let run.
void FrmMain::playsnd(int frequencyHz, int units)
{
    platform_.tone(frequencyHz, 3 * units);
    QCoreApplication::processEvents();
}
