// sys.ini and the module file where the system is not kind: folders whose
// names GBK cannot hold or that are longer than any buffer, an operator's
// file already in place at the first start, a full disk, a folder that
// refuses new files. On real files, through the window.
#include "ini/config_keys.h"
#include "support/file_size_limit.h"
#include "support/unprivileged_run.h"
#include "support/window_fixture.h"
#include "support/config_files_support.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace configtest;

namespace {

QByteArray settingsBytes(const QString& path)
{
    return gbk(QStringLiteral("[载波模块配置文件保存路径]\r\nPath=%1\r\nDocument=Configuration.ini\r\n").arg(path));
}

// The module file a first start makes: the editor's first values.
const QByteArray firstModuleFile = gbk(QStringLiteral(
    "[载波模块配置文件]\r\n线上波特率=300Bps\r\n串口波特率=1200Bps\r\n频　　　点=113.2KHz\r\n模块地址=1\r\n"
    "[传输类型]\r\n定字节长度=0\r\n定帧长度=32个字节\r\n"));

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString saveFailureBox(const QString& path, const QString& reason)
{
    return QStringLiteral("  文件保存失败 ！\r\n%1\r\n%2").arg(path, reason);
}

// A folder name of the given length in bytes, made of path components of
// at most 200 bytes (a component may not exceed 255).
QString deepFolderName(int bytes)
{
    QStringList components;
    for (int left = bytes; left > 0; left -= 201)
        components << QString(std::min(left, 201) - 1, u'd');
    return components.join(u'/');
}

// The fixture names its lines by links in the program folder. In a folder
// that GBK cannot name (ports.ini is read as GBK) or whose path is longer
// than a serial port's lock file name may be, the line is named directly.
bool nameLineDirectly(WindowFixture& fixture)
{
    return writeBytes(fixture.filePath("ports.ini"), "[ports]\r\nCOM1=" + fixture.line(1).devicePath().toUtf8());
}

} // namespace

class ConfigFilesHardCasesTest : public QObject {
    Q_OBJECT
private slots:
    void longProgramFolderAcrossTwoStarts();
    void programFolderOutsideGbkAcrossTwoStarts_data();
    void programFolderOutsideGbkAcrossTwoStarts();
    void firstStartOnAFullDiskWritesNothing();
    void filesCutShortByAnEarlierFullDiskAreMadeAgain();
    void operatorsModuleFileKeptAtFirstStart();
    void failedSavesAreSaid_data();
    void failedSavesAreSaid();
    void readOnlyFolderWithWritableFileIsSaved();
};

// A folder path is read back whole however long it is; cut, it would name
// a folder that does not exist and every save would go nowhere.
void ConfigFilesHardCasesTest::longProgramFolderAcrossTwoStarts()
{
    WindowFixture fixture({1}, deepFolderName(3000));
    const QString folder = fixture.programFolder();
    QVERIFY(folder.toUtf8().size() > 3000);
    QVERIFY(nameLineDirectly(fixture));
    QVERIFY(fixture.start());
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settingsBytes(folder));

    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    QCOMPARE(ui(w).Text2->text(), folder);
    ui(w).DA_Address->setText(QStringLiteral("4321"));
    w.Command8_Click();
    QVERIFY(readBytes(fixture.filePath("Configuration.ini")).contains(gbk(QStringLiteral("模块地址=4321\r\n"))));
    ui(w).DA_Address->clear();
    w.Command3_Click();
    QCOMPARE(ui(w).DA_Address->text(), QStringLiteral("4321"));
    QVERIFY(fixture.platform.boxes.isEmpty());
}

void ConfigFilesHardCasesTest::programFolderOutsideGbkAcrossTwoStarts_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::newRow("emoji") << QStringLiteral("模块😀配置");
    QTest::newRow("accents") << QStringLiteral("café-Größe");
}

// GBK would write the folder as "?": sys.ini becomes UTF-8 with a mark
// instead, and the second start finds the folder again. The module file,
// whose values GBK holds, stays GBK.
void ConfigFilesHardCasesTest::programFolderOutsideGbkAcrossTwoStarts()
{
    QFETCH(QString, folderName);
    WindowFixture fixture({1}, folderName);
    QVERIFY(nameLineDirectly(fixture));
    const QString folder = fixture.programFolder();
    QVERIFY(fixture.start());
    const QByteArray settings = readBytes(fixture.filePath("sys.ini"));
    QCOMPARE(settings, "\xEF\xBB\xBF"
                 + QStringLiteral("[载波模块配置文件保存路径]\r\nPath=%1\r\nDocument=Configuration.ini\r\n")
                       .arg(folder)
                       .toUtf8());
    QVERIFY(readBytes(fixture.filePath("Configuration.ini")).startsWith(gbk(QStringLiteral("[载波模块配置文件]\r\n"))));

    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    QCOMPARE(ui(w).Text2->text(), folder);
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settings);
    ui(w).DA_Address->setText(QStringLiteral("77"));
    w.Command8_Click();
    QVERIFY(readBytes(fixture.filePath("Configuration.ini")).contains(gbk(QStringLiteral("模块地址=77\r\n"))));
    ui(w).DA_Address->clear();
    w.Command3_Click();
    QCOMPARE(ui(w).DA_Address->text(), QStringLiteral("77"));
    QVERIFY(fixture.platform.boxes.isEmpty());
}

// No file is left behind half made: the next start is a first start again
// and makes both whole once there is room.
void ConfigFilesHardCasesTest::firstStartOnAFullDiskWritesNothing()
{
    WindowFixture fixture;
    // Room comes back once the box has been shown: the serial port's lock
    // files, made after the settings step, need some.
    std::optional<FileSizeLimit> full;
    full.emplace(0);
    QVERIFY(full->isActive());
    fixture.platform.onMessageBox = [&full](const RecordingPlatform::Box&) { full.reset(); };
    const bool started = fixture.start();
    full.reset();
    fixture.platform.onMessageBox = nullptr;
    QVERIFY(started);
    QVERIFY(!QFileInfo::exists(fixture.filePath("sys.ini")));
    QVERIFY(!QFileInfo::exists(fixture.filePath("Configuration.ini")));
    QCOMPARE(fixture.platform.boxes.size(), 1);
    QCOMPARE(fixture.platform.boxes[0].text,
             saveFailureBox(fixture.filePath("sys.ini"), QStringLiteral("写入文件失败：") + systemText(EFBIG)));
    QCOMPARE(fixture.platform.boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(ui(fixture.window()).Text2->text(), fixture.programFolder());

    fixture.platform.clear();
    QVERIFY(fixture.start());
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settingsBytes(fixture.programFolder()));
    QCOMPARE(readBytes(fixture.filePath("Configuration.ini")), firstModuleFile);
    QVERIFY(fixture.platform.boxes.isEmpty());
}

// An earlier version left empty files on a full disk; they hold nothing of
// ours and are made again instead of showing "<NO>" for ever.
void ConfigFilesHardCasesTest::filesCutShortByAnEarlierFullDiskAreMadeAgain()
{
    WindowFixture fixture;
    QVERIFY(writeBytes(fixture.filePath("sys.ini"), QByteArray()));
    QVERIFY(writeBytes(fixture.filePath("Configuration.ini"), QByteArray()));
    QVERIFY(fixture.start());
    QCOMPARE(ui(fixture.window()).Text2->text(), fixture.programFolder());
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settingsBytes(fixture.programFolder()));
    QCOMPARE(readBytes(fixture.filePath("Configuration.ini")), firstModuleFile);
    QVERIFY(fixture.platform.boxes.isEmpty());
}

// A program folder copied to a new PC brings the operator's module file
// but no sys.ini: the file keeps its values and is the current one.
void ConfigFilesHardCasesTest::operatorsModuleFileKeptAtFirstStart()
{
    WindowFixture fixture;
    const QByteArray operators = moduleFile(QStringLiteral("0"), QStringLiteral("64个字节"), QStringLiteral("500Bps"),
                                            QStringLiteral("4800Bps"), QStringLiteral("140.2KHz"), QStringLiteral("300"))
        + gbk(QStringLiteral("[备注]\r\n线路=东区\r\n"));
    QVERIFY(writeBytes(fixture.filePath("Configuration.ini"), operators));
    QVERIFY(fixture.start());
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settingsBytes(fixture.programFolder()));
    QCOMPARE(readBytes(fixture.filePath("Configuration.ini")), operators);

    FrmMain& w = fixture.window();
    fixture.openPort();
    w.Command3_Click();
    QCOMPARE(editorOf(w), (Editor{false, true, QStringLiteral("8个字节"), QStringLiteral("64个字节"),
                                  QStringLiteral("500Bps"), QStringLiteral("4800Bps"), QStringLiteral("140.2KHz"),
                                  QStringLiteral("300")}));
}

void ConfigFilesHardCasesTest::failedSavesAreSaid_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << "full disk" << QStringLiteral("写入文件失败：") + systemText(EFBIG);
    QTest::newRow("read-only file") << "read-only file" << QStringLiteral("文件为只读：") + systemText(EACCES);
    QTest::newRow("folder gone") << "folder gone"
                                 << QStringLiteral("无法在该文件夹中建立文件：") + systemText(ENOENT);
}

// "保存设置" that saved nothing says so, naming the file and the reason,
// and leaves the file as it was.
void ConfigFilesHardCasesTest::failedSavesAreSaid()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    QString folder = fixture.programFolder();
    if (obstacle == QLatin1String("folder gone")) {
        folder = fixture.filePath("gone");
        QVERIFY(QDir().mkpath(folder));
        fixture.platform.nextFolder = folder;
        w.Command9_Click();
        QVERIFY(QDir(folder).removeRecursively());
    }
    const QString path = QDir(folder).filePath("Configuration.ini");
    if (obstacle == QLatin1String("read-only file"))
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = readBytes(path);
    fixture.platform.clear();

    ui(w).DA_Address->setText(QStringLiteral("4321"));
    {
        const FileSizeLimit full{obstacle == QLatin1String("full disk") ? 0 : RLIM_INFINITY};
        w.Command8_Click();
    }
    QCOMPARE(fixture.platform.boxes.size(), 1);
    QCOMPARE(fixture.platform.boxes[0].text, saveFailureBox(path, reason));
    QCOMPARE(fixture.platform.boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(fixture.platform.boxes[0].icon, Platform::Icon::Information);
    QCOMPARE(readBytes(path), before);
}

// The one-step replacement needs a new file in the folder; a folder that
// refuses one still has its writable file saved, in place.
void ConfigFilesHardCasesTest::readOnlyFolderWithWritableFileIsSaved()
{
    RUN_AS_NOBODY_WHEN_ROOT();
    WindowFixture fixture({1}, QStringLiteral("program"));
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    const QString folder = fixture.programFolder();
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ui(w).DA_Address->setText(QStringLiteral("4321"));
    w.Command8_Click();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY2(fixture.platform.boxes.isEmpty(), qPrintable(fixture.platform.lastBoxText()));
    QVERIFY(readBytes(fixture.filePath("Configuration.ini")).contains(gbk(QStringLiteral("模块地址=4321\r\n"))));
}

QTEST_MAIN(ConfigFilesHardCasesTest)
#include "test_config_files_hard_cases.moc"
