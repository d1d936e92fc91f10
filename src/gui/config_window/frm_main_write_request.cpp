// The write request: "写器件" sends the editor's parameters to the module.
#include "config_window/frm_main.h"
#include "config_window/message_texts.h"
#include "text/number_reading.h"
#include "wire/hex_text.h"
#include "wire/module_frames.h"
#include "config_window/write_check.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

bool isModuleAddress(double value)
{
    return value > 0 && value <= 65535;
}

// A code of the editor (two hex digits) as the byte it sends.
quint8 codeByte(const QString& code)
{
    return quint8(hexNumber(code));
}

} // namespace

// The codes a write would send and the texts their lists show.
WriteEditor FrmMain::writeEditor() const
{
    WriteEditor editor;
    editor.typeCode = state.typeCode;
    editor.lengthCode = state.lengthCode;
    editor.byteLengthText = Combo6->currentText();
    editor.frameLengthText = Combo7->currentText();
    editor.lineBaudText = Combo3->currentText();
    editor.portBaudText = Combo4->currentText();
    editor.frequencyText = Combo5->currentText();
    return editor;
}

void FrmMain::Command1_Click()
{
    Label20->setVisible(true);
    Combo1_Change();
    session_.prepareWrite();
    showSessionState();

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
    if (state.addressText.isEmpty())
        return refuse(emptyAddressRefusal());
    if (!isModuleAddress(address))
        return refuse(addressRangeRefusal());
    if (!MSComm1.portOpen())
        return refuse(portClosedRefusal());
    // A code that is missing or not the one the list shows would shift or
    // falsify the frame: the module would take over values nobody chose.
    if (const std::optional<WriteField> wrong = firstWrongWriteField(writeEditor()))
        return refuse(writeFieldRefusal(*wrong));

    Combo3_Change();
    Combo4_Change();
    Combo5_Change();

    const qint64 whole = roundHalfEven(address);
    state.addressHigh = Add0(QString::number(whole / 256));
    state.addressLow = Add0(QString::number(whole % 256));
    state.addressText = state.addressHigh + state.addressLow;

    ModuleState parameters;
    parameters[ModuleParameter::Type] = codeByte(state.typeCode);
    parameters[ModuleParameter::Length] = codeByte(state.lengthCode);
    parameters[ModuleParameter::LineBaud] = codeByte(state.lineBaudCode);
    parameters[ModuleParameter::SerialBaud] = codeByte(state.portBaudCode);
    parameters[ModuleParameter::Frequency] = codeByte(state.frequencyCode);
    parameters[ModuleParameter::Address] = quint16(whole);
    session_.setSendRepeat(1);
    session_.write(writeRequestFrame(parameters));
    showSessionState();
}
