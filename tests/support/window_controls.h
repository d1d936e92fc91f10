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

// The main window's controls, found by their object names, for tests that
// look at or work the window as an operator would. Arrays are indexed as
// their items are numbered; an index without an item holds nullptr.
class WindowControls : public QObject {
    Q_OBJECT
public:
    explicit WindowControls(FrmMain& window);

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* lick = nullptr;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo3 = nullptr;
    QComboBox* Combo4 = nullptr;
    QComboBox* Combo5 = nullptr;
    QComboBox* Combo6 = nullptr;
    QComboBox* Combo7 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLineEdit* DA_Address = nullptr;
    QLineEdit* Text2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QLabel* Label25[8] = {};
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Label24 = nullptr;
    QLabel* Label26 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label28 = nullptr;
    QLabel* Label23 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label30 = nullptr;
    QLabel* Label31 = nullptr;
    QLabel* Label32 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label33 = nullptr;
    ClickableLabel* Picture1 = nullptr;
    QLineEdit* txtResponse = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text9 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label27 = nullptr;
    QLabel* Label29 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;
    QMenu* mnuSettings = nullptr;
    QMenu* mnuPort = nullptr;
    QMenu* mnuSpeed = nullptr;
    QMenu* mnuDataB = nullptr;
    QMenu* mnuParity = nullptr;
    QMenu* mnuStop = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuCom[5] = {};
    QAction* mnuSpeedSel[13] = {};
    QAction* mnuDataBSel[9] = {};
    QAction* mnuParitySel[5] = {};
    QAction* mnuStopSel[3] = {};
    QAction* mnuConnect = nullptr;
    QAction* mnuHelpSel[2] = {};
};

// The controls of a window; looked up once and kept with the window.
const WindowControls& ui(const FrmMain& window);
