/*
 * Keeps a station's attempts and leased addresses in a local SQLite file until they are passed on.
 * addLease stocks addresses, claimLeased ties the next one to a new attempt, and finishRecord or
 * closeInterrupted gives that attempt its outcome. Each of these leaves the attempt's forwarded
 * flag at 0, which is what unforwarded and backlog select on; markForwarded sets it once the row
 * has been sent. open must succeed first, because the other database methods fetch the named
 * connection without opening it.
 */
#include "records/station_journal.h"

#include "records/sql_statement.h"

#include "records/record_columns.h"
#include "records/sql_dialect.h"
#include "records/sqlite_record_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace {

// Written when the tables are made and compared at each open. A file with another number is
// refused, not converted, so a change to the tables needs a new number.
constexpr int journalVersion = 1;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}


// Qt binds a null QString as SQL NULL, which the NOT NULL address_space columns refuse and which
// "=" never matches. Writes and lookups both go through here, so a null space finds the rows
// stored for it.
QString spaceValue(const QString& space)
{
    return space.isNull() ? QString::fromLatin1("") : space;
}

// The attempts as the records keep them, numbered in the order they were made.
QStringList schemaStatements()
{
    // AUTOINCREMENT keeps a seq from being used twice. The primary key of journal_leased allows an
    // address once per space, whatever its lease or policy, and claimed rows stay in the table:
    // they are what keeps a used address from being stocked again. The last index follows the
    // filter and order of claimLeased.
    return {
        QStringLiteral("CREATE TABLE journal_info (version INTEGER NOT NULL, station TEXT NOT NULL)"),
        QStringLiteral("CREATE TABLE journal_attempts (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " time TEXT NOT NULL, station TEXT, lane INTEGER, port TEXT, device_path TEXT,"
                       " adapter_serial TEXT, baud_rate INTEGER, address INTEGER,")
            + parameterColumnDefinitions(sqliteDialect().codeType)
            + QStringLiteral(" hardware_number INTEGER, software_version INTEGER, configured INTEGER,"
                             " file_name TEXT, file_hash TEXT, pool TEXT, result TEXT NOT NULL, reason_code TEXT,"
                             " reason_text TEXT, duration_ms INTEGER, address_space TEXT NOT NULL,"
                             " forwarded INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE INDEX journal_attempts_unforwarded ON journal_attempts (forwarded, seq)"),
        // claimed_seq: the attempt the address went to; NULL while it is free.
        QStringLiteral("CREATE TABLE journal_leased (address_space TEXT NOT NULL, address INTEGER NOT NULL,"
                       " policy TEXT NOT NULL, lease_id INTEGER NOT NULL, policy_index INTEGER NOT NULL,"
                       " claimed_seq INTEGER REFERENCES journal_attempts (seq),"
                       " PRIMARY KEY (address_space, address))"),
        QStringLiteral("CREATE INDEX journal_leased_free ON journal_leased (address_space, policy, claimed_seq,"
                       " lease_id, policy_index)"),
    };
}

QString attemptColumns()
{
    // The INSERTs bind attemptValues by position against this list, so both must keep the same
    // columns in the same order.
    return recordColumnNames().join(QStringLiteral(", "));
}

QString placeholders(int count)
{
    // A count of 3 gives "?, ?, ?".
    QStringList marks;
    for (int n = 0; n < count; ++n)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

} // namespace

StationJournal::StationJournal(const QString& path, const QString& station, const QString& connectionName)
    : path_(path), station_(station), connectionName_(connectionName)
{
}

StationJournal::~StationJournal()
{
    // Without an open that got as far as adding the connection there is nothing to remove. The
    // block below ends the handle before removeDatabase, which expects none in use.
    if (!QSqlDatabase::contains(connectionName_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QString StationJournal::pathFor(const QString& station, const QString& sharedLocation)
{
    // Any station name makes a file name: what a file name cannot hold is percent-encoded.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(station, "-._"));
    // Eight hex digits are the first 4 bytes of the hash. They depend on the exact text of
    // shownRecordsLocation: if that text changed for the same store, the station would start an
    // empty journal and leave its waiting attempts in the old file.
    const QString store = QString::fromLatin1(
        QCryptographicHash::hash(shownRecordsLocation(sharedLocation).toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    // Both values must go in with one arg call. The encoded name can itself contain a marker:
    // "A/1" becomes "A%2F1", and a second, chained arg would put the store into its "%2".
    return QFileInfo(defaultRecordsPath()).dir().filePath(QStringLiteral("station-journal-%1-%2.sqlite").arg(name, store));
}

bool StationJournal::open(QString* error)
{
    const QString place = QDir::toNativeSeparators(path_);
    auto fail = [&](const QString& said) {
        setError(error, QCoreApplication::translate("RecordStore", "无法打开工位日志 %1：%2").arg(place, said));
        return false;
    };
    const QString folder = QFileInfo(path_).absolutePath();
    // SQLite creates a missing file but not a missing folder.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return fail(QCoreApplication::translate("RecordStore", "无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    // A second open on this object reuses the connection instead of replacing it. The busy timeout
    // makes a statement wait while another instance writes, where it would otherwise fail at once.
    if (!QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        db.setDatabaseName(path_);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteRecordStore::busyTimeoutMs));
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.isOpen() && !db.open())
        return fail(databaseMessage(db.lastError()));
    // Both settings come before begin, as SQLite does not change them inside a transaction. WAL
    // stays with the file, but synchronous belongs to the connection, so each instance has to set
    // it.
    QSqlQuery query(db);
    QString said;
    // Each commit reaches the disk before it returns: a power cut keeps every claim reported.
    if (!runStatement(query, QStringLiteral("PRAGMA journal_mode = WAL"), {}, &said)
        || !runStatement(query, QStringLiteral("PRAGMA synchronous = FULL"), {}, &said))
        return fail(said);
    query.finish();
    // The check for the tables and their creation share one write transaction. When two lanes open
    // a new file together, the second waits here, then finds journal_info and creates nothing.
    if (!begin(&said))
        return fail(said);
    if (!runStatement(query, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'journal_info'"), {}, &said)) {
        rollback();
        return fail(said);
    }
    const bool made = query.next();
    query.finish();
    if (!made) {
        // SQLite undoes CREATE TABLE on rollback too, so a failure midway leaves no half-made
        // journal for the next open to mistake for a complete one.
        for (const QString& statement : schemaStatements()) {
            if (!runStatement(query, statement, {}, &said)) {
                rollback();
                return fail(said);
            }
        }
        if (!runStatement(query, QStringLiteral("INSERT INTO journal_info (version, station) VALUES (?, ?)"),
                 {journalVersion, station_}, &said)) {
            rollback();
            return fail(said);
        }
    }
    // Read back even when just written, so a new and an existing file pass the same two checks
    // below.
    if (!runStatement(query, QStringLiteral("SELECT version, station FROM journal_info"), {}, &said) || !query.next()) {
        rollback();
        return fail(said);
    }
    const int version = query.value(0).toInt();
    const QString owner = query.value(1).toString();
    query.finish();
    if (!commit(&said))
        return fail(said);
    if (version != journalVersion)
        return fail(QCoreApplication::translate("RecordStore", "结构版本 %1 不是本程序的 %2").arg(version).arg(journalVersion));
    if (owner != station_)
        return fail(QCoreApplication::translate("RecordStore", "它属于工位“%1”，不是“%2”").arg(owner, station_));
    return true;
}

bool StationJournal::begin(QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // IMMEDIATE takes the write lock at the start. A plain BEGIN that reads first and writes later
    // can be refused when another connection has written in between, and waiting would not help
    // it.
    return runStatement(query, QStringLiteral("BEGIN IMMEDIATE"), {}, error);
}

bool StationJournal::commit(QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection would
    // then fail. Callers finish or destroy their queries first: SQLite refuses to commit while a
    // writing statement, such as an INSERT with RETURNING, is still in progress.
    if (runStatement(query, QStringLiteral("COMMIT"), {}, error))
        return true;
    rollback();
    return false;
}

void StationJournal::rollback()
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // The result is ignored because SQLite may have rolled back by itself after the error, and
    // then there is no transaction left to end.
    query.exec(QStringLiteral("ROLLBACK"));
}

bool StationJournal::addLease(const AddressLease& lease, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!begin(error))
        return false;
    {
        QSqlQuery query(db);
        // n becomes policy_index, so addresses are claimed in the order the lease lists them.
        // Adding a lease again changes nothing for rows already there: an address with a
        // claimed_seq stays claimed. If one insert fails, none of the lease is kept.
        for (int n = 0; n < lease.addresses.size(); ++n) {
            if (!runStatement(query,
                     QStringLiteral("INSERT INTO journal_leased (address_space, address, policy, lease_id, policy_index)"
                                    " VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                     {spaceValue(lease.addressSpace), int(lease.addresses.at(n)), lease.policy, lease.id, n}, error)) {
                query.finish();
                rollback();
                return false;
            }
        }
    }
    return commit(error);
}

std::optional<QList<qint64>> StationJournal::leaseIds(QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Claimed rows count too, so a lease whose addresses are all used is still listed. An empty
    // list means no leases and is not a failure.
    if (!runStatement(query, QStringLiteral("SELECT DISTINCT lease_id FROM journal_leased ORDER BY lease_id"), {}, error))
        return std::nullopt;
    QList<qint64> ids;
    while (query.next())
        ids << query.value(0).toLongLong();
    return ids;
}

AddressClaim StationJournal::claimLeased(const StationRecord& attempt, const AddressPolicy& policy)
{
    AddressClaim claim;
    // Unavailable stands until the commit has succeeded, so an early return reports a failure
    // without setting it again. address and recordId may be filled in by then although nothing was
    // stored; callers must look at outcome first.
    claim.outcome = AddressClaim::Outcome::Unavailable;
    StationRecord row = attempt;
    // The same text is looked up in journal_leased.policy, so addLease must have been given the
    // policy spelled as poolPolicy spells it.
    row.pool = policy.poolPolicy();
    row.result = StationRecord::Result::Started;
    row.addressSpace = spaceValue(row.addressSpace);
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!begin(&claim.error))
        return claim;
    {
        QSqlQuery query(db);
        auto failed = [&] {
            query.finish();
            rollback();
            return claim;
        };
        // Older leases are used up first. With lease 4 holding 20 and 21 and lease 5 holding 10,
        // the claims go 20, 21, 10.
        if (!runStatement(query,
                 QStringLiteral("SELECT address FROM journal_leased WHERE address_space = ? AND policy = ?"
                                " AND claimed_seq IS NULL ORDER BY lease_id, policy_index LIMIT 1"),
                 {row.addressSpace, row.pool}, &claim.error))
            return failed();
        // No row is an answer, not an error: the caller learns that the stock is empty and can
        // tell this from a failing journal.
        if (!query.next()) {
            query.finish();
            rollback();
            claim.outcome = AddressClaim::Outcome::Exhausted;
            return claim;
        }
        claim.address = quint16(query.value(0).toUInt());
        query.finish();
        row.address = claim.address;
        if (!runStatement(query,
                 QStringLiteral("INSERT INTO journal_attempts (%1) VALUES (%2) RETURNING seq")
                     .arg(attemptColumns(), placeholders(recordColumnNames().size())),
                 sqliteDialect().attemptValues(row), &claim.error)
            || !query.next())
            return failed();
        claim.recordId = query.value(0).toLongLong();
        query.finish();
        // No test for claimed_seq IS NULL is needed here: the write lock has been held since
        // before the SELECT, so no other lane can have taken the address.
        if (!runStatement(query, QStringLiteral("UPDATE journal_leased SET claimed_seq = ? WHERE address_space = ? AND address = ?"),
                 {claim.recordId, row.addressSpace, int(claim.address)}, &claim.error))
            return failed();
    }
    if (!commit(&claim.error))
        return claim;
    claim.outcome = AddressClaim::Outcome::Taken;
    return claim;
}

std::optional<int> StationJournal::unclaimedCount(const AddressPolicy& policy, const QString& addressSpace)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Zero means that none is left, while a failing query gives nothing; its message is dropped.
    if (!runStatement(query,
             QStringLiteral("SELECT count(*) FROM journal_leased WHERE address_space = ? AND policy = ?"
                            " AND claimed_seq IS NULL"),
             {spaceValue(addressSpace), policy.poolPolicy()}, nullptr)
        || !query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

std::optional<quint16> StationJournal::peekLeased(const AddressPolicy& policy, const QString& addressSpace)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Filter and order must stay those of claimLeased, or the address shown would not be the one
    // claimed next. Nothing is reserved, so another lane may still take it first. No address left
    // and a failing query both give nothing.
    if (!runStatement(query,
             QStringLiteral("SELECT address FROM journal_leased WHERE address_space = ? AND policy = ?"
                            " AND claimed_seq IS NULL ORDER BY lease_id, policy_index LIMIT 1"),
             {spaceValue(addressSpace), policy.poolPolicy()}, nullptr)
        || !query.next())
        return std::nullopt;
    return quint16(query.value(0).toUInt());
}

std::optional<QList<quint16>> StationJournal::unclaimedAddresses(const QString& addressSpace, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // There is no policy filter: the free addresses of all policies in the space come back
    // together.
    if (!runStatement(query,
             QStringLiteral("SELECT address FROM journal_leased WHERE address_space = ? AND claimed_seq IS NULL"
                            " ORDER BY lease_id, policy_index"),
             {spaceValue(addressSpace)}, error))
        return std::nullopt;
    QList<quint16> addresses;
    while (query.next())
        addresses << quint16(query.value(0).toUInt());
    return addresses;
}

std::optional<QStringList> StationJournal::leasedSpaces(QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Spaces whose addresses are all claimed are left out, as they have nothing to give back.
    if (!runStatement(query, QStringLiteral("SELECT DISTINCT address_space FROM journal_leased WHERE claimed_seq IS NULL"), {},
             error))
        return std::nullopt;
    QStringList spaces;
    while (query.next())
        spaces << query.value(0).toString();
    return spaces;
}

bool StationJournal::forgetAddresses(const QString& addressSpace, const QList<quint16>& addresses, QString* error)
{
    if (!begin(error))
        return false;
    {
        QSqlQuery query(QSqlDatabase::database(connectionName_, false));
        for (const quint16 address : addresses) {
            // An address claimed since the caller read its list is skipped without an error and
            // stays bound to its attempt. A true result therefore does not say that each address
            // was removed.
            if (!runStatement(query,
                     QStringLiteral("DELETE FROM journal_leased WHERE address_space = ? AND address = ?"
                                    " AND claimed_seq IS NULL"),
                     {spaceValue(addressSpace), int(address)}, error)) {
                query.finish();
                rollback();
                return false;
            }
        }
    }
    return commit(error);
}

qint64 StationJournal::insertRecord(const StationRecord& record, QString* error)
{
    // The record is stored with the result it carries, and journal_leased is not touched: an
    // address in it is not marked as claimed, as claimLeased would do.
    StationRecord row = record;
    row.addressSpace = spaceValue(row.addressSpace);
    if (!begin(error))
        return 0;
    qint64 seq = 0;
    {
        // The block destroys the query before the commit, since its RETURNING row leaves the
        // INSERT in progress.
        QSqlQuery query(QSqlDatabase::database(connectionName_, false));
        if (!runStatement(query,
                 QStringLiteral("INSERT INTO journal_attempts (%1) VALUES (%2) RETURNING seq")
                     .arg(attemptColumns(), placeholders(recordColumnNames().size())),
                 sqliteDialect().attemptValues(row), error)
            || !query.next()) {
            query.finish();
            rollback();
            return 0;
        }
        seq = query.value(0).toLongLong();
    }
    // 0 can stand for failure because the numbers SQLite assigns here start at 1.
    return commit(error) ? seq : 0;
}

bool StationJournal::finishRecord(const StationRecord& record, QString* error)
{
    QStringList assignments;
    QVariantList values;
    const QVariantList all = sqliteDialect().attemptValues(record);
    // Address, pool and space were settled when the attempt was made, so what the record says of
    // them now is ignored. The values are picked by the same index as the names and must stay in
    // step with them.
    for (int n = 0; n < recordColumnNames().size(); ++n) {
        const QString& name = recordColumnNames().at(n);
        if (name == QLatin1String("address") || name == QLatin1String("pool") || name == QLatin1String("address_space"))
            continue;
        assignments << name + QStringLiteral(" = ?");
        values << all.at(n);
    }
    // These two fill the last placeholders, seq and result, so they must follow the column values.
    // Asking for Started means that a second outcome cannot overwrite the first.
    values << record.id << resultCode(StationRecord::Result::Started);
    if (!begin(error))
        return false;
    int changed = 0;
    {
        QSqlQuery query(QSqlDatabase::database(connectionName_, false));
        if (!runStatement(query,
                 QStringLiteral("UPDATE journal_attempts SET %1, forwarded = 0 WHERE seq = ? AND result = ?")
                     .arg(assignments.join(QStringLiteral(", "))),
                 values, error)) {
            query.finish();
            rollback();
            return false;
        }
        changed = query.numRowsAffected();
    }
    if (!commit(error))
        return false;
    // With no matching row the commit still succeeds but has changed nothing, so the count
    // decides: 0 means an unknown seq or an attempt already closed.
    if (changed == 1)
        return true;
    setError(error, QCoreApplication::translate("RecordStore", "记录 %1 不存在或已经有另一个结果").arg(record.id));
    return false;
}

int StationJournal::closeInterrupted(QString* error, QList<quint16>* addresses)
{
    if (!begin(error))
        return -1;
    int closed = 0;
    QList<quint16> taken;
    {
        QSqlQuery query(QSqlDatabase::database(connectionName_, false));
        // This takes every Started row in the file, so it must run while no lane has an attempt
        // under way. Such an attempt would be closed as interrupted, and its own finishRecord
        // would then find no Started row.
        if (!runStatement(query,
                 QStringLiteral("UPDATE journal_attempts SET result = ?, reason_code = ?, reason_text = ?, forwarded = 0"
                                " WHERE result = ? RETURNING address"),
                 {resultCode(StationRecord::Result::Fail), reasonCode(StationReason::Interrupted),
                  reasonText(StationReason::Interrupted), resultCode(StationRecord::Result::Started)},
                 error)) {
            query.finish();
            rollback();
            return -1;
        }
        // Each closed attempt returns one row, but some have no address: three rows with one NULL
        // give a result of 3 and two addresses.
        for (; query.next(); ++closed) {
            if (!query.value(0).isNull())
                taken << quint16(query.value(0).toUInt());
        }
    }
    if (!commit(error))
        return -1;
    // Filled in after the commit alone, so on failure the caller's list is left as it was.
    if (addresses)
        *addresses = taken;
    return closed;
}

std::optional<QList<StationJournal::Entry>> StationJournal::unforwarded(int limit, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    // seq is selected as id because the record read from the row supplies Entry::seq through its
    // id. Rows stay in this result until markForwarded, so a repeated call returns them again.
    if (!runStatement(query,
             QStringLiteral("SELECT seq AS id, %1 FROM journal_attempts WHERE forwarded = 0 ORDER BY seq LIMIT ?")
                 .arg(attemptColumns()),
             {limit}, error))
        return std::nullopt;
    QList<Entry> entries;
    while (query.next()) {
        Entry entry;
        entry.record = sqliteDialect().recordOf(query.record());
        entry.seq = entry.record.id;
        entries << entry;
    }
    return entries;
}

bool StationJournal::markForwarded(const Entry& entry, QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // If a row was sent as Started and finished meanwhile, its result no longer matches: nothing
    // is updated, the call still returns true, and the row remains waiting with its outcome. A
    // single statement commits by itself, so there is no begin.
    return runStatement(query, QStringLiteral("UPDATE journal_attempts SET forwarded = 1 WHERE seq = ? AND result = ?"),
               {entry.seq, resultCode(entry.record.result)}, error);
}

std::optional<StationJournal::Backlog> StationJournal::backlog(QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // One statement reads both values, so they describe the same moment. An empty backlog still
    // gives a row, with count 0 and a NULL time that leaves oldest unset. Oldest goes by seq, not
    // by the smallest time, so a clock set back does not change which attempt it is.
    if (!runStatement(query,
             QStringLiteral("SELECT count(*), (SELECT time FROM journal_attempts WHERE forwarded = 0 ORDER BY seq LIMIT 1)"
                            " FROM journal_attempts WHERE forwarded = 0"),
             {}, error)
        || !query.next())
        return std::nullopt;
    Backlog backlog;
    backlog.count = query.value(0).toLongLong();
    if (!query.value(1).isNull())
        backlog.oldest = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
    return backlog;
}

std::optional<QList<StationRecord>> StationJournal::records(QString* error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    // Forwarded attempts are included, and no method here deletes attempts, so the list grows with
    // the life of the journal and is loaded whole.
    if (!runStatement(query, QStringLiteral("SELECT seq AS id, %1 FROM journal_attempts ORDER BY seq").arg(attemptColumns()),
             {}, error))
        return std::nullopt;
    QList<StationRecord> found;
    while (query.next())
        found << sqliteDialect().recordOf(query.record());
    return found;
}
