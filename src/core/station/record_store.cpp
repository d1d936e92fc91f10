/*
 * Picks the kind of record store from the text of its location. An empty location means the
 * default SQLite file, a PostgreSQL URL means the server, and other text is taken as the path of
 * an SQLite file. A PostgreSQL location that cannot be used still yields a store object, built
 * with the reason, so the caller does not get a null pointer.
 */
#include "station/record_store.h"

#include "station/postgres_record_store.h"
#include "station/sqlite_record_store.h"
#include "station/unavailable_record_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

// The shared records on a PostgreSQL server; a location it cannot take
// (a password in it) gives a store that says why.
std::unique_ptr<RecordStore> createPostgresRecordStore(const QString& location, const QString& connectionName)
{
#ifdef Q_OS_WIN
    // Both arguments are unused in this branch, which does not parse the location and answers each
    // one with the same message.
    Q_UNUSED(connectionName);
    Q_UNUSED(location);
    return std::make_unique<UnavailableRecordStore>(QCoreApplication::translate(
        "RecordStore", "Windows 版本还不能使用共享记录（PostgreSQL）：请把记录写入 SQLite 文件（--records 文件.sqlite）"));
#else
    QString error;
    const std::optional<PostgresLocation> server = PostgresLocation::parse(location, &error);
    // parse has filled error whenever it returns no value, so the store is given a reason to show.
    if (!server)
        return std::make_unique<UnavailableRecordStore>(error);
    return std::make_unique<PostgresRecordStore>(*server, connectionName);
#endif
}

} // namespace

bool isPostgresLocation(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString defaultRecordsPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("carrier-config/station-records.sqlite"));
}

std::unique_ptr<RecordStore> createRecordStore(const QString& location, const QString& connectionName)
{
    // Only the default path is opened with Folder::Create, since its carrier-config folder may not
    // exist yet on a new machine; a path the user gave is passed on without that option.
    if (location.isEmpty())
        return std::make_unique<SqliteRecordStore>(defaultRecordsPath(), connectionName,
                                                   SqliteRecordStore::Folder::Create);
    if (isPostgresLocation(location))
        return createPostgresRecordStore(location, connectionName);
    return std::make_unique<SqliteRecordStore>(location, connectionName);
}
