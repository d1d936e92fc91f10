// The program installed where its user may not write: sys.ini and the
// module configuration file go to the user's configuration folder, ports.ini
// is looked up in three places, and a start where every port is shut to the
// user says why. The real program runs as a user who may neither write its
// folder nor open the device.
#include "ini/files_folder.h"
#include "serial/port_map.h"
#include "serial/port_diagnosis_text.h"
#include "terminal/pseudo_terminal.h"
#include "support/other_user.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class TestUserFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void writableProgramFolderKeepsTheFiles();
    void portsFileLookedUpInOrder_data();
    void portsFileLookedUpInOrder();
    void installedProgramStartsForAUserWithoutPermission();
    void unknownArgumentsRefused_data();
    void unknownArgumentsRefused();

private:
    QTemporaryDir configHome_;
};

void TestUserFiles::init()
{
    QVERIFY(configHome_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome_.path()));
}

void TestUserFiles::writableProgramFolderKeepsTheFiles()
{
    QTemporaryDir programFolder;
    QCOMPARE(filesFolder(programFolder.path()), programFolder.path());
    QVERIFY(!QFileInfo::exists(QDir(configHome_.path()).filePath(QStringLiteral("carrier-config"))));
    QCOMPARE(userConfigFolder(), QDir(configHome_.path()).filePath(QStringLiteral("carrier-config")));
}

void TestUserFiles::portsFileLookedUpInOrder_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("inUserFolder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beside the program wins") << true << true << QStringLiteral("/dev/beside");
    QTest::newRow("user folder next") << false << true << QStringLiteral("/dev/user");
}

void TestUserFiles::portsFileLookedUpInOrder()
{
    QFETCH(bool, besideProgram);
    QFETCH(bool, inUserFolder);
    QFETCH(QString, expected);
    QTemporaryDir programFolder;
    if (besideProgram)
        writeText(programFolder.filePath(QStringLiteral("ports.ini")), "[ports]\r\nCOM2=/dev/beside\r\n");
    if (inUserFolder) {
        QDir().mkpath(userConfigFolder());
        writeText(QDir(userConfigFolder()).filePath(QStringLiteral("ports.ini")), "[ports]\r\nCOM2=/dev/user\r\n");
    }
    QCOMPARE(portsFileFolders(programFolder.path()).last(), QStringLiteral("/etc/carrier-config"));
    QCOMPARE(PortMap::fromProgramFolder(programFolder.path()).devicePath(2), expected);
}

// The program in a folder its user may not write, its only port a device
// the user may not open: the start-up box keeps its text and adds the
// reason; sys.ini and Configuration.ini appear in the user's folder only.
void TestUserFiles::installedProgramStartsForAUserWithoutPermission()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    QVERIFY(QFile::setPermissions(line.devicePath(), QFileDevice::Permissions()));

    OtherUser user;
    QVERIFY(user.isValid());
    const QString program = user.copyProgram(QStringLiteral(CARRIER_CONFIG_PROGRAM));
    writeText(QDir(user.folder()).filePath(QStringLiteral("ports.ini")),
              "[ports]\nCOM1=" + QFile::encodeName(line.devicePath()) + "\n");
    const QString home = user.writableFolder(QStringLiteral("home"));
    if (!OtherUser::testRunsAsRoot())
        QVERIFY(QFile::setPermissions(user.folder(), QFile::ReadOwner | QFile::ExeOwner));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
    environment.insert(QStringLiteral("CARRIER_CONFIG_UNATTENDED"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    user.start(process, program);
    QVERIFY(process.waitForFinished(30000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QFile::setPermissions(user.folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(process.exitCode(), 0);

    const QString box = QStringLiteral("[Direr]     电脑上找不到串口端口    .\r\n无权打开 COM1 (%1)：").arg(line.devicePath());
    QVERIFY2(errors.contains(box), qPrintable(errors));
    // The box's button, Qt's own, speaks the window's language.
    QVERIFY2(errors.contains(QStringLiteral(" [确定]\n")), qPrintable(errors));
    if (OtherUser::testRunsAsRoot()) {
        // nobody, without any group, on a device no group may use: joining
        // one would not help, an administrator has to give access.
        PortDiagnosis refused(PortDiagnosis::Kind::NoPermission, QStringLiteral("COM1 (%1)").arg(line.devicePath()));
        refused.permissions.userName = QStringLiteral("nobody");
        refused.permissions.ownerName = QFileInfo(line.devicePath()).owner();
        refused.permissions.groupName = QFileInfo(line.devicePath()).group();
        refused.permissions.groupIsRoot = QFileInfo(line.devicePath()).groupId() == 0;
        refused.permissions.mode = 0;
        const QString reason = portDiagnosisText(refused);
        QVERIFY2(reason.contains(QStringLiteral("udev")) && !reason.contains(QStringLiteral("usermod")), qPrintable(reason));
        QVERIFY2(errors.contains(QStringLiteral("\r\n") + reason + QStringLiteral(" [确定]\n")), qPrintable(errors));
    }
    const QDir userFolder(QDir(home).filePath(QStringLiteral("carrier-config")));
    QVERIFY(userFolder.exists(QStringLiteral("sys.ini")));
    QVERIFY(userFolder.exists(QStringLiteral("Configuration.ini")));
    QVERIFY(!QFileInfo::exists(QDir(user.folder()).filePath(QStringLiteral("sys.ini"))));
    QVERIFY(!QFileInfo::exists(QDir(user.folder()).filePath(QStringLiteral("Configuration.ini"))));
}

// What the toolkit does not take is refused before anything starts, with a
// word and a way to the help; the toolkit's own options still pass.
void TestUserFiles::unknownArgumentsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown long option") << QStringList{"--foo"} << "Unknown option 'foo'.";
    QTest::newRow("unknown short option") << QStringList{"-x"} << "Unknown option 'x'.";
    QTest::newRow("after a toolkit option") << QStringList{"-platform", "offscreen", "--foo"} << "Unknown option 'foo'.";
    QTest::newRow("stray argument") << QStringList{"product.ini"} << "Unexpected argument 'product.ini'.";
}

void TestUserFiles::unknownArgumentsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QTemporaryDir programFolder;
    const QString program = programFolder.filePath(QStringLiteral("carrier-config"));
    QVERIFY(QFile::copy(QStringLiteral(CARRIER_CONFIG_PROGRAM), program));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CARRIER_CONFIG_UNATTENDED"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(10000);
    if (!ended)
        process.kill();
    QVERIFY2(ended, "the program started as if nothing were wrong");
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 2);
    QVERIFY2(errors.contains(QStringLiteral("carrier-config: ") + said), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("Try 'carrier-config --help'.")), qPrintable(errors));
    QVERIFY(!QFileInfo::exists(programFolder.filePath(QStringLiteral("sys.ini"))));
}

QTEST_GUILESS_MAIN(TestUserFiles)
#include "test_user_files.moc"
