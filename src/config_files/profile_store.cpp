#include "config_files/profile_store.h"

#include "config_files/profile_document.h"
#include "config_files/profile_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

const QString kMissing = QStringLiteral("<NO>");

std::optional<QByteArray> fileBytes(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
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

// New content goes to a new file in the same folder, which then takes the
// old one's name: a failure at any point leaves the old file whole.
bool replaceFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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

bool writeProfileEntries(const QList<ProfileEntry>& entries, const QString& path)
{
    const QFileInfo info(path);
    QByteArray current;
    if (info.exists()) {
        const std::optional<QByteArray> bytes =
            info.isFile() && !isMarkedReadOnly(info) ? fileBytes(path) : std::nullopt;
        if (!bytes)
            return false;
        current = *bytes;
    }
    if (!ProfileDocument(current).acceptsChanges())
        return false;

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
    if (!anyTaken || (info.exists() && updated == current))
        return allTaken;
    return replaceFile(path, updated) && allTaken;
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& path)
{
    return writeProfileEntries({{section, key, value}}, path);
}
