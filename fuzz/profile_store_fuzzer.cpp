// The profile store on arbitrary file contents, followed by reads and
// writes: a written key reads back its value, and every other entry looked
// at reads as before.
//
// Input: the file's initial contents (a 16-bit little-endian length, then
// the bytes), a byte with the number of operations, the operations. An
// operation is a kind byte and its names and value; a text is a length byte
// and that many piece numbers, or a byte with the top bit set naming a text
// used before; a value is a text and a repeat byte.

#include "fuzz_check.h"
#include "fuzz_input.h"

#include "ini/profile_document.h"
#include "ini/profile_encoding.h"
#include "ini/profile_store.h"
#include "ini/profile_text.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Pieces of names and values: marks of the file format, blanks of both
// widths, characters GBK has and lacks, and names the program uses.
const QStringList& pieces()
{
    static const QStringList list{
        QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("1"),
        QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("　"), QStringLiteral("="),
        QStringLiteral("["), QStringLiteral("]"), QStringLiteral(";"), QStringLiteral("\""),
        QStringLiteral("载"), QStringLiteral("é"), QStringLiteral("?"), QString(QChar(u'\0')),
        QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("€"), QStringLiteral("ß"),
        QStringLiteral("😀"), QStringLiteral("\uFFFD"), QStringLiteral("Path"),
        QStringLiteral("载波模块配置文件"), QStringLiteral("频　　　点"), QStringLiteral("<NO>"),
    };
    return list;
}

struct Probe {
    QString section;
    QString key;
};

class Session {
public:
    Session(InputReader& input, QString path) : input_(input), path_(std::move(path)) {}

    void run(int operations)
    {
        for (int i = 0; i < operations; ++i) {
            switch (input_.byte() % 4) {
            case 0: read(); break;
            case 1: write(text(), text(), value()); break;
            case 2: write(text(), QString(), QString()); break;
            default: QFile::remove(path_); break;
            }
        }
    }

private:
    QString text()
    {
        const uint8_t head = input_.byte();
        if ((head & 0x80) && !used_.isEmpty())
            return used_[(head & 0x7F) % used_.size()];
        QString built;
        for (int n = head % 13; n > 0; --n)
            built += pieces()[input_.byte() % pieces().size()];
        if (used_.size() < 64)
            used_.append(built);
        return built;
    }

    // Sometimes long enough to be cut when read.
    QString value()
    {
        const QString piece = text();
        const uint8_t repeat = input_.byte();
        return repeat >= 0xF0 ? piece.repeated(200 * (repeat - 0xEF)) : piece;
    }

    QByteArray fileBytes() const
    {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void remember(const QString& section, const QString& key)
    {
        if (probes_.size() < 24)
            probes_.append({section, key});
    }

    QStringList readAll() const
    {
        QStringList values;
        for (const Probe& probe : probes_)
            values.append(readProfileString(probe.section, probe.key, path_));
        return values;
    }

    void read()
    {
        const QString section = text();
        const QString key = text();
        remember(section, key);
        const QString value = readProfileString(section, key, path_);
        const QString where = shown(section) + u' ' + shown(key) + u' ' + shown(value);
        FUZZ_CHECK(value == trimProfileBlanks(value), where);
        FUZZ_CHECK(!value.contains(QChar(u'\0')), where);
    }

    void write(const QString& section, const QString& key, const QString& value)
    {
        const QByteArray before = fileBytes();
        const bool existed = QFile::exists(path_);
        const QStringList valuesBefore = readAll();
        const bool written = writeProfileString(section, key, value, path_);
        const QString what = shown(section) + u' ' + shown(key) + u' ' + shown(value.left(40));
        if (!written) {
            FUZZ_CHECK(fileBytes() == before && QFile::exists(path_) == existed, what);
            return;
        }
        // Names the file cannot hold as they are may stand for other entries.
        // A GBK file that had to become UTF-8 decodes its odd bytes afresh.
        const QByteArray after = fileBytes();
        const bool reencoded = detectProfileEncoding(after) != detectProfileEncoding(before);
        if (key.isEmpty() || isCleanEntry(section, key, after)) {
            if (!reencoded)
                checkOthersUnchanged(section, key, valuesBefore, what);
            if (!key.isEmpty())
                checkReadsBack(section, key, value, after, what);
        }
        remember(section, key);
    }

    void checkOthersUnchanged(const QString& section, const QString& key, const QStringList& valuesBefore,
                              const QString& what) const
    {
        const QStringList valuesAfter = readAll();
        for (qsizetype i = 0; i < probes_.size(); ++i) {
            const Probe& probe = probes_[i];
            const bool sameEntry = !key.isEmpty() && profileNamesMatch(probe.section, section)
                && profileNamesMatch(probe.key, key);
            if (!sameEntry)
                FUZZ_CHECK(valuesAfter[i] == valuesBefore[i],
                           what + QStringLiteral(" changed ") + shown(probe.section) + u' '
                               + shown(probe.key) + QStringLiteral(": ") + shown(valuesBefore[i])
                               + QStringLiteral(" -> ") + shown(valuesAfter[i]));
        }
    }

    void checkReadsBack(const QString& section, const QString& key, const QString& value,
                        const QByteArray& after, const QString& what) const
    {
        ProfileCodec codec(detectProfileEncoding(after));
        const QString expected = profileValueAsRead(codec.decode(codec.encode(value)));
        const QString actual = readProfileString(section, key, path_);
        FUZZ_CHECK(actual == expected, what + QStringLiteral(" read ") + shown(actual.left(40)));
    }

    // Names the file format can hold as they are: a key is not blank and
    // holds no "=", does not begin like a comment or a section; a section
    // name holds no "]"; both survive the file's encoding.
    static bool isCleanEntry(const QString& section, const QString& key, const QByteArray& file)
    {
        const QString sectionText = trimProfileBlanks(section);
        const QString keyText = trimProfileBlanks(key);
        for (const QString& name : {sectionText, keyText}) {
            if (name.contains(QChar(u'\0')) || name.contains(u'\r') || name.contains(u'\n'))
                return false;
        }
        if (sectionText.contains(u']') || keyText.isEmpty() || keyText.contains(u'=')
            || keyText.startsWith(u';') || keyText.startsWith(u'['))
            return false;
        ProfileCodec codec(detectProfileEncoding(file));
        return codec.decode(codec.encode(sectionText)) == sectionText
            && codec.decode(codec.encode(keyText)) == keyText;
    }

    InputReader& input_;
    QString path_;
    QStringList used_;
    QList<Probe> probes_;
};

// Every write syncs the file to disk: a memory file system keeps that cheap.
QString profilePath()
{
    static const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                          : QDir::tempPath();
    static QTemporaryDir folder(base + QStringLiteral("/profile-fuzz-XXXXXX"));
    return folder.filePath(QStringLiteral("profile.ini"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader input(data, size);
    const size_t low = input.byte();
    const size_t high = input.byte();
    const QByteArray contents = input.bytes(low | high << 8);
    const QString path = profilePath();
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
    FUZZ_CHECK(file.write(contents) == contents.size(), path);
    file.close();

    Session session(input, path);
    session.run(input.byte() % 16);
    return 0;
}
