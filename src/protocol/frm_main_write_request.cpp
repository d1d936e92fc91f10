// The write request: "写器件" sends the editor's parameters to the module.
#include "codec/hex_text.h"
#include "codec/number_reading.h"
#include "main_window/frm_main.h"
#include "protocol/message_texts.h"
#include "protocol/write_check.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace {

// Set as the port's receive threshold just before the frame is handed over.
constexpr int echoBytes = 32;

bool isModuleAddress(double value)
{
    // 65535 is the most that two address bytes hold. The check works on the double, before it
    // becomes an integer.
    return value > 0 && value <= 65535;
}

WriteEditor writeEditorOf(const FrmMain& w)
{
    // Pairs the codes held in state with the texts now on display, so that firstWrongWriteField
    // can compare the two.
    WriteEditor editor;
    editor.typeCode = w.state.typeCode;
    editor.lengthCode = w.state.lengthCode;
    editor.byteLengthText = w.Combo6->currentText();
    editor.frameLengthText = w.Combo7->currentText();
    editor.lineBaudText = w.Combo3->currentText();
    editor.portBaudText = w.Combo4->currentText();
    editor.frequencyText = w.Combo5->currentText();
    return editor;
}

} // namespace

void FrmMain::Command1_Click()
{
    Label20->setVisible(true);
    Combo1_Change();
    state.rxHex.clear();
    Text3->clear();
    state.lastReply.clear();
    txtResponse->clear();

    // The type code must be set before writeEditorOf reads it further down. With neither button
    // checked, the earlier code stays.
    if (Option1->isChecked()) {
        state.typeCode = Add0(QStringLiteral("1"));
        Combo6_Change();
    }
    if (Option2->isChecked()) {
        state.typeCode = Add0(QStringLiteral("2"));
        Combo7_Change();
    }
    state.addressText = DA_Address->text();

    const double address = readNumber(state.addressText);
    const auto refuse = [this](const QString& text) {
        platform_.messageBox(text, promptTitle(), Platform::Icon::Information);
    };
    // A refusal leaves the pending flags and timers as they were, but the reply texts are already
    // cleared and addressText already holds the typed text.
    if (state.addressText.isEmpty())
        return refuse(emptyAddressRefusal());
    if (!isModuleAddress(address))
        return refuse(addressRangeRefusal());
    if (!MSComm1.portOpen())
        return refuse(portClosedRefusal());
    // A code that is missing or not the one the list shows would shift or
    // falsify the frame: the module would take over values nobody chose.
    if (const std::optional<WriteField> wrong = firstWrongWriteField(writeEditorOf(*this)))
        return refuse(writeFieldRefusal(*wrong));

    state.readPending = false;
    state.writePending = true;
    Timer4->start();
    Timer3->start();
    // These run before the frame is joined, which takes the line baud, port baud and frequency
    // codes from state.
    Combo3_Change();
    Combo4_Change();
    Combo5_Change();

    const qint64 whole = roundHalfEven(address);
    // High byte first: 300 splits into 1 and 44. From here addressText holds the frame's digits
    // instead of the typed text.
    state.addressHigh = Add0(QString::number(whole / 256));
    state.addressLow = Add0(QString::number(whole % 256));
    state.addressText = state.addressHigh + state.addressLow;

    QString frame = QStringLiteral("E1E2E3E4") + state.typeCode + state.lengthCode + state.lineBaudCode
        + state.portBaudCode + state.frequencyCode + state.addressText + state.fillerHex;
    // Covers the digits joined so far, prefix included, so it has to be appended last.
    frame += checksumDigits(frame);
    Text3->setText(frame);
    state.sendRepeat = 1;
    MSComm1.setReceiveThreshold(echoBytes);
    // Comes last, once the flags, timers and threshold are in place.
    ashex(frame);
}
