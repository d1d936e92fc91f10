#include "support/window_controls.h"

const WindowControls& ui(const FrmMain& window)
{
    return window.controls();
}
