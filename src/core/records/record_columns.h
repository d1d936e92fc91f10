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
// The columns of the parameters read back, in table order (among the
// columns after "address").
QStringList parameterColumnNames();
// Their definitions in a CREATE TABLE, each " name type,": the code of one
// byte as codeType, a wider one as INTEGER.
QString parameterColumnDefinitions(const QString& codeType);
// The record's values in the order of recordColumnNames(); a null QVariant
// where the record has nothing (no address, nothing read back).
QVariantList recordColumnValues(const StationRecord& record);
// A row as a store reads it back: "id" and every column by name.
StationRecord recordOfRow(const QSqlRecord& row);
// Why a row cannot be read as a record: a value outside what its column
// holds (an address above 65535 put in by someone's own SQL), said naming
// the record and the value; empty for a sound row. Such a row is refused,
// never shown cut down to fit.
QString damagedRowText(const QSqlRecord& row);
// Every row the executed query has left, as records; nothing, with the
// reason, at the first damaged row.
QList<StationRecord> recordsOfQuery(QSqlQuery& query, QString* error);

// The stored time: ISO 8601 to the millisecond, with the zone's offset
// ("2026-12-16T11:37:37.120+08:00").
QString recordTimeText(const QDateTime& time);
