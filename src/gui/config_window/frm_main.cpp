/*
 * Wires the main window together: the constructor builds the controls, then connects menus,
 * buttons, lists, the module session and the port to their handlers. Operator input arrives
 * through the widgets' signals, and the outcome of reads, writes and searches through those of
 * session_. Texts the program puts into a list go through setListText, which gets the change
 * handler run even when the text stays the same. Command5_Click and closeEvent both close an open
 * port, but only closeEvent goes on to leave in the same step.
 */
#include "config_window/frm_main.h"

#include "config_window/clickable_label.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

FrmMain::FrmMain(Platform& platform, QWidget* parent) : QMainWindow(parent), platform_(platform)
{
    // The controls come first, because connectHandlers needs the actions and buttons to exist and
    // dereferences Combo1 for its line edit.
    buildControls();
    connectHandlers();
}

FrmMain::~FrmMain() = default;

// All signal connections in one place. Menu items toggle their own check
// mark before `triggered` arrives; the handlers own the check marks, so that
// toggle is undone first.
void FrmMain::connectHandlers()
{
    // setChecked emits toggled but not triggered, so undoing the mark does not start this slot
    // again. The slot captures item, handler and index by value, since it runs long after the loop
    // variables are gone.
    auto onItem = [this](QAction* item, auto handler, int index) {
        connect(item, &QAction::triggered, this, [this, item, handler, index] {
            item->setChecked(!item->isChecked());
            (this->*handler)(index);
        });
    };
    for (int n = 1; n <= 4; ++n)
        onItem(mnuCom[n], &FrmMain::mnuCom_Click, n);
    for (int i = 0; i < 13; ++i)
        onItem(mnuSpeedSel[i], &FrmMain::mnuSpeedSel_Click, i);
    // This array is used from index 4 to 8, and the handler receives that same number, not a
    // position counted from 0.
    for (int i = 4; i <= 8; ++i)
        onItem(mnuDataBSel[i], &FrmMain::mnuDataBSel_Click, i);
    for (int i = 0; i < 5; ++i)
        onItem(mnuParitySel[i], &FrmMain::mnuParitySel_Click, i);
    for (int i = 0; i < 3; ++i)
        onItem(mnuStopSel[i], &FrmMain::mnuStopSel_Click, i);
    // These items bypass onItem, so no check mark is put back for them.
    for (int i = 0; i < 2; ++i)
        connect(mnuHelpSel[i], &QAction::triggered, this, [this, i] { mnuHelpSel_Click(i); });
    connect(mnuConnect, &QAction::triggered, this, &FrmMain::mnuConnect_Click);

    connect(Command1, &QPushButton::clicked, this, &FrmMain::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmMain::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &FrmMain::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &FrmMain::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &FrmMain::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &FrmMain::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &FrmMain::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &FrmMain::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &FrmMain::Command9_Click);
    connect(Command10, &QPushButton::clicked, this, &FrmMain::Command10_Click);
    connect(lick, &QPushButton::clicked, this, &FrmMain::lick_Click);
    connect(Picture1, &ClickableLabel::clicked, this, &FrmMain::Picture1_Click);

    // A text the operator types is marked modified; one the program or the
    // list sets is not.
    connect(Combo1, &QComboBox::editTextChanged, this, [this] {
        if (Combo1->lineEdit()->isModified())
            Combo1_Typed();
        else
            Combo1_Change();
    });
    // activated comes only from the operator's choice, and also when the entry chosen is the
    // current one.
    connect(Combo1, &QComboBox::activated, this, &FrmMain::Combo1_Click);
    // editingFinished also comes on Return, so this handler can run while the box still has the
    // focus.
    connect(Combo1->lineEdit(), &QLineEdit::editingFinished, this, &FrmMain::Combo1_LostFocus);
    connect(Combo3, &QComboBox::editTextChanged, this, &FrmMain::Combo3_Change);
    connect(Combo4, &QComboBox::editTextChanged, this, &FrmMain::Combo4_Change);
    connect(Combo5, &QComboBox::editTextChanged, this, &FrmMain::Combo5_Change);
    connect(Combo6, &QComboBox::editTextChanged, this, &FrmMain::Combo6_Change);
    connect(Combo7, &QComboBox::editTextChanged, this, &FrmMain::Combo7_Change);

    connect(&session_, &ModuleSession::bytesReceived, this, &FrmMain::MSComm1_OnComm);
    connect(&session_, &ModuleSession::replyOutcome, this, &FrmMain::showSessionState);
    connect(&session_, &ModuleSession::readReplyReceived, this, &FrmMain::showReadReply);
    connect(&session_, &ModuleSession::unconfiguredReplyReceived, this, &FrmMain::showUnconfiguredReply);
    connect(&session_, &ModuleSession::readFailed, this, &FrmMain::showReadFailure);
    connect(&session_, &ModuleSession::writeConfirmed, this, &FrmMain::showWriteConfirmed);
    connect(&session_, &ModuleSession::readTimedOut, this, &FrmMain::showReadTimedOut);
    connect(&session_, &ModuleSession::writeTimedOut, this, &FrmMain::showWriteTimedOut);
    connect(&session_, &ModuleSession::searchStepDue, this, &FrmMain::trySearchStep);
    connect(&session_, &ModuleSession::searchGaveUp, this, &FrmMain::showSearchGaveUp);
    connect(&session_, &ModuleSession::searchTicked, this, &FrmMain::showSearchTick);
    connect(&MSComm1, &CommControl::portLost, this, &FrmMain::handlePortLost);
}

void FrmMain::setListText(QComboBox* list, const QString& text)
{
    // Compared before the text is set, since afterwards both would be equal. Qt emits
    // editTextChanged only for a different text: "600" over "300" runs the handler through the
    // signal, while "300" over "300" is silent and needs the call below. Calling it in both cases
    // would run it twice.
    const bool unchanged = list->currentText() == text;
    list->setEditText(text);
    if (unchanged)
        runListChange(list);
}

void FrmMain::runListChange(QComboBox* list)
{
    // A list without a branch here is passed over silently, so a newly connected change handler
    // needs its branch too.
    if (list == Combo1) Combo1_Change();
    else if (list == Combo3) Combo3_Change();
    else if (list == Combo4) Combo4_Change();
    else if (list == Combo5) Combo5_Change();
    else if (list == Combo6) Combo6_Change();
    else if (list == Combo7) Combo7_Change();
}

// Leaving with the port closed ends the program at once; with the port open
// the first click only closes it.
void FrmMain::Command5_Click()
{
    if (MSComm1.portOpen()) {
        MSComm1.setPortOpen(false);
        return;
    }
    platform_.exitProgram(0);
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    // The port is closed before the event is accepted, and closing is not refused in either case.
    if (MSComm1.portOpen())
        MSComm1.setPortOpen(false);
    event->accept();
}
