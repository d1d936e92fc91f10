#include "records/opened_database_header.h"

#include <windows.h>

// The SQLite of Qt's Windows build is linked into its driver and offers no
// file control to us. Windows file locks belong to the handle that took
// them, so a handle of our own, opened for reading while sharing everything,
// leaves SQLite's locks in place when it closes.
std::optional<QByteArray> openedDatabaseHeader(const QSqlDatabase& db, const QString& path, int size)
{
    if (!db.isOpen())
        return std::nullopt;
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    QByteArray header(size, '\0');
    DWORD read = 0;
    const bool ok = ReadFile(file, header.data(), DWORD(size), &read, nullptr);
    CloseHandle(file);
    if (!ok)
        return std::nullopt;
    return header;
}
