#pragma once

#include <QIcon>

// The program's icon, shared by the main window and the About window.
QIcon programIcon();
