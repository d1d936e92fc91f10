#pragma once

#include "wire/code_tables.h"
#include "wire/module_file.h"
#include "config_window/frm_main_controls.h"
#include "config_window/main_form_state.h"
#include "platform/platform.h"
#include "link/module_session.h"
#include "wire/reply_fields.h"
#include "config_window/write_check.h"
#include "serial/comm_control.h"

#include <QMainWindow>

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
class FrmAbout;

// The main window of the carrier module configuration tool: a thin face
// over the core.
//
// The module protocol lives in the core's ModuleSession (requests, reply
// reception, the reply time-out, the write window and the baud search with
// their clocks); the window drives it from its event handlers, named after
// their control and event (lick_Click, Command4_Click, Timer2_Timer, ...),
// and shows what the session signals (MSComm1_OnComm and the show*
// procedures) as texts, boxes and beeps. The hidden storage controls follow
// the session's state, so they read as they always did. The handlers live
// beside the subsystem they belong to:
//   main_window/   controls, start-up and exit, editor lock, help and About
//   codec/         Add0 with its refusal box, frame output, list encoders
//   protocol/      read and write requests, what the replies show, clocks, search
//   serial/        port detection, choice, open and close, line settings
//   config_files/  sys.ini, saving, opening and importing module files
// Pure rules (hex text, code tables, INI text, settings strings, reply
// reception, the search) are in the core library. Every dialog, tone and
// document opening goes through `platform`, so the tests can answer them.
class FrmMain : public QMainWindow, private FrmMainControls {
    Q_OBJECT
public:
    explicit FrmMain(Platform& platform, QWidget* parent = nullptr);
    ~FrmMain() override;

    // The start-up sequence. False when the program has to end (no port).
    bool load();

    // The serial port and the working state, for those who look on.
    CommControl& serialPort() { return MSComm1; }
    const CommControl& serialPort() const { return MSComm1; }
    const MainFormState& formState() const { return state; }
    // Its controls, for those who look on (the tests).
    const FrmMainControls& controls() const { return *this; }

    // --- hex codec ---
    QString Add0(const QString& numberText);
    void ashex(const QString& hex);
    void Seashex(const QString& hex);
    void Combo3_Change();
    void Combo4_Change();
    void Combo5_Change();
    void Combo6_Change();
    void Combo7_Change();

    // --- module protocol ---
    void lick_Click();
    void Command1_Click();
    void MSComm1_OnComm();
    void playsnd(int frequencyHz, int units);
    void Command4_Click();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();

    // --- serial link ---
    bool detectPorts();
    void showPortStatus();
    void mnuCom_Click(int index);
    void mnuConnect_Click();
    void Command7_Click();
    void mnuSpeedSel_Click(int index);
    void mnuDataBSel_Click(int index);
    void mnuParitySel_Click(int index);
    void mnuStopSel_Click(int index);
    // False when the settings were refused or the port could not be reopened.
    bool mergeSettings(const QString& pattern);
    void Combo1_Change();
    void Combo1_Click();
    // The operator typing in Combo1's field, and leaving it.
    void Combo1_Typed();
    void Combo1_LostFocus();

    // --- configuration files ---
    void initSettingsFile();
    void Command9_Click();
    void writeall();
    void Command8_Click();
    void Command6_Click();
    void Command3_Click();
    void Command2_Click();

    // --- main window ---
    void Command5_Click();
    void Command10_Click();
    void mnuHelpSel_Click(int index);
    void Picture1_Click();
    FrmAbout* aboutWindow() const { return frmabout_; }

    // Status bar panels, numbered 1 to 6.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);

    // Sets a list's text and runs its change handler, as typing would.
    void setListText(QComboBox* list, const QString& text);

    Platform& platform() { return platform_; }
    ModuleSession& session() { return session_; }
    const ModuleSession& session() const { return session_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Helpers of the file commands that work on the window's controls.
    friend void writeallThenSave(FrmMain& window);
    friend QString settingsPathOf(FrmMain& window);
    friend void readSettingsIntoScratch(FrmMain& window);
    friend QString scratchModuleFilePath(FrmMain& window);
    ModuleFileValues editorValues() const;
    QString placeholderFilePath() const;
    QString saveFilePath();
    QList<QWidget*> lockSet() const;
    WriteEditor writeEditor() const;

    MainFormState state;
    CommControl MSComm1;

    void buildControls();
    void buildEditor(QWidget* area);
    void buildMonitor(QWidget* area);
    void buildMenus();
    void buildStatusBar();
    void adoptClocks();
    void connectHandlers();

    void fillLists();
    void showPortClosed();
    void showClosedLayout();
    void showOpenLayout();
    void clearReplyLines();
    void handlePortLost(const QString& description);
    void showPortDevices();
    void trapFailure(const CommFailure& failure);
    void showSettingsRefusal(const CommFailure& failure);
    enum class RefusalShown { InBox, InStatusBar };
    void refreshLineFromCombo1(RefusalShown shown);
    void showTypedRateNotice(const CommFailure& refusal);
    void clearTypedRateNotice();
    void chooseSettingsItem(QAction* const* items, int first, int last, int index, const QString& pattern);
    void runListChange(QComboBox* list);
    void applyListCode(QString& field, const EncodedCode& encoded);
    void openMakerPage();

    // Session outcomes shown.
    QLabel* valueLabelOf(ReplyField field) const;
    void showSessionState();
    void showReadReply(const QByteArray& reply);
    void showUnconfiguredReply(const QByteArray& accumulated);
    void showReadFailure();
    void showWriteConfirmed(const QByteArray& echo);
    void showReadTimedOut();
    void showWriteTimedOut();
    void showSearchState();
    void showSearchCounters();
    void showSearchTick();
    void showSearchGaveUp();
    void trySearchStep(int step, qint32 rate);

    Platform& platform_;
    ModuleSession session_{MSComm1, BaudSearch::windowPlan(), this};
    QLabel* panels_[6] = {};
    FrmAbout* frmabout_ = nullptr;
    CommFailure failureRecord_;
    CommFailure typedRefusal_; // of the rate last typed into Combo1, noted in panel 6
};
