// "..." makes a new module file: placeholders, then the editor's values. When
// sys.ini names the new file they land together; when sys.ini cannot be
// rewritten, the placeholders go to the chosen folder and the editor to the
// file sys.ini still names.
#include "support/window_fixture.h"
#include "support/config_files_support.h"

#include <QDir>

using namespace configtest;

// Runs one scenario twice, with sys.ini writable and then read-only, on a window started from the
// fixture's files. The editor is filled and the folder answer queued before Command9 is clicked;
// the outcome is then judged by comparing whole files byte for byte.
class NewModuleFileTest : public QObject {
    Q_OBJECT
private slots:
    void folderChoice_data();
    void folderChoice();
};

void NewModuleFileTest::folderChoice_data()
{
    QTest::addColumn<bool>("settingsWritable");
    QTest::newRow("sys.ini names the new file") << true;
    QTest::newRow("sys.ini read-only") << false;
}

void NewModuleFileTest::folderChoice()
{
    QFETCH(bool, settingsWritable);
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    const QString settingsPath = fixture.filePath("sys.ini");
    const QString oldFile = fixture.filePath("Configuration.ini");
    const QByteArray settings = readBytes(settingsPath);
    // Done after the window has started, so the click is what meets the read-only file. Root
    // ignores these mode bits, so the row needs an ordinary user.
    if (!settingsWritable)
        QVERIFY(QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString chosen = fixture.filePath("sets");
    QVERIFY(QDir().mkdir(chosen));
    setEditor(w, {true, false, QStringLiteral("8个字节"), QStringLiteral("32个字节"), QStringLiteral("500Bps"),
                  QStringLiteral("4800Bps"), QStringLiteral("140.2KHz"), QStringLiteral("300")});

    fixture.platform.nextFolder = chosen;
    w.Command9_Click();

    // The editor holds 32个字节 as its second length, yet "0" is expected there: with the first
    // option on, only the first length reaches the file.
    const QByteArray editorFile =
        moduleFile(QStringLiteral("8个字节"), QStringLiteral("0"), QStringLiteral("500Bps"),
                   QStringLiteral("4800Bps"), QStringLiteral("140.2KHz"), QStringLiteral("300"));
    // Checked before the branch, because the window moves to the chosen folder even when sys.ini
    // goes on naming the old file.
    QCOMPARE(w.formState().configFolder, chosen);
    QCOMPARE(ui(w).Text2->text(), chosen);
    if (settingsWritable) {
        QCOMPARE(readBytes(chosen + "/Configuration.ini"), editorFile);
        return;
    }
    QCOMPARE(readBytes(settingsPath), settings);
    QCOMPARE(readBytes(chosen + "/Configuration.ini"),
             moduleFile("*", "*", "1", "1", "1", "1"));
    QCOMPARE(readBytes(oldFile), editorFile);
}

QTEST_MAIN(NewModuleFileTest)
#include "test_new_module_file.moc"
