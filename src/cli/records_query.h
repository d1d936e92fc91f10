#pragma once

#include "records/record_store.h"

#include <QString>

// What carrier-cli records looks up and where it puts it.
struct RecordsRequest {
    QString location; // as --records: empty for the default SQLite file
    RecordQuery query;
    QString csv;      // a CSV file to write, "-" for standard output; empty: a table or JSON lines
    bool duplicates = false; // every attempt whose address went into another unit too
    QString report;   // a shift report to write, FILE.pdf or FILE.html
    QString language = QStringLiteral("en"); // the report's: en or zh
};

// carrier-cli records: the records the query selects, as a table, JSON lines
// or CSV; the exit status.
int queryRecords(const RecordsRequest& request, bool json);
