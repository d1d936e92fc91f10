/*
 * Tests an INI store through the functions that read one value, write one value and write several,
 * comparing whole files byte by byte after each write. A data row supplies raw bytes, fileWith()
 * puts them into a temporary folder that init() makes anew for each row, and contentOf() reads the
 * result back for comparison. The helpers build GBK, UTF-8 and UTF-16 input independently of the
 * store, so an encoding mistake in the store cannot cancel itself out. Later tests make writes
 * fail through permissions, a file size limit or a killed process, and expect the old bytes to
 * remain or, in the kill test, a complete old or new file.
 */
#include "ini/profile_store.h"
#include "support/file_size_limit.h"
#include "support/unprivileged_run.h"
#include "support/test_seed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <unistd.h>

namespace {

// What a read returns when the file, section or key is missing. It differs from an empty string,
// which means that the key exists with nothing after its equals sign.
const QString kNo = QStringLiteral("<NO>");

// Embedded NUL bytes included.
template <std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    // N counts the terminating NUL that the compiler adds, so N - 1 drops just that one. Passing
    // the length explicitly keeps NULs inside the literal, where the constructor that takes a bare
    // pointer would stop at the first.
    return QByteArray(literal, qsizetype(N - 1));
}

QByteArray gbk(const QString& text)
{
    // GBK is not one of the encodings built into QStringConverter, so it has to be looked up by
    // name.
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

// The line ends of files from Windows, Unix and old Mac editors.
const QList<std::pair<const char*, QString>> lineEnds{
    {"CR LF", QStringLiteral("\r\n")}, {"LF", QStringLiteral("\n")}, {"CR", QStringLiteral("\r")}};

// Writes each UTF-16 unit low byte first and adds no byte order mark, so callers prepend FF FE
// themselves. For example 中, U+4E2D, becomes 2D 4E.
QByteArray utf16le(QStringView text)
{
    QByteArray encoded;
    for (QChar unit : text)
        encoded += char(unit.unicode() & 0xFF) + QByteArray(1, char(unit.unicode() >> 8));
    return encoded;
}

// The same units high byte first: 中, U+4E2D, becomes 4E 2D, and a line feed becomes 00 0A. Callers
// prepend FE FF.
QByteArray utf16be(QStringView text)
{
    QByteArray encoded;
    for (QChar unit : text)
        encoded += QByteArray(1, char(unit.unicode() >> 8)) + char(unit.unicode() & 0xFF);
    return encoded;
}

QByteArray utf8WithBom(const QString& text)
{
    return "\xEF\xBB\xBF" + text.toUtf8();
}

// A file that cannot be opened yields a marker text instead of an empty array, so a missing file
// does not pass for an empty one in a comparison.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Returns an empty array when the fixture is not found. Tests that check for this fail at that
// point, not later with a confusing mismatch.
QByteArray fixture(const QString& name)
{
    const QString path = QFINDTESTDATA(QStringLiteral("data/profiles/") + name);
    return path.isEmpty() ? QByteArray() : contentOf(path);
}

// Builds the expected file from the fixture by changing one fragment and leaving the other bytes
// alone. If the fragment is absent the result is a marker text, so the comparison fails even where
// the store changed nothing.
QByteArray withFirstReplaced(QByteArray text, const QByteArray& before, const QByteArray& after)
{
    const qsizetype at = text.indexOf(before);
    return at < 0 ? QByteArray("<fragment missing>") : text.replace(at, before.size(), after);
}

// The profile used by the write-kill test, with the probe's value filled with c.
QByteArray probeProfile(char c, qsizetype length)
{
    // The long value sits between two short sections, so a file cut short loses [Tail] and a
    // mixture of two writes shows up as a value with differing letters.
    return "; probe\r\n[Other]\r\nx=1\r\n[Probe]\r\nValue=" + QByteArray(length, c) + "\r\n[Tail]\r\ny=2\r\n";
}

} // namespace

// Qt Test runs the private slots as tests, calling each one once per row of the slot with the same
// name plus _data, where there is one. The slots share nothing but dir_, which is replaced before
// each call, so they do not depend on their order.
class ProfileStoreTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void readsByTheRules_data();
    void readsByTheRules();
    void readsLongValuesWhole_data();
    void readsLongValuesWhole();
    void readGivesNoWithoutFile();
    void readsHandEditedFile_data();
    void readsHandEditedFile();
    void readsQuotedValuesAsWindowsDoes_data();
    void readsQuotedValuesAsWindowsDoes();
    void quotedValueWrittenAsGivenReadsWithoutThePair_data();
    void quotedValueWrittenAsGivenReadsWithoutThePair();

    void writesInPlace_data();
    void writesInPlace();
    void writesHandEditedFileKeepingOtherBytes_data();
    void writesHandEditedFileKeepingOtherBytes();
    void writingTheSameValuesAgainChangesNothing();
    void savingANewModuleFileGivesTheDocumentedLayout();
    void severalEntriesInOneReplacement();
    void rewriteKeepsFilePermissions();

    void byteOrderMarkFilesKeepTheirEncoding();
    void utf16BigEndianFileIsReadAndWritten();
    void utf16FileCutMidUnitIsNotWritten();
    void textsBeyondGbkTurnTheFileIntoUtf8_data();
    void textsBeyondGbkTurnTheFileIntoUtf8();

    void survivesBinaryGarbage();
    void readsAroundVeryLongLines();
    void handlesTenMegabyteFile();

    void writeRefusedWhenFolderMissing();
    void writeRefusedUnderAFile();
    void writeRefusedOnFolder();
    void writeRefusedOnReadOnlyFile();
    void readOnlyFolderWritesTheFileInPlace();
    void readOnlyFolderOnAFullDiskKeepsTheOldFile();
    void writeRefusedForLineBreaks_data();
    void writeRefusedForLineBreaks();
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();

    void killedWriterLeavesOldOrNewFile();

private:
    QString pathOf(const QString& name) const { return dir_->filePath(name); }
    QString fileWith(const QByteArray& content, const QString& name = QStringLiteral("test.ini"));

    // Owns the folder of the current row. Replacing or destroying it deletes the folder and its
    // files, which needs write permission on the folder; tests that take this permission away have
    // to give it back.
    std::unique_ptr<QTemporaryDir> dir_;
};

// Qt Test calls this before each test function and before each of its data rows, so files and
// permissions left by one row do not reach the next. The folder of the previous row is deleted by
// the assignment.
void ProfileStoreTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Returns the full path of the file it writes. A failure here aborts the whole run, because
// results from a half-written input would mean nothing. The QFile is closed when it goes out of
// scope, so buffered bytes are on file before the caller uses the path.
QString ProfileStoreTest::fileWith(const QByteArray& content, const QString& name)
{
    QFile file(pathOf(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write test file %s", qPrintable(file.fileName()));
    return file.fileName();
}

void ProfileStoreTest::readsByTheRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blanks trimmed") << bytes("[S]\r\nk= \t value  x \t\r\n") << "S" << "k" << "value  x";
    QTest::newRow("blanks around names") << bytes(" [ S ] \r\n  k  =v\r\n") << "S" << "k" << "v";
    QTest::newRow("names ignore case") << bytes("[Sec]\r\nKEY=v\r\n") << "sEC" << "key" << "v";
    // The header holds the capitals of the two Greek letters asked for. Comparing raw bytes or
    // folding ASCII alone would miss it; the name has to be decoded from GBK before its case is
    // ignored.
    QTest::newRow("names ignore case beyond ASCII") << QByteArray("[\xA6\xB2\xA6\xB8]\r\nk=v\r\n") << "σω" << "k" << "v";
    QTest::newRow("missing section") << bytes("[S]\r\nk=v\r\n") << "T" << "k" << kNo;
    QTest::newRow("missing key") << bytes("[S]\r\nk=v\r\n") << "S" << "j" << kNo;
    QTest::newRow("key of another section") << bytes("[S]\r\n[T]\r\nk=v\r\n") << "S" << "k" << kNo;
    // An entry above the first header belongs to no section, and the following [S] does not adopt
    // it.
    QTest::newRow("entry before any section") << bytes("k=v\r\n[S]\r\n") << "S" << "k" << kNo;
    QTest::newRow("empty file") << QByteArray() << "S" << "k" << kNo;
    QTest::newRow("empty value") << bytes("[S]\r\nk=\r\n") << "S" << "k" << "";
    QTest::newRow("equals in value") << bytes("[S]\r\nk=a=b\r\n") << "S" << "k" << "a=b";
    QTest::newRow("enclosing quotes removed") << bytes("[S]\r\nk=\"q\"\r\n") << "S" << "k" << "q";
    QTest::newRow("comment line") << bytes("[S]\r\n ;k=c\r\nk=v\r\n") << "S" << "k" << "v";
    QTest::newRow("commented key only") << bytes("[S]\r\n;k=c\r\n") << "S" << "k" << kNo;
    // A line with an empty key is passed over and does not end the section.
    QTest::newRow("lone equals line") << bytes("[S]\r\n=\r\nk=v\r\n") << "S" << "k" << "v";
    QTest::newRow("line without equals") << bytes("[S]\r\nk\r\nk=v\r\n") << "S" << "k" << "v";
    QTest::newRow("blank lines") << bytes("\r\n[S]\r\n\r\n \t\r\nk=v\r\n") << "S" << "k" << "v";
    QTest::newRow("LF line ends") << bytes("[S]\nj=1\nk=v\n") << "S" << "k" << "v";
    QTest::newRow("CR line ends") << bytes("[S]\rj=1\rk=v\r") << "S" << "k" << "v";
    QTest::newRow("mixed line ends") << bytes("[S]\rj=1\nk=v\r\n") << "S" << "k" << "v";
    QTest::newRow("no final line break") << bytes("[S]\r\nk=v") << "S" << "k" << "v";
    QTest::newRow("text after section name") << bytes("[S] ; note\r\nk=v\r\n") << "S" << "k" << "v";
    QTest::newRow("duplicate section, first wins") << bytes("[S]\r\nk=1\r\n[S]\r\nk=2\r\n") << "S" << "k" << "1";
    // The search does not stop at the first [S]. That one holds just j, so k comes from the second
    // [S], past the unrelated [T] between them. With k in both, the row above shows that the first
    // wins.
    QTest::newRow("duplicate section, later key found") << bytes("[S]\r\nj=1\r\n[T]\r\n[S]\r\nk=2\r\n") << "S" << "k" << "2";
    QTest::newRow("duplicate key, first wins") << bytes("[S]\r\nk=1\r\nk=2\r\n") << "S" << "k" << "1";
    // Trimming removes spaces and tabs but not U+3000, the full-width space that GBK stores as A1
    // A1. It is part of the text, in values as well as in keys such as the one in the next row.
    QTest::newRow("ideographic space is no blank") << QByteArray("[S]\r\nk=\xA1\xA1x\xA1\xA1\r\n") << "S" << "k" << "　x　";
    QTest::newRow("GBK key with ideographic spaces")
        << QByteArray("[S]\r\n\xC6\xB5\xA1\xA1\xA1\xA1\xA1\xA1\xB5\xE3 = 113.2KHz\r\n") << "S" << "频　　　点" << "113.2KHz";
    QTest::newRow("ideographic spaces are not ASCII blanks")
        << QByteArray("[S]\r\n\xC6\xB5\xA1\xA1\xA1\xA1\xA1\xA1\xB5\xE3=1\r\n") << "S" << "频 点" << kNo;
    // The value is cut at the NUL first and trimmed afterwards: "ab \0cd" becomes "ab " and then
    // "ab". Trimming before the cut would leave the blank behind.
    QTest::newRow("value up to NUL") << bytes("[S]\r\nk=ab \0cd\r\n") << "S" << "k" << "ab";
    QTest::newRow("NUL in other lines") << bytes("[S]\r\n\0\0\r\nj=\0\r\nk=v\r\n") << "S" << "k" << "v";
    // 0x81 starts a two-byte GBK character, but the equals sign cannot be its second byte. The
    // sign therefore still splits the line, the damaged key does not match k, and the search goes
    // on to the next line.
    QTest::newRow("invalid GBK in another key") << QByteArray("[S]\r\nk\x81=1\r\nk=2\r\n") << "S" << "k" << "2";
    // The stray lead byte becomes one replacement character and does not swallow the carriage
    // return after it.
    QTest::newRow("invalid GBK at value end") << QByteArray("[S]\r\nk=ab\x81\r\n") << "S" << "k" << "ab\uFFFD";
    // A header that lacks its closing bracket still opens the section, with the rest of the line
    // as its name.
    QTest::newRow("unclosed section header") << bytes("[S\r\nk=v\r\n") << "S" << "k" << "v";
}

void ProfileStoreTest::readsByTheRules()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(readProfileString(section, key, fileWith(content)), expected);
}

// The sizes lie around 2499 bytes, where a reader with a fixed buffer might cut. With 2498 letters
// in front, the first 中 takes bytes 2499 and 2500, so a cut there would split a character as well
// as lose text.
void ProfileStoreTest::readsLongValuesWhole_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("2499 bytes") << QByteArray(2499, 'a') << QString(2499, u'a');
    QTest::newRow("3000 bytes") << QByteArray(3000, 'a') << QString(3000, u'a');
    QTest::newRow("double-byte characters past 2499 bytes")
        << QByteArray(2498, 'a') + "\xD6\xD0\xD6\xD0" << QString(2498, u'a') + QStringLiteral("中中");
    QTest::newRow("double-byte only") << QByteArray("\xD6\xD0").repeated(1300) << QString(1300, u'中');
    // The blank inside is byte 2499 and must stay because b follows it, while the blank at the
    // real end is trimmed. A reader that cut and then trimmed would lose both.
    QTest::newRow("blank past 2499 bytes kept inside") << QByteArray(2498, 'a') + " b " << QString(2498, u'a') + " b";
    QTest::newRow("100000 characters") << QByteArray(100000, 'x') << QString(100000, u'x');
    // The closing mark is byte 3002 of the value, so the pair can be recognised only when the
    // whole value has been read.
    QTest::newRow("quoted, 3000 bytes") << '"' + QByteArray(3000, 'a') + '"' << QString(3000, u'a');
}

// A folder path longer than any buffer must come back as written, or the
// program would go on with a folder that does not exist.
void ProfileStoreTest::readsLongValuesWhole()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    QCOMPARE(readProfileString("S", "k", fileWith("[S]\r\nk=" + stored + "\r\n")), expected);
}

// Three ways of having no file to read: the name is missing, its folder is missing, or the name
// belongs to a folder. None of them is reported apart from a missing key.
void ProfileStoreTest::readGivesNoWithoutFile()
{
    QCOMPARE(readProfileString("S", "k", pathOf("missing.ini")), kNo);
    QCOMPARE(readProfileString("S", "k", pathOf("missing/folder/x.ini")), kNo);
    // A folder that carries the name of an INI file, since opening a path may fail differently
    // from not finding it.
    QVERIFY(QDir(dir_->path()).mkdir("folder.ini"));
    QCOMPARE(readProfileString("S", "k", pathOf("folder.ini")), kNo);
}

void ProfileStoreTest::readsHandEditedFile_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blanks around everything") << "first" << "ALPHA" << "one";
    QTest::newRow("NUL in value") << "First" << "nul" << "a";
    QTest::newRow("LF section") << "Second" << "beta" << "2";
    QTest::newRow("after CR comment") << "Second" << "gamma" << "3";
    QTest::newRow("no final line break") << "Third" << "delta" << "4";
    // The text asked for is the start of a comment line, semicolon included. It must not match as
    // a key.
    QTest::newRow("comment is no key") << "First" << "; \u6CE8\u91CA comment" << kNo;
}

void ProfileStoreTest::readsHandEditedFile()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QByteArray content = fixture("hand_edited.ini");
    QVERIFY(!content.isEmpty());
    QCOMPARE(readProfileString(section, key, fileWith(content)), expected);
}

// Each case runs with all three line ends. The order of the steps decides most results: the value
// is cut at a NUL, blanks outside are trimmed, one matching pair of marks is removed, and blanks
// inside the pair are trimmed too. For example "\" 1 2\t\"" first loses its marks and then gives
// "1 2".
void ProfileStoreTest::readsQuotedValuesAsWindowsDoes_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<QString>("stored");  // after "地址="
    QTest::addColumn<QString>("expected");

    const QList<std::tuple<const char*, QString, QString>> cases{
        {"double quotes", QStringLiteral("\"12\""), QStringLiteral("12")},
        {"single quotes", QStringLiteral("'12'"), QStringLiteral("12")},
        {"GBK text in quotes", QStringLiteral("\"载波模块\""), QStringLiteral("载波模块")},
        {"Windows folder", QStringLiteral("\"D:\\Sets\\\""), QStringLiteral("D:\\Sets\\")},
        {"blanks outside trimmed first", QStringLiteral(" \t\"12\"\t "), QStringLiteral("12")},
        {"blanks inside trimmed as in every value", QStringLiteral("\" 1 2\t\""), QStringLiteral("1 2")},
        {"empty pair", QStringLiteral("\"\""), QString()},
        {"empty single pair", QStringLiteral("''"), QString()},
        {"lone double quote", QStringLiteral("\""), QStringLiteral("\"")},
        {"lone single quote", QStringLiteral("'"), QStringLiteral("'")},
        {"opening mark only", QStringLiteral("\"12"), QStringLiteral("\"12")},
        {"closing mark only", QStringLiteral("12'"), QStringLiteral("12'")},
        {"marks do not match", QStringLiteral("\"12'"), QStringLiteral("\"12'")},
        {"marks do not match, single first", QStringLiteral("'12\""), QStringLiteral("'12\"")},
        {"marks inside", QStringLiteral("1\"2'3\"4"), QStringLiteral("1\"2'3\"4")},
        {"marks inside a pair kept", QStringLiteral("\"a\"b'\""), QStringLiteral("a\"b'")},
        {"one pair only", QStringLiteral("\"\"12\"\""), QStringLiteral("\"12\"")},
        {"pair, then more text", QStringLiteral("\"1\" \"2\"x"), QStringLiteral("\"1\" \"2\"x")},
        {"full-width marks are text", QStringLiteral("“12”"), QStringLiteral("“12”")},
        {"closing mark after NUL", QStringLiteral("\"12\0\""), QStringLiteral("\"12")},
        {"pair before NUL", QStringLiteral("\"12\"\0x\""), QStringLiteral("12")},
    };
    // Name and line end together form the row name, so a failure tells which line end broke the
    // rule.
    for (const auto& [name, stored, expected] : cases) {
        for (const auto& [ending, lineEnd] : lineEnds)
            QTest::addRow("%s, %s", name, ending) << lineEnd << stored << expected;
    }
}

// The tested entry stands between two quoted neighbours that are read as well, so a wrongly
// detected line end or quotation mark shows up even when the tested value itself comes out right.
void ProfileStoreTest::readsQuotedValuesAsWindowsDoes()
{
    QFETCH(QString, lineEnd);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // The two-argument arg() fills in both places in one pass, so the stored text is not searched
    // for markers again. The last entry has no line end, whichever line end the row uses.
    const QString text = QStringLiteral("; 手工编辑%1[模块]%1名称=\"甲\"%1地址=%2%1后=\"1\"").arg(lineEnd, stored);
    const QString path = fileWith(gbk(text));
    QCOMPARE(readProfileString("模块", "地址", path), expected);
    QCOMPARE(readProfileString("模块", "名称", path), QStringLiteral("甲"));
    QCOMPARE(readProfileString("模块", "后", path), QStringLiteral("1"));
}

// Expected values are what a read returns, not what the file holds. Rows whose marks do not form
// an enclosing pair come back unchanged; for "\"\"12\"\"" just the outer pair goes.
void ProfileStoreTest::quotedValueWrittenAsGivenReadsWithoutThePair_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    const QList<std::tuple<const char*, QString, QString>> cases{
        {"double quotes", QStringLiteral("\"12\""), QStringLiteral("12")},
        {"single quotes around a folder", QStringLiteral("'D:\\Sets\\'"), QStringLiteral("D:\\Sets\\")},
        {"GBK text in quotes", QStringLiteral("\"载波\""), QStringLiteral("载波")},
        {"empty pair", QStringLiteral("\"\""), QString()},
        {"one pair of two", QStringLiteral("\"\"12\"\""), QStringLiteral("\"12\"")},
        {"opening mark only", QStringLiteral("\"12"), QStringLiteral("\"12")},
        {"marks do not match", QStringLiteral("'12\""), QStringLiteral("'12\"")},
        {"marks inside", QStringLiteral("1\"2\""), QStringLiteral("1\"2\"")},
    };
    for (const auto& [name, value, expected] : cases) {
        for (const auto& [ending, lineEnd] : lineEnds)
            QTest::addRow("%s, %s", name, ending) << lineEnd << value << expected;
    }
}

// The store writes a value as given; one that begins and ends with the same
// quotation mark then reads back without it, on Windows as here.
void ProfileStoreTest::quotedValueWrittenAsGivenReadsWithoutThePair()
{
    QFETCH(QString, lineEnd);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const QString path = fileWith(gbk(QStringLiteral("[模块]%1地址=1%1").arg(lineEnd)));

    // The first write replaces the value of an existing key and the second adds a key, two ways
    // into the file that must both leave the quotation marks alone.
    QVERIFY(writeProfileString("模块", "地址", value, path));
    QVERIFY(writeProfileString("模块", "新", value, path));
    // The stored bytes still contain the marks, which shows that they are dropped on reading and
    // not on writing. The added line takes the line end of the file, a lone CR included.
    QCOMPARE(contentOf(path), gbk(QStringLiteral("[模块]%1地址=%2%1新=%2%1").arg(lineEnd, value)));
    QCOMPARE(readProfileString("模块", "地址", path), expected);
    QCOMPARE(readProfileString("模块", "新", path), expected);
}

// Each row gives the complete file before and after one write, so a change anywhere outside the
// intended line fails too. A null array in the first column means that the file does not exist
// yet.
void ProfileStoreTest::writesInPlace_data()
{
    QTest::addColumn<QByteArray>("before");  // null: no file yet
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << QByteArray() << "S" << "k" << "v" << bytes("[S]\r\nk=v\r\n");
    // An empty key asks for the section alone. The header is written, but no "=" line.
    QTest::newRow("new file, empty entry") << QByteArray() << "S" << "" << "" << bytes("[S]\r\n");
    // The key is found without regard to case, yet the spelling in the file stays, as do the
    // blanks before the new value. The blank after the old value belongs to the replaced part and
    // goes.
    QTest::newRow("existing key keeps place and spelling")
        << bytes("[S]\r\n Key = old \r\nz=1\r\n") << "S" << "kEY" << "new" << bytes("[S]\r\n Key = new\r\nz=1\r\n");
    QTest::newRow("empty value") << bytes("[S]\r\nk=old\r\n") << "S" << "k" << "" << bytes("[S]\r\nk=\r\n");
    // Blanks and marks around a value go into the file untouched, although a read would strip
    // them: this line reads back as v.
    QTest::newRow("value written as given")
        << bytes("[S]\r\nk=old\r\n") << "S" << "k" << " \"v\" " << bytes("[S]\r\nk= \"v\" \r\n");
    // The new key goes right after x=1, not after the blank line. Otherwise the blank line that
    // separates the sections would end up inside [A].
    QTest::newRow("new key after last entry, before blank lines")
        << bytes("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n") << "A" << "k" << "v"
        << bytes("[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\ny=2\r\n");
    // With no entry to follow, the key goes directly below the header. The comment after it stays
    // next to [B], which it describes.
    QTest::newRow("new key in section without entries")
        << bytes("[A]\r\n; about B\r\n[B]\r\n") << "A" << "k" << "v" << bytes("[A]\r\nk=v\r\n; about B\r\n[B]\r\n");
    QTest::newRow("new key, names trimmed") << bytes("[A]\r\n") << " A " << " k " << "v" << bytes("[A]\r\nk=v\r\n");
    // The section is appended after whatever ends the file. The existing blank line is kept and no
    // further one is added.
    QTest::newRow("new section at the end")
        << bytes("[A]\r\nx=1\r\n\r\n") << "B" << "k" << "v" << bytes("[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n");
    // The unfinished last line gets a line break before anything is appended, or the new key would
    // become part of the value: "x=1k=v".
    QTest::newRow("no final line break, new key")
        << bytes("[A]\r\nx=1") << "A" << "k" << "v" << bytes("[A]\r\nx=1\r\nk=v\r\n");
    QTest::newRow("no final line break, new section")
        << bytes("[A]\r\nx=1") << "B" << "k" << "v" << bytes("[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
    QTest::newRow("header without line break") << bytes("[A]") << "A" << "k" << "v" << bytes("[A]\r\nk=v\r\n");
    QTest::newRow("LF file keeps LF") << bytes("[A]\nx=1\n") << "A" << "k" << "v" << bytes("[A]\nx=1\nk=v\n");
    QTest::newRow("empty entry, new section")
        << bytes("[A]\r\nx=1\r\n") << "B" << "" << "" << bytes("[A]\r\nx=1\r\n[B]\r\n");
    QTest::newRow("empty entry, existing section")
        << bytes("[A]\r\nx=1\r\n") << "a" << "" << "" << bytes("[A]\r\nx=1\r\n");
    // A key that neither [S] holds is added to the first one, where a read looks first. In the
    // next row the key exists in the second [S] and is updated there instead of being added to the
    // first, which would leave two of them.
    QTest::newRow("duplicate section, new key goes to the first")
        << bytes("[S]\r\nj=1\r\n[T]\r\n[S]\r\nm=2\r\n") << "S" << "k" << "v"
        << bytes("[S]\r\nj=1\r\nk=v\r\n[T]\r\n[S]\r\nm=2\r\n");
    QTest::newRow("duplicate section, key of the second updated there")
        << bytes("[S]\r\nj=1\r\n[S]\r\nk=2\r\n") << "S" << "k" << "3" << bytes("[S]\r\nj=1\r\n[S]\r\nk=3\r\n");
    QTest::newRow("GBK key and value")
        << bytes("[S]\r\n") << "S" << "频　　　点" << "113.2KHz"
        << QByteArray("[S]\r\n\xC6\xB5\xA1\xA1\xA1\xA1\xA1\xA1\xB5\xE3=113.2KHz\r\n");
    // These bytes do not survive decoding and encoding again, so the store has to copy untouched
    // lines as they are and encode just the text it puts in.
    QTest::newRow("invalid GBK and NUL elsewhere kept")
        << bytes("[A]\r\nbad=\x81\xFF\x80\r\n\0[\0\r\n[B]\r\nk=1\r\n") << "B" << "k" << "2"
        << bytes("[A]\r\nbad=\x81\xFF\x80\r\n\0[\0\r\n[B]\r\nk=2\r\n");
    // The caller names the key as a read shows it, with U+FFFD for the bad byte. The match works
    // on decoded text, while the original byte 0x81 stays in the file.
    QTest::newRow("invalid GBK in the key kept")
        << QByteArray("[A]\r\nk\x81 = 1\r\n") << "A" << "k\uFFFD" << "2" << QByteArray("[A]\r\nk\x81 = 2\r\n");
}

void ProfileStoreTest::writesInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    // isNull() and not isEmpty() decides here, so a row could still describe an existing file of
    // zero bytes.
    const QString path = before.isNull() ? pathOf("new.ini") : fileWith(before);
    QVERIFY(writeProfileString(section, key, value, path));
    QCOMPARE(contentOf(path), after);
}

// Rows name a fragment of the fixture and its replacement; the test derives the expected file from
// them. The first fragment found is the one replaced, so each has to be long enough to hit the
// intended place.
void ProfileStoreTest::writesHandEditedFileKeepingOtherBytes_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("fragmentBefore");
    QTest::addColumn<QByteArray>("fragmentAfter");

    QTest::newRow("key after CR comment") << "Second" << "gamma" << "33" << bytes("gamma=3\r\n") << bytes("gamma=33\r\n");
    QTest::newRow("key with blanks") << "First" << "alpha" << "uno"
                                     << bytes("  Alpha  =  one  \r\n") << bytes("  Alpha  =  uno\r\n");
    // The replaced part reaches to the line break and not merely to the NUL, so the b behind it
    // does not stay in the file.
    QTest::newRow("key with NUL") << "First" << "nul" << "c" << bytes("nul=a\0b\r\n") << bytes("nul=c\r\n");
    QTest::newRow("new key in LF section") << "Second" << "new" << "5"
                                           << bytes("gamma=3\r\n\r\n") << bytes("gamma=3\r\nnew=5\r\n\r\n");
    QTest::newRow("new key after last line") << "Third" << "epsilon" << "5"
                                             << bytes("delta=4") << bytes("delta=4\r\nepsilon=5\r\n");
    QTest::newRow("new section") << "Fourth" << "k" << "v" << bytes("delta=4") << bytes("delta=4\r\n[Fourth]\r\nk=v\r\n");
    // Asking for a section that already exists must leave every byte alone, hence the equal
    // fragments.
    QTest::newRow("empty entry") << "Second" << "" << "" << bytes("[Second]") << bytes("[Second]");
}

void ProfileStoreTest::writesHandEditedFileKeepingOtherBytes()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, fragmentBefore);
    QFETCH(QByteArray, fragmentAfter);
    const QByteArray content = fixture("hand_edited.ini");
    QVERIFY(!content.isEmpty());
    const QString path = fileWith(content);
    QVERIFY(writeProfileString(section, key, value, path));
    QCOMPARE(contentOf(path), withFirstReplaced(content, fragmentBefore, fragmentAfter));
    // With an empty key and an existing section, a read gives an empty string and not kNo.
    QCOMPARE(readProfileString(section, key, path), key.isEmpty() ? QString() : value);
}

// A second round of the same writes must find what the first one added. If a new key or section
// were not recognised, it would be appended again and the file would grow with each save.
void ProfileStoreTest::writingTheSameValuesAgainChangesNothing()
{
    const QString path = fileWith(fixture("hand_edited.ini"));
    const auto writeAll = [&] {
        return writeProfileString("First", "alpha", "one", path) && writeProfileString("Second", "new", "5", path)
               && writeProfileString("Second", "", "", path) && writeProfileString("Fifth", "k", "v", path);
    };
    QVERIFY(writeAll());
    const QByteArray once = contentOf(path);
    QVERIFY(writeAll());
    QCOMPARE(contentOf(path), once);
}

// Replays a sequence of saves and compares the final bytes. Each key must appear once, at the
// place where it was first written, with the value written last.
void ProfileStoreTest::savingANewModuleFileGivesTheDocumentedLayout()
{
    const QString path = pathOf("Configuration.ini");
    const QString carrier = QStringLiteral("载波模块配置文件");
    const QString transfer = QStringLiteral("传输类型");
    // QVERIFY returns from the lambda and not from the test, so a failed write ends this round of
    // keys while the test goes on, already marked as failed.
    const auto writeCarrierKeys = [&](const QStringList& values) {
        const QStringList keys{"线上波特率", "串口波特率", "频　　　点", "模块地址"};
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY(writeProfileString(carrier, keys[i], values[i], path));
    };
    // Placeholders first, then the editor's initial values, as at a first start.
    QVERIFY(writeProfileString(carrier, "", "", path));
    QVERIFY(writeProfileString(transfer, "定字节长度", "*", path));
    QVERIFY(writeProfileString(transfer, "定帧长度", "*", path));
    // The carrier keys come after the transfer keys in time but still land above them, because the
    // empty entry at the start already placed the carrier header first in the file.
    writeCarrierKeys({"1", "1", "1", "1"});
    QVERIFY(writeProfileString(transfer, "定字节长度", "0", path));
    QVERIFY(writeProfileString(transfer, "定帧长度", "32个字节", path));
    // By now the section exists, so this empty entry must add no second header.
    QVERIFY(writeProfileString(carrier, "", "", path));
    writeCarrierKeys({"300Bps", "1200Bps", "113.2KHz", "1"});

    QCOMPARE(contentOf(path), QByteArray("[\xD4\xD8\xB2\xA8\xC4\xA3\xBF\xE9\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE]\r\n"
                                         "\xCF\xDF\xC9\xCF\xB2\xA8\xCC\xD8\xC2\xCA=300Bps\r\n"
                                         "\xB4\xAE\xBF\xDA\xB2\xA8\xCC\xD8\xC2\xCA=1200Bps\r\n"
                                         "\xC6\xB5\xA1\xA1\xA1\xA1\xA1\xA1\xB5\xE3=113.2KHz\r\n"
                                         "\xC4\xA3\xBF\xE9\xB5\xD8\xD6\xB7=1\r\n"
                                         "[\xB4\xAB\xCA\xE4\xC0\xE0\xD0\xCD]\r\n"
                                         "\xB6\xA8\xD7\xD6\xBD\xDA\xB3\xA4\xB6\xC8=0\r\n"
                                         "\xB6\xA8\xD6\xA1\xB3\xA4\xB6\xC8=32\xB8\xF6\xD7\xD6\xBD\xDA\r\n"));
    QCOMPARE(readProfileString(carrier, "频　　　点", path), QStringLiteral("113.2KHz"));
    QCOMPARE(readProfileString(transfer, "定帧长度", path), QStringLiteral("32个字节"));
}

// Writing a list at once must give the same bytes as writing its entries one after another. The
// list mixes an update, an empty entry, a new section, a key in other spelling and a new key. Both
// files should end up with x=10 in [A], y=20 and w=4 in [B], and z=3 in a new [C] at the end.
void ProfileStoreTest::severalEntriesInOneReplacement()
{
    const QByteArray start = bytes("; kept\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    const QString oneByOne = fileWith(start, "one.ini");
    const QString together = fileWith(start, "together.ini");
    const QList<ProfileEntry> entries = {
        {"B", "y", "20"}, {"A", "", ""}, {"C", "z", "3"}, {"a", "X", "10"}, {"B", "w", "4"}};
    for (const ProfileEntry& e : entries)
        QVERIFY(writeProfileString(e.section, e.key, e.value, oneByOne));
    QVERIFY(writeProfileEntries(entries, together));
    QCOMPARE(contentOf(together), contentOf(oneByOne));

    // An entry that would break the file is left out; the rest is written.
    QVERIFY(!writeProfileEntries({{"A", "x", "bad\nvalue"}, {"B", "y", "21"}}, together));
    QCOMPARE(readProfileString("A", "x", together), QStringLiteral("10"));
    QCOMPARE(readProfileString("B", "y", together), QStringLiteral("21"));
}

// A file replaced by a newly created one would take on the permissions of the new file, so the old
// ones have to be carried over. Read and write for the owner plus read for the group is a mode
// that a default could hardly match by chance.
void ProfileStoreTest::rewriteKeepsFilePermissions()
{
    const QString path = fileWith("[S]\r\nk=1\r\n");
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(path, mode));
    QVERIFY(writeProfileString("S", "k", "2", path));
    // QFileInfo also reports what the current user may do, in separate User flags that were not
    // part of the mode set above. They are masked out before comparing.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser
                                               | QFileDevice::ExeUser),
             mode);
}

// A byte order mark decides the encoding for reading and writing. After each write the mark must
// still stand once at the start, and added text must use the encoding of the rest of the file.
void ProfileStoreTest::byteOrderMarkFilesKeepTheirEncoding()
{
    const QByteArray utf8 = fixture("utf8_bom.ini");
    const QString utf8Path = fileWith(utf8, "utf8.ini");
    QCOMPARE(readProfileString("载波模块配置文件", "频　　　点", utf8Path), QStringLiteral("113.2KHz"));
    QVERIFY(writeProfileString("载波模块配置文件", "模块地址", "7", utf8Path));
    QVERIFY(writeProfileString("载波模块配置文件", "串口波特率", "1200Bps", utf8Path));
    QCOMPARE(contentOf(utf8Path), QByteArray("\xEF\xBB\xBF; 模块参数\r\n[载波模块配置文件]\r\n频　　　点 = 113.2KHz\r\n"
                                             "模块地址=7\r\n串口波特率=1200Bps\r\n"));

    const QByteArray utf16 = fixture("utf16le_bom.ini");
    // Checks the fixture itself first. If its bytes had been altered, for instance by a line end
    // conversion, the failure would show here and not look like a fault of the store.
    QCOMPARE(utf16, "\xFF\xFE" + utf16le(u"[模块]\r\nName = 中文\r\n"));
    const QString utf16Path = fileWith(utf16, "utf16.ini");
    QCOMPARE(readProfileString("模块", "name", utf16Path), QStringLiteral("中文"));
    QVERIFY(writeProfileString("模块", "Name", "新", utf16Path));
    // A new section also brings its own brackets, equals sign and line breaks, which must take two
    // bytes each here.
    QVERIFY(writeProfileString("端口", "Port", "COM1", utf16Path));
    QCOMPARE(contentOf(utf16Path), "\xFF\xFE" + utf16le(u"[模块]\r\nName = 新\r\n[端口]\r\nPort=COM1\r\n"));
}

// Every ASCII character has a zero byte in UTF-16, and a line feed is 00 0A in this byte order.
// The rule that a value ends at NUL must therefore apply to units, not to bytes.
void ProfileStoreTest::utf16BigEndianFileIsReadAndWritten()
{
    const QString path = fileWith("\xFE\xFF" + utf16be(u"[S]\nk=中\n"));
    QCOMPARE(readProfileString("S", "k", path), QStringLiteral("中"));
    QVERIFY(writeProfileString("S", "j", "文", path));
    QCOMPARE(contentOf(path), "\xFE\xFF" + utf16be(u"[S]\nk=中\nj=文\n"));
}

void ProfileStoreTest::utf16FileCutMidUnitIsNotWritten()
{
    // Two bytes of mark, eight units and one extra byte make 19 bytes, so the last unit is half
    // missing. A read shows it as U+FFFD. Text appended after an odd byte would have all its units
    // shifted by one byte, which is why the write is refused and the file left as it is.
    const QByteArray content = "\xFF\xFE" + utf16le(u"[S]\r\nk=v") + 'x';
    const QString path = fileWith(content);
    QCOMPARE(readProfileString("S", "k", path), QStringLiteral("v\uFFFD"));
    QVERIFY(!writeProfileString("S", "j", "w", path));
    QCOMPARE(contentOf(path), content);
}

// The file changes to UTF-8 with a mark when the new text has a character that GBK lacks, be it in
// the value or in the key. The whole file has to be converted then, including old lines such as
// the comment, since one file cannot hold both encodings.
void ProfileStoreTest::textsBeyondGbkTurnTheFileIntoUtf8_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QString emoji = QStringLiteral("/home/操作员/模块😀配置");
    QTest::newRow("new file") << QByteArray() << "S" << "Path" << emoji
                              << utf8WithBom(QStringLiteral("[S]\r\nPath=%1\r\n").arg(emoji));
    const QByteArray gbkFile = gbk(QStringLiteral("; 旧\r\n[S]\r\nPath=中文\r\n[T]\r\nx=1\r\n"));
    QTest::newRow("GBK file, accented value")
        << gbkFile << "S" << "Path" << QStringLiteral("café-Größe")
        << utf8WithBom(QStringLiteral("; 旧\r\n[S]\r\nPath=café-Größe\r\n[T]\r\nx=1\r\n"));
    QTest::newRow("GBK file, new key beyond GBK")
        << gbkFile << "T" << QStringLiteral("Größe") << "2"
        << utf8WithBom(QStringLiteral("; 旧\r\n[S]\r\nPath=中文\r\n[T]\r\nx=1\r\nGröße=2\r\n"));
    // GBK stays wherever it holds the text: "é" is among its pinyin letters.
    QTest::newRow("GBK holds it") << gbkFile << "S" << "Path" << QStringLiteral("café")
                                  << gbk(QStringLiteral("; 旧\r\n[S]\r\nPath=café\r\n[T]\r\nx=1\r\n"));
    // There is no way back: a value that GBK could hold leaves the file in UTF-8.
    QTest::newRow("UTF-8 file stays UTF-8")
        << utf8WithBom(QStringLiteral("[S]\r\nPath=😀\r\n")) << "S" << "Path" << "plain"
        << utf8WithBom(QStringLiteral("[S]\r\nPath=plain\r\n"));
}

// A folder GBK cannot name would be written as "?" and read back as a
// folder that does not exist.
void ProfileStoreTest::textsBeyondGbkTurnTheFileIntoUtf8()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    const QString path = before.isEmpty() ? pathOf("new.ini") : fileWith(before);
    QVERIFY(writeProfileString(section, key, value, path));
    QCOMPARE(contentOf(path), after);
    QCOMPARE(readProfileString(section, key, path), value);
    // An entry that was not written must survive the conversion and still be found.
    if (before.contains("[T]"))
        QCOMPARE(readProfileString("T", "x", path), QStringLiteral("1"));
}

// Random bytes hold stray line breaks, NULs, brackets and invalid GBK. They must neither hide the
// section behind them nor change when other lines are written.
void ProfileStoreTest::survivesBinaryGarbage()
{
    QRandomGenerator random = seededRandom(7);
    QByteArray garbage(64 * 1024, Qt::Uninitialized);
    // fillRange() counts in 32-bit numbers, so 65536 bytes are 16384 of them. The size has to stay
    // a multiple of four for the end to be filled as well.
    random.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    // The leading comment keeps random bytes from forming a byte order mark at the start of the
    // file, and gives it a proper CR LF line before the garbage.
    const QByteArray head = "; CR LF lines\r\n" + garbage;
    const QString path = fileWith(head + "\r\n[Known]\r\nk=v\r\n");
    QCOMPARE(readProfileString("Known", "k", path), QStringLiteral("v"));
    QVERIFY(writeProfileString("Known", "k", "w", path));
    QVERIFY(writeProfileString("Added", "k", "x", path));
    QCOMPARE(contentOf(path), head + "\r\n[Known]\r\nk=w\r\n[Added]\r\nk=x\r\n");
    QCOMPARE(readProfileString("Added", "k", path), QStringLiteral("x"));
}

void ProfileStoreTest::readsAroundVeryLongLines()
{
    const QByteArray longLine(100000, 'x');
    // Two long lines, one without an equals sign and one with a long value, come before the wanted
    // key. The last line has no line break, and replacing its value must not add one.
    const QString path = fileWith("[S]\r\n" + longLine + "\r\n" + "long=" + longLine + "\r\nk=v");
    QCOMPARE(readProfileString("S", "k", path), QStringLiteral("v"));
    QCOMPARE(readProfileString("S", "long", path), QString(longLine));
    QVERIFY(writeProfileString("S", "k", "w", path));
    QCOMPARE(contentOf(path), "[S]\r\n" + longLine + "\r\n" + "long=" + longLine + "\r\nk=w");
}

void ProfileStoreTest::handlesTenMegabyteFile()
{
    QByteArray content = "[Big]\r\n";
    // Lines with six-digit numbers take 32 bytes, so 10 MiB holds roughly 331000 keys. key300000,
    // read below, therefore exists; a smaller limit or longer lines could push it out of the file.
    for (int i = 0; content.size() < 10 * 1024 * 1024; ++i)
        content += "key" + QByteArray::number(i) + "=some value of a line\r\n";
    content += "[Last]\r\nk=v\r\n";
    const QString path = fileWith(content);
    QCOMPARE(readProfileString("Last", "k", path), QStringLiteral("v"));
    QCOMPARE(readProfileString("Big", "key300000", path), QStringLiteral("some value of a line"));
    QVERIFY(writeProfileString("Last", "k", "w", path));
    // Cuts "v\r\n" off the expected text, so the new value can be appended in its place without
    // building a second file of this size.
    content.chop(3);
    QCOMPARE(contentOf(path), content + "w\r\n");
}

// The store does not create folders. The caller learns the cause and the system's reason, and the
// listing at the end shows that no helper file was left in the parent folder.
void ProfileStoreTest::writeRefusedWhenFolderMissing()
{
    ProfileWriteFailure failure;
    QVERIFY(!writeProfileString("S", "k", "v", pathOf("missing/x.ini"), &failure));
    QCOMPARE(failure.cause, ProfileWriteFailure::Cause::CannotCreate);
    QCOMPARE(failure.systemError, QString::fromLocal8Bit(std::strerror(ENOENT)));
    QVERIFY(!QFileInfo::exists(pathOf("missing")));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Here the parent of the path is a regular file. The write must fail without touching that file.
void ProfileStoreTest::writeRefusedUnderAFile()
{
    const QString file = fileWith("[S]\r\nk=v\r\n");
    QVERIFY(!writeProfileString("S", "k", "w", file + "/x.ini"));
    QCOMPARE(contentOf(file), QByteArray("[S]\r\nk=v\r\n"));
}

void ProfileStoreTest::writeRefusedOnFolder()
{
    QVERIFY(QDir(dir_->path()).mkdir("folder.ini"));
    ProfileWriteFailure failure;
    QVERIFY(!writeProfileString("S", "k", "v", pathOf("folder.ini"), &failure));
    QCOMPARE(failure.cause, ProfileWriteFailure::Cause::NotAFile);
    QVERIFY(QFileInfo(pathOf("folder.ini")).isDir());
    // Nothing may have been put into the folder either, hidden files included.
    QCOMPARE(QDir(pathOf("folder.ini")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// On POSIX systems, replacing a file depends on the permissions of its folder, and this folder is
// writable. The read-only flag would thus not stop a replacement by itself; the store has to
// respect it explicitly and name it as the cause.
void ProfileStoreTest::writeRefusedOnReadOnlyFile()
{
    const QString path = fileWith("[S]\r\nk=v\r\n");
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(path, readOnly));
    ProfileWriteFailure failure;
    QVERIFY(!writeProfileString("S", "k", "w", path, &failure));
    QCOMPARE(failure.cause, ProfileWriteFailure::Cause::ReadOnlyFile);
    QVERIFY(!failure.systemError.isEmpty());
    // Adding an empty section is a write as well and is refused in the same way.
    QVERIFY(!writeProfileString("T", "", "", path));
    QCOMPARE(contentOf(path), QByteArray("[S]\r\nk=v\r\n"));
    QVERIFY(!(QFileInfo(path).permissions() & QFileDevice::WriteOwner));
    QCOMPARE(readProfileString("S", "k", path), QStringLiteral("v"));
}

// The one-step replacement needs a new file beside the old one. A folder
// that refuses it still lets a writable file be written in place; a new
// file there is refused with the system's reason.
void ProfileStoreTest::readOnlyFolderWritesTheFileInPlace()
{
    // Permission bits do not hold back root, so without this the folder would accept new files and
    // the test would check nothing.
    RUN_AS_NOBODY_WHEN_ROOT();
    const QString path = fileWith("[S]\r\nk=v\r\n; other\r\n");
    // Execute permission is still needed to reach the files inside; without it even opening the
    // existing file would fail.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    QVERIFY(QFile::setPermissions(dir_->path(), readOnly));
    ProfileWriteFailure existingFailure;
    ProfileWriteFailure newFailure;
    // The results are kept in variables and checked after the permissions are back. A failing
    // QVERIFY returns at once and would leave a folder that cannot be emptied.
    const bool existingWritten = writeProfileEntries({{"S", "k", "w"}, {"T", "x", "1"}}, path, &existingFailure);
    const bool newWritten = writeProfileString("S", "k", "w", pathOf("new.ini"), &newFailure);
    QFile::setPermissions(dir_->path(), readOnly | QFileDevice::WriteOwner);
    QVERIFY(existingWritten);
    QCOMPARE(contentOf(path), QByteArray("[S]\r\nk=w\r\n; other\r\n[T]\r\nx=1\r\n"));
    QVERIFY(!newWritten);
    QCOMPARE(newFailure.cause, ProfileWriteFailure::Cause::CannotCreate);
    QCOMPARE(newFailure.systemError, QString::fromLocal8Bit(std::strerror(EACCES)));
    QVERIFY(!QFileInfo::exists(pathOf("new.ini")));
    // Neither attempt may leave a helper file behind; hidden names are listed too.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.ini"});
}

// Written in place, the file is cut before the new content goes in; when
// the disk is full the old content, still at hand, goes back.
void ProfileStoreTest::readOnlyFolderOnAFullDiskKeepsTheOldFile()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    const QByteArray before = "[S]\r\nk=v\r\n";
    const QString path = fileWith(before);
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    QVERIFY(QFile::setPermissions(dir_->path(), readOnly));
    ProfileWriteFailure failure;
    bool written = true;
    {
        // Writing past the file size limit fails with EFBIG and so plays the part of a full disk.
        // The limit equals the old 10 bytes: the longer content does not fit, but the old content
        // can go back in full. The block ends before the checks, so the limit covers the write
        // alone.
        const FileSizeLimit full{rlim_t(before.size())};
        written = writeProfileString("S", "k", "a value longer than the old one", path, &failure);
    }
    QFile::setPermissions(dir_->path(), readOnly | QFileDevice::WriteOwner);
    QVERIFY(!written);
    QCOMPARE(failure.cause, ProfileWriteFailure::Cause::CannotWrite);
    QCOMPARE(failure.systemError, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(contentOf(path), before);
}

void ProfileStoreTest::writeRefusedForLineBreaks_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Written as given, this value would add a section [X] with a key j. A line break in any of
    // the three texts could break the layout like this, so all three are checked.
    QTest::newRow("value") << "S" << "k" << "a\r\n[X]\r\nj=b";
    QTest::newRow("key") << "S" << "k\nj" << "v";
    // The break stands at the very end of the name. Trimming, which removes blanks around names,
    // must not be used to let it through.
    QTest::newRow("section") << "S\r" << "k" << "v";
}

void ProfileStoreTest::writeRefusedForLineBreaks()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString path = fileWith("[S]\r\nk=v\r\n");
    ProfileWriteFailure failure;
    QVERIFY(!writeProfileString(section, key, value, path, &failure));
    QCOMPARE(failure.cause, ProfileWriteFailure::Cause::LineBreak);
    QCOMPARE(contentOf(path), QByteArray("[S]\r\nk=v\r\n"));
}

void ProfileStoreTest::fullDiskLeavesTheOldFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("room");
    QTest::newRow("new file, no room") << QByteArray() << 0;
    QTest::newRow("new file, room for a part") << QByteArray() << 5;
    QTest::newRow("old file, no room") << QByteArray("[S]\r\nk=v\r\n") << 0;
    // The complete new content takes 33 bytes, so each row stops the write: at once, after the 5
    // bytes of the first header line, or after the 10 bytes the old file needed.
    QTest::newRow("old file, room for the old size") << QByteArray("[S]\r\nk=v\r\n") << 10;
}

// The disk fills up while the new content is written: the old file stays
// as it was (a missing file stays missing), and the caller hears why.
void ProfileStoreTest::fullDiskLeavesTheOldFile()
{
    QFETCH(QByteArray, before);
    QFETCH(int, room);
    const QString path = before.isEmpty() ? pathOf("new.ini") : fileWith(before);
    bool written = true;
    ProfileWriteFailure failure;
    {
        const FileSizeLimit full{rlim_t(room)};
        // Without a working limit the write would succeed, and the failure would wrongly point at
        // the store.
        QVERIFY(full.isActive());
        written = writeProfileEntries({{"S", "k", "a longer value"}, {"T", "x", "1"}}, path, &failure);
    }
    QVERIFY(!written);
    QCOMPARE(failure.cause, ProfileWriteFailure::Cause::CannotWrite);
    QCOMPARE(failure.systemError, QString::fromLocal8Bit(std::strerror(EFBIG)));
    if (before.isEmpty())
        QVERIFY(!QFileInfo::exists(path));
    else
        QCOMPARE(contentOf(path), before);
    // Counts hidden files too, so an unfinished helper file fails the test even when the target is
    // intact.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), before.isEmpty() ? 0 : 1);
}

// Kills a separate writer process at random moments and requires a complete file each time. A
// mixture, a shortened file or an empty one means that a write is not a single step for readers.
// The file is not reset between rounds, so each round starts from what the last one left.
void ProfileStoreTest::killedWriterLeavesOldOrNewFile()
{
    // tests/helpers/profile_writer_probe.cpp, named by CTest.
    const QString probe = qEnvironmentVariable("CARRIER_PROFILE_WRITER_PROBE");
    QVERIFY2(QFileInfo(probe).isExecutable(),
             qPrintable(probe.isEmpty() ? QStringLiteral("CARRIER_PROFILE_WRITER_PROBE names no probe (CTest sets it)") : probe));

    // A large value makes each write take longer, which raises the chance that the kill lands in
    // the middle of one.
    constexpr qsizetype kValueLength = 200 * 1024;
    const QByteArray withA = probeProfile('A', kValueLength);
    const QByteArray withB = probeProfile('B', kValueLength);
    const QString path = fileWith(withB);
    QRandomGenerator random = seededRandom(11);
    for (int round = 0; round < 30; ++round) {
        QProcess writer;
        writer.start(probe, {path, QString::number(kValueLength)});
        // Waits for output from the probe, so that the kill does not merely hit a process that is
        // still starting.
        QVERIFY(writer.waitForReadyRead(5000));
        // Up to 20 milliseconds, different in each round, to spread the kills over the phases of a
        // write.
        QThread::usleep(random.bounded(20000));
        writer.kill();
        QVERIFY(writer.waitForFinished(5000));
        // A probe that had ended by itself would report a normal exit. The round would then prove
        // nothing, so it counts as a failure.
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

        const QByteArray content = contentOf(path);
        // The message gives the round and size instead of the content, which is over 200 KB. A
        // size other than the full one points to a cut file, the full size to a mixture.
        QVERIFY2(content == withA || content == withB,
                 qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(content.size())));
        QCOMPARE(readProfileString("Tail", "y", path), QStringLiteral("2"));
    }
    // Whatever a killed writer left beside the file does not hinder the next write.
    QVERIFY(writeProfileString("Probe", "Value", "done", path));
    QCOMPARE(readProfileString("Probe", "Value", path), QStringLiteral("done"));
}

// Needs no graphical session, as this main creates a QCoreApplication. The class is declared in a
// source file and not in a header, so its moc output has to be included below.
QTEST_GUILESS_MAIN(ProfileStoreTest)
#include "test_profile_store.moc"
