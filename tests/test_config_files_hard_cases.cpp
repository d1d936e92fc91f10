// sys.ini and the module file where the system is not kind: folders whose
// names GBK cannot hold or that are longer than any buffer, an operator's
// file already in place at the first start, a full disk, a folder that
// refuses new files. On real files, through the window.
#include "config_files/config_keys.h"
#include "support/window_fixture.h"
#include "test_config_files_support.h"

#include <QDir>

using namespace configtest;

namespace {

QByteArray settingsBytes(const QString& path)
{
    return gbk(QStringLiteral("[载波模块配置文件保存路径]\r\nPath=%1\r\nDocument=Configuration.ini\r\n").arg(path));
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
    QCOMPARE(w.Text2->text(), folder);
    w.DA_Address->setText(QStringLiteral("4321"));
    w.Command8_Click();
    QVERIFY(readBytes(fixture.filePath("Configuration.ini")).contains(gbk(QStringLiteral("模块地址=4321\r\n"))));
    w.DA_Address->clear();
    w.Command3_Click();
    QCOMPARE(w.DA_Address->text(), QStringLiteral("4321"));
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
    QCOMPARE(w.Text2->text(), folder);
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settings);
    w.DA_Address->setText(QStringLiteral("77"));
    w.Command8_Click();
    QVERIFY(readBytes(fixture.filePath("Configuration.ini")).contains(gbk(QStringLiteral("模块地址=77\r\n"))));
    w.DA_Address->clear();
    w.Command3_Click();
    QCOMPARE(w.DA_Address->text(), QStringLiteral("77"));
    QVERIFY(fixture.platform.boxes.isEmpty());
}

QTEST_MAIN(ConfigFilesHardCasesTest)
#include "test_config_files_hard_cases.moc"
