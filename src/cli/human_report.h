#pragma once

#include "command_report.h"

#include <QString>

// A report as a person reads it on a terminal: aligned tables with the
// window's field names and values as the window shows them. Failures are
// not in it: they go to standard error on their own.
QString humanReport(const CommandReport& report);

// A field's value as "当前配置" shows it, for a configured or unconfigured reading.
QString shownFieldText(const ModuleReading& reading, ReplyField field);
