#pragma once

#include <QString>
#include <QStringList>

// Attempts counted ahead, per hour (since the epoch, UTC), station, lane,
// result, reason and file, in the table attempt_hours. The database keeps it
// with triggers, in the transaction of every insert, update or delete of an
// attempt, whatever program or version made the change; so figures over a
// year add up a few thousand counts instead of reading a million rows.
// A missing station, lane, reason or file is counted as '' or 0.
namespace HourCounts {

enum class Dialect { Sqlite, Postgres };

inline const QString table = QStringLiteral("attempt_hours");

// The columns a count is kept by, in key order; then "attempts".
const QStringList& keyColumns();

// Drops what there is of the counts and makes them again, from every attempt:
// the table, the triggers and the first counts, run in one transaction.
QStringList rebuildStatements(Dialect dialect);

// One row, one value: true when the table and all its triggers are in place.
QString presenceQuery(Dialect dialect);

} // namespace HourCounts
