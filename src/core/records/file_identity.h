#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Which file a path names at this moment: its device (volume) and inode
// (file index). A file deleted and made again, or another file moved to the
// path, has another identity even with the same name and contents.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;

    // Nothing when no file is linked at path.
    static std::optional<FileIdentity> of(const QString& path);
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};
