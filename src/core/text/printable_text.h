#pragma once

#include <QString>

// Whether a text from outside (typed, stored in records) holds control
// characters, line or paragraph separators, the escape character or
// invisible format characters (writing-direction overrides and isolates,
// zero-width spaces and joiners, the byte order mark): such a text, printed
// or shown, could forge a line, move the cursor or read other than it is.
bool hasControlCharacters(const QString& text);

// The text made safe to print: those characters become \xNN, \uNNNN or \UNNNNNNNN.
QString printableText(const QString& text);
