// The start-up sequence of the main window.
#include "config_window/frm_main.h"
#include "wire/list_texts.h"
#include "serial/port_diagnosis_text.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

void fillList(QComboBox* list, const QStringList& entries)
{
    // Filling is not a change of the list's text: no change handler runs.
    const QString text = list->currentText();
    const QSignalBlocker quiet(list);
    list->addItems(entries);
    list->setCurrentIndex(-1);
    list->setEditText(text);
}

// Ports that exist but may not be opened by this user are no missing ports:
// the box says why after its usual text.
QString noPortsText(const PortMap& ports)
{
    const QString text = QStringLiteral("    电脑上找不到串口端口    .");
    const std::optional<PortDiagnosis> refused = firstRefusedPort(ports);
    return refused ? text + QStringLiteral("\r\n") + portDiagnosisText(*refused) : text;
}

} // namespace

bool FrmMain::load()
{
    MSComm1.setPortMap(PortMap::fromProgramFolder(platform_.programFolder()));
    showPortDevices();

    session_.stopClocks();
    state.settingsFileName = QStringLiteral("sys.ini");
    state.fillerHex.clear();
    for (int i = 0; i < 20; ++i)
        state.fillerHex += Add0(QStringLiteral("255"));

    fillLists();
    showClosedLayout();
    initSettingsFile();

    if (!detectPorts()) {
        platform_.messageBox(noPortsText(MSComm1.portMap()), QStringLiteral("Direr"), Platform::Icon::None);
        platform_.exitProgram(0);
        return false;
    }
    showPortStatus();
    return true;
}

void FrmMain::fillLists()
{
    fillList(Combo3, lineBaudListTexts());
    fillList(Combo4, serialBaudListTexts());
    fillList(Combo1, {QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600")});
    fillList(Combo5, frequencyListTexts());
    fillList(Combo6, byteLengthListTexts());
    fillList(Combo7, frameLengthListTexts());
}
