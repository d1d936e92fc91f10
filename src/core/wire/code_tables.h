#pragma once

#include <QString>

// What a list's text encodes to.
struct EncodedCode {
    enum class Kind {
        Code,       // `code` holds the two hex digits
        Unchanged,  // the text has no code in the table: keep the old code
        Refused     // the number is out of range for Add0: the caller shows the refusal and stores ""
    };
    Kind kind = Kind::Unchanged;
    QString code;
};

// Encoders of the editor lists, one per list (the text as the list shows it).
EncodedCode encodeLineBaud(const QString& listText);    // Combo3, "300Bps" -> 03
EncodedCode encodePortBaud(const QString& listText);    // Combo4, "1200Bps" -> 01
EncodedCode encodeFrequency(const QString& listText);   // Combo5, "113.2KHz" -> 04
EncodedCode encodeByteLength(const QString& listText);  // Combo6, "8个字节" -> 08
EncodedCode encodeFrameLength(const QString& listText); // Combo7, "32个字节" -> 01

// Display text of one field of a reply (hex text); start is the 1-based
// digit position of a field (digitStartOf), length the number of digits.
// Empty for unknown codes.
QString decodeField(const QString& reply, int start, int length);

// Each parameter's display text, as decodeField gives it for the field that
// starts at start (the parameter table names them per parameter).
QString transferTypeShownText(const QString& reply, int start, int length);
QString lengthShownText(const QString& reply, int start, int length); // under the reply's transfer type
QString lineBaudShownText(const QString& reply, int start, int length);
QString serialBaudShownText(const QString& reply, int start, int length);
QString frequencyShownText(const QString& reply, int start, int length);
QString addressShownText(const QString& reply, int start, int length); // its four digits, whatever length asks
