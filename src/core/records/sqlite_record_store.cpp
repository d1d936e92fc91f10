#include "records/sqlite_record_store.h"

#include "records/sql_statement.h"

#include "system/operating_system.h"
#include "records/hour_counts.h"
#include "records/opened_database_header.h"
#include "records/record_columns.h"
#include "records/sql_dialect.h"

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

constexpr int schemaVersion = 4;

// Version 1. Times are ISO 8601 text with their offset; julianday() reads
// them, so a time range compares instants whatever zone each row was made in.
// used_addresses holds version 1's addresses per pool; it is kept as it was.
// The statements' text is kept in the file (sqlite_master): it stays as
// version 1 wrote it.
QStringList schemaStatements()
{
    return {
        QStringLiteral("CREATE TABLE schema_info (version INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE attempts ("
                       " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " time TEXT NOT NULL, station TEXT, lane INTEGER, port TEXT, device_path TEXT, adapter_serial TEXT,"
                       " baud_rate INTEGER, address INTEGER,")
            + parameterColumnDefinitions(sqliteDialect().codeType)
            + QStringLiteral(" hardware_number INTEGER, software_version INTEGER,"
                             " configured INTEGER, file_name TEXT, file_hash TEXT, pool TEXT,"
                             " result TEXT NOT NULL CHECK (result IN ('STARTED', 'PASS', 'FAIL')),"
                             " reason_code TEXT, reason_text TEXT, duration_ms INTEGER)"),
        QStringLiteral("CREATE INDEX attempts_address ON attempts (address)"),
        QStringLiteral("CREATE INDEX attempts_time ON attempts (julianday(time))"),
        QStringLiteral("CREATE INDEX attempts_station_result ON attempts (station, result)"),
        QStringLiteral("CREATE TABLE address_pools (name TEXT PRIMARY KEY, policy TEXT NOT NULL, next_index INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE used_addresses ("
                       " pool TEXT NOT NULL, address INTEGER NOT NULL,"
                       " attempt_id INTEGER NOT NULL REFERENCES attempts (id),"
                       " PRIMARY KEY (pool, address))"),
    };
}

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

// Version 4: the stations' journals forwarded, and address leases
// (stationJournalSchemaStatements).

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

} // namespace

SqliteRecordStore::SqliteRecordStore(const QString& path, const QString& connectionName, Folder folder)
    : SqlRecordStore(sqliteDialect(), connectionName), path_(path), folder_(folder)
{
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
    hourCounts_ = HourCounts::arePresent(counts, dialect()).value_or(false);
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
    if (QSqlDatabase::contains(connectionName())) {
        database().close();
        QSqlDatabase::removeDatabase(connectionName());
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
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
        for (const QString& statement : schemaStatements()) {
            if (!run(db, statement, &problem))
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
        if (storedVersion < 4) {
            for (const QString& statement : stationJournalSchemaStatements(dialect())) {
                if (!run(db, statement, &problem))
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
    if (!HourCounts::makeWhereMissing(counts, dialect())) {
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
    if (!open_ || !stillOpened())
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

bool SqliteRecordStore::isStillOpenedStore(QSqlQuery& query, QString* error)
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
    const bool same = query.exec(QStringLiteral("SELECT store_id FROM schema_info")) && query.next()
        && query.value(0).toString() == storeId_;
    query.finish();
    if (!same) {
        setError(error, QCoreApplication::translate("RecordStore", "记录数据库 %1 已被替换或损坏（结构信息已变）：没有写入").arg(place));
        return false;
    }
    return true;
}

// A store not opened yet is not known to be replaced: only unreachable.
bool SqliteRecordStore::isStoreOpened()
{
    return !open_ || stillOpened();
}

// A store whose tables or columns are gone is not back until they are.
bool SqliteRecordStore::isReachable()
{
    if (!stillOpened() || !run(database(), QStringLiteral("SELECT 1"), nullptr))
        return false;
    const std::optional<QStringList> missing = missingColumns(nullptr);
    return missing && missing->isEmpty();
}


bool SqliteRecordStore::stillOpened()
{
    QSqlQuery query(database());
    return isStillOpenedStore(query, nullptr);
}

bool SqliteRecordStore::isReady(QString* error)
{
    return isOpen(error);
}

QString SqliteRecordStore::failureText(const QString& said) const
{
    return said;
}
