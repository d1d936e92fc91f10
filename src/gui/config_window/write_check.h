#pragma once

#include <QString>
#include <optional>

// What a write request takes from the editor, as the list handlers left it.
struct WriteEditor {
    QString typeCode;        // "01", "02", or the empty text before any type was chosen
    QString lengthCode;      // as the length list of the type last left it
    QString byteLengthText;  // Combo6
    QString frameLengthText; // Combo7
    QString lineBaudText;    // Combo3
    QString portBaudText;    // Combo4
    QString frequencyText;   // Combo5
};

// The editor fields a write request is built from, in frame order.
enum class WriteField { TransferType, ByteLength, FrameLength, LineBaud, PortBaud, Frequency };

// The first field whose code the write would send is missing, refused, or not
// the code of the text the list shows (a text the tables leave without a code
// keeps an older code); nothing when every field goes out as shown. The
// length is judged against the list of the type that goes out.
std::optional<WriteField> firstWrongWriteField(const WriteEditor& editor);
