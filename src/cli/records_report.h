#pragma once

#include "records_query.h"

// carrier-cli records --report FILE: the shift report of the records the
// query selects, as PDF or HTML, drawn by the report program beside
// carrier-cli and saved here; the exit status.
int writeRecordsReport(const RecordsRequest& request, bool json);
