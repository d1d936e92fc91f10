/*
 * Asks the operating system which file a path leads to at this moment and returns the pair of
 * numbers that tells it from other files, or nothing when the system cannot say.
 */
#include "records/file_identity.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
#ifdef Q_OS_WIN
    // Opened for no access at all: allowed even while SQLite holds the file.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(file, &info);
    // Closed before the result is looked at, so a failed query leaks no handle.
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    // The index comes in two 32-bit halves: high 1 and low 2 make 4294967298.
    return FileIdentity{info.dwVolumeSerialNumber, (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
#endif
}
