#pragma once

#include <QString>

// Whether a text from outside (typed, stored in records) holds control
// characters, line or paragraph separators or the escape character: such a
// text, printed, could forge a line or move the cursor.
bool hasControlCharacters(const QString& text);

// The text made safe to print: those characters become \xNN or \uNNNN.
QString printableText(const QString& text);
