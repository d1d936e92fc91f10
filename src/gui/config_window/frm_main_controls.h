#pragma once

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class ClickableLabel;

// The main window's controls, each once: the window builds them (and names
// them, see frm_main_controls.cpp) and works them; the tests look at them
// through FrmMain::controls(). Arrays are indexed as their items are
// numbered; an index without an item holds nullptr.
struct FrmMainControls {
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
                *Command5 = nullptr, *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr,
                *Command9 = nullptr, *Command10 = nullptr, *lick = nullptr;
    QComboBox *Combo1 = nullptr, *Combo3 = nullptr, *Combo4 = nullptr, *Combo5 = nullptr,
              *Combo6 = nullptr, *Combo7 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr;
    QLineEdit *DA_Address = nullptr, *Text2 = nullptr;
    QGroupBox *Frame1 = nullptr, *Frame2 = nullptr, *Frame4 = nullptr, *Frame5 = nullptr,
              *Frame6 = nullptr;
    QLabel* Label25[8] = {};
    QLabel *Label2 = nullptr, *Label4 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
           *Label13 = nullptr, *Label21 = nullptr, *Label22 = nullptr, *Label24 = nullptr,
           *Label26 = nullptr, *Label3 = nullptr, *Label6 = nullptr, *Label7 = nullptr,
           *Label8 = nullptr, *Label28 = nullptr;
    QLabel *Label23 = nullptr, *Label11 = nullptr, *Label17 = nullptr, *Label30 = nullptr,
           *Label31 = nullptr, *Label32 = nullptr, *Label18 = nullptr, *Label20 = nullptr,
           *Label33 = nullptr;
    ClickableLabel* Picture1 = nullptr;
    // Hidden storage controls.
    QLineEdit *txtResponse = nullptr, *Text3 = nullptr, *Text9 = nullptr, *Text4 = nullptr,
              *Text5 = nullptr;
    QLabel *Label12 = nullptr, *Label16 = nullptr, *Label27 = nullptr, *Label29 = nullptr;
    QTimer *Timer2 = nullptr, *Timer3 = nullptr, *Timer4 = nullptr;
    // Menus.
    QMenu *mnuSettings = nullptr, *mnuPort = nullptr, *mnuSpeed = nullptr, *mnuDataB = nullptr,
          *mnuParity = nullptr, *mnuStop = nullptr, *mnuHelp = nullptr;
    QAction* mnuCom[5] = {};
    QAction* mnuSpeedSel[13] = {};
    QAction* mnuDataBSel[9] = {};
    QAction* mnuParitySel[5] = {};
    QAction* mnuStopSel[3] = {};
    QAction* mnuConnect = nullptr;
    QAction* mnuHelpSel[2] = {};
};
