#include "records/opened_database_header.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

// Qt's SQLite driver here uses the system's SQLite library, the one linked
// here too: its handle is a sqlite3*, and the file SQLite has open is read
// through SQLite's own file object, never through a descriptor of ours.
std::optional<QByteArray> openedDatabaseHeader(const QSqlDatabase& db, const QString& path, int size)
{
    Q_UNUSED(path)
    if (!db.isOpen() || !db.driver())
        return std::nullopt;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return std::nullopt;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.data());
    sqlite3_file* file = nullptr;
    if (!connection || sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK
        || !file || !file->pMethods)
        return std::nullopt;
    QByteArray header(size, '\0');
    // A short read fills the rest with zeros and says SQLITE_IOERR_SHORT_READ:
    // a file cut shorter than the header is then no SQLite file either.
    const int read = file->pMethods->xRead(file, header.data(), size, 0);
    if (read != SQLITE_OK && read != SQLITE_IOERR_SHORT_READ)
        return std::nullopt;
    return header;
}
