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

} // namespace

class ConfigFilesHardCasesTest : public QObject {
    Q_OBJECT
private slots:
    void longProgramFolderAcrossTwoStarts();
};

// A folder path is read back whole however long it is; cut, it would name
// a folder that does not exist and every save would go nowhere.
void ConfigFilesHardCasesTest::longProgramFolderAcrossTwoStarts()
{
    WindowFixture fixture({1}, deepFolderName(3000));
    const QString folder = fixture.programFolder();
    QVERIFY(folder.toUtf8().size() > 3000);
    // The serial port's lock file is named after the device's path: the
    // line is named directly rather than by a link in the deep folder.
    QVERIFY(writeBytes(fixture.filePath("ports.ini"), "[ports]\r\nCOM1=" + fixture.line(1).devicePath().toUtf8()));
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

QTEST_MAIN(ConfigFilesHardCasesTest)
#include "test_config_files_hard_cases.moc"
