#include "ini/profile_store.h"

#include "ini/config_keys.h"
#include "ini/profile_document.h"
#include "ini/profile_text.h"
#include "ini/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

const QString kMissing = configKeys::missingValue;

std::optional<QByteArray> fileBytes(const QString& path, QString* error = nullptr)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

using Cause = ProfileWriteFailure::Cause;

bool failed(ProfileWriteFailure* failure, Cause cause, const QString& systemError = QString())
{
    if (failure)
        *failure = {cause, systemError};
    return false;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file without any write permission counts as read-only even for a user
// (root) whom the system would let write it.
bool isMarkedReadOnly(const QFileInfo& info)
{
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & writeBits);
}

// A line break inside a name or value would add lines of its own to the file.
bool breaksLines(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// GBK stays the form of every file it can hold. A name or value beyond it
// would be written as "?" and read back as another text: the file becomes
// UTF-8 with a byte-order mark instead, which is read and kept as such.
QByteArray withEntry(const QByteArray& file, const ProfileEntry& entry)
{
    ProfileDocument document(file);
    const QByteArray changed = document.withEntry(entry.section, entry.key, entry.value);
    if (!document.changeLostText())
        return changed;
    return ProfileDocument(gbkFileAsUtf8(file)).withEntry(entry.section, entry.key, entry.value);
}

// A failed write in place may have left the file cut: the old content,
// still at hand, goes back.
void putBack(const QString& path, const QByteArray& old)
{
    if (fileBytes(path) == old)
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(old);
}

// New content goes to a new file in the same folder, which then takes the
// old one's name: a failure at any point leaves the old file whole. A
// folder that takes no new file, while the file itself may be written, gets
// the file written in place instead.
bool replaceFile(const QString& path, const std::optional<QByteArray>& old, const QByteArray& bytes,
                 ProfileWriteFailure* failure)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(old.has_value());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(failure, Cause::CannotCreate, file.errorString());
    // Unbuffered, so that a full disk shows here with the system's reason: a
    // buffer flushed inside the commit fails unnoticed, and an empty file
    // would take the old one's place.
    if (writeWhole(file, bytes) && file.commit())
        return true;
    const QString error = file.errorString();
    file.cancelWriting();
    if (old)
        putBack(path, *old);
    return failed(failure, Cause::CannotWrite, error);
}

} // namespace

QString readProfileString(const QString& section, const QString& key, const QString& path)
{
    const std::optional<QByteArray> bytes = fileBytes(path);
    if (!bytes)
        return kMissing;
    const std::optional<QString> stored = ProfileDocument(*bytes).storedValue(section, key);
    return stored ? profileValueAsRead(*stored) : kMissing;
}

bool profileHasSection(const QString& section, const QString& path)
{
    const std::optional<QByteArray> bytes = fileBytes(path);
    return bytes && ProfileDocument(*bytes).hasSection(section);
}

bool writeProfileEntries(const QList<ProfileEntry>& entries, const QString& path, ProfileWriteFailure* failure)
{
    const QFileInfo info(path);
    std::optional<QByteArray> old;
    if (info.exists()) {
        if (!info.isFile())
            return failed(failure, Cause::NotAFile, info.isDir() ? systemText(EISDIR) : QString());
        if (isMarkedReadOnly(info))
            return failed(failure, Cause::ReadOnlyFile, systemText(EACCES));
        QString error;
        old = fileBytes(path, &error);
        if (!old)
            return failed(failure, Cause::Unreadable, error);
    }
    const QByteArray current = old.value_or(QByteArray());
    if (!ProfileDocument(current).acceptsChanges())
        return failed(failure, Cause::CutEncoding);

    bool allTaken = true;
    bool anyTaken = false;
    QByteArray updated = current;
    for (const ProfileEntry& entry : entries) {
        if (breaksLines(entry.section) || breaksLines(entry.key) || breaksLines(entry.value)) {
            allTaken = false;
            continue;
        }
        anyTaken = true;
        updated = withEntry(updated, entry);
    }
    // With every entry refused a missing file stays missing.
    const bool unchanged = !anyTaken || (old && updated == current);
    if (!unchanged && !replaceFile(path, old, updated, failure))
        return false;
    return allTaken || failed(failure, Cause::LineBreak);
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& path, ProfileWriteFailure* failure)
{
    return writeProfileEntries({{section, key, value}}, path, failure);
}
