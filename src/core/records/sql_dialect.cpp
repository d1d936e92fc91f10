#include "records/sql_dialect.h"

#include "records/record_columns.h"
#include "records/record_store.h"

namespace {

SqlDialect makeSqlite()
{
    SqlDialect sqlite;
    sqlite.engine = SqlDialect::Engine::Sqlite;
    sqlite.idColumn = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    sqlite.timeType = QStringLiteral("TEXT");
    sqlite.codeType = QStringLiteral("INTEGER");
    sqlite.flagType = QStringLiteral("INTEGER");
    sqlite.countType = QStringLiteral("INTEGER");
    sqlite.tableEnd = QStringLiteral(" WITHOUT ROWID");
    sqlite.beginWrite = QStringLiteral("BEGIN IMMEDIATE");
    // Times are ISO 8601 text with their offset: julianday() reads them, so
    // a range compares instants whatever zone each row was made in.
    sqlite.instant = QStringLiteral("julianday(%1)");
    // strftime reads the stored offset: the hour is the instant's, in UTC.
    sqlite.hourKey = QStringLiteral("coalesce(CAST(strftime('%s', %1) AS INTEGER) / 3600, 0)");
    sqlite.epochSeconds = QStringLiteral("CAST(strftime('%s', %1) AS INTEGER)");
    sqlite.instantOfEpochSeconds = QStringLiteral("%1, 'unixepoch'");
    sqlite.wholeQuotient = QStringLiteral("((%1) / %2)");
    // SQLite asks the C library's zone.
    sqlite.localDay = QStringLiteral("CAST(julianday(%1, 'localtime') - 2440587.5 AS INTEGER)");
    // Without the statistics of ANALYZE (a reader may not write them) SQLite
    // would rather take a station's index and read a year of that station.
    sqlite.attemptsInTimeRange = QStringLiteral("attempts INDEXED BY attempts_time");
    sqlite.timeAsText = true;
    sqlite.hasBoolean = false;
    sqlite.overNetwork = false;
    return sqlite;
}

SqlDialect makePostgres()
{
    SqlDialect postgres;
    postgres.engine = SqlDialect::Engine::Postgres;
    postgres.idColumn = QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    postgres.timeType = QStringLiteral("TIMESTAMPTZ");
    postgres.codeType = QStringLiteral("SMALLINT");
    postgres.flagType = QStringLiteral("BOOLEAN");
    postgres.countType = QStringLiteral("BIGINT");
    postgres.beginWrite = QStringLiteral("BEGIN");
    // The two-key form of the advisory locks: its keys never meet the schema's one-key lock.
    postgres.lockSpace = QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(:space))").arg(0x63617272); // "carr"
    postgres.instant = QStringLiteral("%1");
    postgres.hourKey = QStringLiteral("CAST(floor(extract(epoch FROM %1) / 3600) AS BIGINT)");
    postgres.epochSeconds = QStringLiteral("extract(epoch FROM %1)");
    postgres.instantOfEpochSeconds = QStringLiteral("to_timestamp(%1)");
    postgres.wholeQuotient = QStringLiteral("CAST(floor((%1) / %2) AS BIGINT)");
    // The server is told the zone this program runs in.
    postgres.localDay = QStringLiteral("(CAST((%1) AT TIME ZONE :zone AS DATE) - DATE '1970-01-01')");
    postgres.attemptsInTimeRange = QStringLiteral("attempts");
    postgres.timeAsText = false;
    postgres.hasBoolean = true;
    postgres.overNetwork = true;
    return postgres;
}

} // namespace

QVariant SqlDialect::instantValue(const QDateTime& time) const
{
    // The server keeps the instant; the driver sends it as UTC.
    return timeAsText ? QVariant(recordTimeText(time)) : QVariant(time);
}

QVariantList SqlDialect::attemptValues(const StationRecord& record) const
{
    QVariantList values = recordColumnValues(record);
    const QStringList& names = recordColumnNames();
    values[names.indexOf(QLatin1String("time"))] = instantValue(record.time);
    QVariant& configured = values[names.indexOf(QLatin1String("configured"))];
    if (hasBoolean && !configured.isNull())
        configured = QVariant(configured.toInt() != 0);
    return values;
}

StationRecord SqlDialect::recordOf(const QSqlRecord& row) const
{
    StationRecord record = recordOfRow(row);
    if (!timeAsText)
        record.time = row.value(QStringLiteral("time")).toDateTime();
    return record;
}

const SqlDialect& sqliteDialect()
{
    static const SqlDialect sqlite = makeSqlite();
    return sqlite;
}

const SqlDialect& postgresDialect()
{
    static const SqlDialect postgres = makePostgres();
    return postgres;
}

const SqlDialect& dialectOf(const QString& location)
{
    return isPostgresLocation(location) ? postgresDialect() : sqliteDialect();
}
