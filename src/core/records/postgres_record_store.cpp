/*
 * Opens a PostgreSQL database as the shared records, creates or upgrades its tables, and turns the
 * server's failures into messages for the person. The public calls go through connect(), which
 * opens a closed connection and, the first time, runs prepareSchema() for a station or
 * checkReadable() for a reader. Both remember the database's number and store id; later checks
 * compare these with what the server answers, so a database replaced meanwhile is noticed. Checks
 * left without an answer close the connection, and the next connect() opens it again.
 */
#include "records/postgres_record_store.h"

#include "records/hour_counts.h"
#include "records/postgres_client_system.h"
#include "system/operating_system.h"
#include "records/record_columns.h"
#include "records/sql_dialect.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QVariant>

namespace {

// Held for the length of the transaction that creates the schema, so that
// two stations starting against an empty database do not both create it.
constexpr qint64 schemaLockKey = 0x63617272696572; // "carrier"

// This is the structure of version 1 and has to stay so: a new database gets it first and then
// runs upgradeStatements on top, where an address_space column already present would make the
// ALTER TABLE fail. The order counts too, since used_addresses refers to address_pools and
// attempts.
QStringList schemaStatements()
{
    return {
        QStringLiteral("CREATE TABLE schema_info (version INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE attempts ("
                       " id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                       " time TIMESTAMPTZ NOT NULL,"
                       " station TEXT,"
                       " lane INTEGER,"
                       " port TEXT,"
                       " device_path TEXT,"
                       " adapter_serial TEXT,"
                       " baud_rate INTEGER,"
                       " address INTEGER CHECK (address BETWEEN 0 AND 65535),")
            + parameterColumnDefinitions(postgresDialect().codeType)
            + QStringLiteral(" hardware_number SMALLINT,"
                             " software_version SMALLINT,"
                             " configured BOOLEAN,"
                             " file_name TEXT,"
                             " file_hash TEXT,"
                             " pool TEXT,"
                             " result TEXT NOT NULL CHECK (result IN ('STARTED', 'PASS', 'FAIL')),"
                             " reason_code TEXT,"
                             " reason_text TEXT,"
                             " duration_ms BIGINT)"),
        QStringLiteral("CREATE INDEX attempts_by_time ON attempts (time)"),
        QStringLiteral("CREATE INDEX attempts_by_address ON attempts (address)"),
        QStringLiteral("CREATE INDEX attempts_by_station ON attempts (station, result)"),
        QStringLiteral("CREATE TABLE address_pools ("
                       " name TEXT PRIMARY KEY,"
                       " policy TEXT NOT NULL,"
                       " next_index INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE used_addresses ("
                       " pool TEXT REFERENCES address_pools (name),"
                       " address INTEGER NOT NULL CHECK (address BETWEEN 0 AND 65535),"
                       " attempt_id BIGINT NOT NULL REFERENCES attempts (id),"
                       " PRIMARY KEY (pool, address))"),
    };
}

// Version 2: one address space per database (or per named space in it).
// Every address an attempt of version 1 took, in whatever pool, is used;
// where two attempts took one, the first holds it and both stay in the records.
const char* const upgradeStatements[] = {
    "ALTER TABLE attempts ADD COLUMN address_space TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE schema_info ADD COLUMN store_id TEXT",
    "CREATE TABLE taken_addresses ("
    " address_space TEXT NOT NULL,"
    " address INTEGER NOT NULL CHECK (address BETWEEN 0 AND 65535),"
    " attempt_id BIGINT NOT NULL REFERENCES attempts (id),"
    " PRIMARY KEY (address_space, address))",
    "INSERT INTO taken_addresses (address_space, address, attempt_id)"
    " SELECT '', address, min(id) FROM attempts WHERE address IS NOT NULL GROUP BY address",
    "CREATE INDEX attempts_by_space_address ON attempts (address_space, address)",
};

// Version 3 adds the attempts counted per hour (records/hour_counts.h),
// made from the rows there are whenever they are missing. Version 4: the
// stations' journals forwarded, and address leases (stationJournalSchemaStatements).

QString firstLine(const QString& text)
{
    // Trimmed before the cut, so that leading newlines do not leave an empty first line.
    return text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

PostgresRecordStore::PostgresRecordStore(const PostgresLocation& location, const QString& connectionName)
    : SqlRecordStore(postgresDialect(), connectionName)
    , location_(location)
{
    // Settings are stored here; connect() opens the link later, and also reports a missing driver,
    // which leaves the database invalid. With the options below a silent link is given up after
    // about 5 + 3 x 2 = 11 seconds: five idle, then three probes two seconds apart.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(location_.host);
    db.setPort(location_.port);
    db.setDatabaseName(location_.database);
    db.setUserName(location_.user);
    // No password: libpq takes it from PGPASSWORD or its password file. Short waits
    // and keepalives, so that a server gone away is noticed in seconds, not
    // after the system's TCP timeouts.
    QString options = QStringLiteral("connect_timeout=5;keepalives_idle=5;keepalives_interval=2;"
                                     "keepalives_count=3;application_name=carrier-station");
    if (!location_.sslMode.isEmpty())
        options += QStringLiteral(";sslmode=") + location_.sslMode;
    db.setConnectOptions(options);
}


bool PostgresRecordStore::fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

void PostgresRecordStore::forgetConnection()
{
    database().close();
}

// Picks the advice by phrases in the English text of the server or libpq. Text with none of them,
// such as a translated one, gets the general message of the last line, with its first line as
// detail.
QString PostgresRecordStore::describeOpenFailure() const
{
    const QSqlDatabase db = database();
    const QString server = db.lastError().databaseText();
    const QString where = location_.shown();
    const QString said = firstLine(server);
    if (server.contains(QLatin1String("password authentication failed")))
        return QCoreApplication::translate("RecordStore", "记录服务器拒绝了用户“%1”的密码（%2）：请检查 PGPASSWORD 或 %3 中对应的一行（主机:端口:数据库:用户:密码）")
            .arg(location_.user, where, postgresPasswordFile());
    if (server.contains(QLatin1String("no password supplied")))
        return QCoreApplication::translate("RecordStore", "记录服务器要求用户“%1”的密码（%2），但没有设置：请写入 %3（主机:端口:数据库:用户:密码）或 PGPASSWORD")
            .arg(location_.user, where, postgresPasswordFile());
    // "does not exist" is said of databases and of users alike; the word before the opening quote
    // tells which one is missing.
    if (server.contains(QLatin1String("database \"")) && server.contains(QLatin1String("does not exist")))
        return QCoreApplication::translate("RecordStore", "记录服务器上没有数据库“%1”（%2）：请先创建它（scripts/setup-records-db.sh）")
            .arg(location_.database, where);
    if (server.contains(QLatin1String("role \"")) && server.contains(QLatin1String("does not exist")))
        return QCoreApplication::translate("RecordStore", "记录服务器上没有用户“%1”（%2）：请先创建它（scripts/setup-records-db.sh）")
            .arg(location_.user, where);
    // The location and the server's words go in last and in one call, so a percent sign in them,
    // such as %20 in the location, is not taken for a place to fill.
    if (server.contains(QLatin1String("Connection refused")) || server.contains(QLatin1String("timeout expired"))
        || server.contains(QLatin1String("could not translate host name"))
        || server.contains(QLatin1String("No route to host")) || server.contains(QLatin1String("could not connect")))
        return QCoreApplication::translate("RecordStore", "无法连接记录服务器 %1:%2（%3）：服务器是否在运行，是否接受本机的连接？详情：%4")
            .arg(location_.host)
            .arg(location_.port)
            .arg(where, said);
    return QCoreApplication::translate("RecordStore", "无法打开记录数据库 %1：%2").arg(where, said.isEmpty() ? db.lastError().text() : said);
}

QString PostgresRecordStore::describeFailure(const QSqlQuery& query) const
{
    const QSqlError error = query.lastError();
    return describeFailure(firstLine(error.databaseText().isEmpty() ? error.text() : error.databaseText()));
}

QString PostgresRecordStore::describeFailure(const QString& what) const
{
    return QCoreApplication::translate("RecordStore", "记录数据库 %1 操作失败：%2").arg(location_.shown(), what);
}

// On a read-only or schema failure the connection is closed again; left open, the early return for
// an open connection would let an unchecked store through on the next call.
bool PostgresRecordStore::connect(QString* error)
{
    QSqlDatabase db = database();
    if (!db.isValid())
        return fail(error, missingPostgresDriverText());
    if (db.isOpen())
        return true;
    if (!db.open())
        return fail(error, describeOpenFailure());
    // These settings belong to the session, so each new connection gets them again. Failing to
    // quiet the notices is let pass; failing to set read-only is not.
    QSqlQuery quiet(db);
    // The server's notices ("already exists, skipping") are not for the person.
    quiet.exec(QStringLiteral("SET client_min_messages = warning"));
    // Looking never writes: the server itself refuses any change.
    if (looking_ && !quiet.exec(QStringLiteral("SET default_transaction_read_only = on"))) {
        fail(error, describeFailure(quiet));
        forgetConnection();
        return false;
    }
    // Done once per object, not per connection. Checking again after a reconnect would adopt the
    // identity of a database that had replaced the first one, and isSameStore() would then find no
    // difference.
    if (!schemaChecked_ && !(looking_ ? checkReadable(error) : prepareSchema(error))) {
        forgetConnection();
        return false;
    }
    return true;
}

// Everything runs in one transaction. PostgreSQL rolls back CREATE and ALTER TABLE as well as
// rows, so a failure at any step leaves the database as it was.
bool PostgresRecordStore::prepareSchema(QString* error)
{
    QSqlDatabase db = database();
    if (!db.transaction())
        return fail(error, describeFailure(db.lastError().text()));
    QSqlQuery query(db);
    // The text is built as the argument, so before the rollback, while the failed query still
    // holds its error.
    auto abandon = [&](const QString& text) {
        db.rollback();
        return fail(error, text);
    };
    // The lock ends with the transaction, by commit or rollback. A second station waits here, and
    // its look at the tables below then finds what the first one created.
    if (!query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(schemaLockKey)))
        return abandon(describeFailure(query));
    // to_regclass gives NULL for a name that is not there; selecting from a missing table would be
    // an error, after which PostgreSQL refuses the rest of the transaction.
    if (!query.exec(QStringLiteral("SELECT to_regclass('schema_info') IS NOT NULL, to_regclass('attempts') IS NOT NULL,"
                                   " to_regclass('address_pools') IS NOT NULL, to_regclass('taken_addresses') IS NOT NULL"))
        || !query.next())
        return abandon(describeFailure(query));
    const bool hasInfo = query.value(0).toBool();
    const bool hasOthers = query.value(1).toBool() || query.value(2).toBool() || query.value(3).toBool();
    bool created = false;
    // With schema_info the version decides, and an empty one counts as 0 and is refused. With none
    // of the four tables the structure is created. With others but no schema_info nothing is
    // created, and checkStructure() judges what is there.
    if (hasInfo) {
        if (!query.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM schema_info")) || !query.next())
            return abandon(describeFailure(query));
        const int version = query.value(0).toInt();
        if (version > schemaVersion)
            return abandon(newerSchemaText(version));
        if (version < 1)
            return abandon(unknownSchemaText(version));
        if (version < schemaVersion && !upgradeSchema(query, version))
            return abandon(describeFailure(query));
    } else if (!hasOthers) {
        for (const QString& statement : schemaStatements()) {
            if (!query.exec(statement))
                return abandon(describeFailure(query));
        }
        // Numbered 1 first, because upgradeSchema() updates this row and does not insert one. From
        // here a new database takes the same steps as an old one, so both end with the same
        // structure.
        if (!query.exec(QStringLiteral("INSERT INTO schema_info (version) VALUES (1)")))
            return abandon(describeFailure(query));
        if (!upgradeSchema(query, 1))
            return abandon(describeFailure(query));
        created = true;
    }
    // A table dropped or renamed, a column gone: named, and nothing is written.
    QString damaged;
    if (!checkStructure(query, &damaged))
        return abandon(damaged);
    if (!HourCounts::makeWhereMissing(query, dialect()))
        return abandon(describeFailure(query));
    if (!query.exec(QStringLiteral("SELECT store_id FROM schema_info")) || !query.next())
        return abandon(describeFailure(query));
    const QString storeId = query.value(0).toString();
    const std::optional<qint64> number = databaseNumber(query);
    if (!number)
        return abandon(describeFailure(query));
    if (!db.commit())
        return abandon(describeFailure(db.lastError().text()));
    // Set after the commit: if that fails, schemaChecked_ stays false and the next connect() goes
    // through the whole preparation again.
    storeId_ = storeId;
    databaseNumber_ = *number;
    created_ = created;
    hourCounts_ = true;
    schemaChecked_ = true;
    return true;
}

// The reader's counterpart of prepareSchema(): it takes no lock and creates nothing, so a store
// that is empty, damaged or too old is refused instead of put right. Versions 2 up to
// schemaVersion are accepted.
bool PostgresRecordStore::checkReadable(QString* error)
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("SELECT to_regclass('schema_info') IS NOT NULL, to_regclass('attempts') IS NOT NULL,"
                                   " to_regclass('address_pools') IS NOT NULL, to_regclass('taken_addresses') IS NOT NULL"))
        || !query.next())
        return fail(error, describeFailure(query));
    const bool hasInfo = query.value(0).toBool();
    if (!hasInfo && !query.value(1).toBool() && !query.value(2).toBool() && !query.value(3).toBool())
        return fail(error, emptyStoreText(location_.shown()));
    if (hasInfo) {
        if (!query.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM schema_info")) || !query.next())
            return fail(error, describeFailure(query));
        const int version = query.value(0).toInt();
        if (version > schemaVersion)
            return fail(error, newerSchemaText(version));
        if (version < 1)
            return fail(error, unknownSchemaText(version));
        // Version 1 kept no address spaces: only a station brings it up to date.
        if (version < 2)
            return fail(error, olderStoreText(location_.shown(), version, schemaVersion));
    }
    QString damaged;
    if (!checkStructure(query, &damaged))
        return fail(error, damaged);
    // Missing counts are no failure here, because a reader cannot make them; no answer is treated
    // as missing too.
    hourCounts_ = HourCounts::arePresent(query, dialect()).value_or(false);
    if (!query.exec(QStringLiteral("SELECT store_id FROM schema_info")) || !query.next())
        return fail(error, describeFailure(query));
    storeId_ = query.value(0).toString();
    const std::optional<qint64> number = databaseNumber(query);
    if (!number)
        return fail(error, describeFailure(query));
    databaseNumber_ = *number;
    schemaChecked_ = true;
    return true;
}

QString PostgresRecordStore::newerSchemaText(int version) const
{
    return QCoreApplication::translate("RecordStore", "记录数据库 %1 的结构版本为 %2，比本程序认识的版本 %3 新：请使用创建它的较新程序（没有做任何更改）")
        .arg(location_.shown())
        .arg(version)
        .arg(schemaVersion);
}

QString PostgresRecordStore::unknownSchemaText(int version) const
{
    return QCoreApplication::translate("RecordStore", "记录数据库 %1 的结构无法识别（版本 %2）：请选择另一个数据库")
        .arg(location_.shown())
        .arg(version);
}

// The steps add up: version 1 runs both blocks, versions 2 and 3 the second alone. Version 3 has
// no block, since HourCounts::makeWhereMissing() adds its counts afterwards. On false the caller
// must roll back, as steps already run are not undone here.
bool PostgresRecordStore::upgradeSchema(QSqlQuery& query, int version)
{
    if (version < 2) {
        for (const char* statement : upgradeStatements) {
            if (!query.exec(QLatin1String(statement)))
                return false;
        }
    }
    if (version < 4) {
        for (const QString& statement : stationJournalSchemaStatements(dialect())) {
            if (!query.exec(statement))
                return false;
        }
    }
    // The store keeps its id: a station still writing it goes on.
    query.prepare(QStringLiteral("UPDATE schema_info SET version = :version, store_id = coalesce(store_id, :id)"));
    query.bindValue(QStringLiteral(":version"), schemaVersion);
    query.bindValue(QStringLiteral(":id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    return query.exec();
}

// Nothing means that the question failed, an empty list that the structure is complete. A failed
// question is no proof of damage.
std::optional<QStringList> PostgresRecordStore::missingColumns(QSqlQuery& query)
{
    if (!query.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns"
                                   " WHERE table_schema = current_schema()")))
        return std::nullopt;
    QMap<QString, QStringList> found;
    while (query.next())
        found[query.value(0).toString()] << query.value(1).toString();
    return missingRecordColumns(found);
}

// error must not be null here: it is written without asking. Both callers pass a local string and
// hand it on through abandon() or fail().
bool PostgresRecordStore::checkStructure(QSqlQuery& query, QString* error)
{
    const std::optional<QStringList> missing = missingColumns(query);
    if (!missing) {
        *error = describeFailure(query);
        return false;
    }
    if (missing->isEmpty())
        return true;
    *error = damagedText(*missing);
    return false;
}

QString PostgresRecordStore::damagedText(const QStringList& missing) const
{
    return QCoreApplication::translate("RecordStore", "记录数据库 %1 的结构已损坏，缺少 %2：没有写入任何内容，请恢复备份或选择另一个数据库")
        .arg(location_.shown(), missing.join(QStringLiteral(", ")));
}

// Tables or columns gone under a running station make statements fail in
// words that say nothing of it (a statement that could not be prepared
// runs as 'syntax error at or near "("'): named instead.
QString PostgresRecordStore::explainedFailure(const QString& failure)
{
    QSqlDatabase db = database();
    if (!schemaChecked_ || !db.isOpen())
        return failure;
    QSqlQuery query(db);
    const std::optional<bool> sameDatabase = isSameDatabase(query);
    if (!sameDatabase) {
        // No answer to the simplest question: the link is lost; the next call connects again.
        forgetConnection();
        return failure;
    }
    // Asked before the columns, since a new database may lack them too and would then be called
    // damaged, not replaced.
    if (!*sameDatabase)
        return replacedMessage();
    const std::optional<QStringList> missing = missingColumns(query);
    return missing && !missing->isEmpty() ? damagedText(*missing) : failure;
}

// The number is PostgreSQL's oid of the database: dropped and created again under the same name,
// it gets another one.
std::optional<qint64> PostgresRecordStore::databaseNumber(QSqlQuery& query)
{
    if (!query.exec(QStringLiteral("SELECT oid::bigint FROM pg_database WHERE datname = current_database()"))
        || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

std::optional<bool> PostgresRecordStore::isSameDatabase(QSqlQuery& query)
{
    const std::optional<qint64> number = databaseNumber(query);
    if (!number)
        return std::nullopt;
    return *number == databaseNumber_;
}

// The number shows a database created anew, the store id also tables created anew inside the same
// database. A schema_info without a row counts as another store; with the table gone the query
// fails, and the answer is nothing.
std::optional<bool> PostgresRecordStore::isSameStore(QSqlQuery& query)
{
    const std::optional<bool> sameDatabase = isSameDatabase(query);
    if (!sameDatabase || !*sameDatabase)
        return sameDatabase;
    if (!query.exec(QStringLiteral("SELECT store_id FROM schema_info")))
        return std::nullopt;
    return query.next() && query.value(0).toString() == storeId_;
}

QString PostgresRecordStore::replacedMessage() const
{
    return QCoreApplication::translate("RecordStore", "记录数据库 %1 已不是开始时打开的那个（被删除后重新创建或被替换）：没有写入")
        .arg(location_.shown());
}

bool PostgresRecordStore::isStoreOpened()
{
    // A database dropped took this connection with it: asked again on a new one.
    for (int connection = 0; connection < 2; ++connection) {
        if (!connect(nullptr))
            return true; // unreachable, not known to be replaced
        QSqlQuery query(database());
        const std::optional<bool> same = isSameStore(query);
        if (same)
            return *same;
        // Without closing, connect() could return at once on the same dead connection, and the
        // second round would ask it again.
        forgetConnection();
    }
    // Two connections without an answer prove no replacement, so this says true, as for an
    // unreachable store.
    return true;
}

bool PostgresRecordStore::open(QString* error)
{
    return connect(error);
}

bool PostgresRecordStore::openForReading(QString* error)
{
    // Set before connect(), which chooses by it between checking and preparing. A connection
    // already open is kept as it is, so this has to come before any other opening.
    looking_ = true;
    return connect(error);
}

// A store whose tables or columns are gone is not back until they are.
bool PostgresRecordStore::isReachable()
{
    if (!connect(nullptr))
        return false;
    QSqlQuery query(database());
    const std::optional<bool> same = isSameStore(query);
    // A link found dead is closed, so the next call opens a new one; a replaced store keeps its
    // connection but counts as not reachable.
    if (!same) {
        forgetConnection();
        return false;
    }
    if (!*same)
        return false;
    const std::optional<QStringList> missing = missingColumns(query);
    return missing && missing->isEmpty();
}


// More than a question: it connects again after a loss, and prepares the schema if that has not
// been done yet.
bool PostgresRecordStore::isReady(QString* error)
{
    return connect(error);
}

// Runs on the caller's query, so the answer holds for the very connection the caller uses. No
// answer is a failure too, but told in the server's words and not as a replacement.
bool PostgresRecordStore::isStillOpenedStore(QSqlQuery& query, QString* error)
{
    const std::optional<bool> same = isSameStore(query);
    if (same && *same)
        return true;
    return fail(error, same ? replacedMessage() : describeFailure(query));
}

// Cut here because describeFailure() for plain text does not shorten; the server's further lines,
// such as DETAIL or HINT, stay out of the message.
QString PostgresRecordStore::failureText(const QString& said) const
{
    return describeFailure(firstLine(said));
}
