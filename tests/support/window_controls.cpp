#include "support/window_controls.h"

namespace {

template <typename T>
T* control(FrmMain& window, const QString& name)
{
    return window.findChild<T*>(name);
}

template <typename T, std::size_t N>
void indexedControls(FrmMain& window, const char* name, T* (&items)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        items[i] = control<T>(window, QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
}

} // namespace

WindowControls::WindowControls(FrmMain& window) : QObject(&window)
{
    Command1 = control<QPushButton>(window, QStringLiteral("Command1"));
    Command2 = control<QPushButton>(window, QStringLiteral("Command2"));
    Command3 = control<QPushButton>(window, QStringLiteral("Command3"));
    Command4 = control<QPushButton>(window, QStringLiteral("Command4"));
    Command5 = control<QPushButton>(window, QStringLiteral("Command5"));
    Command6 = control<QPushButton>(window, QStringLiteral("Command6"));
    Command7 = control<QPushButton>(window, QStringLiteral("Command7"));
    Command8 = control<QPushButton>(window, QStringLiteral("Command8"));
    Command9 = control<QPushButton>(window, QStringLiteral("Command9"));
    Command10 = control<QPushButton>(window, QStringLiteral("Command10"));
    lick = control<QPushButton>(window, QStringLiteral("lick"));
    Combo1 = control<QComboBox>(window, QStringLiteral("Combo1"));
    Combo3 = control<QComboBox>(window, QStringLiteral("Combo3"));
    Combo4 = control<QComboBox>(window, QStringLiteral("Combo4"));
    Combo5 = control<QComboBox>(window, QStringLiteral("Combo5"));
    Combo6 = control<QComboBox>(window, QStringLiteral("Combo6"));
    Combo7 = control<QComboBox>(window, QStringLiteral("Combo7"));
    Option1 = control<QRadioButton>(window, QStringLiteral("Option1"));
    Option2 = control<QRadioButton>(window, QStringLiteral("Option2"));
    DA_Address = control<QLineEdit>(window, QStringLiteral("DA_Address"));
    Text2 = control<QLineEdit>(window, QStringLiteral("Text2"));
    Frame1 = control<QGroupBox>(window, QStringLiteral("Frame1(0)")); // one of a control array
    Frame2 = control<QGroupBox>(window, QStringLiteral("Frame2"));
    Frame4 = control<QGroupBox>(window, QStringLiteral("Frame4"));
    Frame5 = control<QGroupBox>(window, QStringLiteral("Frame5"));
    Frame6 = control<QGroupBox>(window, QStringLiteral("Frame6"));
    indexedControls(window, "Label25", Label25);
    Label2 = control<QLabel>(window, QStringLiteral("Label2"));
    Label4 = control<QLabel>(window, QStringLiteral("Label4"));
    Label9 = control<QLabel>(window, QStringLiteral("Label9"));
    Label10 = control<QLabel>(window, QStringLiteral("Label10"));
    Label13 = control<QLabel>(window, QStringLiteral("Label13"));
    Label21 = control<QLabel>(window, QStringLiteral("Label21"));
    Label22 = control<QLabel>(window, QStringLiteral("Label22"));
    Label24 = control<QLabel>(window, QStringLiteral("Label24"));
    Label26 = control<QLabel>(window, QStringLiteral("Label26"));
    Label3 = control<QLabel>(window, QStringLiteral("Label3(0)")); // one of a control array
    Label6 = control<QLabel>(window, QStringLiteral("Label6"));
    Label7 = control<QLabel>(window, QStringLiteral("Label7"));
    Label8 = control<QLabel>(window, QStringLiteral("Label8"));
    Label28 = control<QLabel>(window, QStringLiteral("Label28"));
    Label23 = control<QLabel>(window, QStringLiteral("Label23"));
    Label11 = control<QLabel>(window, QStringLiteral("Label11"));
    Label17 = control<QLabel>(window, QStringLiteral("Label17"));
    Label30 = control<QLabel>(window, QStringLiteral("Label30"));
    Label31 = control<QLabel>(window, QStringLiteral("Label31"));
    Label32 = control<QLabel>(window, QStringLiteral("Label32"));
    Label18 = control<QLabel>(window, QStringLiteral("Label18"));
    Label20 = control<QLabel>(window, QStringLiteral("Label20"));
    Label33 = control<QLabel>(window, QStringLiteral("Label33"));
    Picture1 = control<ClickableLabel>(window, QStringLiteral("Picture1"));
    txtResponse = control<QLineEdit>(window, QStringLiteral("txtResponse"));
    Text3 = control<QLineEdit>(window, QStringLiteral("Text3"));
    Text9 = control<QLineEdit>(window, QStringLiteral("Text9"));
    Text4 = control<QLineEdit>(window, QStringLiteral("Text4"));
    Text5 = control<QLineEdit>(window, QStringLiteral("Text5"));
    Label12 = control<QLabel>(window, QStringLiteral("Label12"));
    Label16 = control<QLabel>(window, QStringLiteral("Label16"));
    Label27 = control<QLabel>(window, QStringLiteral("Label27"));
    Label29 = control<QLabel>(window, QStringLiteral("Label29"));
    Timer2 = control<QTimer>(window, QStringLiteral("Timer2"));
    Timer3 = control<QTimer>(window, QStringLiteral("Timer3"));
    Timer4 = control<QTimer>(window, QStringLiteral("Timer4"));
    mnuSettings = control<QMenu>(window, QStringLiteral("mnuSettings"));
    mnuPort = control<QMenu>(window, QStringLiteral("mnuPort"));
    mnuSpeed = control<QMenu>(window, QStringLiteral("mnuSpeed"));
    mnuDataB = control<QMenu>(window, QStringLiteral("mnuDataB"));
    mnuParity = control<QMenu>(window, QStringLiteral("mnuParity"));
    mnuStop = control<QMenu>(window, QStringLiteral("mnuStop"));
    mnuHelp = control<QMenu>(window, QStringLiteral("mnuHelp"));
    indexedControls(window, "mnuCom", mnuCom);
    indexedControls(window, "mnuSpeedSel", mnuSpeedSel);
    indexedControls(window, "mnuDataBSel", mnuDataBSel);
    indexedControls(window, "mnuParitySel", mnuParitySel);
    indexedControls(window, "mnuStopSel", mnuStopSel);
    mnuConnect = control<QAction>(window, QStringLiteral("mnuConnect"));
    indexedControls(window, "mnuHelpSel", mnuHelpSel);
}

const WindowControls& ui(const FrmMain& window)
{
    auto& owner = const_cast<FrmMain&>(window);
    if (auto* known = owner.findChild<WindowControls*>(QString(), Qt::FindDirectChildrenOnly))
        return *known;
    return *new WindowControls(owner);
}
