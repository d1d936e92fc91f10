#pragma once

#include "exit_code.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

// Text from outside (typed, stored in records) made safe to print: control
// characters, line and paragraph separators and the escape character become
// \xNN or \uNNNN, so that no such text can forge a line or move the cursor.
QString printableText(const QString& text);

// Bytes onto a stream at once (a script reading the pipe sees each line as it comes).
void printTo(FILE* stream, const QByteArray& bytes);
// The failure on standard error, or as a JSON object on standard output; its exit status.
int reportFailure(ExitCode code, const QString& message, bool json);
