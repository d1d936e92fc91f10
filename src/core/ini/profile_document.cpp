/*
 * Looks up and changes entries in a profile file held as raw bytes. The constructor detects the
 * encoding and cuts the bytes into lines kept as offsets; find() walks these lines for both
 * reading and writing. withEntry() splices newly encoded text between untouched slices and returns
 * the result, while bytes_ and lines_ stay as they were. A further change therefore needs a new
 * document built from that result.
 */
#include "ini/profile_document.h"

#include "ini/profile_text.h"

// Each member is built from the one before it, so their order of declaration in the class must
// stay bytes_, encoding_, codec_.
ProfileDocument::ProfileDocument(QByteArray bytes)
    : bytes_(std::move(bytes)), encoding_(detectProfileEncoding(bytes_)), codec_(encoding_)
{
    splitLines();
}

void ProfileDocument::splitLines()
{
    const qsizetype width = codec_.unitSize();
    const qsizetype size = bytes_.size();
    // Starting after the mark lets a "[" at the top of the file count as the first character of
    // its line.
    qsizetype start = byteOrderMarkSize(encoding_);
    qsizetype at = start;
    while (at + width <= size) {
        const char16_t unit = codec_.unitAt(bytes_, at);
        if (unit != u'\n' && unit != u'\r') {
            at += width;
            continue;
        }
        qsizetype end = at + width;
        // CR LF is one break, a lone CR or LF also ends a line. In GBK, "a\r\nb" gives start 0,
        // bodyEnd 1, end 3, then 3, 4, 4.
        if (unit == u'\r' && end + width <= size && codec_.unitAt(bytes_, end) == u'\n')
            end += width;
        lines_.append(classified(start, at, end));
        start = at = end;
    }
    // A last line without a break gets end equal to bodyEnd, the sign by which later insertions
    // know to add one. Half a UTF-16 unit at the end stays in this line.
    if (start < size)
        lines_.append(classified(start, size, size));
}

qsizetype ProfileDocument::skipBlanks(qsizetype from, qsizetype to) const
{
    const qsizetype width = codec_.unitSize();
    while (from + width <= to && isProfileBlank(codec_.unitAt(bytes_, from)))
        from += width;
    return from;
}

ProfileDocument::Line ProfileDocument::classified(qsizetype start, qsizetype bodyEnd, qsizetype end) const
{
    Line line{Line::Kind::Other, start, bodyEnd, end, 0};
    const qsizetype width = codec_.unitSize();
    const qsizetype first = skipBlanks(start, bodyEnd);
    if (first + width > bodyEnd) {
        // No whole unit is left: either only blanks were there, or a stray byte of a cut UTF-16
        // unit remains.
        line.kind = first == bodyEnd ? Line::Kind::Blank : Line::Kind::Other;
        return line;
    }
    const char16_t mark = codec_.unitAt(bytes_, first);
    if (mark == u';' || mark == u'[') {
        line.kind = mark == u';' ? Line::Kind::Comment : Line::Kind::Section;
        return line;
    }
    // The first "=" divides the line, so "a=b=c" has the value "b=c". Searching GBK by bytes works
    // because its second bytes start at 0x40, above "=" (0x3D).
    for (qsizetype at = first; at + width <= bodyEnd; at += width) {
        if (codec_.unitAt(bytes_, at) == u'=') {
            line.kind = Line::Kind::Entry;
            line.valueStart = at + width;
            break;
        }
    }
    return line;
}

QString ProfileDocument::sectionName(const Line& line) const
{
    // Decoded before the search for "]", since that byte can also be the second half of a GBK
    // character.
    const QString text = codec_.decode(QByteArrayView(bytes_).sliced(line.start, line.bodyEnd - line.start));
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.indexOf(u']', open + 1);
    // Without a "]" the name runs to the end of the line.
    return text.mid(open + 1, close < 0 ? -1 : close - open - 1);
}

QString ProfileDocument::entryKey(const Line& line) const
{
    const qsizetype keyEnd = line.valueStart - codec_.unitSize();
    return codec_.decode(QByteArrayView(bytes_).sliced(line.start, keyEnd - line.start));
}

ProfileDocument::Lookup ProfileDocument::find(const QString& section, const QString& key) const
{
    Lookup found;
    bool inSection = false;
    bool inFirstOccurrence = false;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Kind::Section) {
            inSection = profileNamesMatch(sectionName(line), section);
            // Only the first occurrence sets header and lastInSection, while entries of later
            // occurrences are still searched for the key.
            inFirstOccurrence = inSection && found.header < 0;
            if (inFirstOccurrence)
                found.header = found.lastInSection = i;
        } else if (line.kind == Line::Kind::Entry && inSection) {
            if (inFirstOccurrence)
                found.lastInSection = i;
            if (profileNamesMatch(entryKey(line), key)) {
                found.entry = i;
                // Stopping here can leave lastInSection short of the section's end; withEntry uses
                // it only when no entry was found.
                break;
            }
        }
    }
    return found;
}

std::optional<ProfileDocument::Repeat> ProfileDocument::firstRepeat(const QStringList& sections) const
{
    struct Seen {
        QString name;
        int line;
    };
    QList<Seen> seenSections;
    QList<QList<Seen>> seenKeys; // per entry of seenSections
    qsizetype current = -1;      // index into seenSections, -1 outside the sections named
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        const int number = int(i + 1);
        if (line.kind == Line::Kind::Section) {
            const QString name = sectionName(line);
            // Reset before the name test, so entries under a section not asked for are not counted
            // to the previous one.
            current = -1;
            bool named = false;
            for (const QString& wanted : sections)
                named = named || profileNamesMatch(name, wanted);
            if (!named)
                continue;
            for (const Seen& seen : seenSections) {
                if (profileNamesMatch(seen.name, name))
                    return Repeat{number, seen.line, trimProfileBlanks(name), QString()};
            }
            current = seenSections.size();
            seenSections.append({name, number});
            seenKeys.append(QList<Seen>());
        } else if (line.kind == Line::Kind::Entry && current >= 0) {
            const QString key = entryKey(line);
            for (const Seen& seen : seenKeys.at(current)) {
                if (profileNamesMatch(seen.name, key))
                    return Repeat{number, seen.line, trimProfileBlanks(seenSections.at(current).name),
                                  trimProfileBlanks(key)};
            }
            seenKeys[current].append({key, number});
        }
    }
    return std::nullopt;
}

bool ProfileDocument::hasSection(const QString& section) const
{
    return find(section, QString()).header >= 0;
}

std::optional<QString> ProfileDocument::storedValue(const QString& section, const QString& key) const
{
    const Lookup found = find(section, key);
    if (found.entry < 0)
        return std::nullopt;
    const Line& line = lines_[found.entry];
    return codec_.decode(QByteArrayView(bytes_).sliced(line.valueStart, line.bodyEnd - line.valueStart));
}

QByteArray ProfileDocument::withEntry(const QString& section, const QString& key, const QString& value) const
{
    const QString sectionText = trimProfileBlanks(section);
    const QString keyText = trimProfileBlanks(key);
    const Lookup found = find(sectionText, keyText);
    const QString header = u'[' + sectionText + u']';
    // Must come before the entry test: an empty key matches a line such as "=x", whose value would
    // otherwise be replaced.
    if (keyText.isEmpty())
        return found.header >= 0 ? bytes_ : withAppended(encodedLines({header}));
    if (found.entry >= 0)
        return withValueReplaced(lines_[found.entry], value);
    const QString entry = keyText + u'=' + value;
    if (found.header >= 0)
        return withInsertedAfter(found.lastInSection, encodedLines({entry}));
    return withAppended(encodedLines({header, entry}));
}

bool ProfileDocument::acceptsChanges() const
{
    // A UTF-16 file of 7 bytes with a 2-byte mark leaves 5, and 5 % 2 is 1, so it is refused.
    return (bytes_.size() - byteOrderMarkSize(encoding_)) % codec_.unitSize() == 0;
}

QByteArray ProfileDocument::lineBreak() const
{
    for (const Line& line : lines_) {
        if (line.end > line.bodyEnd)
            return bytes_.sliced(line.bodyEnd, line.end - line.bodyEnd);
    }
    return codec_.encode(QStringLiteral("\r\n"));
}

QByteArray ProfileDocument::encodedLines(const QStringList& lines) const
{
    QByteArray encoded;
    for (const QString& line : lines)
        encoded += codec_.encode(line) + lineBreak();
    return encoded;
}

QByteArray ProfileDocument::withValueReplaced(const Line& line, const QString& value) const
{
    // The key, "=" and the blanks after it keep their bytes.
    const qsizetype valueFrom = skipBlanks(line.valueStart, line.bodyEnd);
    // The old value goes up to the line break, trailing blanks included: "a = 1 " set to "2"
    // becomes "a = 2".
    return bytes_.first(valueFrom) + codec_.encode(value) + bytes_.sliced(line.bodyEnd);
}

QByteArray ProfileDocument::withInsertedAfter(qsizetype index, const QByteArray& addition) const
{
    const Line& line = lines_[index];
    QByteArray result = bytes_.first(line.end);
    // Without this break "a=1" at the end of the file and a new "b=2" would run together as
    // "a=1b=2".
    if (line.end == line.bodyEnd)
        result += lineBreak();
    return result + addition + bytes_.sliced(line.end);
}

QByteArray ProfileDocument::withAppended(const QByteArray& addition) const
{
    // A file that is empty or holds only a mark has no lines, so the addition follows directly.
    const bool lastLineOpen = !lines_.isEmpty() && lines_.back().end == lines_.back().bodyEnd;
    return bytes_ + (lastLineOpen ? lineBreak() : QByteArray()) + addition;
}
