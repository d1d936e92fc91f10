#pragma once

#include <QList>
#include <QString>

// Profile (INI) files, one key at a time. Files are GBK text with CR LF
// unless they begin with a UTF-8 or UTF-16 byte-order mark, in which case
// they are read and written back in that encoding. A GBK file that is to
// take a name or value GBK cannot hold is written as UTF-8 with a mark.

// The value of key in section, up to its first NUL, blanks (spaces, tabs)
// trimmed, without one pair of matching quotation marks ('"' or '\'') that
// encloses it, whole whatever its length; "<NO>" when the file, the section
// or the key is missing or the file cannot be read. Section and key names
// match without regard to case.
QString readProfileString(const QString& section, const QString& key, const QString& path);

// Whether the file holds the section (also an empty one).
bool profileHasSection(const QString& section, const QString& path);

// Why a write was not done: the cause, and the system's own words where the
// system refused it (empty where the store itself declined).
struct ProfileWriteFailure {
    enum class Cause {
        None,
        NotAFile,       // a folder or another thing of that name
        ReadOnlyFile,   // the file carries no write permission
        Unreadable,     // the old content could not be read
        CutEncoding,    // a UTF-16 file cut in the middle of a unit
        LineBreak,      // a line break in a name or value
        CannotCreate,   // the folder takes no file (missing, not writable)
        CannotWrite,    // writing failed (a full disk)
    };
    Cause cause = Cause::None;
    QString systemError;
};

// Sets key in section to value, written as given: a value enclosed in
// matching quotation marks reads back without them. An existing entry keeps
// its place; a new key
// is appended to its section, a new section to the end of the file; the file
// is created when missing. An empty key only makes sure the section exists.
// The file is replaced in one step (new file, then rename), so a failure
// leaves the old file whole; a folder that takes no new file while the file
// itself may be written gets it written in place. False when the write
// could not be done (missing folder, read-only file, full disk, a line break
// in a name or value); nothing changed then, and failure tells why.
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& path, ProfileWriteFailure* failure = nullptr);

struct ProfileEntry {
    QString section;
    QString key;
    QString value;
};

// Sets several entries, in order, as writeProfileString would one by one, but
// replaces the file once: a crash never leaves some of them written and
// others not. An entry with a line break is skipped (and the result is
// false); the others are still written.
bool writeProfileEntries(const QList<ProfileEntry>& entries, const QString& path,
                         ProfileWriteFailure* failure = nullptr);
