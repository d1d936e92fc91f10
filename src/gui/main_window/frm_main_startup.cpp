// The start-up sequence of the main window.
#include "main_window/frm_main.h"
#include "serial/port_problem.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Fills a list while keeping the text it shows. The list has to be editable, since setEditText
// does nothing on one that is not.
void fillList(QComboBox* list, const QStringList& entries)
{
    // Filling is not a change of the list's text: no change handler runs.
    const QString text = list->currentText();
    const QSignalBlocker quiet(list);
    list->addItems(entries);
    // Adding to an empty list selects its first entry; -1 undoes that, and the saved text is then
    // put back.
    list->setCurrentIndex(-1);
    list->setEditText(text);
}

// Ports that exist but may not be opened by this user are no missing ports:
// the box says why after its usual text.
QString noPortsText(const PortMap& ports)
{
    const QString text = QStringLiteral("    电脑上找不到串口端口    .");
    const QString reason = firstPermissionProblem(ports);
    return reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason;
}

QStringList byteLengthEntries()
{
    QStringList entries;
    for (int n = 1; n <= 32; ++n)
        entries << QStringLiteral("%1个字节").arg(n);
    return entries;
}

} // namespace

// The port map comes first because detectPorts and the text of the no-ports box depend on the
// ports. False means that no port was found and the program has been asked to end.
bool FrmMain::load()
{
    MSComm1.setPortMap(PortMap::fromProgramFolder(platform_.programFolder()));
    showPortDevices();

    session_.stopClocks();
    // settingsPathOf builds the file's path from this name, so it has to be set before settings
    // are read.
    state.settingsFileName = QStringLiteral("sys.ini");
    // Emptied first, so that a second load would not append another twenty pieces.
    state.fillerHex.clear();
    for (int i = 0; i < 20; ++i)
        state.fillerHex += Add0(QStringLiteral("255"));

    fillLists();
    showClosedLayout();
    initSettingsFile();

    if (!detectPorts()) {
        platform_.messageBox(noPortsText(MSComm1.portMap()), QStringLiteral("Direr"), Platform::Icon::None);
        platform_.exitProgram(0);
        // exitProgram returns here, so the result has to tell the caller to stop.
        return false;
    }
    showPortStatus();
    return true;
}

// Spelling matters: firstWrongWriteField reports a Combo3, Combo4 or Combo5 text that has no code.
void FrmMain::fillLists()
{
    fillList(Combo3, {QStringLiteral("100Bps"), QStringLiteral("200Bps"), QStringLiteral("300Bps"),
                      QStringLiteral("400Bps"), QStringLiteral("500Bps"), QStringLiteral("600Bps")});
    fillList(Combo4, {QStringLiteral("1200Bps"), QStringLiteral("2400Bps"), QStringLiteral("4800Bps"),
                      QStringLiteral("9600Bps")});
    // Bare numbers, in the form tryStep shows: "1200,n,8,1" gives "1200".
    fillList(Combo1, {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600")});
    fillList(Combo5, {QStringLiteral("202.9KHz"), QStringLiteral("170.0KHz"), QStringLiteral("140.2KHz"),
                      QStringLiteral("113.2KHz"), QStringLiteral("88.5kHz"), QStringLiteral("65.8kHz")});
    fillList(Combo6, byteLengthEntries());
    fillList(Combo7, {QStringLiteral("32个字节"), QStringLiteral("64个字节"), QStringLiteral("96个字节"),
                      QStringLiteral("128个字节"), QStringLiteral("160个字节"), QStringLiteral("192个字节"),
                      QStringLiteral("224个字节"), QStringLiteral("256个字节"), QStringLiteral("512个字节")});
}
