#include "records/sql_record_store.h"

#include "records/record_columns.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString databaseMessage(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

// Prepares and runs one statement with its values in order; the database's words when it fails.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error)
{
    if (!query.prepare(sql)) {
        setError(error, databaseMessage(query.lastError()));
        return false;
    }
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    setError(error, databaseMessage(query.lastError()));
    return false;
}

// Rolled back unless committed. The statements' query outlives it: a
// server frees a statement only outside a transaction that failed.
class WriteTransaction {
public:
    WriteTransaction(QSqlDatabase db, const SqlDialect& dialect) : db_(std::move(db)), dialect_(dialect) {}
    ~WriteTransaction()
    {
        if (active_)
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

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
    bool active_ = false;
};

// Qt SQL binds a null QString as NULL; the store's own space is ''.
QString spaceValue(const QString& space)
{
    return space.isNull() ? QString::fromLatin1("") : space;
}

QString placeholders(int count)
{
    QStringList marks;
    for (int n = 0; n < count; ++n)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString attemptColumns()
{
    return recordColumnNames().join(QStringLiteral(", "));
}

// The attempt inserted whole; its id, 0 on failure.
qint64 insertAttempt(QSqlQuery& query, const SqlDialect& dialect, const StationRecord& record, QString* error)
{
    if (!run(query,
             QStringLiteral("INSERT INTO attempts (%1) VALUES (%2) RETURNING id")
                 .arg(attemptColumns(), placeholders(recordColumnNames().size())),
             dialect.attemptValues(record), error))
        return 0;
    const qint64 id = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    if (id == 0)
        setError(error, databaseMessage(query.lastError()));
    return id;
}

// Whether the address is used in the space; nothing on failure.
std::optional<bool> isUsed(QSqlQuery& query, const QString& space, quint16 address, QString* error)
{
    if (!run(query, QStringLiteral("SELECT 1 FROM taken_addresses WHERE address_space = ? AND address = ?"),
             {space, int(address)}, error))
        return std::nullopt;
    return query.next();
}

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
    if (!run(query, QStringLiteral("SELECT next_index FROM address_pools WHERE name = ?"), {pool}, error))
        return std::nullopt;
    const qint64 index = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return index;
}

AddressClaim unavailable(const QString& error)
{
    AddressClaim claim;
    claim.outcome = AddressClaim::Outcome::Unavailable;
    claim.error = error;
    return claim;
}

} // namespace

SqlRecordStore::SqlRecordStore(const SqlDialect& dialect, const QString& connectionName)
    : dialect_(dialect), connectionName_(connectionName)
{
}

SqlRecordStore::~SqlRecordStore()
{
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
        QSqlQuery query(database());
        claim = claimInTransaction(query, attempt, policy, typedAddress);
    }
    if (claim.outcome == AddressClaim::Outcome::Unavailable)
        claim.error = explainedFailure(claim.error);
    return claim;
}

AddressClaim SqlRecordStore::claimInTransaction(QSqlQuery& query, const StationRecord& attempt,
                                                const AddressPolicy& policy, std::optional<quint16> typedAddress)
{
    StationRecord row = attempt;
    row.pool = policy.poolPolicy();
    row.result = StationRecord::Result::Started;
    row.addressSpace = spaceValue(row.addressSpace);
    const QString& space = row.addressSpace;
    const QString pool = policy.poolName(space);
    QString error;
    auto refused = [&] { return unavailable(failureText(error)); };

    WriteTransaction transaction(database(), dialect_);
    if (!transaction.begin(&error))
        return refused();
    if (!isStillOpenedStore(query, &error))
        return unavailable(error);
    if (!dialect_.lockSpace.isEmpty()) {
        query.prepare(dialect_.lockSpace);
        query.bindValue(QStringLiteral(":space"), space);
        if (!query.exec()) {
            error = databaseMessage(query.lastError());
            return refused();
        }
    }
    if (!run(query, QStringLiteral("INSERT INTO address_pools (name, policy, next_index) VALUES (?, ?, 0)"
                                   " ON CONFLICT (name) DO NOTHING"),
             {pool, policy.poolPolicy()}, &error))
        return refused();
    const std::optional<qint64> index = storedPoolIndex(query, pool, &error);
    if (!index)
        return refused();

    AddressClaim claim;
    if (policy.kind == AddressPolicy::Kind::PerUnit) {
        if (!typedAddress)
            return unavailable(QCoreApplication::translate("RecordStore", "没有输入本模块的地址"));
        const std::optional<bool> used = isUsed(query, space, *typedAddress, &error);
        if (!used)
            return refused();
        claim.address = *typedAddress;
        if (*used) {
            QStringList columns;
            for (const QString& name : recordColumnNames())
                columns << QStringLiteral("a.%1 AS %1").arg(name);
            if (run(query,
                    QStringLiteral("SELECT a.id AS id, %1 FROM taken_addresses t JOIN attempts a ON a.id = t.attempt_id"
                                   " WHERE t.address_space = ? AND t.address = ?")
                        .arg(columns.join(QStringLiteral(", "))),
                    {space, int(*typedAddress)}, &error)
                && query.next())
                claim.earlier = dialect_.recordOf(query.record());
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
        if (!run(query, QStringLiteral("UPDATE address_pools SET next_index = ? WHERE name = ?"),
                 {next.index + 1, pool}, &error))
            return refused();
    }

    row.address = claim.address;
    claim.recordId = insertAttempt(query, dialect_, row, &error);
    if (claim.recordId == 0)
        return refused();
    // Not known to be committed: the address is not used. Should the server
    // have committed it after all, the address is merely lost and the row
    // left Started until closeInterrupted.
    if (!run(query, QStringLiteral("INSERT INTO taken_addresses (address_space, address, attempt_id) VALUES (?, ?, ?)"),
             {space, int(claim.address), claim.recordId}, &error)
        || !transaction.commit(query, &error))
        return refused();
    claim.outcome = AddressClaim::Outcome::Taken;
    return claim;
}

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
    if (!run(query, update.arg(assignments.join(QStringLiteral(", "))), values, &said))
        return refused();
    if (query.numRowsAffected() == 1)
        return transaction.commit(query, &said) || refused();
    // A caller that retries after a failure it could not tell from a lost
    // reply finds its own outcome there: done, not an error.
    if (!run(query, QStringLiteral("SELECT result FROM attempts WHERE id = ?"), {record.id}, &said))
        return refused();
    if (query.next() && query.value(0).toString() == resultCode(record.result))
        return true;
    said = QCoreApplication::translate("RecordStore", "记录 %1 不存在或已经有另一个结果").arg(record.id);
    return refused();
}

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
    if (!run(query,
             QStringLiteral("UPDATE attempts SET result = ?, reason_code = ?, reason_text = ?"
                            " WHERE station = ? AND result = ? RETURNING address"),
             {resultCode(StationRecord::Result::Fail), reasonCode(StationReason::Interrupted),
              reasonText(StationReason::Interrupted), station, resultCode(StationRecord::Result::Started)},
             &said))
        return refused();
    int closed = 0;
    QList<quint16> taken;
    for (; query.next(); ++closed) {
        if (!query.value(0).isNull())
            taken.append(quint16(query.value(0).toUInt()));
    }
    if (!transaction.commit(query, &said))
        return refused();
    if (addresses)
        *addresses = taken;
    return closed;
}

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

std::optional<QSet<quint16>> SqlRecordStore::usedAddresses(const QString& addressSpace, QString* error)
{
    if (!isReady(error))
        return std::nullopt;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    QString said;
    if (!run(query, QStringLiteral("SELECT address FROM taken_addresses WHERE address_space = ?"),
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
    return selectRecords(QStringLiteral("SELECT id, %1 FROM attempts a WHERE address IS NOT NULL AND EXISTS"
                                        " (SELECT 1 FROM attempts b WHERE b.address = a.address"
                                        " AND b.address_space = a.address_space AND b.id <> a.id)"
                                        " ORDER BY address_space, address, %2, id")
                             .arg(attemptColumns(), dialect_.instant.arg(QStringLiteral("time"))),
                         {}, error);
}

QList<StationRecord> SqlRecordStore::records(const RecordQuery& query, QString* error)
{
    if (!isReady(error))
        return {};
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
    if (query.to) {
        conditions << QStringLiteral("%1 < %2").arg(time, bound);
        values << dialect_.instantValue(*query.to);
    }
    if (!query.station.isEmpty()) {
        conditions << QStringLiteral("station = ?");
        values << query.station;
    }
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
    if (!run(query, sql, values, &said)) {
        setError(error, failureText(said));
        return {};
    }
    QList<StationRecord> found;
    while (query.next()) {
        const QString damage = damagedRowText(query.record());
        if (!damage.isEmpty()) {
            setError(error, damage);
            return {};
        }
        found << dialect_.recordOf(query.record());
    }
    return found;
}
