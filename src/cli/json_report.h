#pragma once

#include "command_report.h"

#include <QByteArray>

// A report as one JSON object (UTF-8, one line). The keys are English and
// stable; docs/cli.md lists them.
QByteArray jsonReport(const CommandReport& report);
