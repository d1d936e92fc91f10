#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Hexadecimal text to decimal text; the empty text when a character is not a
// hex digit (either case). The empty text gives "0".
QString Hex2Dec(const QString& hex);

// The number value of Hex2Dec's result: 0 when a character is not a hex digit.
double hexNumber(QStringView hex);

// Sum of the bytes of a hex text (pairs of digits; a lone last digit counts
// alone; a pair that is not hex counts 0). Not reduced modulo 256; a sum
// beyond the int range gives INT_MAX.
int Chnums(const QString& hex);

// The two checksum digits of a frame: the last two upper-case hex digits of
// Chnums of the text before them.
QString checksumDigits(const QString& frameWithoutChecksum);

// Number text to two upper-case hex digits by the number-reading rule;
// std::nullopt when the value is refused (above 255, or below 0).
std::optional<QString> add0Digits(const QString& numberText);

// Hex text spaced in pairs for display: "9192" -> "91 92 ".
QString addspace(const QString& hex);

// The send buffer of a frame: bufferSize bytes, zero-filled, the pairs of the
// text stored from the first position on (a lone last digit alone; pairs
// beyond the buffer are dropped; a pair that is not hex gives 00).
QByteArray frameBuffer(const QString& hex, int bufferSize);

// Bytes to upper-case hex text, two digits a byte, no separators.
QString bytesToHex(const QByteArray& bytes);
