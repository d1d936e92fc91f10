#pragma once

#include "records_query.h"

// carrier-cli records --report FILE: the shift report of the records the
// query selects, as PDF or HTML; the exit status.
int writeRecordsReport(const RecordsRequest& request, bool json);

// The report's PDF needs Qt Gui's fonts: true when the arguments ask for a
// report, so that main makes a QGuiApplication (offscreen, no display).
bool argumentsAskForReport(int argc, char* argv[]);
