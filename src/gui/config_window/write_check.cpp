#include "config_window/write_check.h"

#include "wire/code_tables.h"

namespace {

const QString byteLengthType = QStringLiteral("01");
const QString frameLengthType = QStringLiteral("02");

bool encodes(const EncodedCode& encoded)
{
    return encoded.kind == EncodedCode::Kind::Code;
}

// The length code goes out as the length list last left it; it has to be
// the code of the text that list shows now.
bool lengthMatches(const EncodedCode& encoded, const QString& lengthCode)
{
    return encodes(encoded) && encoded.code == lengthCode;
}

} // namespace

std::optional<WriteField> firstWrongWriteField(const WriteEditor& editor)
{
    if (editor.typeCode == byteLengthType) {
        if (!lengthMatches(encodeByteLength(editor.byteLengthText), editor.lengthCode))
            return WriteField::ByteLength;
    } else if (editor.typeCode == frameLengthType) {
        if (!lengthMatches(encodeFrameLength(editor.frameLengthText), editor.lengthCode))
            return WriteField::FrameLength;
    } else {
        return WriteField::TransferType;
    }
    if (!encodes(encodeLineBaud(editor.lineBaudText)))
        return WriteField::LineBaud;
    if (!encodes(encodePortBaud(editor.portBaudText)))
        return WriteField::PortBaud;
    if (!encodes(encodeFrequency(editor.frequencyText)))
        return WriteField::Frequency;
    return std::nullopt;
}
