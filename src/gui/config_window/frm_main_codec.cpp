// The window's side of the hex codec: Add0 with its refusal box, frames put
// on the line, and the editor lists turned into parameter codes.
#include "config_window/frm_main.h"
#include "wire/code_tables.h"
#include "wire/hex_text.h"
#include "wire/module_frames.h"

#include <QComboBox>

namespace {

// Add0's answer to a number it cannot put in one byte.
void showNumberRefusal(Platform& platform)
{
    platform.messageBox(QStringLiteral("   请输入 0~255  的数字 ."), QStringLiteral("  您输入的有误  !"),
                        Platform::Icon::None);
}

} // namespace

QString FrmMain::Add0(const QString& numberText)
{
    if (const std::optional<QString> digits = add0Digits(numberText))
        return *digits;
    showNumberRefusal(platform_);
    return QString();
}

// The window's frame procedures take hex text: its pairs in a zero-filled
// buffer of a write request's or a read request's size.
void FrmMain::ashex(const QString& hex)
{
    session_.sendFrame(frameBuffer(hex, writeRequestSize));
}

void FrmMain::Seashex(const QString& hex)
{
    session_.sendFrame(frameBuffer(hex, readRequestSize));
}

void FrmMain::applyListCode(QString& field, const EncodedCode& encoded)
{
    switch (encoded.kind) {
    case EncodedCode::Kind::Code:
        field = encoded.code;
        break;
    case EncodedCode::Kind::Refused:
        showNumberRefusal(platform_);
        field.clear();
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

void FrmMain::Combo7_Change()
{
    applyListCode(state.lengthCode, encodeFrameLength(Combo7->currentText()));
}
