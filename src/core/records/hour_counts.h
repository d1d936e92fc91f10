#pragma once

#include "records/sql_dialect.h"

#include <QString>
#include <optional>

class QSqlQuery;

// Attempts counted ahead, per hour (since the epoch, UTC), station, lane,
// result, reason and file, in the table attempt_hours. The database keeps it
// with triggers, in the transaction of every insert, update or delete of an
// attempt, whatever program or version made the change; so figures over a
// year add up a few thousand counts instead of reading a million rows.
// A missing station, lane, reason or file is counted as '' or 0.
namespace HourCounts {

inline const QString table = QStringLiteral("attempt_hours");

// Whether the table and all its triggers are in place; nothing when the
// database could not say (the query's lastError() tells why).
std::optional<bool> arePresent(QSqlQuery& query, const SqlDialect& dialect);

// Where the table or a trigger is missing (an older store, one dropped),
// drops what there is and counts every attempt again, inside the caller's
// transaction. False with the query's lastError() when the database refused.
bool makeWhereMissing(QSqlQuery& query, const SqlDialect& dialect);

} // namespace HourCounts
