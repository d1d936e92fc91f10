// Module and settings files written by other editors, and files that are
// broken or not files at all, as the file commands meet them.
#include "ini/config_keys.h"
#include "support/window_fixture.h"
#include "support/config_files_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>

#include <sys/stat.h>
#include <unistd.h>

using namespace configtest;

namespace {

// QFINDTESTDATA gives an empty path when the file is not found. The missing file then shows up
// only as unusable bytes, so callers check the content before relying on it.
QByteArray testData(const QString& name)
{
    const QString path = QFINDTESTDATA(QStringLiteral("data/config_files/") + name);
    return readBytes(path);
}

// The encoder writes no byte-order mark by default, so the result can be searched for in the
// middle of a file. GBK is not one of Qt's built-in encodings and comes through ICU.
QByteArray encoded(const QString& encoding, const QString& text)
{
    QStringEncoder encoder(encoding.toLatin1().constData());
    return encoder.encode(text);
}

// Makes name in the program folder the current module file the way the
// operator does it: "打开设置".
void chooseModuleFile(WindowFixture& fixture, const QString& name)
{
    // Needs a started fixture. The click writes the name into sys.ini, and the imports and saves
    // that follow use that file.
    fixture.platform.nextFile = fixture.filePath(name);
    fixture.window().Command6_Click();
}

const QString no = configKeys::missingValue;
// What an import shows when no key can be read. Option2 is selected because missingValue is not 0
// and the frame length wins when both types would be selected.
const Editor nothingRead{false, true, no, no, no, no, no, no};

} // namespace

// The good files are imported, saved back and compared byte for byte, so the reader and the writer
// are tested against each other's view of encoding, line ends and spacing. The bad ones are only
// imported: the command has to come back with placeholders or the readable part, without a message
// box. Sample files come from testData(), and the broken ones are built in badModuleFiles_data().
class ForeignFilesTest : public QObject {
    Q_OBJECT
private slots:
    void moduleFilesOfOtherEditors_data();
    void moduleFilesOfOtherEditors();
    void settingsFilesOfOtherEditors_data();
    void settingsFilesOfOtherEditors();
    void quotedValuesOfWindowsEditors();
    void badModuleFiles_data();
    void badModuleFiles();
};

// The address line must match the file to the blank, since the test builds its edited copy by
// searching for it. A byte length is coded as two hexadecimal digits, so 16个字节 gives 10 and 32个字节
// gives 20. In the rows with before.combo6 or before.combo7 that list keeps the text it had before
// the import.
void ForeignFilesTest::moduleFilesOfOtherEditors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<Editor>("expected");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("addressLine");  // as the file holds it

    QTest::newRow("GBK, CR LF, comments, blanks and tabs around =")
        << "module_gbk_crlf.ini" << "GBK"
        << Editor{true, false, "16个字节", before.combo7, "600Bps", "9600Bps", "65.8kHz", "4660"}
        << QStringList{"10", "06", "04", "06"} << "模块地址= 4660";
    QTest::newRow("UTF-8 with byte-order mark, LF")
        << "module_utf8_bom_lf.ini" << "UTF-8"
        << Editor{false, true, before.combo6, "128个字节", "200Bps", "4800Bps", "202.9KHz", "65535"}
        << QStringList{"04", "02", "03", "01"} << "模块地址 = 65535";
    QTest::newRow("UTF-16 little endian, CR LF")
        << "module_utf16le_bom_crlf.ini" << "UTF-16LE"
        << Editor{false, true, before.combo6, "512个字节", "100Bps", "2400Bps", "170KHz", "256"}
        << QStringList{"09", "01", "02", "02"} << "模块地址=256";
    QTest::newRow("UTF-16 big endian, LF")
        << "module_utf16be_bom_lf.ini" << "UTF-16BE"
        << Editor{true, false, "32个字节", before.combo7, "500Bps", "1200Bps", "88.5KHz", "7"}
        << QStringList{"20", "05", "01", "05"} << "模块地址 = 7";
}

void ForeignFilesTest::moduleFilesOfOtherEditors()
{
    QFETCH(QString, name);
    QFETCH(QString, encoding);
    QFETCH(Editor, expected);
    QFETCH(QStringList, codes);
    QFETCH(QString, addressLine);

    const QByteArray original = testData(name);
    QVERIFY(!original.isEmpty());
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    const QString path = fixture.filePath(name);
    QVERIFY(writeBytes(path, original));
    chooseModuleFile(fixture, name);

    setEditor(w, before);
    w.Command3_Click();
    QCOMPARE(editorOf(w), expected);
    QCOMPARE(listCodes(w), codes);

    // Saved back unedited, the file keeps every byte; an edit changes only
    // the value, in the file's own encoding.
    w.Command8_Click();
    // Holds only if the save leaves unchanged values untouched, with the comments, blanks,
    // byte-order mark and line ends around them.
    QCOMPARE(readBytes(path), original);
    ui(w).DA_Address->setText(QStringLiteral("77"));
    w.Command8_Click();
    QByteArray edited = original;
    // Cuts the old address off the end and keeps the spacing: "模块地址 = 65535" has 12 characters,
    // less 5 leaves "模块地址 = ", and the new line is "模块地址 = 77".
    const QString editedLine = addressLine.left(addressLine.size() - expected.address.size()) + "77";
    edited.replace(encoded(encoding, addressLine), encoded(encoding, editedLine));
    // Replacing a line that is not found changes nothing, so this catches an addressLine that does
    // not match the sample.
    QVERIFY(edited != original);
    QCOMPARE(readBytes(path), edited);

    // Takes the typed 77 out of the editor, so that the last comparison shows it was read from the
    // file.
    setEditor(w, before);
    w.Command3_Click();
    expected.address = QStringLiteral("77");
    QCOMPARE(editorOf(w), expected);
    QVERIFY(fixture.platform.boxes.isEmpty());
}

void ForeignFilesTest::settingsFilesOfOtherEditors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("address");  // in that document

    QTest::newRow("UTF-8 with byte-order mark, LF, lower case keys")
        << "sys_utf8_bom_lf_lower_case.ini" << "module_utf16be_bom_lf.ini" << "7";
    QTest::newRow("GBK, CR LF, upper case keys")
        << "sys_gbk_crlf_upper_case.ini" << "module_gbk_crlf.ini" << "4660";
}

// The sample has @FOLDER@ where the path belongs, because the program folder differs from run to
// run. The same template gives the expected file after each command, so anything changed beyond
// the two values fails.
void ForeignFilesTest::settingsFilesOfOtherEditors()
{
    QFETCH(QString, name);
    QFETCH(QString, document);
    QFETCH(QString, address);

    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    const QByteArray folder = fixture.programFolder().toUtf8();  // ASCII: the same bytes in GBK
    const QByteArray original = testData(name);
    QVERIFY(original.contains("@FOLDER@"));
    // Works on a copy, since replace() changes the array in place and the untouched template is
    // needed for each expected file.
    auto settingsWith = [&original, &document](const QByteArray& path, const QByteArray& newDocument) {
        return QByteArray(original).replace("@FOLDER@", path).replace(document.toUtf8(), newDocument);
    };
    // Written after start(), so the import has to read sys.ini again and not rely on what the
    // start found.
    QVERIFY(writeBytes(fixture.filePath("sys.ini"), settingsWith(folder, document.toUtf8())));
    QVERIFY(writeBytes(fixture.filePath(document), testData(document)));

    w.Command3_Click();
    QCOMPARE(ui(w).DA_Address->text(), address);

    // "打开设置" starts where the file says and writes in its encoding and layout.
    QVERIFY(QDir().mkdir(fixture.filePath("sub")));
    fixture.platform.nextFile = fixture.filePath("sub/x.ini");
    w.Command6_Click();
    QCOMPARE(fixture.platform.fileChoosers.last().startFolder, fixture.programFolder());
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settingsWith(folder + "/sub/", "x.ini"));

    // So does "...".
    QVERIFY(QDir().mkdir(fixture.filePath("sub2")));
    fixture.platform.nextFolder = fixture.filePath("sub2");
    w.Command9_Click();
    // The folder command also sets the document name back to Configuration.ini, although x.ini was
    // chosen just before.
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settingsWith(folder + "/sub2", "Configuration.ini"));
    // Choosing the folder saved the editor there, so after clearing the field the import has to
    // bring the same address back from the new file.
    ui(w).DA_Address->clear();
    w.Command3_Click();
    QCOMPARE(ui(w).DA_Address->text(), address);
}

// Windows reads a value enclosed in quotation marks without them, and
// operators who edit sys.ini, the module files and ports.ini there write
// them so: GBK, CR LF.
void ForeignFilesTest::quotedValuesOfWindowsEditors()
{
    // All three files are in place before start(), so that the start itself already meets the
    // quoted path.
    WindowFixture fixture;
    const QString folder = fixture.filePath("sets") + u'/';
    const QString document = QStringLiteral("手工设置.ini");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(writeBytes(fixture.filePath("sys.ini"),
                       gbk(QStringLiteral("[载波模块配置文件保存路径]\r\nPath=\"%1\"\r\n\r\nDocument = '%2'\r\n")
                               .arg(folder, document))));
    QVERIFY(writeBytes(folder + document,
                       gbk(QStringLiteral("[传输类型]\r\n定字节长度=\"16个字节\"\r\n定帧长度='0'\r\n"
                                          "[载波模块配置文件]\r\n线上波特率 = \"600Bps\"\r\n串口波特率=\"9600Bps\"\r\n"
                                          "频　　　点=\"65.8kHz\"\r\n模块地址=\"12\"\r\n"))));
    // Gives COM1 the device of the fixture's line in quotation marks; opening the port works only
    // if they are dropped.
    QVERIFY(writeBytes(fixture.filePath("ports.ini"),
                       "[ports]\r\nCOM1=\"" + QFile::encodeName(fixture.line(1).devicePath()) + "\"\r\n"));

    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    QCOMPARE(ui(w).Text2->text(), folder);
    fixture.openPort();
    QVERIFY(w.serialPort().portOpen());
    // Leaves only the boxes of the imports and the save for the check at the end.
    fixture.platform.boxes.clear();

    setEditor(w, before);
    w.Command3_Click();
    QCOMPARE(ui(w).Text4->text(), folder);
    QCOMPARE(ui(w).Text5->text(), document);
    // The '0' in quotation marks still counts as a plain 0, so the frame length is unselected and
    // its list keeps its text.
    const Editor expected{true, false, "16个字节", before.combo7, "600Bps", "9600Bps", "65.8kHz", "12"};
    QCOMPARE(editorOf(w), expected);
    QCOMPARE(listCodes(w), (QStringList{"10", "06", "04", "06"}));

    // Saved back, the values are written as the editor shows them, without
    // quotation marks, and import the same.
    w.Command8_Click();
    QVERIFY(readBytes(folder + document).contains(gbk(QStringLiteral("\r\n模块地址=12\r\n"))));
    setEditor(w, before);
    w.Command3_Click();
    QCOMPARE(editorOf(w), expected);
    QVERIFY(fixture.platform.boxes.isEmpty());
}

void ForeignFilesTest::badModuleFiles_data()
{
    QTest::addColumn<QString>("kind");  // what stands where the module file should be
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Editor>("expected");

    // The same bytes in each run, so a failure can be repeated. The product alone would repeat
    // every 256 bytes; the second term shifts each block, so byte 0 is 0 and byte 256 is 31. The
    // largest sum stays well within an int.
    QByteArray garbage;
    for (int i = 0; i < 65536; ++i)
        garbage += char((i * 7919 + (i >> 8) * 31) & 0xFF);
    QTest::newRow("binary garbage") << "file" << garbage << nothingRead;

    // Broken bytes stand in a comment, in a foreign entry, after the address and inside a section
    // name. The rates are still read. The stray byte after 12 becomes U+FFFD without swallowing
    // the line end. The damaged [传输类型] is not recognised, so both lengths are missing.
    const QByteArray invalidGbk = QByteArray("; \x81\xff\xfe\r\n")
        + gbk(QStringLiteral("[载波模块配置文件]\r\n线上波特率=300Bps\r\n坏=")) + "\xff\x80\x81\r\n"
        + gbk(QStringLiteral("模块地址=12")) + "\x81\r\n" + gbk(QStringLiteral("串口波特率=2400Bps\r\n[传"))
        + "\xff" + gbk(QStringLiteral("类型]\r\n定字节长度=8个字节\r\n"));
    QTest::newRow("invalid GBK") << "file" << invalidGbk
                                 << Editor{false, true, no, no, "300Bps", "2400Bps", no, QStringLiteral("12\uFFFD")};

    // The wanted sections come last, so the import has to get through all the filler: lines of 99
    // bytes, about 106 000 of them.
    QByteArray huge = gbk(QStringLiteral("[其他]\r\n"));
    const QByteArray filler = "filler=" + QByteArray(90, 'f') + "\r\n";
    while (huge.size() < 10 * 1024 * 1024)
        huge += filler;
    huge += moduleFile("0", "64个字节", "300Bps", "1200Bps", "113.2KHz", "1");
    QTest::newRow("ten megabytes")
        << "file" << huge
        << Editor{false, true, before.combo6, "64个字节", "300Bps", "1200Bps", "113.2KHz", "1"};

    const QString longText(100000, QChar(u'字'));
    // Read whole; the editor's fields hold at most this many characters.
    const int fieldLimit = QLineEdit().maxLength();
    const QByteArray longValues = gbk(QStringLiteral("[载波模块配置文件]\r\n线上波特率=%1\r\n模块地址=%2\r\n"
                                                     "[传输类型]\r\n定字节长度=0\r\n定帧长度=%3\r\n")
                                          .arg(QString(100000, u'x'), QString(100000, u'1'), longText));
    QTest::newRow("values of 100 000 characters")
        << "file" << longValues
        << Editor{false, true, before.combo6, longText.left(fieldLimit), QString(fieldLimit, u'x'), no, no,
                  QString(fieldLimit, u'1')};

    // Valid content, so that nothingRead in the row without permissions shows that it was not
    // read.
    const QByteArray readable = moduleFile("0", "64个字节", "300Bps", "1200Bps", "113.2KHz", "1");
    QTest::newRow("folder") << "folder" << QByteArray() << nothingRead;
    QTest::newRow("unreadable file") << "unreadable" << readable << nothingRead;
    QTest::newRow("link to itself") << "loop" << QByteArray() << nothingRead;
    // Opening a pipe for reading normally waits until someone writes to it, and here nobody does,
    // so an import that simply opened it would hang.
    QTest::newRow("named pipe") << "fifo" << QByteArray() << nothingRead;
}

void ForeignFilesTest::badModuleFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(Editor, expected);

    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    const QString path = fixture.filePath("Configuration.ini");
    const QByteArray localPath = QFile::encodeName(path);
    // The start has made a regular file under this name; it has to go before a folder, link or
    // pipe can take its place.
    QVERIFY(QFile::remove(path));
    if (kind == "file" || kind == "unreadable")
        QVERIFY(writeBytes(path, content));
    if (kind == "unreadable") {
        QVERIFY(QFile::setPermissions(path, {}));
        // Permissions do not stop root, for whom the file would be read normally and the expected
        // result would be wrong.
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("this user reads files whatever their permissions");
    }
    if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    // The target is relative to the link's own folder, so the link names itself and opening it
    // fails.
    if (kind == "loop")
        QCOMPARE(::symlink("Configuration.ini", localPath.constData()), 0);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(localPath.constData(), 0644), 0);
    setEditor(w, before);

    QElapsedTimer clock;
    clock.start();
    w.Command3_Click();
    // The time is only reported, with no limit checked; look here when the large rows become slow.
    qInfo() << "import took" << clock.elapsed() << "ms";

    QCOMPARE(editorOf(w), expected);
    QVERIFY(fixture.platform.boxes.isEmpty());
    // The other kinds have no content to read back: a pipe would block and the file without
    // permissions cannot be opened.
    if (kind == "file")
        QCOMPARE(readBytes(path), content);
}

QTEST_MAIN(ForeignFilesTest)
#include "test_config_files_foreign.moc"
