#pragma once

#include "exit_code.h"
#include "text/printable_text.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

// Bytes onto a stream at once (a script reading the pipe sees each line as it
// comes); false when the stream refused them (errno says why).
bool printTo(FILE* stream, const QByteArray& bytes);
// The failure on standard error, or as a JSON object on standard output; its exit status.
int reportFailure(ExitCode code, const QString& message, bool json);
