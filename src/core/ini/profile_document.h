#pragma once

#include "ini/profile_encoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The bytes of one profile file, cut into lines. A change gives the bytes of
// the whole changed file, in which every line it does not touch keeps its
// bytes exactly (odd or undecodable ones included).
//
// A line "[name]" opens a section (text after the first "]" is ignored), a
// line with "=" is an entry, a line whose first non-blank character is ";"
// is a comment; other lines are ignored. Where a section occurs more than
// once, its entries are looked up in file order, so the first entry of a
// key wins. Surrounding quotes belong to the stored value (a read removes
// them, see profileValueAsRead).
class ProfileDocument {
public:
    explicit ProfileDocument(QByteArray bytes);

    bool hasSection(const QString& section) const;

    // The value as stored (untrimmed), or nothing when the section or key is missing.
    std::optional<QString> storedValue(const QString& section, const QString& key) const;

    // The file with key set to value in section: an existing entry is
    // rewritten in its place, a new key goes after the last entry of the
    // section's first occurrence, a new section to the end of the file.
    // An empty key only makes sure the section exists. New lines end like
    // the file's first line, with CR LF in a file without line breaks.
    QByteArray withEntry(const QString& section, const QString& key, const QString& value) const;

    // A section met again, or a key met again in one section (its
    // occurrences taken together), names compared as a lookup compares them;
    // lines counted from 1.
    struct Repeat {
        int line = 0;      // the second occurrence
        int firstLine = 0; // the first
        QString section;
        QString key; // empty: the section itself
    };
    // The first repeat, in file order, in the sections named.
    std::optional<Repeat> firstRepeat(const QStringList& sections) const;

    // False for a UTF-16 file cut in the middle of a unit: text added to it
    // could not be read back.
    bool acceptsChanges() const;

    // Whether a change made so far had to write text the file's encoding
    // cannot hold, which would read back as another text.
    bool changeLostText() const { return codec_.lostText(); }

private:
    struct Line {
        enum class Kind { Blank, Comment, Section, Entry, Other };
        Kind kind = Kind::Other;
        qsizetype start = 0;      // first byte of the line
        qsizetype bodyEnd = 0;    // first byte of its line break
        qsizetype end = 0;        // first byte after its line break
        qsizetype valueStart = 0; // entries: first byte after "="
    };
    struct Lookup {
        qsizetype entry = -1;         // first matching entry
        qsizetype header = -1;        // header of the section's first occurrence
        qsizetype lastInSection = -1; // last entry of that occurrence, else its header
    };

    void splitLines();
    Line classified(qsizetype start, qsizetype bodyEnd, qsizetype end) const;
    qsizetype skipBlanks(qsizetype from, qsizetype to) const;
    Lookup find(const QString& section, const QString& key) const;
    QString sectionName(const Line& line) const;
    QString entryKey(const Line& line) const;
    QByteArray lineBreak() const;
    QByteArray encodedLines(const QStringList& lines) const;
    QByteArray withValueReplaced(const Line& line, const QString& value) const;
    QByteArray withInsertedAfter(qsizetype line, const QByteArray& addition) const;
    QByteArray withAppended(const QByteArray& addition) const;

    QByteArray bytes_;
    ProfileEncoding encoding_;
    mutable ProfileCodec codec_;
    QList<Line> lines_;
};
