// The window's side of the hex codec: Add0 with its refusal box, frames put
// on the line, and the editor lists turned into parameter codes.
#include "codec/code_tables.h"
#include "codec/hex_text.h"
#include "main_window/frm_main.h"

#include <QComboBox>

namespace {

void writeFrame(FrmMain& window, const QString& hex, int bufferSize)
{
    const QByteArray buffer = frameBuffer(hex, bufferSize);
    // The port is looked at before each repeat, so a port that is closed, or closes midway, skips
    // the remaining sends without a message.
    for (int i = 0; i < window.state.sendRepeat; ++i) {
        if (window.MSComm1.portOpen())
            window.MSComm1.output(buffer);
    }
}

} // namespace

// A refused number shows the message box and comes back as an empty string, which callers store or
// send on as it is.
QString FrmMain::Add0(const QString& numberText)
{
    const std::optional<QString> digits = add0Digits(numberText);
    if (digits)
        return *digits;
    platform_.messageBox(QStringLiteral("   请输入 0~255  的数字 ."), QStringLiteral("  您输入的有误  !"),
                         Platform::Icon::None);
    return QString();
}

void FrmMain::ashex(const QString& hex)
{
    writeFrame(*this, hex, 32);
}

void FrmMain::Seashex(const QString& hex)
{
    writeFrame(*this, hex, 7);
}

// A code replaces the field, a refusal empties it after the message box, and an unchanged result
// keeps the code chosen earlier.
void FrmMain::applyListCode(QString& field, const EncodedCode& encoded)
{
    switch (encoded.kind) {
    case EncodedCode::Kind::Code:
        field = encoded.code;
        break;
    case EncodedCode::Kind::Refused:
        // 256 is the first number past the 0~255 range the box asks for.
        field = Add0(QStringLiteral("256"));  // shows the refusal and gives ""
        break;
    case EncodedCode::Kind::Unchanged:
        break;
    }
}

void FrmMain::Combo3_Change()
{
    applyListCode(state.lineBaudCode, encodeLineBaud(Combo3->currentText()));
}

void FrmMain::Combo4_Change()
{
    applyListCode(state.portBaudCode, encodePortBaud(Combo4->currentText()));
}

void FrmMain::Combo5_Change()
{
    applyListCode(state.frequencyCode, encodeFrequency(Combo5->currentText()));
}

void FrmMain::Combo6_Change()
{
    applyListCode(state.lengthCode, encodeByteLength(Combo6->currentText()));
}

// Shares state.lengthCode with Combo6_Change(), so whichever of the two lists changed last decides
// the length code.
void FrmMain::Combo7_Change()
{
    applyListCode(state.lengthCode, encodeFrameLength(Combo7->currentText()));
}
