#include "station/record_store.h"

#include "station/sqlite_record_store.h"
#include "station/unavailable_record_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

// The shared records on a PostgreSQL server. The one place that knows
// which class serves them; until it is built in, the station says so.
std::unique_ptr<RecordStore> createPostgresRecordStore(const QString& location, const QString& connectionName)
{
    Q_UNUSED(location);
    Q_UNUSED(connectionName);
    return std::make_unique<UnavailableRecordStore>(QCoreApplication::translate(
        "RecordStore", "本程序没有编译 PostgreSQL 记录数据库支持，请使用 SQLite 记录文件"));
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
    if (location.isEmpty())
        return std::make_unique<SqliteRecordStore>(defaultRecordsPath(), connectionName,
                                                   SqliteRecordStore::Folder::Create);
    if (isPostgresLocation(location))
        return createPostgresRecordStore(location, connectionName);
    return std::make_unique<SqliteRecordStore>(location, connectionName);
}
