#pragma once

#include "records/station_record.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The records as CSV for a spreadsheet: UTF-8 with a byte order mark (so a
// spreadsheet on Windows reads the Chinese texts right), CRLF line ends, a
// header row of the column names, fields quoted as RFC 4180 has it. Every
// column of a record; read-back parameters as decimal numbers, an empty
// field where a record has nothing.
QByteArray recordsCsv(const QList<StationRecord>& records);

// Written whole or not at all: a failure leaves any earlier file as it was.
// False with the reason in error.
bool writeRecordsCsv(const QList<StationRecord>& records, const QString& path, QString* error);
