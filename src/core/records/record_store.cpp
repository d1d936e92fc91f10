/*
 * Chooses the kind of store from the text of a location and holds what the stores share: the
 * messages for empty and older stores, and the check for missing tables and columns. An empty
 * location means the default SQLite file, one with a PostgreSQL scheme a server, and other text
 * the path of an SQLite file. createRecordStore and shownRecordsLocation both decide this way, so
 * a change to the rule in one must be made in the other.
 */
#include "records/record_store.h"

#include "system/operating_system.h"
#include "records/postgres_record_store.h"
#include "records/record_columns.h"
#include "records/sqlite_record_store.h"
#include "records/unavailable_record_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The shared records on a PostgreSQL server; a location it cannot take
// (a password in it) gives a store that says why.
std::unique_ptr<RecordStore> createPostgresRecordStore(const QString& location, const QString& connectionName)
{
    QString error;
    const std::optional<PostgresLocation> server = PostgresLocation::parse(location, &error);
    // The reason travels inside a store object, so createRecordStore returns a store even for a
    // location that does not parse.
    if (!server)
        return std::make_unique<UnavailableRecordStore>(error);
    return std::make_unique<PostgresRecordStore>(*server, connectionName);
}

} // namespace

bool isPostgresLocation(const QString& location)
{
    // Only the scheme is looked at, so a malformed server address gets its parse error instead of
    // becoming a file name.
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Not the user's data folder: a second operator account, or a service with
// no home, would start again at the first address.
QString defaultRecordsPath()
{
    const QString chosen = qEnvironmentVariable("CARRIER_STATION_RECORDS");
    // A variable that is set but empty counts as not set.
    if (!chosen.isEmpty())
        return chosen;
    return QDir(machineDataFolder()).filePath(QStringLiteral("station-records.sqlite"));
}

QString shownRecordsLocation(const QString& location)
{
    if (isPostgresLocation(location)) {
        const std::optional<PostgresLocation> server = PostgresLocation::parse(location, nullptr);
        return server ? server->shown() : location;
    }
    const QString path = location.isEmpty() ? defaultRecordsPath() : location;
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString emptyStoreText(const QString& place)
{
    return QCoreApplication::translate("RecordStore", "记录数据库 %1 是空的：其中没有记录（没有做任何更改）").arg(place);
}

QString olderStoreText(const QString& place, int version, int currentVersion)
{
    return QCoreApplication::translate("RecordStore", "记录数据库 %1 的结构版本为 %2，是旧版本：查看时不会更改它，所以无法读取；请先用工位程序（以可写入它的用户）打开一次，它会被升级到版本 %3 并保留所有记录")
        .arg(place)
        .arg(version)
        .arg(currentVersion);
}

const QMap<QString, QStringList>& requiredRecordColumns()
{
    // The attempts table follows recordColumnNames(), so a column added there is at once required
    // of existing stores too.
    static const QMap<QString, QStringList> tables{
        {QStringLiteral("schema_info"), {QStringLiteral("version"), QStringLiteral("store_id")}},
        {QStringLiteral("attempts"), QStringList{QStringLiteral("id")} + recordColumnNames()},
        {QStringLiteral("address_pools"), {QStringLiteral("name"), QStringLiteral("policy"), QStringLiteral("next_index")}},
        {QStringLiteral("taken_addresses"),
         {QStringLiteral("address_space"), QStringLiteral("address"), QStringLiteral("attempt_id")}},
    };
    return tables;
}

QStringList missingRecordColumns(const QMap<QString, QStringList>& found)
{
    QStringList missing;
    const QMap<QString, QStringList>& required = requiredRecordColumns();
    for (auto table = required.begin(); table != required.end(); ++table) {
        // A missing table is reported once, without its columns: no taken_addresses gives one
        // entry, not three.
        if (!found.contains(table.key())) {
            missing << QStringLiteral("table ") + table.key();
            continue;
        }
        // Names compare with case, so found must spell them as requiredRecordColumns() does.
        for (const QString& column : table.value()) {
            if (!found.value(table.key()).contains(column))
                missing << QStringLiteral("column %1.%2").arg(table.key(), column);
        }
    }
    return missing;
}

std::unique_ptr<RecordStore> createRecordStore(const QString& location, const QString& connectionName)
{
    // Tested first, because an empty text is no PostgreSQL location and would otherwise reach the
    // last line as an empty path.
    if (location.isEmpty())
        return std::make_unique<SqliteRecordStore>(defaultRecordsPath(), connectionName,
                                                   SqliteRecordStore::Folder::MachineDefault);
    if (isPostgresLocation(location))
        return createPostgresRecordStore(location, connectionName);
    return std::make_unique<SqliteRecordStore>(location, connectionName);
}
