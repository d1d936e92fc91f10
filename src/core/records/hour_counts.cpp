/*
 * Builds and checks the SQL by which the database itself keeps the hourly counts. One key
 * expression, written once, serves the triggers, the first fill and the row matching, so that all
 * of them put an attempt in the same group. makeWhereMissing() asks arePresent() first and runs
 * the rebuild statements only on a clear no. After that no code here runs per attempt: the
 * triggers count a row in, count it out, or do both when it changes.
 */
#include "records/hour_counts.h"

#include <QSqlQuery>
#include <QVariant>

namespace HourCounts {

namespace {

// Used by position: 0 for insert, 1 for update, 2 for delete. Both the rebuild and the presence
// check rely on this order.
const QString sqliteTriggers[] = {QStringLiteral("attempt_hours_on_insert"), QStringLiteral("attempt_hours_on_update"),
                                  QStringLiteral("attempt_hours_on_delete")};
const QString postgresTrigger = QStringLiteral("attempt_hours_kept");
const QString postgresFunction = QStringLiteral("attempt_hours_keep");

// The columns a count is kept by, in key order; then "attempts".
const QStringList& keyColumns()
{
    // The order is shared with keyOf(), which supplies the values, and with the seven positions
    // fillTable() groups by. A column added here must be added in both, in createTable() and in
    // the list of watched columns in rebuildStatements().
    static const QStringList columns{QStringLiteral("hour"),        QStringLiteral("station"),
                                     QStringLiteral("lane"),        QStringLiteral("result"),
                                     QStringLiteral("reason_code"), QStringLiteral("file_name"),
                                     QStringLiteral("file_hash")};
    return columns;
}

// The key of one attempt row ("NEW", "OLD" or the table), in keyColumns() order.
QString keyOf(const SqlDialect& dialect, const QString& row)
{
    // A missing value becomes '' or 0 because NULL never equals NULL: neither the primary key nor
    // the match in countOut() would find the group again. For row "NEW" the parts read NEW.time,
    // coalesce(NEW.station, '') and so on. The result is taken as it is, so the table's NOT NULL
    // applies to it.
    return dialect.hourKey.arg(row + QStringLiteral(".time"))
        + QStringLiteral(", coalesce(%1.station, ''), coalesce(%1.lane, 0), %1.result,"
                         " coalesce(%1.reason_code, ''), coalesce(%1.file_name, ''), coalesce(%1.file_hash, '')")
              .arg(row);
}

QString columnList()
{
    return keyColumns().join(QStringLiteral(", "));
}

QString countIn(const SqlDialect& dialect, const QString& row)
{
    // The first attempt of a group inserts a count of 1, and the second meets the primary key and
    // makes it 2. The stored count is named with its table to set it apart from the row being
    // offered. The closing semicolon belongs to the text, which is put inside trigger bodies.
    return QStringLiteral("INSERT INTO %1 (%2, attempts) VALUES (%3, 1)"
                          " ON CONFLICT (%2) DO UPDATE SET attempts = %1.attempts + 1;")
        .arg(table, columnList(), keyOf(dialect, row));
}

// Down by one; a count that reaches nothing is no group any more.
QString countOut(const SqlDialect& dialect, const QString& row)
{
    // Both statements use the same match, so the delete can reach only the group just lowered: a
    // count of 1 becomes 0 and its row goes, a count of 3 becomes 2 and stays.
    const QString match = QStringLiteral("(%1) = (%2)").arg(columnList(), keyOf(dialect, row));
    return QStringLiteral("UPDATE %1 SET attempts = attempts - 1 WHERE %2;"
                          " DELETE FROM %1 WHERE %2 AND attempts <= 0;")
        .arg(table, match);
}

QString createTable(const SqlDialect& dialect)
{
    // The primary key over all key columns is what ON CONFLICT in countIn() needs. With the hour
    // first, its index also serves a range of hours.
    return QStringLiteral("CREATE TABLE %1 (hour %2 NOT NULL, station TEXT NOT NULL, lane INTEGER NOT NULL,"
                          " result TEXT NOT NULL, reason_code TEXT NOT NULL, file_name TEXT NOT NULL,"
                          " file_hash TEXT NOT NULL, attempts %2 NOT NULL, PRIMARY KEY (%3))%4")
        .arg(table, dialect.countType, columnList(), dialect.tableEnd);
}

QString fillTable(const SqlDialect& dialect)
{
    // Grouped by position, because a name such as station would mean the raw column: NULL and ''
    // would then form two groups with the same key, and the insert would break the primary key.
    return QStringLiteral("INSERT INTO %1 (%2, attempts) SELECT %3, count(*) FROM attempts GROUP BY 1, 2, 3, 4, 5, 6, 7")
        .arg(table, columnList(), keyOf(dialect, QStringLiteral("attempts")));
}

// Drops what there is of the counts and makes them again, from every attempt:
// the table, the triggers and the first counts.
QStringList rebuildStatements(const SqlDialect& dialect)
{
    // The raw columns the key is made from, with time in place of hour. SQLite fires the update
    // trigger only when an UPDATE names one of them, so a key column left out here would let
    // counts go stale.
    const QString keyed = QStringLiteral("time, station, lane, result, reason_code, file_name, file_hash");
    QStringList statements;
    if (dialect.engine == SqlDialect::Engine::Sqlite) {
        for (const QString& trigger : sqliteTriggers)
            statements << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger);
        // An update counts the old row out before it counts the new one in. If the key did not
        // change, a count of 1 is deleted and then inserted again as 1.
        statements << QStringLiteral("DROP TABLE IF EXISTS %1").arg(table) << createTable(dialect)
                   << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON attempts BEGIN %2 END")
                          .arg(sqliteTriggers[0], countIn(dialect, QStringLiteral("NEW")))
                   << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON attempts BEGIN %3 %4 END")
                          .arg(sqliteTriggers[1], keyed, countOut(dialect, QStringLiteral("OLD")),
                               countIn(dialect, QStringLiteral("NEW")))
                   << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON attempts BEGIN %2 END")
                          .arg(sqliteTriggers[2], countOut(dialect, QStringLiteral("OLD")));
    } else {
        // The trigger comes before the first counts: it holds off writers
        // from there to the commit, so no attempt is counted twice or missed.
        statements << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON attempts").arg(postgresTrigger)
                   << QStringLiteral("DROP TABLE IF EXISTS %1").arg(table) << createTable(dialect)
                   << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                     " IF TG_OP = 'UPDATE' AND (%2) IS NOT DISTINCT FROM (%3) THEN RETURN NULL; END IF;"
                                     " IF TG_OP <> 'INSERT' THEN %4 END IF;"
                                     " IF TG_OP <> 'DELETE' THEN %5 END IF;"
                                     " RETURN NULL; END $$")
                          .arg(postgresFunction, keyOf(dialect, QStringLiteral("OLD")), keyOf(dialect, QStringLiteral("NEW")),
                               countOut(dialect, QStringLiteral("OLD")), countIn(dialect, QStringLiteral("NEW")))
                   // Fired by any update, the function telling what moved: a
                   // column list would make the columns depend on the trigger.
                   << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE ON attempts"
                                     " FOR EACH ROW EXECUTE PROCEDURE %2()")
                          .arg(postgresTrigger, postgresFunction);
    }
    // The fill only reads attempts and writes to the counts, so the triggers just made do not fire
    // on it.
    statements << fillTable(dialect);
    return statements;
}

// One row, one value: true when the table and all its triggers are in place.
QString presenceQuery(const SqlDialect& dialect)
{
    // Four is the table plus its three triggers; with one trigger dropped the count is 3 and the
    // answer is false.
    if (dialect.engine == SqlDialect::Engine::Sqlite)
        return QStringLiteral("SELECT count(*) = 4 FROM sqlite_master WHERE (type = 'table' AND name = '%1')"
                              " OR (type = 'trigger' AND tbl_name = 'attempts' AND name IN ('%2', '%3', '%4'))")
            .arg(table, sqliteTriggers[0], sqliteTriggers[1], sqliteTriggers[2]);
    // to_regclass() gives NULL for a name that does not exist, where a cast would raise an error.
    // A disabled trigger (tgenabled 'D') counts as missing, since changes made meanwhile went
    // uncounted.
    return QStringLiteral("SELECT to_regclass('%1') IS NOT NULL AND EXISTS (SELECT 1 FROM pg_trigger"
                          " WHERE tgrelid = to_regclass('attempts') AND tgname = '%2' AND tgenabled <> 'D')")
        .arg(table, postgresTrigger);
}

} // namespace

std::optional<bool> arePresent(QSqlQuery& query, const SqlDialect& dialect)
{
    if (!query.exec(presenceQuery(dialect)) || !query.next())
        return std::nullopt;
    const bool present = query.value(0).toBool();
    // The value is read before this, as finish() gives up the result. An open SELECT could
    // otherwise make SQLite refuse the DROP TABLE that may follow on the same connection.
    query.finish();
    return present;
}

bool makeWhereMissing(QSqlQuery& query, const SqlDialect& dialect)
{
    const std::optional<bool> present = arePresent(query, dialect);
    // No answer is not the same as missing: a database that failed to reply must not set off a
    // rebuild.
    if (!present)
        return false;
    if (*present)
        return true;
    // The first statements are drops, so after a refusal part way the caller has to roll back to
    // get the earlier counts again.
    for (const QString& statement : rebuildStatements(dialect)) {
        if (!query.exec(statement))
            return false;
    }
    return true;
}

} // namespace HourCounts
