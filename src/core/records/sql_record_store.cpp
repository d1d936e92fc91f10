/*
 * Keeps the attempts, address pools, leases and heartbeats of a record store in an SQL database,
 * with the pieces that differ between databases taken from a SqlDialect. A change checks isReady,
 * then hands one query to a method that opens a WriteTransaction, runs its statements and commits;
 * a return before the commit undoes them together. An address passes through three tables:
 * address_pools says where a policy's search goes on, leased_addresses reserves it for a station,
 * taken_addresses names the attempt that used it. Claims and leases lock the address space before
 * they read the pool's index, so two callers are not given the same address. An attempt stored as
 * Started gets its outcome once, since the updates that set one ask for a row still Started.
 */
#include "records/sql_record_store.h"
#include "records/sql_statement.h"

#include "records/record_columns.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The error pointer may be null, as in peekNextAddress, which passes none; the text is then
// dropped.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}


// Rolled back unless committed. The statements' query outlives it: a
// server frees a statement only outside a transaction that failed.
class WriteTransaction {
public:
    WriteTransaction(QSqlDatabase db, const SqlDialect& dialect) : db_(std::move(db)), dialect_(dialect) {}
    // Runs on each way out of the methods below, so an early return needs no rollback of its own.
    // After a BEGIN that failed or a COMMIT that succeeded there is nothing to roll back, and
    // active_ is false.
    ~WriteTransaction()
    {
        if (active_)
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    }
    // A copy would carry active_ with it and roll back a second time, perhaps a transaction begun
    // later on the same connection.
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // To be called once, before the first statement of the change. When it fails the caller must
    // stop: statements run after it would each be committed on their own.
    bool begin(QString* error)
    {
        QSqlQuery begin(db_);
        active_ = begin.exec(dialect_.beginWrite);
        if (!active_)
            setError(error, databaseMessage(begin.lastError()));
        return active_;
    }
    // The query's statement is ended first: SQLite commits no transaction
    // with a statement still running.
    bool commit(QSqlQuery& query, QString* error)
    {
        query.finish();
        QSqlQuery commit(db_);
        // A failed COMMIT leaves active_ true, so the destructor still sends ROLLBACK and the
        // connection is free for the next BEGIN.
        if (!commit.exec(QStringLiteral("COMMIT"))) {
            setError(error, databaseMessage(commit.lastError()));
            return false;
        }
        active_ = false;
        return true;
    }

private:
    QSqlDatabase db_;
    const SqlDialect& dialect_;
    // True from a successful BEGIN to a successful COMMIT; it alone decides whether the destructor
    // rolls back.
    bool active_ = false;
};

// Qt SQL binds a null QString as NULL; the store's own space is ''.
QString spaceValue(const QString& space)
{
    return space.isNull() ? QString::fromLatin1("") : space;
}

// One mark for each value to bind: a count of 3 gives "?, ?, ?".
QString placeholders(int count)
{
    QStringList marks;
    for (int n = 0; n < count; ++n)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The column names in the order in which attemptValues gives the values, so that the n-th mark of
// an INSERT gets the n-th column's value.
QString attemptColumns()
{
    return recordColumnNames().join(QStringLiteral(", "));
}

// The attempt inserted whole; its id, 0 on failure.
qint64 insertAttempt(QSqlQuery& query, const SqlDialect& dialect, const StationRecord& record, QString* error)
{
    if (!runStatement(query,
             QStringLiteral("INSERT INTO attempts (%1) VALUES (%2) RETURNING id")
                 .arg(attemptColumns(), placeholders(recordColumnNames().size())),
             dialect.attemptValues(record), error))
        return 0;
    // RETURNING makes the INSERT answer with a row, so the new id is read like a query's result.
    // Ids are numbered from 1 by the database, which leaves 0 free to mean failure.
    const qint64 id = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    if (id == 0)
        setError(error, databaseMessage(query.lastError()));
    return id;
}

// Whether the address is used or leased to a station in the space; nothing on failure.
std::optional<bool> isUsed(QSqlQuery& query, const QString& space, quint16 address, QString* error)
{
    // Both tables are asked in one statement, hence the pair of values bound twice. A lease counts
    // as use whichever station holds it, so a direct claim never takes an address that a station
    // has reserved. One row from either half is enough for yes.
    if (!runStatement(query,
             QStringLiteral("SELECT 1 FROM taken_addresses WHERE address_space = ? AND address = ?"
                            " UNION ALL SELECT 1 FROM leased_addresses WHERE address_space = ? AND address = ?"),
             {space, int(address), space, int(address)}, error))
        return std::nullopt;
    // No row is an answer (free), not a failure; a failure is the empty optional returned above.
    // Callers must test the optional before its value, or a database error would pass for a free
    // address.
    const bool used = query.next();
    query.finish();
    return used;
}

// Every other claim or lease in the space waits until this transaction ends.
bool lockSpace(QSqlQuery& query, const SqlDialect& dialect, const QString& space, QString* error)
{
    // For SQLite the text is empty: BEGIN IMMEDIATE already holds the file's write lock, so there
    // is nothing left to wait for.
    if (dialect.lockSpace.isEmpty())
        return true;
    // The lock's SQL names its value :space, so it is bound by name here, while the statements
    // given to runStatement bind theirs by position.
    query.prepare(dialect.lockSpace);
    query.bindValue(QStringLiteral(":space"), space);
    if (query.exec())
        return true;
    setError(error, databaseMessage(query.lastError()));
    return false;
}

// The pool's row, made at index 0 the first time.
bool makePool(QSqlQuery& query, const AddressPolicy& policy, const QString& pool, QString* error)
{
    // A pool that exists keeps its next_index, since the conflict changes nothing. The row has to
    // be there before a claim or lease moves the index: their UPDATE would match no row and the
    // index would be lost.
    return runStatement(query, QStringLiteral("INSERT INTO address_pools (name, policy, next_index) VALUES (?, ?, 0)"
                                     " ON CONFLICT (name) DO NOTHING"),
               {pool, policy.poolPolicy()}, error);
}

// The reverse of SqlDialect::instantValue. Text is parsed with its offset and milliseconds; NULL
// gives an invalid QDateTime, which callers test with isValid.
QDateTime instantRead(const SqlDialect& dialect, const QVariant& value)
{
    if (value.isNull())
        return {};
    return dialect.timeAsText ? QDateTime::fromString(value.toString(), Qt::ISODateWithMs) : value.toDateTime();
}

// Tells three ends of a search apart: failed, nothing left (no address, failed false) and found.
// Test failed first, since it is set while address still holds the candidate that could not be
// checked.
struct NextAddress {
    bool failed = false;            // the database said no: see the error
    std::optional<quint16> address; // nothing: the policy has no free address left
    qint64 index = 0;               // the address's index in the policy
};

// The first address from the index on that no attempt in the space took,
// whichever policy, file or station took it.
NextAddress nextFreeAddress(QSqlQuery& query, const QString& space, const AddressPolicy& policy, qint64 index,
                            QString* error)
{
    NextAddress next;
    // Walks the policy one index at a time and asks the database about each address. Starting at
    // index 5 with the addresses of 5 and 6 used, it returns the address of 7 and index 7. The
    // index returned is that of the address itself: the caller stores index + 1. The loop ends
    // when the policy has no address at an index.
    for (next.index = index;; ++next.index) {
        next.address = policy.addressAt(next.index);
        if (!next.address)
            return next;
        const std::optional<bool> used = isUsed(query, space, *next.address, error);
        if (!used) {
            next.failed = true;
            return next;
        }
        if (!*used)
            return next;
    }
}

// The pool's next index (0 for a pool not made yet); nothing on failure.
std::optional<qint64> storedPoolIndex(QSqlQuery& query, const QString& pool, QString* error)
{
    // The value is only a place to start from, not a promise that its address is free:
    // nextFreeAddress still checks it. To build a change on it, read it with the space locked, or
    // another claim may move it in between.
    if (!runStatement(query, QStringLiteral("SELECT next_index FROM address_pools WHERE name = ?"), {pool}, error))
        return std::nullopt;
    const qint64 index = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return index;
}

// Outcome Unavailable is what claimAddress looks for when it decides whether the text needs
// explaining; AlreadyUsed and Exhausted are answers and pass through untouched.
AddressClaim unavailable(const QString& error)
{
    AddressClaim claim;
    claim.outcome = AddressClaim::Outcome::Unavailable;
    claim.error = error;
    return claim;
}

} // namespace

// To be run in this order: the unique index needs the station_seq column, and leased_addresses
// refers to address_leases. The unique index on (station, station_seq) is also what the ON
// CONFLICT of forwardInTransaction relies on; without it the databases refuse that statement.
QStringList stationJournalSchemaStatements(const SqlDialect& dialect)
{
    return {
        QStringLiteral("ALTER TABLE attempts ADD COLUMN station_seq %1").arg(dialect.countType),
        // Rows without a number (claimed directly) are never alike: NULLs differ.
        QStringLiteral("CREATE UNIQUE INDEX attempts_station_seq ON attempts (station, station_seq)"),
        QStringLiteral("CREATE TABLE address_leases (id %1, address_space TEXT NOT NULL, station TEXT NOT NULL,"
                       " policy TEXT NOT NULL, taken_at %2 NOT NULL, returned_at %2)")
            .arg(dialect.idColumn, dialect.timeType),
        QStringLiteral("CREATE INDEX address_leases_station ON address_leases (station)"),
        // An address is leased once in its space: the key says so.
        QStringLiteral("CREATE TABLE leased_addresses (address_space TEXT NOT NULL,"
                       " address INTEGER NOT NULL CHECK (address BETWEEN 0 AND 65535),"
                       " lease_id %1 NOT NULL REFERENCES address_leases (id), policy_index %1 NOT NULL,"
                       " PRIMARY KEY (address_space, address))%2")
            .arg(dialect.countType, dialect.tableEnd),
        QStringLiteral("CREATE INDEX leased_addresses_lease ON leased_addresses (lease_id)"),
        QStringLiteral("CREATE TABLE station_heartbeats (station TEXT PRIMARY KEY, backlog %1 NOT NULL,"
                       " oldest_unforwarded %2, updated_at %2 NOT NULL)%3")
            .arg(dialect.countType, dialect.timeType, dialect.tableEnd),
    };
}

// The dialect is kept by reference and must outlive the store, as the static ones of
// sqliteDialect() and postgresDialect() do. Nothing is connected here.
SqlRecordStore::SqlRecordStore(const SqlDialect& dialect, const QString& connectionName)
    : dialect_(dialect), connectionName_(connectionName)
{
}

SqlRecordStore::~SqlRecordStore()
{
    // A store that was never opened has no connection of this name, and there is nothing to close.
    if (!QSqlDatabase::contains(connectionName_))
        return;
    // The handle must be gone before the connection is removed.
    {
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase SqlRecordStore::database() const
{
    // With false, Qt hands out the connection as it is and does not try to open a closed one.
    // Opening is left to isReady, which the public methods call before they use the handle.
    return QSqlDatabase::database(connectionName_, false);
}

// Every change: the transaction and its statements' query are gone (rolled
// back unless committed) before a failure is explained, since a server
// answers nothing more in a transaction that failed.
AddressClaim SqlRecordStore::claimAddress(const StationRecord& attempt, const AddressPolicy& policy,
                                          std::optional<quint16> typedAddress)
{
    QString error;
    if (!isReady(&error))
        return unavailable(error);
    AddressClaim claim;
    {
        // The braces end the query's life before explainedFailure runs. The transaction is gone
        // sooner still, being local to claimInTransaction.
        QSqlQuery query(database());
        claim = claimInTransaction(query, attempt, policy, typedAddress);
    }
    if (claim.outcome == AddressClaim::Outcome::Unavailable)
        claim.error = explainedFailure(claim.error);
    return claim;
}

// Takes an address and writes its attempt in one transaction, so that neither exists without the
// other. The order is: lock the space, read the pool's index, choose the address, move the index,
// insert the attempt, then enter the address as taken by that attempt's id.
AddressClaim SqlRecordStore::claimInTransaction(QSqlQuery& query, const StationRecord& attempt,
                                                const AddressPolicy& policy, std::optional<quint16> typedAddress)
{
    StationRecord row = attempt;
    // The policy decides these fields, whatever the caller's record holds. The row is stored as
    // Started before the address is used, so a station that stops half way still leaves a trace,
    // which closeInterrupted later turns into a failure.
    row.pool = policy.poolPolicy();
    row.result = StationRecord::Result::Started;
    row.addressSpace = spaceValue(row.addressSpace);
    const QString& space = row.addressSpace;
    const QString pool = policy.poolName(space);
    QString error;
    // Reads error when it is called, not here, so it reports the text of the statement that failed
    // last.
    auto refused = [&] { return unavailable(failureText(error)); };

    WriteTransaction transaction(database(), dialect_);
    if (!transaction.begin(&error))
        return refused();
    // Asked inside the transaction and before the first change. Its message is passed on as it is,
    // without failureText.
    if (!isStillOpenedStore(query, &error))
        return unavailable(error);
    if (!lockSpace(query, dialect_, space, &error) || !makePool(query, policy, pool, &error))
        return refused();
    // Read after the lock: a second claim in this space waits above until this one has ended, and
    // then sees the index this one stored.
    const std::optional<qint64> index = storedPoolIndex(query, pool, &error);
    if (!index)
        return refused();

    AddressClaim claim;
    // The address of such a policy comes from the unit and is typed in, so the pool's index is
    // neither used nor moved; the address only has to be unused in its space.
    if (policy.kind == AddressPolicy::Kind::PerUnit) {
        if (!typedAddress)
            return unavailable(QCoreApplication::translate("RecordStore", "没有输入本模块的地址"));
        const std::optional<bool> used = isUsed(query, space, *typedAddress, &error);
        if (!used)
            return refused();
        // Set before the check, so that an AlreadyUsed answer also names the address it is about.
        claim.address = *typedAddress;
        if (*used) {
            // The aliases give the joined columns their plain names back, for example "a.time AS
            // time", because recordOf looks values up by name.
            QStringList columns;
            for (const QString& name : recordColumnNames())
                columns << QStringLiteral("a.%1 AS %1").arg(name);
            // An address that is only leased has no row in taken_addresses: the join finds
            // nothing, earlier is not filled in, and the outcome is AlreadyUsed all the same.
            // Callers must not count on an earlier attempt being there.
            if (runStatement(query,
                    QStringLiteral("SELECT a.id AS id, %1 FROM taken_addresses t JOIN attempts a ON a.id = t.attempt_id"
                                   " WHERE t.address_space = ? AND t.address = ?")
                        .arg(columns.join(QStringLiteral(", "))),
                    {space, int(*typedAddress)}, &error)
                && query.next())
                claim.earlier = dialect_.recordOf(query.record());
            // Returned without a commit: nothing was claimed, and the rollback also removes the
            // pool's row if makePool had just made it. The same holds for Exhausted below.
            claim.outcome = AddressClaim::Outcome::AlreadyUsed;
            return claim;
        }
    } else {
        const NextAddress next = nextFreeAddress(query, space, policy, *index, &error);
        if (next.failed)
            return refused();
        if (!next.address) {
            claim.outcome = AddressClaim::Outcome::Exhausted;
            return claim;
        }
        claim.address = *next.address;
        // Stores the place after the address found, which also passes over the used ones skipped
        // on the way: from index 5, with 5 and 6 used, address 7 is claimed and 8 is stored. The
        // next claim does not ask about them again.
        if (!runStatement(query, QStringLiteral("UPDATE address_pools SET next_index = ? WHERE name = ?"),
                 {next.index + 1, pool}, &error))
            return refused();
    }

    row.address = claim.address;
    // The attempt goes in first because taken_addresses needs its id.
    claim.recordId = insertAttempt(query, dialect_, row, &error);
    if (claim.recordId == 0)
        return refused();
    // Not known to be committed: the address is not used. Should the server
    // have committed it after all, the address is merely lost and the row
    // left Started until closeInterrupted.
    if (!runStatement(query, QStringLiteral("INSERT INTO taken_addresses (address_space, address, attempt_id) VALUES (?, ?, ?)"),
             {space, int(claim.address), claim.recordId}, &error)
        || !transaction.commit(query, &error))
        return refused();
    // Set only once the COMMIT has succeeded; up to here the failures return Unavailable, and the
    // caller must not use the address.
    claim.outcome = AddressClaim::Outcome::Taken;
    return claim;
}

// Stores a record as it stands, with whatever result it has. It neither chooses an address nor
// enters one in taken_addresses; claimAddress and forwardAttempt do that. Returns the new id, or 0
// with the error set.
qint64 SqlRecordStore::insertRecord(const StationRecord& record, QString* error)
{
    if (!isReady(error))
        return 0;
    QString failure;
    qint64 id = 0;
    {
        QSqlQuery query(database());
        id = insertInTransaction(query, record, &failure);
    }
    if (id == 0)
        setError(error, explainedFailure(failure));
    return id;
}

qint64 SqlRecordStore::insertInTransaction(QSqlQuery& query, const StationRecord& record, QString* error)
{
    WriteTransaction transaction(database(), dialect_);
    QString said;
    if (!transaction.begin(&said)) {
        setError(error, failureText(said));
        return 0;
    }
    if (!isStillOpenedStore(query, error))
        return 0;
    const qint64 id = insertAttempt(query, dialect_, record, &said);
    // The id counts only after the commit. An id from a row that was rolled back would point to
    // nothing.
    if (id == 0 || !transaction.commit(query, &said)) {
        setError(error, failureText(said));
        return 0;
    }
    return id;
}

bool SqlRecordStore::finishRecord(const StationRecord& record, QString* error)
{
    if (!isReady(error))
        return false;
    QString failure;
    bool finished = false;
    {
        QSqlQuery query(database());
        finished = finishInTransaction(query, record, &failure);
    }
    if (!finished)
        setError(error, explainedFailure(failure));
    return finished;
}

// Writes the outcome over a row that is still Started. A row with another result is not changed:
// the call then succeeds if that result is the one being written, and fails if it differs or the
// row is missing.
bool SqlRecordStore::finishInTransaction(QSqlQuery& query, const StationRecord& record, QString* error)
{
    // The address, pool and space stay as taken: they belong to taken_addresses.
    QStringList assignments;
    QVariantList values;
    const QVariantList all = dialect_.attemptValues(record);
    for (int n = 0; n < recordColumnNames().size(); ++n) {
        const QString& name = recordColumnNames().at(n);
        if (name == QLatin1String("address") || name == QLatin1String("pool") || name == QLatin1String("address_space"))
            continue;
        assignments << name + QStringLiteral(" = ?");
        values << all.at(n);
    }
    // Bound last, in the order of the marks: first the assigned columns, then the id and the
    // Started code of the WHERE clause.
    values << record.id << resultCode(StationRecord::Result::Started);
    WriteTransaction transaction(database(), dialect_);
    QString said;
    auto refused = [&] {
        setError(error, failureText(said));
        return false;
    };
    if (!transaction.begin(&said))
        return refused();
    if (!isStillOpenedStore(query, error))
        return false;
    const QString update = QStringLiteral("UPDATE attempts SET %1 WHERE id = ? AND result = ?");
    if (!runStatement(query, update.arg(assignments.join(QStringLiteral(", "))), values, &said))
        return refused();
    // One row means the attempt was still Started and now has its outcome. If the commit fails,
    // refused() sets the error and gives the false that is returned.
    if (query.numRowsAffected() == 1)
        return transaction.commit(query, &said) || refused();
    // A caller that retries after a failure it could not tell from a lost
    // reply finds its own outcome there: done, not an error.
    if (!runStatement(query, QStringLiteral("SELECT result FROM attempts WHERE id = ?"), {record.id}, &said))
        return refused();
    // Only the result code is compared, not the other columns. Nothing was changed on this path,
    // so leaving without a commit loses nothing.
    if (query.next() && query.value(0).toString() == resultCode(record.result))
        return true;
    said = QCoreApplication::translate("RecordStore", "记录 %1 不存在或已经有另一个结果").arg(record.id);
    return refused();
}

// Returns how many attempts were closed, 0 when there were none, and -1 on failure, so test for a
// negative number. The addresses stay taken: the rows in taken_addresses are not touched.
int SqlRecordStore::closeInterrupted(const QString& station, QString* error, QList<quint16>* addresses)
{
    if (!isReady(error))
        return -1;
    QString failure;
    int closed = -1;
    {
        QSqlQuery query(database());
        closed = closeInTransaction(query, station, &failure, addresses);
    }
    if (closed < 0)
        setError(error, explainedFailure(failure));
    return closed;
}

int SqlRecordStore::closeInTransaction(QSqlQuery& query, const QString& station, QString* error,
                                       QList<quint16>* addresses)
{
    WriteTransaction transaction(database(), dialect_);
    QString said;
    auto refused = [&] {
        setError(error, failureText(said));
        return -1;
    };
    if (!transaction.begin(&said))
        return refused();
    if (!isStillOpenedStore(query, error))
        return -1;
    // Rows with a station_seq are left alone: they were forwarded, and forwardAttempt brings their
    // outcome. Closing one here would block that outcome, because its UPDATE asks for a row still
    // Started.
    if (!runStatement(query,
             QStringLiteral("UPDATE attempts SET result = ?, reason_code = ?, reason_text = ?"
                            " WHERE station = ? AND result = ? AND station_seq IS NULL RETURNING address"),
             {resultCode(StationRecord::Result::Fail), reasonCode(StationReason::Interrupted),
              reasonText(StationReason::Interrupted), station, resultCode(StationRecord::Result::Started)},
             &said))
        return refused();
    int closed = 0;
    QList<quint16> taken;
    // Counts the rows that RETURNING gives, including those without an address, so closed may be
    // larger than the list: three attempts of which one has no address give 3 and two addresses.
    for (; query.next(); ++closed) {
        if (!query.value(0).isNull())
            taken.append(quint16(query.value(0).toUInt()));
    }
    if (!transaction.commit(query, &said))
        return refused();
    // Handed over only after the commit; on failure the caller's list keeps what it held.
    if (addresses)
        *addresses = taken;
    return closed;
}

// A forecast for display, not a reservation: it takes no lock and changes nothing, so another
// station may claim the address before this one does. A failure and an exhausted policy both give
// nothing, and so does a per-unit policy, whose address is not known in advance.
std::optional<quint16> SqlRecordStore::peekNextAddress(const AddressPolicy& policy, const QString& addressSpace)
{
    if (policy.kind == AddressPolicy::Kind::PerUnit || !isReady(nullptr))
        return std::nullopt;
    const QString space = spaceValue(addressSpace);
    QSqlQuery query(database());
    const std::optional<qint64> index = storedPoolIndex(query, policy.poolName(space), nullptr);
    if (!index)
        return std::nullopt;
    const NextAddress next = nextFreeAddress(query, space, policy, *index, nullptr);
    return next.failed ? std::nullopt : next.address;
}

// Reads taken_addresses alone. Addresses that are merely leased are not in the set, although a
// claim would refuse or skip them.
std::optional<QSet<quint16>> SqlRecordStore::usedAddresses(const QString& addressSpace, QString* error)
{
    if (!isReady(error))
        return std::nullopt;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    QString said;
    if (!runStatement(query, QStringLiteral("SELECT address FROM taken_addresses WHERE address_space = ?"),
             {spaceValue(addressSpace)}, &said)) {
        setError(error, failureText(said));
        return std::nullopt;
    }
    QSet<quint16> used;
    while (query.next())
        used.insert(quint16(query.value(0).toUInt()));
    return used;
}

QList<StationRecord> SqlRecordStore::reusedAddresses(QString* error)
{
    if (!isReady(error))
        return {};
    // Returns all the attempts of a shared address, not just the later ones: if attempts 4 and 9
    // have the same address in the same space, both are listed, next to each other and ordered by
    // time. An empty list means none, or a failure; the error tells which.
    return selectRecords(QStringLiteral("SELECT id, %1 FROM attempts a WHERE address IS NOT NULL AND EXISTS"
                                        " (SELECT 1 FROM attempts b WHERE b.address = a.address"
                                        " AND b.address_space = a.address_space AND b.id <> a.id)"
                                        " ORDER BY address_space, address, %2, id")
                             .arg(attemptColumns(), dialect_.instant.arg(QStringLiteral("time"))),
                         {}, error);
}

// An empty query selects the whole table. Each condition adds its value in the same step, which
// keeps the positional marks and the values in the same order; a new condition must do likewise.
QList<StationRecord> SqlRecordStore::records(const RecordQuery& query, QString* error)
{
    if (!isReady(error))
        return {};
    // Both sides are wrapped, so that instants are compared and not text: 10:00+08:00 and 02:00Z
    // are the same moment but differ as strings.
    const QString time = dialect_.instant.arg(QStringLiteral("time"));
    const QString bound = dialect_.instant.arg(QStringLiteral("?"));
    QStringList conditions;
    QVariantList values;
    if (query.address) {
        conditions << QStringLiteral("address = ?");
        values << int(*query.address);
    }
    if (query.from) {
        conditions << QStringLiteral("%1 >= %2").arg(time, bound);
        values << dialect_.instantValue(*query.from);
    }
    // The range includes from and excludes to, so ranges that meet, such as one day and the next,
    // never return a row twice.
    if (query.to) {
        conditions << QStringLiteral("%1 < %2").arg(time, bound);
        values << dialect_.instantValue(*query.to);
    }
    if (!query.station.isEmpty()) {
        conditions << QStringLiteral("station = ?");
        values << query.station;
    }
    // Not set means any space; set but null means the store's own space, which spaceValue turns
    // into the value stored for it.
    if (query.addressSpace) {
        conditions << QStringLiteral("address_space = ?");
        values << spaceValue(*query.addressSpace);
    }
    QString sql = QStringLiteral("SELECT id, %1 FROM attempts").arg(attemptColumns());
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // In the order they were made: the stations' clocks may differ.
    return selectRecords(sql + QStringLiteral(" ORDER BY id"), values, error);
}

QList<StationRecord> SqlRecordStore::selectRecords(const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    QString said;
    if (!runStatement(query, sql, values, &said)) {
        setError(error, failureText(said));
        return {};
    }
    QList<StationRecord> found;
    while (query.next()) {
        // One damaged row fails the whole call: the rows already read are dropped, so a caller
        // does not take a partial list for a complete one.
        const QString damage = damagedRowText(query.record());
        if (!damage.isEmpty()) {
            setError(error, damage);
            return {};
        }
        found << dialect_.recordOf(query.record());
    }
    return found;
}

// Reserves up to count addresses for a station. Nothing returned means a failure; a lease without
// addresses means the policy has no free one left, or that count was not positive.
std::optional<AddressLease> SqlRecordStore::takeLease(const QString& station, const AddressPolicy& policy,
                                                      const QString& addressSpace, int count, QString* error)
{
    if (!isReady(error))
        return std::nullopt;
    QString failure;
    std::optional<AddressLease> lease;
    {
        QSqlQuery query(database());
        lease = leaseInTransaction(query, station, policy, spaceValue(addressSpace), count, &failure);
    }
    if (!lease)
        setError(error, explainedFailure(failure));
    return lease;
}

std::optional<AddressLease> SqlRecordStore::leaseInTransaction(QSqlQuery& query, const QString& station,
                                                               const AddressPolicy& policy, const QString& space,
                                                               int count, QString* error)
{
    AddressLease lease;
    lease.addressSpace = space;
    lease.station = station;
    lease.policy = policy.poolPolicy();
    const QString pool = policy.poolName(space);
    WriteTransaction transaction(database(), dialect_);
    QString said;
    auto refused = [&]() -> std::optional<AddressLease> {
        setError(error, failureText(said));
        return std::nullopt;
    };
    if (!transaction.begin(&said))
        return refused();
    if (!isStillOpenedStore(query, error))
        return std::nullopt;
    if (!lockSpace(query, dialect_, space, &said) || !makePool(query, policy, pool, &said))
        return refused();
    const std::optional<qint64> start = storedPoolIndex(query, pool, &said);
    if (!start)
        return refused();
    QList<qint64> indexes;
    // The leases are not written until later, so the search must step past each address it finds
    // or it would find the same one again. With next_index 10, a count of 3 and the address of 11
    // used, it collects 10, 12 and 13, and 14 is stored below. indexes runs parallel to
    // lease.addresses.
    for (qint64 index = *start; lease.addresses.size() < count;) {
        const NextAddress next = nextFreeAddress(query, space, policy, index, &said);
        if (next.failed)
            return refused();
        // The policy ran out: the station gets the addresses found so far, fewer than it asked
        // for.
        if (!next.address)
            break;
        lease.addresses << *next.address;
        indexes << next.index;
        index = next.index + 1;
    }
    // An empty lease writes no rows to the lease tables and gets no id. The commit keeps the
    // pool's row that makePool may have made.
    if (lease.addresses.isEmpty())
        return transaction.commit(query, &said) ? std::optional<AddressLease>(lease) : refused();
    // The address_leases row comes before the addresses, which refer to its id.
    if (!runStatement(query, QStringLiteral("UPDATE address_pools SET next_index = ? WHERE name = ?"),
             {indexes.last() + 1, pool}, &said)
        || !runStatement(query,
                QStringLiteral("INSERT INTO address_leases (address_space, station, policy, taken_at)"
                               " VALUES (?, ?, ?, ?) RETURNING id"),
                {space, station, lease.policy, dialect_.instantValue(QDateTime::currentDateTime())}, &said)
        || !query.next())
        return refused();
    lease.id = query.value(0).toLongLong();
    query.finish();
    // The index is stored with the address so that returnAddresses can set the pool back to it.
    for (int n = 0; n < lease.addresses.size(); ++n) {
        if (!runStatement(query,
                 QStringLiteral("INSERT INTO leased_addresses (address_space, address, lease_id, policy_index)"
                                " VALUES (?, ?, ?, ?)"),
                 {space, int(lease.addresses.at(n)), lease.id, indexes.at(n)}, &said))
            return refused();
    }
    if (!transaction.commit(query, &said))
        return refused();
    return lease;
}

// The station's leases with the addresses still reserved. An address leaves leased_addresses when
// it is returned or when an attempt that used it is forwarded, so a lease whose addresses are all
// gone does not appear, because the join finds no row for it.
std::optional<QList<AddressLease>> SqlRecordStore::unreturnedLeases(const QString& station, QString* error)
{
    if (!isReady(error))
        return std::nullopt;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    QString said;
    if (!runStatement(query,
             QStringLiteral("SELECT l.id, l.address_space, l.policy, a.address FROM address_leases l"
                            " JOIN leased_addresses a ON a.lease_id = l.id WHERE l.station = ?"
                            " ORDER BY l.id, a.policy_index"),
             {station}, &said)) {
        setError(error, failureText(said));
        return std::nullopt;
    }
    QList<AddressLease> leases;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        // The rows come one for each address, ordered by lease: a new id starts a new lease, the
        // same id adds to the last one. Without ORDER BY l.id a lease could be split in two.
        if (leases.isEmpty() || leases.last().id != id) {
            AddressLease lease;
            lease.id = id;
            lease.addressSpace = query.value(1).toString();
            lease.station = station;
            lease.policy = query.value(2).toString();
            leases << lease;
        }
        leases.last().addresses << quint16(query.value(3).toUInt());
    }
    return leases;
}

bool SqlRecordStore::returnAddresses(const QString& station, const QString& addressSpace,
                                     const QList<quint16>& addresses, QString* error)
{
    if (!isReady(error))
        return false;
    QString failure;
    bool returned = false;
    {
        QSqlQuery query(database());
        returned = returnInTransaction(query, station, spaceValue(addressSpace), addresses, &failure);
    }
    if (!returned)
        setError(error, explainedFailure(failure));
    return returned;
}

bool SqlRecordStore::returnInTransaction(QSqlQuery& query, const QString& station, const QString& space,
                                         const QList<quint16>& addresses, QString* error)
{
    WriteTransaction transaction(database(), dialect_);
    QString said;
    auto refused = [&] {
        setError(error, failureText(said));
        return false;
    };
    if (!transaction.begin(&said))
        return refused();
    if (!isStillOpenedStore(query, error))
        return false;
    if (!lockSpace(query, dialect_, space, &said))
        return refused();
    for (const quint16 address : addresses) {
        // The pool hands the address out again: its index goes back to it.
        if (!runStatement(query,
                 QStringLiteral("DELETE FROM leased_addresses WHERE address_space = ? AND address = ?"
                                " AND lease_id IN (SELECT id FROM address_leases WHERE station = ?)"
                                " RETURNING policy_index, (SELECT policy FROM address_leases WHERE id = lease_id)"),
                 {space, int(address), station}, &said))
            return refused();
        // The address is not leased to this station: already returned, say, or used and forwarded.
        // It is skipped, so a return sent twice does no harm.
        if (!query.next())
            continue;
        const qint64 index = query.value(0).toLongLong();
        // Has to spell the name just as AddressPolicy::poolName does for this space, since the
        // pool's row was made under that name; otherwise the UPDATE below matches no row and the
        // index stays where it was.
        const QString pool = space + QLatin1Char('/') + query.value(1).toString();
        query.finish();
        // Moves the index back, never forward. From 14, returning index 12 and then 10 gives 12
        // and then 10; in the other order it goes to 10 and stays there. Addresses between that
        // are still leased or taken are passed over by nextFreeAddress.
        if (!runStatement(query, QStringLiteral("UPDATE address_pools SET next_index = ? WHERE name = ? AND next_index > ?"),
                 {index, pool, index}, &said))
            return refused();
    }
    if (!runStatement(query,
             QStringLiteral("UPDATE address_leases SET returned_at = ?"
                            " WHERE station = ? AND address_space = ? AND returned_at IS NULL"),
             {dialect_.instantValue(QDateTime::currentDateTime()), station, space}, &said)
        || !transaction.commit(query, &said))
        return refused();
    return true;
}

// Copies an attempt from a station's journal into this store and returns its id here, or 0 on
// failure. It can be repeated: station and stationSeq identify the attempt, so sending it again
// after a lost reply finds the same row.
qint64 SqlRecordStore::forwardAttempt(const StationRecord& record, qint64 stationSeq, QString* error)
{
    if (!isReady(error))
        return 0;
    QString failure;
    qint64 id = 0;
    {
        QSqlQuery query(database());
        id = forwardInTransaction(query, record, stationSeq, &failure);
    }
    if (id == 0)
        setError(error, explainedFailure(failure));
    return id;
}

qint64 SqlRecordStore::forwardInTransaction(QSqlQuery& query, const StationRecord& record, qint64 stationSeq,
                                            QString* error)
{
    const QString space = spaceValue(record.addressSpace);
    StationRecord row = record;
    row.addressSpace = space;
    WriteTransaction transaction(database(), dialect_);
    QString said;
    auto refused = [&] {
        setError(error, failureText(said));
        return qint64(0);
    };
    if (!transaction.begin(&said))
        return refused();
    if (!isStillOpenedStore(query, error))
        return 0;
    // The number goes behind the column values, so values.at(n) below still belongs to the n-th
    // column name.
    QVariantList values = dialect_.attemptValues(row);
    values << stationSeq;
    if (!runStatement(query,
             QStringLiteral("INSERT INTO attempts (%1, station_seq) VALUES (%2)"
                            " ON CONFLICT (station, station_seq) DO NOTHING")
                 .arg(attemptColumns(), placeholders(recordColumnNames().size() + 1)),
             values, &said))
        return refused();
    // Sent again once finished: the outcome, never back to Started.
    if (record.result != StationRecord::Result::Started) {
        QStringList assignments;
        QVariantList outcome;
        for (int n = 0; n < recordColumnNames().size(); ++n) {
            const QString& name = recordColumnNames().at(n);
            if (name == QLatin1String("address") || name == QLatin1String("pool")
                || name == QLatin1String("address_space"))
                continue;
            assignments << name + QStringLiteral(" = ?");
            outcome << values.at(n);
        }
        outcome << row.station << stationSeq << resultCode(StationRecord::Result::Started);
        if (!runStatement(query,
                 QStringLiteral("UPDATE attempts SET %1 WHERE station = ? AND station_seq = ? AND result = ?")
                     .arg(assignments.join(QStringLiteral(", "))),
                 outcome, &said))
            return refused();
    }
    // Asked separately, because an INSERT that met a conflict and did nothing would return no id.
    // The row is there by now, whether from this call or an earlier one.
    if (!runStatement(query, QStringLiteral("SELECT id FROM attempts WHERE station = ? AND station_seq = ?"),
             {row.station, stationSeq}, &said)
        || !query.next())
        return refused();
    const qint64 id = query.value(0).toLongLong();
    query.finish();
    // Turns the lease into a use within this transaction, so the address is not seen as free in
    // between. If another attempt already took it, that entry stays: taken_addresses keeps the
    // first, while reusedAddresses finds both in attempts.
    if (row.address) {
        if (!runStatement(query,
                 QStringLiteral("DELETE FROM leased_addresses WHERE address_space = ? AND address = ?"
                                " AND lease_id IN (SELECT id FROM address_leases WHERE station = ?)"),
                 {space, int(*row.address), row.station}, &said)
            || !runStatement(query,
                    QStringLiteral("INSERT INTO taken_addresses (address_space, address, attempt_id) VALUES (?, ?, ?)"
                                   " ON CONFLICT (address_space, address) DO NOTHING"),
                    {space, int(*row.address), id}, &said))
            return refused();
    }
    if (!transaction.commit(query, &said))
        return refused();
    return id;
}

bool SqlRecordStore::writeHeartbeat(const StationHeartbeat& heartbeat, QString* error)
{
    if (!isReady(error))
        return false;
    QString failure;
    bool written = false;
    {
        QSqlQuery query(database());
        written = heartbeatInTransaction(query, heartbeat, &failure);
    }
    if (!written)
        setError(error, explainedFailure(failure));
    return written;
}

bool SqlRecordStore::heartbeatInTransaction(QSqlQuery& query, const StationHeartbeat& heartbeat, QString* error)
{
    WriteTransaction transaction(database(), dialect_);
    QString said;
    // One row for each station: the first heartbeat inserts it, later ones overwrite the three
    // values, so no history is kept. No oldest attempt is stored as NULL, and a heartbeat without
    // a valid time gets the present one.
    if (!transaction.begin(&said)
        || !runStatement(query,
                QStringLiteral("INSERT INTO station_heartbeats (station, backlog, oldest_unforwarded, updated_at)"
                               " VALUES (?, ?, ?, ?) ON CONFLICT (station) DO UPDATE SET backlog = excluded.backlog,"
                               " oldest_unforwarded = excluded.oldest_unforwarded, updated_at = excluded.updated_at"),
                {heartbeat.station, heartbeat.backlog,
                 heartbeat.oldestUnforwarded ? dialect_.instantValue(*heartbeat.oldestUnforwarded) : QVariant(),
                 dialect_.instantValue(heartbeat.updated.isValid() ? heartbeat.updated
                                                                   : QDateTime::currentDateTime())},
                &said)
        || !transaction.commit(query, &said)) {
        setError(error, failureText(said));
        return false;
    }
    return true;
}

// An empty list means that no station has written a heartbeat; nothing returned means a failure.
std::optional<QList<StationHeartbeat>> SqlRecordStore::heartbeats(QString* error)
{
    if (!isReady(error))
        return std::nullopt;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    QString said;
    if (!runStatement(query,
             QStringLiteral("SELECT station, backlog, oldest_unforwarded, updated_at FROM station_heartbeats"
                            " ORDER BY station"),
             {}, &said)) {
        setError(error, failureText(said));
        return std::nullopt;
    }
    QList<StationHeartbeat> found;
    while (query.next()) {
        StationHeartbeat heartbeat;
        heartbeat.station = query.value(0).toString();
        heartbeat.backlog = query.value(1).toLongLong();
        // NULL reads back as an invalid time, and oldestUnforwarded is then left unset, as it was
        // when the heartbeat was written.
        const QDateTime oldest = instantRead(dialect_, query.value(2));
        if (oldest.isValid())
            heartbeat.oldestUnforwarded = oldest;
        heartbeat.updated = instantRead(dialect_, query.value(3));
        found << heartbeat;
    }
    return found;
}
