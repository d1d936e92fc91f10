#include "records/sqlite_record_store.h"

#include "ini/machine_folder.h"
#include "records/hour_counts.h"
#include "records/opened_database_header.h"
#include "records/record_columns.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

namespace {

constexpr int schemaVersion = 3;

// Version 1. Times are ISO 8601 text with their offset; julianday() reads
// them, so a time range compares instants whatever zone each row was made in.
// used_addresses holds version 1's addresses per pool; it is kept as it was.
const char* const schemaStatements[] = {
    "CREATE TABLE schema_info (version INTEGER NOT NULL)",
    "CREATE TABLE attempts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time TEXT NOT NULL, station TEXT, lane INTEGER, port TEXT, device_path TEXT, adapter_serial TEXT,"
    " baud_rate INTEGER, address INTEGER,"
    " type_code INTEGER, length_code INTEGER, line_baud_code INTEGER, serial_baud_code INTEGER,"
    " frequency_code INTEGER, read_address INTEGER, hardware_number INTEGER, software_version INTEGER,"
    " configured INTEGER, file_name TEXT, file_hash TEXT, pool TEXT,"
    " result TEXT NOT NULL CHECK (result IN ('STARTED', 'PASS', 'FAIL')),"
    " reason_code TEXT, reason_text TEXT, duration_ms INTEGER)",
    "CREATE INDEX attempts_address ON attempts (address)",
    "CREATE INDEX attempts_time ON attempts (julianday(time))",
    "CREATE INDEX attempts_station_result ON attempts (station, result)",
    "CREATE TABLE address_pools (name TEXT PRIMARY KEY, policy TEXT NOT NULL, next_index INTEGER NOT NULL)",
    "CREATE TABLE used_addresses ("
    " pool TEXT NOT NULL, address INTEGER NOT NULL,"
    " attempt_id INTEGER NOT NULL REFERENCES attempts (id),"
    " PRIMARY KEY (pool, address))",
};

// Version 2: one address space per store (or per named space in it). Every
// address an attempt of version 1 took, in whatever pool, is used; where two
// attempts took one, the first holds it and both stay in the records.
const char* const versionTwoStatements[] = {
    "ALTER TABLE attempts ADD COLUMN address_space TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE schema_info ADD COLUMN store_id TEXT",
    "CREATE TABLE taken_addresses ("
    " address_space TEXT NOT NULL, address INTEGER NOT NULL,"
    " attempt_id INTEGER NOT NULL REFERENCES attempts (id),"
    " PRIMARY KEY (address_space, address))",
    "INSERT INTO taken_addresses (address_space, address, attempt_id)"
    " SELECT '', address, MIN(id) FROM attempts WHERE address IS NOT NULL GROUP BY address",
    "CREATE INDEX attempts_space_address ON attempts (address_space, address)",
};

// Version 1 looked at as version 2 shows it, without changing the file:
// views of the one connection (temp, found before the file's own tables).
const char* const versionTwoViews[] = {
    "CREATE TEMP VIEW attempts AS SELECT *, '' AS address_space FROM main.attempts",
    "CREATE TEMP VIEW schema_info AS SELECT version, NULL AS store_id FROM main.schema_info",
    "CREATE TEMP VIEW taken_addresses AS SELECT '' AS address_space, address, MIN(id) AS attempt_id"
    " FROM main.attempts WHERE address IS NOT NULL GROUP BY address",
};

// Version 3 adds the attempts counted per hour (records/hour_counts.h),
// made from the rows there are whenever they are missing, and a station's
// attempts by time, so that its newest are found without sorting them all.
const char* const versionThreeStatements[] = {
    "CREATE INDEX IF NOT EXISTS attempts_station_time ON attempts (station, julianday(time))",
};

// The first bytes of every SQLite database file.
const QByteArray sqliteHeader("SQLite format 3\0", 16);

// SQLite's own code for a file that is no database.
constexpr int sqliteNotADatabase = 26;
constexpr int sqliteBusy = 5;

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

// Runs a statement already prepared and bound; the database's message when it fails.
bool run(QSqlQuery& query, QString* error)
{
    if (query.exec())
        return true;
    setError(error, databaseMessage(query.lastError()));
    return false;
}

bool run(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    setError(error, databaseMessage(query.lastError()));
    return false;
}

// BEGIN IMMEDIATE takes the write lock at once (waiting for another writer
// through the busy timeout), so a transaction that reads, then writes, never
// fails half way for a writer that came between. Rolled back unless committed.
class ImmediateTransaction {
public:
    explicit ImmediateTransaction(QSqlDatabase db) : db_(std::move(db)) {}
    ~ImmediateTransaction()
    {
        if (active_)
            run(db_, QStringLiteral("ROLLBACK"), nullptr);
    }
    ImmediateTransaction(const ImmediateTransaction&) = delete;
    ImmediateTransaction& operator=(const ImmediateTransaction&) = delete;

    bool begin(QString* error)
    {
        active_ = run(db_, QStringLiteral("BEGIN IMMEDIATE"), error);
        return active_;
    }
    bool commit(QString* error)
    {
        if (!run(db_, QStringLiteral("COMMIT"), error))
            return false;
        active_ = false;
        return true;
    }

private:
    QSqlDatabase db_;
    bool active_ = false;
};

QString placeholders(int count)
{
    QStringList marks;
    for (int n = 0; n < count; ++n)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The attempt inserted whole; its id, 0 on failure.
qint64 insertAttempt(QSqlDatabase db, const StationRecord& record, QString* error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO attempts (%1) VALUES (%2)")
                      .arg(recordColumnNames().join(QStringLiteral(", ")), placeholders(recordColumnNames().size())));
    for (const QVariant& value : recordColumnValues(record))
        query.addBindValue(value);
    if (!run(query, error))
        return 0;
    return query.lastInsertId().toLongLong();
}

// The pool's next index; the pool is made from the policy on first use.
std::optional<qint64> poolIndex(QSqlDatabase db, const QString& pool, const AddressPolicy& policy, QString* error)
{
    QSqlQuery select(db);
    select.prepare(QStringLiteral("SELECT next_index FROM address_pools WHERE name = ?"));
    select.addBindValue(pool);
    if (!run(select, error))
        return std::nullopt;
    if (select.next())
        return select.value(0).toLongLong();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO address_pools (name, policy, next_index) VALUES (?, ?, 0)"));
    insert.addBindValue(pool);
    insert.addBindValue(policy.poolPolicy());
    if (!run(insert, error))
        return std::nullopt;
    return 0;
}

// Qt SQL binds a null QString as NULL; the store's own space is ''.
QString spaceValue(const QString& space)
{
    return space.isNull() ? QString::fromLatin1("") : space;
}

// Whether the address is used in the space; nothing on failure.
std::optional<bool> isUsed(QSqlDatabase db, const QString& space, quint16 address, QString* error)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM taken_addresses WHERE address_space = ? AND address = ?"));
    query.addBindValue(spaceValue(space));
    query.addBindValue(int(address));
    if (!run(query, error))
        return std::nullopt;
    return query.next();
}

// The attempt that took the address in the space; nothing when none did or on failure.
std::optional<StationRecord> attemptOfAddress(QSqlDatabase db, const QString& space, quint16 address, QString* error)
{
    QSqlQuery query(db);
    QStringList columns;
    for (const QString& name : recordColumnNames())
        columns << QStringLiteral("a.%1 AS %1").arg(name);
    query.prepare(QStringLiteral("SELECT a.id AS id, %1 FROM taken_addresses t JOIN attempts a ON a.id = t.attempt_id"
                                 " WHERE t.address_space = ? AND t.address = ?")
                      .arg(columns.join(QStringLiteral(", "))));
    query.addBindValue(spaceValue(space));
    query.addBindValue(int(address));
    if (!run(query, error) || !query.next())
        return std::nullopt;
    return recordOfRow(query.record());
}

struct NextAddress {
    bool failed = false;            // the database said no: see the error
    std::optional<quint16> address; // nothing: the policy has no free address left
    qint64 index = 0;               // the address's index in the policy
};

// The first address from the index on that no attempt in the space took,
// whichever policy, file or station took it.
NextAddress nextFreeAddress(QSqlDatabase db, const QString& space, const AddressPolicy& policy, qint64 index,
                            QString* error)
{
    NextAddress next;
    for (next.index = index;; ++next.index) {
        next.address = policy.addressAt(next.index);
        if (!next.address)
            return next;
        const std::optional<bool> used = isUsed(db, space, *next.address, error);
        if (!used) {
            next.failed = true;
            return next;
        }
        if (!*used)
            return next;
    }
}

// The tables of the file, SQLite's own bookkeeping left out; nothing on failure.
std::optional<QStringList> storeTables(QSqlDatabase db, QString* problem)
{
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        setError(problem, databaseMessage(tables.lastError()));
        return std::nullopt;
    }
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    names.removeAll(QStringLiteral("sqlite_sequence"));
    return names;
}

// The structure version schema_info holds, a whole number from 1 to this
// program's; nothing, with the person's message, when it is missing, not
// one this program knows ('abc', 0: the file is damaged) or newer.
std::optional<int> storedSchemaVersion(QSqlDatabase db, const QString& place, QString* error)
{
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("SELECT MAX(version), typeof(MAX(version)) FROM schema_info")) || !version.next()) {
        setError(error, QCoreApplication::translate("RecordStore", "无法准备记录数据库 %1：%2")
                            .arg(place, databaseMessage(version.lastError())));
        return std::nullopt;
    }
    const QVariant found = version.value(0);
    const bool whole = version.value(1).toString() == QLatin1String("integer");
    version.finish();
    if (found.isNull()) {
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 已损坏：缺少结构版本号").arg(place));
        return std::nullopt;
    }
    if (!whole || found.toLongLong() < 1) {
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 的结构版本“%2”无法识别：它已损坏或不是本程序的记录（没有做任何更改），请恢复备份或选择另一个数据库")
                            .arg(place, found.toString()));
        return std::nullopt;
    }
    if (found.toLongLong() > schemaVersion) {
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 的结构版本为 %2，比本程序支持的版本 %3 新：请使用新版本的程序")
                            .arg(place)
                            .arg(found.toLongLong())
                            .arg(schemaVersion));
        return std::nullopt;
    }
    return int(found.toLongLong());
}

AddressClaim unavailable(const QString& error)
{
    AddressClaim claim;
    claim.outcome = AddressClaim::Outcome::Unavailable;
    claim.error = error;
    return claim;
}

} // namespace

SqliteRecordStore::SqliteRecordStore(const QString& path, const QString& connectionName, Folder folder)
    : path_(path), connectionName_(connectionName), folder_(folder)
{
}

SqliteRecordStore::~SqliteRecordStore()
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

QSqlDatabase SqliteRecordStore::database() const
{
    return QSqlDatabase::database(connectionName_, false);
}

bool SqliteRecordStore::open(QString* error)
{
    created_ = false;
    open_ = checkPlace(error) && makeMachineFile(error) && connect(error) && prepareSchema(error);
    if (open_)
        identity_ = FileIdentity::of(path_);
    return open_;
}

// What SQLite would only say as "unable to open database file", told in
// terms of the folder and file the person chose.
bool SqliteRecordStore::checkPlace(QString* error) const
{
    const QFileInfo file(path_);
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (folder_ == Folder::MustExist) {
            setError(error, QCoreApplication::translate("RecordStore", "记录数据库的文件夹 %1 不存在")
                                .arg(QDir::toNativeSeparators(folder)));
            return false;
        }
        const bool made = folder_ == Folder::MachineDefault ? makeMachineDataFolder(folder) : QDir().mkpath(folder);
        if (!made) {
            setError(error, QCoreApplication::translate("RecordStore", "本机的记录数据库文件夹 %1 不存在且无法创建：请安装软件包，或由管理员创建它并允许串口用户组写入（见 README），或用 --records 选择另一个文件")
                                .arg(QDir::toNativeSeparators(folder)));
            return false;
        }
    }
    if (file.exists() && !file.isFile()) {
        setError(error, QCoreApplication::translate("RecordStore", "%1 不是文件，不能用作记录数据库")
                            .arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    if (file.exists() && !file.isWritable()) {
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 是只读的：工位无法记录，请选择可写入的文件")
                            .arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    // The journal lives beside the database, so the folder must take new files.
    if (!QFileInfo(folder).isWritable()) {
        setError(error, QCoreApplication::translate("RecordStore", "文件夹 %1 不可写入：记录数据库需要在其中写入文件，请选择可写入的位置")
                            .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    return true;
}

// The machine's file is written by every operator account: made here
// writable by the folder's group (SQLite gives its journal files the
// database's permissions), before SQLite makes it with this user's alone.
// It is made under a name of its own and then put in place, so no
// descriptor of ours is ever open on a file that SQLite (another lane's
// store, in this process) may already have open.
bool SqliteRecordStore::makeMachineFile(QString* error) const
{
    if (folder_ != Folder::MachineDefault || QFileInfo::exists(path_))
        return true;
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::WriteGroup | QFileDevice::ReadOther;
    const QString making = path_ + QStringLiteral(".%1.new").arg(QUuid::createUuid().toString(QUuid::Id128));
    QString problem;
    {
        QFile file(making);
        // The permissions are set again: the process's umask takes the group's away.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, shared))
            file.setPermissions(shared);
        else
            problem = file.errorString();
    }
    if (problem.isEmpty()) {
        // rename never replaces: another station making it at the same moment keeps its own.
        QFile made(making);
        if (!made.rename(path_) && !QFileInfo::exists(path_))
            problem = made.errorString();
        QFile::remove(making);
    }
    if (QFileInfo::exists(path_))
        return true;
    setError(error, QCoreApplication::translate("RecordStore", "无法创建记录数据库 %1：%2")
                        .arg(QDir::toNativeSeparators(path_), problem));
    return false;
}

// Looking never writes: no schema is made or brought up to date, and the
// file is only looked at from outside (stat) until SQLite opens it, so
// that no descriptor of ours ever closes on SQLite's locks.
bool SqliteRecordStore::openForReading(QString* error)
{
    created_ = false;
    open_ = false;
    hourCounts_ = false;
    const QFileInfo file(path_);
    const QString place = QDir::toNativeSeparators(path_);
    if (file.isDir()) {
        setError(error, QCoreApplication::translate("RecordStore", "%1 是一个文件夹，不是记录数据库文件").arg(place));
        return false;
    }
    if (!file.exists()) {
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 还不存在：还没有记录").arg(place));
        return false;
    }
    if (!file.isFile()) {
        setError(error, QCoreApplication::translate("RecordStore", "%1 不是文件，不能用作记录数据库").arg(place));
        return false;
    }
    // A station making the file writes its first pages into the log beside it.
    if (file.size() == 0 && !QFileInfo::exists(path_ + QStringLiteral("-wal"))) {
        setError(error, emptyStoreText(place));
        return false;
    }
    const bool mayWrite = file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
    QString problem;
    open_ = connect(error, mayWrite ? Access::Look : Access::ReadOnly) && checkReadable(error);
    // From here, whatever asks for a change, this connection makes none.
    if (open_ && !run(database(), QStringLiteral("PRAGMA query_only = ON"), &problem)) {
        setError(error, QCoreApplication::translate("RecordStore", "无法打开记录数据库 %1：%2").arg(place, problem));
        open_ = false;
    }
    if (open_)
        identity_ = FileIdentity::of(path_);
    return open_;
}

bool SqliteRecordStore::checkReadable(QString* error)
{
    QSqlDatabase db = database();
    const QString place = QDir::toNativeSeparators(path_);
    QString problem;
    const std::optional<QStringList> names = storeTables(db, &problem);
    if (!names) {
        setError(error, QCoreApplication::translate("RecordStore", "无法打开记录数据库 %1：%2").arg(place, problem));
        return false;
    }
    if (names->isEmpty()) {
        setError(error, emptyStoreText(place));
        return false;
    }
    if (!names->contains(QStringLiteral("schema_info"))) {
        for (const QString& name : *names) {
            if (requiredRecordColumns().contains(name))
                return checkStructure(error); // names what is gone
        }
        setError(error, QCoreApplication::translate("RecordStore", "%1 是其他程序的数据库（没有工位记录的结构信息），请另选一个文件").arg(place));
        return false;
    }
    const std::optional<int> version = storedSchemaVersion(db, place, error);
    if (!version)
        return false;
    if (*version < 2) {
        for (const char* statement : versionTwoViews) {
            if (!run(db, QString::fromLatin1(statement), &problem)) {
                setError(error, QCoreApplication::translate("RecordStore", "无法打开记录数据库 %1：%2").arg(place, problem));
                return false;
            }
        }
    }
    if (!checkStructure(error))
        return false;
    QSqlQuery counts(db);
    hourCounts_ = HourCounts::arePresent(counts, HourCounts::Dialect::Sqlite).value_or(false);
    QSqlQuery id(db);
    if (id.exec(QStringLiteral("SELECT store_id FROM schema_info")) && id.next())
        storeId_ = id.value(0).toString();
    return true;
}

bool SqliteRecordStore::connect(QString* error, Access access)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        setError(error,
                 QCoreApplication::translate("RecordStore", "缺少 Qt 的 SQLite 驱动（Debian 软件包 libqt6sql6-sqlite），无法打开记录数据库"));
        return false;
    }
    // Opened again after a failure: the earlier connection goes first.
    if (QSqlDatabase::contains(connectionName_)) {
        database().close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path_);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    const bool readOnly = access == Access::ReadOnly;
    if (readOnly) {
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        // Without a write-ahead log beside it no station is writing the file:
        // read it as it lies, since a reader who may not write could not make
        // the shared memory file a logged database needs.
        if (!QFileInfo::exists(path_ + QStringLiteral("-wal"))) {
            options += QStringLiteral(";QSQLITE_OPEN_URI");
            db.setDatabaseName(QUrl::fromLocalFile(path_).toString(QUrl::FullyEncoded)
                               + QStringLiteral("?mode=ro&immutable=1"));
        }
    }
    db.setConnectOptions(options);
    const QString cannotOpen = QCoreApplication::translate("RecordStore", "无法打开记录数据库 %1：%2");
    if (!db.open()) {
        setError(error, cannotOpen.arg(QDir::toNativeSeparators(path_), databaseMessage(db.lastError())));
        return false;
    }
    // The first statement is the first to read the file. While another
    // station makes a new file, switching it to the write-ahead log can be
    // refused at once, without the busy timeout: wait for it here.
    QSqlQuery journal(db);
    QElapsedTimer waited;
    waited.start();
    // Only the station sets the journal: looking leaves the file as it is.
    const QString first = access == Access::Write ? QStringLiteral("PRAGMA journal_mode = WAL")
                                                  : QStringLiteral("PRAGMA schema_version");
    bool journalSet = journal.exec(first);
    while (!journalSet && journal.lastError().nativeErrorCode().toInt() == sqliteBusy && waited.elapsed() < busyTimeoutMs) {
        QThread::msleep(20);
        journalSet = journal.exec(first);
    }
    if (!journalSet) {
        const QSqlError failure = journal.lastError();
        if (failure.nativeErrorCode().toInt() == sqliteNotADatabase)
            setError(error, QCoreApplication::translate("RecordStore", "%1 不是 SQLite 数据库文件，不能用作记录数据库")
                                .arg(QDir::toNativeSeparators(path_)));
        else
            setError(error, cannotOpen.arg(QDir::toNativeSeparators(path_), databaseMessage(failure)));
        return false;
    }
    journal.finish();
    // FULL: each commit reaches the disk before it returns, so a power cut
    // keeps every row (and every address) that was reported committed.
    QString problem;
    if (!run(db, QStringLiteral("PRAGMA synchronous = FULL"), &problem)
        || !run(db, QStringLiteral("PRAGMA foreign_keys = ON"), &problem)) {
        setError(error, cannotOpen.arg(QDir::toNativeSeparators(path_), problem));
        return false;
    }
    return true;
}

// Creates the tables on first use (all in one transaction, so a second
// station opening the same new file waits and then finds them made), brings
// version 1 up to date, and refuses a file of a newer version, of another
// program, or one whose tables or columns are gone.
bool SqliteRecordStore::prepareSchema(QString* error)
{
    QSqlDatabase db = database();
    const QString place = QDir::toNativeSeparators(path_);
    QString problem;
    auto fail = [&]() {
        setError(error, QCoreApplication::translate("RecordStore", "无法准备记录数据库 %1：%2").arg(place, problem));
        return false;
    };
    ImmediateTransaction transaction(db);
    if (!transaction.begin(&problem))
        return fail();
    const std::optional<QStringList> tables = storeTables(db, &problem);
    if (!tables)
        return fail();
    const QStringList& names = *tables;

    bool upgrade = false;
    int storedVersion = 1;
    if (!names.contains(QStringLiteral("schema_info"))) {
        for (const QString& name : names) {
            if (requiredRecordColumns().contains(name))
                return checkStructure(error); // names what is gone
        }
        if (!names.isEmpty()) {
            setError(error, QCoreApplication::translate("RecordStore", "%1 是其他程序的数据库（没有工位记录的结构信息），请另选一个文件").arg(place));
            return false;
        }
        for (const char* statement : schemaStatements) {
            if (!run(db, QString::fromLatin1(statement), &problem))
                return fail();
        }
        if (!run(db, QStringLiteral("INSERT INTO schema_info (version) VALUES (1)"), &problem))
            return fail();
        created_ = true;
        upgrade = true;
    } else {
        const std::optional<int> found = storedSchemaVersion(db, place, error);
        if (!found)
            return false;
        storedVersion = *found;
        upgrade = storedVersion < schemaVersion;
    }
    if (upgrade) {
        if (storedVersion < 2) {
            for (const char* statement : versionTwoStatements) {
                if (!run(db, QString::fromLatin1(statement), &problem))
                    return fail();
            }
        }
        if (storedVersion < 3) {
            for (const char* statement : versionThreeStatements) {
                if (!run(db, QString::fromLatin1(statement), &problem))
                    return fail();
            }
        }
        // The store keeps its id: a station still writing it goes on.
        QSqlQuery mark(db);
        mark.prepare(QStringLiteral("UPDATE schema_info SET version = ?, store_id = coalesce(store_id, ?)"));
        mark.addBindValue(schemaVersion);
        mark.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (!run(mark, &problem))
            return fail();
    }
    if (!checkStructure(error))
        return false;
    QSqlQuery counts(db);
    if (!HourCounts::makeWhereMissing(counts, HourCounts::Dialect::Sqlite)) {
        problem = databaseMessage(counts.lastError());
        return fail();
    }
    hourCounts_ = true;
    QSqlQuery id(db);
    if (!id.exec(QStringLiteral("SELECT store_id FROM schema_info")) || !id.next()) {
        problem = databaseMessage(id.lastError());
        return fail();
    }
    storeId_ = id.value(0).toString();
    id.finish();
    if (!transaction.commit(&problem))
        return fail();
    return true;
}

std::optional<QStringList> SqliteRecordStore::missingColumns(QString* problem)
{
    QSqlDatabase db = database();
    QMap<QString, QStringList> found;
    const QMap<QString, QStringList>& required = requiredRecordColumns();
    for (auto table = required.begin(); table != required.end(); ++table) {
        QSqlQuery columns(db);
        if (!columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table.key()))) {
            setError(problem, databaseMessage(columns.lastError()));
            return std::nullopt;
        }
        while (columns.next())
            found[table.key()] << columns.value(1).toString();
    }
    return missingRecordColumns(found);
}

// Every table and column the store needs, or a message naming what is gone.
bool SqliteRecordStore::checkStructure(QString* error)
{
    QString problem;
    const std::optional<QStringList> missing = missingColumns(&problem);
    if (!missing) {
        setError(error, QCoreApplication::translate("RecordStore", "无法准备记录数据库 %1：%2")
                            .arg(QDir::toNativeSeparators(path_), problem));
        return false;
    }
    if (missing->isEmpty())
        return true;
    setError(error, damagedText(*missing));
    return false;
}

QString SqliteRecordStore::damagedText(const QStringList& missing) const
{
    return QCoreApplication::translate("RecordStore", "记录数据库 %1 的结构已损坏，缺少 %2：没有写入任何内容，请恢复备份或选择另一个数据库")
        .arg(QDir::toNativeSeparators(path_), missing.join(QStringLiteral(", ")));
}

// Tables or columns gone under a running station make every statement fail
// in SQLite's words for it ("Parameter count mismatch"): named instead.
QString SqliteRecordStore::explainedFailure(const QString& said)
{
    if (!open_ || !isStillOpenedStore(nullptr))
        return said;
    const std::optional<QStringList> missing = missingColumns(nullptr);
    return missing && !missing->isEmpty() ? damagedText(*missing) : said;
}

bool SqliteRecordStore::isOpen(QString* error) const
{
    if (!open_)
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 尚未打开")
                            .arg(QDir::toNativeSeparators(path_)));
    return open_;
}

bool SqliteRecordStore::isStillOpenedStore(QString* error)
{
    if (!isOpen(error))
        return false;
    const QString place = QDir::toNativeSeparators(path_);
    const std::optional<FileIdentity> now = FileIdentity::of(path_);
    if (!now) {
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 已被删除：没有写入").arg(place));
        return false;
    }
    if (!identity_ || *now != *identity_) {
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 已被另一个文件替换：没有写入").arg(place));
        return false;
    }
    if (openedDatabaseHeader(database(), path_, sqliteHeader.size()) != sqliteHeader) {
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 已被覆盖，不再是 SQLite 数据库：没有写入").arg(place));
        return false;
    }
    QSqlQuery id(database());
    if (!id.exec(QStringLiteral("SELECT store_id FROM schema_info")) || !id.next()
        || id.value(0).toString() != storeId_) {
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 已被替换或损坏（结构信息已变）：没有写入").arg(place));
        return false;
    }
    return true;
}

// A store not opened yet is not known to be replaced: only unreachable.
bool SqliteRecordStore::isStoreOpened()
{
    return !open_ || isStillOpenedStore(nullptr);
}

// A store whose tables or columns are gone is not back until they are.
bool SqliteRecordStore::isReachable()
{
    if (!isStillOpenedStore(nullptr) || !run(database(), QStringLiteral("SELECT 1"), nullptr))
        return false;
    const std::optional<QStringList> missing = missingColumns(nullptr);
    return missing && missing->isEmpty();
}

AddressClaim SqliteRecordStore::claimAddress(const StationRecord& attempt, const AddressPolicy& policy,
                                             std::optional<quint16> typedAddress)
{
    AddressClaim claim = claimInTransaction(attempt, policy, typedAddress);
    if (claim.outcome == AddressClaim::Outcome::Unavailable)
        claim.error = explainedFailure(claim.error);
    return claim;
}

qint64 SqliteRecordStore::insertRecord(const StationRecord& record, QString* error)
{
    QString said;
    const qint64 id = insertInTransaction(record, &said);
    if (id == 0)
        setError(error, explainedFailure(said));
    return id;
}

bool SqliteRecordStore::finishRecord(const StationRecord& record, QString* error)
{
    QString said;
    if (finishInTransaction(record, &said))
        return true;
    setError(error, explainedFailure(said));
    return false;
}

AddressClaim SqliteRecordStore::claimInTransaction(const StationRecord& attempt, const AddressPolicy& policy,
                                                   std::optional<quint16> typedAddress)
{
    QString error;
    if (!isOpen(&error))
        return unavailable(error);
    StationRecord row = attempt;
    row.pool = policy.poolPolicy();
    row.result = StationRecord::Result::Started;
    row.addressSpace = spaceValue(row.addressSpace);
    const QString& space = row.addressSpace;
    const QString pool = policy.poolName(space);

    QSqlDatabase db = database();
    ImmediateTransaction transaction(db);
    if (!transaction.begin(&error) || !isStillOpenedStore(&error))
        return unavailable(error);
    const std::optional<qint64> index = poolIndex(db, pool, policy, &error);
    if (!index)
        return unavailable(error);

    AddressClaim claim;
    qint64 takenIndex = *index;
    if (policy.kind == AddressPolicy::Kind::PerUnit) {
        if (!typedAddress)
            return unavailable(QCoreApplication::translate("RecordStore", "没有输入本模块的地址"));
        const std::optional<bool> used = isUsed(db, space, *typedAddress, &error);
        if (!used)
            return unavailable(error);
        claim.address = *typedAddress;
        if (*used) {
            claim.earlier = attemptOfAddress(db, space, *typedAddress, &error);
            claim.outcome = AddressClaim::Outcome::AlreadyUsed;
            return claim;
        }
    } else {
        const NextAddress next = nextFreeAddress(db, space, policy, *index, &error);
        if (next.failed)
            return unavailable(error);
        if (!next.address) {
            claim.outcome = AddressClaim::Outcome::Exhausted;
            return claim;
        }
        claim.address = *next.address;
        takenIndex = next.index;
    }

    row.address = claim.address;
    claim.recordId = insertAttempt(db, row, &error);
    if (claim.recordId == 0)
        return unavailable(error);
    QSqlQuery use(db);
    use.prepare(QStringLiteral("INSERT INTO taken_addresses (address_space, address, attempt_id) VALUES (?, ?, ?)"));
    use.addBindValue(space);
    use.addBindValue(int(claim.address));
    use.addBindValue(claim.recordId);
    QSqlQuery advance(db);
    advance.prepare(QStringLiteral("UPDATE address_pools SET next_index = ? WHERE name = ?"));
    advance.addBindValue(takenIndex + 1);
    advance.addBindValue(pool);
    if (!run(use, &error) || !run(advance, &error) || !transaction.commit(&error))
        return unavailable(error);
    claim.outcome = AddressClaim::Outcome::Taken;
    return claim;
}

qint64 SqliteRecordStore::insertInTransaction(const StationRecord& record, QString* error)
{
    if (!isOpen(error))
        return 0;
    QSqlDatabase db = database();
    ImmediateTransaction transaction(db);
    if (!transaction.begin(error) || !isStillOpenedStore(error))
        return 0;
    const qint64 id = insertAttempt(db, record, error);
    if (id == 0 || !transaction.commit(error))
        return 0;
    return id;
}

bool SqliteRecordStore::finishInTransaction(const StationRecord& record, QString* error)
{
    if (!isOpen(error))
        return false;
    // The address, pool and space stay as taken: they belong to taken_addresses.
    QStringList assignments;
    QVariantList values;
    const QVariantList all = recordColumnValues(record);
    for (int n = 0; n < recordColumnNames().size(); ++n) {
        const QString& name = recordColumnNames().at(n);
        if (name == QLatin1String("address") || name == QLatin1String("pool") || name == QLatin1String("address_space"))
            continue;
        assignments << name + QStringLiteral(" = ?");
        values << all.at(n);
    }
    QSqlDatabase db = database();
    ImmediateTransaction transaction(db);
    if (!transaction.begin(error) || !isStillOpenedStore(error))
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE attempts SET %1 WHERE id = ? AND result = 'STARTED'")
                      .arg(assignments.join(QStringLiteral(", "))));
    for (const QVariant& value : values)
        query.addBindValue(value);
    query.addBindValue(record.id);
    if (!run(query, error))
        return false;
    if (query.numRowsAffected() == 1)
        return transaction.commit(error);
    // A caller that retries after a failure it could not tell from a lost
    // reply finds its own outcome there: done, not an error.
    QSqlQuery stored(db);
    stored.prepare(QStringLiteral("SELECT result FROM attempts WHERE id = ?"));
    stored.addBindValue(record.id);
    if (!run(stored, error))
        return false;
    if (stored.next() && stored.value(0).toString() == resultCode(record.result))
        return true;
    setError(error, QCoreApplication::translate("RecordStore", "记录 %1 不存在或已经有另一个结果").arg(record.id));
    return false;
}

int SqliteRecordStore::closeInterrupted(const QString& station, QString* error, QList<quint16>* addresses)
{
    if (!isOpen(error))
        return -1;
    QSqlDatabase db = database();
    ImmediateTransaction transaction(db);
    if (!transaction.begin(error) || !isStillOpenedStore(error))
        return -1;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE attempts SET result = 'FAIL', reason_code = ?, reason_text = ?"
                                 " WHERE station = ? AND result = 'STARTED' RETURNING address"));
    query.addBindValue(reasonCode(StationReason::Interrupted));
    query.addBindValue(reasonText(StationReason::Interrupted));
    query.addBindValue(station);
    if (!run(query, error))
        return -1;
    int closed = 0;
    QList<quint16> taken;
    for (; query.next(); ++closed) {
        if (!query.value(0).isNull())
            taken.append(quint16(query.value(0).toUInt()));
    }
    query.finish(); // SQLite ends the statement only once its rows are read
    if (!transaction.commit(error))
        return -1;
    if (addresses)
        *addresses = taken;
    return closed;
}

std::optional<quint16> SqliteRecordStore::peekNextAddress(const AddressPolicy& policy, const QString& addressSpace)
{
    if (!open_ || policy.kind == AddressPolicy::Kind::PerUnit)
        return std::nullopt;
    QSqlDatabase db = database();
    QSqlQuery select(db);
    select.prepare(QStringLiteral("SELECT next_index FROM address_pools WHERE name = ?"));
    select.addBindValue(policy.poolName(addressSpace));
    if (!run(select, nullptr))
        return std::nullopt;
    const qint64 index = select.next() ? select.value(0).toLongLong() : 0;
    select.finish();
    const NextAddress next = nextFreeAddress(db, addressSpace, policy, index, nullptr);
    return next.failed ? std::nullopt : next.address;
}

std::optional<QSet<quint16>> SqliteRecordStore::usedAddresses(const QString& addressSpace, QString* error)
{
    if (!isOpen(error))
        return std::nullopt;
    QSqlQuery select(database());
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("SELECT address FROM taken_addresses WHERE address_space = ?"));
    select.addBindValue(spaceValue(addressSpace));
    if (!run(select, error))
        return std::nullopt;
    QSet<quint16> used;
    while (select.next())
        used.insert(quint16(select.value(0).toUInt()));
    return used;
}

QList<StationRecord> SqliteRecordStore::reusedAddresses(QString* error)
{
    if (!isOpen(error))
        return {};
    QSqlQuery select(database());
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("SELECT id, %1 FROM attempts a WHERE address IS NOT NULL AND EXISTS"
                                  " (SELECT 1 FROM attempts b WHERE b.address = a.address"
                                  " AND b.address_space = a.address_space AND b.id <> a.id)"
                                  " ORDER BY address_space, address, julianday(time), id")
                      .arg(recordColumnNames().join(QStringLiteral(", "))));
    if (!run(select, error))
        return {};
    return recordsOfQuery(select, error);
}

QList<StationRecord> SqliteRecordStore::records(const RecordQuery& query, QString* error)
{
    if (!isOpen(error))
        return {};
    QStringList conditions;
    QVariantList values;
    if (query.address) {
        conditions << QStringLiteral("address = ?");
        values << int(*query.address);
    }
    if (query.from) {
        conditions << QStringLiteral("julianday(time) >= julianday(?)");
        values << recordTimeText(*query.from);
    }
    if (query.to) {
        conditions << QStringLiteral("julianday(time) < julianday(?)");
        values << recordTimeText(*query.to);
    }
    if (!query.station.isEmpty()) {
        conditions << QStringLiteral("station = ?");
        values << query.station;
    }
    if (query.addressSpace) {
        conditions << QStringLiteral("address_space = ?");
        values << spaceValue(*query.addressSpace);
    }
    QString sql = QStringLiteral("SELECT id, %1 FROM attempts").arg(recordColumnNames().join(QStringLiteral(", ")));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY id");

    QSqlQuery select(database());
    select.setForwardOnly(true);
    select.prepare(sql);
    for (const QVariant& value : values)
        select.addBindValue(value);
    if (!run(select, error))
        return {};
    return recordsOfQuery(select, error);
}
