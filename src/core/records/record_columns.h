#pragma once

#include "records/station_record.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The columns of a record, as every store and the CSV export name them, in
// table order; the id is not among them (the store gives it).
const QStringList& recordColumnNames();
// The record's values in the order of recordColumnNames(); a null QVariant
// where the record has nothing (no address, nothing read back).
QVariantList recordColumnValues(const StationRecord& record);
// A row as a store reads it back: "id" and every column by name.
StationRecord recordOfRow(const QSqlRecord& row);
// Every row the executed query has left, as records.
QList<StationRecord> recordsOfQuery(QSqlQuery& query);

// The stored time: ISO 8601 to the millisecond, with the zone's offset
// ("2026-12-16T11:37:37.120+08:00").
QString recordTimeText(const QDateTime& time);
