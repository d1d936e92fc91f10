#pragma once

#include "records/station_record.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

// How the SQL of one database differs from another's, for the record store,
// its hour counts and the records reader: the tables, the claim and every
// query are written once, with these pieces put in. Strings with %1 take
// the column or value they apply to.
struct SqlDialect {
    enum class Engine { Sqlite, Postgres };
    Engine engine;

    // Column types where the databases differ.
    QString idColumn;   // the attempts' own numbering, with its key
    QString timeType;   // an instant
    QString codeType;   // a code of one byte
    QString flagType;   // yes or no
    QString countType;  // a count or duration that may pass 2^31
    QString tableEnd;   // after a table keyed by its columns alone

    // Opens a transaction that changes the store. SQLite takes the file's
    // write lock at once, so a claim that reads, then writes, never fails
    // half way for a writer that came between.
    QString beginWrite;
    // Run first in a claim (:space bound): every other claim in the space
    // waits until this transaction ends; empty where beginWrite holds off
    // every writer already.
    QString lockSpace;

    // An instant (column or bound value) as the database compares and orders it.
    QString instant;
    // A time column's whole hours since the epoch, UTC: the hour counts' key.
    QString hourKey;
    // Seconds since the epoch of an instant, and an instant of such seconds.
    QString epochSeconds;
    QString instantOfEpochSeconds;
    // %1 divided by %2, rounded down to a whole number.
    QString wholeQuotient;
    // The number of the local day since 1970-01-01 of an instant; the zone,
    // where the server needs it named, is bound as :zone.
    QString localDay;
    // The attempts of a time range, found through the time index.
    QString attemptsInTimeRange;

    // Whether an instant is stored as text with its offset (recordTimeText)
    // rather than as the database's own instant.
    bool timeAsText;
    bool hasBoolean;
    // A server: its connection can be lost and is made again.
    bool overNetwork;

    // An instant for binding to the time column or compared with it.
    QVariant instantValue(const QDateTime& time) const;
    // The record's values in recordColumnNames() order, as this database takes them.
    QVariantList attemptValues(const StationRecord& record) const;
    // A row read back ("id" and every column by name) as a record.
    StationRecord recordOf(const QSqlRecord& row) const;
};

const SqlDialect& sqliteDialect();
const SqlDialect& postgresDialect();
// The dialect of a records location (records/record_store.h).
const SqlDialect& dialectOf(const QString& location);
