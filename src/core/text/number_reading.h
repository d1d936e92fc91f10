#pragma once

#include <QString>
#include <QtGlobal>

// Reading a number from operator text: the number at the start of the text.
// Leading blanks are skipped, an optional sign is read, "&H" introduces a
// hexadecimal number, reading stops at the first character that cannot
// continue the number, and a text that does not begin with a number is 0.
double readNumber(const QString& text);

// Nearest whole number, halves going to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Values outside the 64-bit range are clamped; NaN gives 0.
qint64 roundHalfEven(double value);
