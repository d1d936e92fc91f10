#pragma once

#include "config_window/clickable_label.h"
#include "config_window/frm_main.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

// The main window's controls, as the window itself holds them, for tests
// that look at or work the window as an operator would.
using WindowControls = FrmMainControls;

const WindowControls& ui(const FrmMain& window);
