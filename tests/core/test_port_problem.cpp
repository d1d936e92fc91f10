// Why a port cannot be opened: what the diagnosis finds (no permission, with
// the device's owner, group and mode; held by another program; gone) and how
// it is told, in Chinese as the windows show it and in English as carrier-cli
// prints it. Real pseudo-terminals; the permission and the holder are set up
// by the test, the refused user and the holder run as processes of their own
// (this same program in a probe mode, and carrier-cli itself).
#include "serial/comm_control.h"
#include "serial/port_diagnosis.h"
#include "serial/port_diagnosis_text.h"
#include "terminal/pseudo_terminal.h"
#include "station/station_translation.h"
#include "support/cli_process.h"
#include "support/other_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <cstdio>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Environment variables that turn this program into a probe. Their value is the path of the device
// to open; if both are set, runProbe takes the open probe.
const char* openProbe = "CARRIER_PROBE_OPEN";
const char* holdProbe = "CARRIER_PROBE_HOLD";

using Kind = PortDiagnosis::Kind;
using Remedy = PortDiagnosis::Remedy;

// Opens devicePath as port 1, which is why the expected messages say COM1. The caller owns comm,
// and with it the open port if this succeeds.
CommFailure openDevice(CommControl& comm, const QString& devicePath)
{
    PortMap map;
    map.setDevicePath(1, devicePath);
    comm.setPortMap(map);
    comm.setCommPort(1);
    return comm.setPortOpen(true);
}

// Probe modes: open the device and print the failure's number and
// description; or open it and hold it until standard input closes.
int runProbe(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    CommControl comm;
    if (qEnvironmentVariableIsSet(openProbe)) {
        const CommFailure failure = openDevice(comm, qEnvironmentVariable(openProbe));
        // Two lines, the number first: refusedUser splits the output at the line breaks and reads
        // them in this order.
        std::printf("%d\n%s\n", failure.number, failure.description.toUtf8().constData());
        return 0;
    }
    const CommFailure failure = openDevice(comm, qEnvironmentVariable(holdProbe));
    // A failed open is reported but does not end the process; startHolder accepts nothing but
    // "held".
    std::printf("%s\n", failure.failed() ? "failed" : "held");
    // Standard output is a pipe here and so is buffered in blocks. Without the flush the word
    // would stay in the buffer while the loop below waits, and startHolder would run into its
    // timeout.
    std::fflush(stdout);
    // Keeps the process, and with it comm and the open device, alive until the parent closes the
    // write channel or ends. Returning then destroys comm.
    while (std::getchar() != EOF) {
    }
    return 0;
}

// This program in its holding mode, holding device until its input closes.
bool startHolder(QProcess& holder, const QString& device)
{
    // setProcessEnvironment replaces the whole environment, so the variable is added to a copy of
    // the current one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(holdProbe), device);
    holder.setProcessEnvironment(environment);
    // Starts this same executable; main sees the variable and goes to runProbe instead of running
    // the tests.
    holder.start(QCoreApplication::applicationFilePath());
    // "held" is printed after the open has succeeded, so once this returns true the device is
    // taken and a test can try its own open without a race. It returns false if nothing arrives
    // within 10 seconds or the open failed.
    return holder.waitForReadyRead(10000) && holder.readLine().trimmed() == QByteArray("held");
}

bool hasChinese(const QString& text)
{
    // Matches Han characters, not Chinese punctuation such as the full-width colon. Static, so the
    // pattern is built once.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

// Builds a diagnosis by hand, without a device or a user account: the names are fixed texts, so
// the wording and remedy tests give the same result on any machine.
PortDiagnosis refusedPermission(uint mode, const QString& group, GroupMembership membership)
{
    PortDiagnosis d(Kind::NoPermission, QStringLiteral("COM1 (/dev/ttyUSB0)"));
    d.permissions.userName = QStringLiteral("alice");
    d.permissions.ownerName = QStringLiteral("root");
    d.permissions.groupName = group;
    // Must agree with groupName, so it is derived from it here instead of being passed separately.
    d.permissions.groupIsRoot = group == QLatin1String("root");
    d.permissions.mode = mode;
    d.permissions.membership = membership;
    return d;
}

// The English translation installed while it lives, as carrier-cli installs it.
class EnglishTexts {
public:
    EnglishTexts()
    {
        // The translator is installed only if its texts were loaded; loaded() is false if either
        // step failed, and a test should check it before it compares English wording.
        loaded_ = loadEnglishStationTexts(translator_) && QCoreApplication::installTranslator(&translator_);
    }
    // Runs before translator_ is destroyed, and puts the application back to its Chinese source
    // texts for the next row or test.
    ~EnglishTexts() { QCoreApplication::removeTranslator(&translator_); }
    bool loaded() const { return loaded_; }

private:
    // The application keeps a pointer to the installed translator and does not own it, so it has
    // to live as long as this object.
    QTranslator translator_;
    bool loaded_ = false;
};

} // namespace

// These stand outside the unnamed namespace because the macro specializes a Qt template and has to
// be used at global scope. They let the types serve as test table columns.
Q_DECLARE_METATYPE(GroupMembership)
Q_DECLARE_METATYPE(PortDiagnosis)
Q_DECLARE_METATYPE(PortDiagnosis::Remedy)

class TestPortProblem : public QObject {
    Q_OBJECT
private slots:
    void goneDevice();
    void deviceHeldByAnotherProgram();
    void deviceHeldUnderAnotherName();
    void holderIsTheOneWithTheLock();
    void linkInTheWorkingFolderOpens_data();
    void linkInTheWorkingFolderOpens();
    void refusedUser_data();
    void refusedUser();
    void remedy_data();
    void remedy();
    void wording_data();
    void wording();
    void openableDeviceHasNoProblem();
    void windowsOpenErrors_data();
    void windowsOpenErrors();
};

void TestPortProblem::goneDevice()
{
    // Held by pointer so that the terminal can be destroyed in the middle of the test while its
    // path is kept.
    auto line = std::make_unique<PseudoTerminal>();
    QVERIFY(line->isValid());
    const QString path = line->devicePath();
    line.reset();
    // Makes sure the device has really vanished; otherwise the open below would test something
    // else.
    QVERIFY(!QFileInfo::exists(path));

    CommControl comm;
    const CommFailure failure = openDevice(comm, path);
    QCOMPARE(failure.number, int(CommControl::InvalidPortNumber));
    QCOMPARE(failure.diagnosis.kind, Kind::Gone);
    QCOMPARE(failure.description, QStringLiteral("COM1 (%1) 已不存在：设备可能已被拔出或已断开。").arg(path));
}

void TestPortProblem::deviceHeldByAnotherProgram()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    QProcess holder;
    QVERIFY(startHolder(holder, line.devicePath()));
    // Taken while the holder runs: processId() gives 0 once the process has finished.
    const qint64 holderPid = holder.processId();

    CommControl comm;
    const CommFailure failure = openDevice(comm, line.devicePath());
    // The diagnosis is already stored in failure, so the holder can be let go before the checks.
    // Closing its input ends the loop in runProbe.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));

    // A held device and a refused permission share this error number (see refusedUser); the kind
    // of the diagnosis tells them apart.
    QCOMPARE(failure.number, int(CommControl::PortAlreadyOpen));
    QCOMPARE(failure.diagnosis.kind, Kind::InUse);
    // The holder is named by its process name (the kernel keeps 15 characters).
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
    // With value_or a missing holder fails the comparison with an empty name, instead of reading
    // an empty optional.
    QCOMPARE(failure.diagnosis.holder.value_or(DeviceHolder{}).name, name);
    QCOMPARE(failure.diagnosis.holder.value_or(DeviceHolder{}).pid, holderPid);
    // arg with two strings fills %1 and %2 in one pass, so a percent sign in the path is not taken
    // for a marker. %3 is left for the process number.
    QCOMPARE(failure.description, QStringLiteral("COM1 (%1) 正被其他程序 %2（进程 %3） 占用，请先关闭该程序。")
                                      .arg(line.devicePath(), name).arg(holderPid));
}

// A second name for the device (a symbolic link) does not get round the
// holder: the lock is on the device.
void TestPortProblem::deviceHeldUnderAnotherName()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("module-link"));
    QVERIFY(QFile::link(line.devicePath(), link));
    QProcess holder;
    // The holder opens the device by its real path and the test opens it through the link, so
    // comparing the names alone would not show the conflict.
    QVERIFY(startHolder(holder, line.devicePath()));

    CommControl comm;
    const CommFailure failure = openDevice(comm, link);
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(failure.number, int(CommControl::PortAlreadyOpen));
    QCOMPARE(failure.diagnosis.kind, Kind::InUse);
    QVERIFY2(failure.description.contains(QStringLiteral("占用")), qPrintable(failure.description));
    // Once the holder has let go, the link opens.
    QVERIFY(!openDevice(comm, link).failed());
}

// A program that opened the device first but took no lock only looks at
// it: the one holding the lock is named.
void TestPortProblem::holderIsTheOneWithTheLock()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    QProcess onlooker;
    // The device becomes the standard input of sleep: an open descriptor without a lock.
    onlooker.setStandardInputFile(line.devicePath());
    onlooker.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    // Waiting here puts the onlooker before the holder, so a search that stopped at the first
    // process with the device open would name the wrong one.
    QVERIFY(onlooker.waitForStarted());
    QProcess holder;
    QVERIFY(startHolder(holder, line.devicePath()));
    // Read while the holder still runs, to be compared after it has finished.
    const qint64 holderPid = holder.processId();

    CommControl comm;
    const CommFailure failure = openDevice(comm, line.devicePath());
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    // sleep does not read its input and would otherwise go on for up to 60 seconds.
    onlooker.kill();
    onlooker.waitForFinished(10000);
    QCOMPARE(failure.diagnosis.kind, Kind::InUse);
    QCOMPARE(failure.diagnosis.holder.value_or(DeviceHolder{}).pid, holderPid);
    QVERIFY2(failure.description.contains(QStringLiteral("（进程 %1）").arg(holderPid)), qPrintable(failure.description));
}

void TestPortProblem::linkInTheWorkingFolderOpens_data()
{
    QTest::addColumn<QString>("name");
    // The first name has no slash, which makes it look like a device name under /dev; the second
    // is plainly a path.
    QTest::newRow("link in the working folder") << "m1";
    QTest::newRow("link in a folder below") << "lines/m1";
}

// A device named from the working folder by a link whose target is
// relative (to the link's own folder) opens; it is not taken for /dev/m1.
void TestPortProblem::linkInTheWorkingFolderOpens()
{
    QFETCH(QString, name);
    PseudoTerminal line;
    QVERIFY(line.isValid());
    QTemporaryDir folder;
    const QString link = QDir(folder.path()).filePath(name);
    // Creates the folder "lines" for the second row; for the first row the folder exists already
    // and mkpath still returns true.
    QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
    // The path from the link's folder to the device. If the temporary folder were /tmp/x and the
    // device /dev/pts/3, the row m1 would give ../../dev/pts/3 and lines/m1 would give
    // ../../../dev/pts/3.
    const QString target = QFileInfo(link).absoluteDir().relativeFilePath(line.devicePath());
    // Guards the point of the test: with an absolute target the link's own folder would not
    // matter.
    QVERIFY(!QDir::isAbsolutePath(target));
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    const QString working = QDir::currentPath();
    // The working folder belongs to the whole process, so it changes just for the open.
    QVERIFY(QDir::setCurrent(folder.path()));
    CommControl comm;
    const CommFailure failure = openDevice(comm, name);
    // Restored before the result is checked: a failing QVERIFY2 leaves the function at once and
    // would leave later tests in a folder that is about to be deleted.
    QDir::setCurrent(working);
    QVERIFY2(!failure.failed(), qPrintable(failure.description));
    comm.setPortOpen(false);
}

// A user who may not open the device, told why in Chinese by the window's
// serial port and in English by carrier-cli. Only a group that may read and
// write, and is not root, is worth joining; otherwise an administrator must
// give access to the device.
void TestPortProblem::refusedUser_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("chineseAdvice");
    QTest::addColumn<QString>("englishAdvice");
    const QString askChinese = QStringLiteral("请联系管理员为该设备开放读写权限（例如添加一条 udev 规则）。");
    const QString askEnglish = QStringLiteral("Ask an administrator for access to the device (a udev rule).");
    // The group digit 6 is read (4) plus write (2), so joining the group helps. {group} is filled
    // in by refusedUser.
    QTest::newRow("group may use it") << 0660u << "dialout" << QStringLiteral("请用命令 sudo usermod -aG {group} nobody 加入该组")
                                      << QStringLiteral("join it with sudo usermod -aG {group} nobody");
    // The group digit is 0: members get nothing, so the advice must turn to the administrator.
    QTest::newRow("owner only (0600)") << 0600u << "dialout"
                                       << QStringLiteral("（权限 0600），该组的成员也不能读写，加入该组无济于事。") + askChinese
                                       << QStringLiteral("(mode 0600): members of the group may not use it either");
    // The group may read and write here too; what rules out joining is that it is root.
    QTest::newRow("group root") << 0660u << "root" << QStringLiteral("用户组 root（权限 0660），不应为使用串口加入该组。") + askChinese
                                << QStringLiteral("nobody should join that group to use a serial port. ") + askEnglish;
    // Checks just the closing advice, which has to be there whatever the text before it says.
    QTest::newRow("no rights at all") << 0000u << "dialout" << askChinese << askEnglish;
}

void TestPortProblem::refusedUser()
{
    QFETCH(uint, mode);
    QFETCH(QString, group);
    QFETCH(QString, chineseAdvice);
    QFETCH(QString, englishAdvice);
    // QSKIP leaves the function, so nothing below runs without the rights to change owners and
    // start processes as another user.
    if (!OtherUser::testRunsAsRoot())
        QSKIP("handing a device to another user needs root");

    PseudoTerminal line;
    QVERIFY(line.isValid());
    const QString path = line.devicePath();
    // Null if the group does not exist. The result lies in storage that later lookups may
    // overwrite, so its gr_gid is used right away.
    const struct group* owningGroup = getgrnam(group.toLocal8Bit().constData());
    if (!owningGroup)
        QSKIP("the system has no such group");
    // The owner becomes root, and the last digit of the mode is 0 in each row. So neither the
    // owner's rights nor those of others can let nobody in: the group alone decides.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 0, owningGroup->gr_gid), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
    chineseAdvice.replace(QStringLiteral("{group}"), group);
    englishAdvice.replace(QStringLiteral("{group}"), group);
    // Taken from the expected text: true for the first row alone. The checks below use it in both
    // directions, so the other rows fail if a usermod command is offered.
    const bool joinAdvised = chineseAdvice.contains(QStringLiteral("usermod"));

    OtherUser user;
    QVERIFY(user.isValid());

    // The window's serial port, as nobody.
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(openProbe), path);
    probe.setProcessEnvironment(environment);
    // main of the started copy finds the variable set above and goes to runProbe, so the open is
    // tried with the rights of nobody.
    user.start(probe, user.copyProgram(QCoreApplication::applicationFilePath()));
    QVERIFY(probe.waitForFinished(20000));
    // The probe returns 0 for a refused open as well; this shows just that it ran to its end. The
    // refusal itself is read from its output.
    QCOMPARE(probe.exitCode(), 0);
    // "number\ndescription\n" splits into three parts, the last one empty, so fewer than two means
    // that the probe did not print its answer.
    const QStringList answer = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    QVERIFY2(answer.size() >= 2, qPrintable(probe.readAllStandardError()));
    // The same number as for a device in use; the caller learns the difference from the
    // description.
    QCOMPARE(answer[0].toInt(), int(CommControl::PortAlreadyOpen));
    const QString chinese = answer[1];
    QVERIFY2(chinese.startsWith(QStringLiteral("无权打开 COM1 (%1)：当前用户 nobody 没有使用该设备的权限。").arg(path)),
             qPrintable(chinese));
    QVERIFY2(chinese.contains(chineseAdvice), qPrintable(chinese));
    QCOMPARE(chinese.contains(QStringLiteral("usermod")), joinAdvised);
    // The window's text must not send its reader to the command line tool.
    QVERIFY2(!chinese.contains(QStringLiteral("carrier-cli")), qPrintable(chinese));

    // carrier-cli, as nobody: the same facts in English.
    QProcess cli;
    // Started without the probe variable: carrier-cli opens the port by itself as part of its read
    // command.
    user.start(cli, user.copyProgram(carrierCliPath()), {QStringLiteral("read"), QStringLiteral("--port"), path});
    QVERIFY(cli.waitForFinished(20000));
    // carrier-cli tells the refused port by exit code 3 and puts the reason on standard error.
    QCOMPARE(cli.exitCode(), 3);
    const QString english = QString::fromUtf8(cli.readAllStandardError()).trimmed();
    QVERIFY2(english.startsWith(QStringLiteral("carrier-cli: %1: permission denied. User nobody may not use this device.")
                                    .arg(path)),
             qPrintable(english));
    QVERIFY2(english.contains(englishAdvice), qPrintable(english));
    QCOMPARE(english.contains(QStringLiteral("usermod")), joinAdvised);
    QVERIFY2(!hasChinese(english), qPrintable(english));
}

void TestPortProblem::remedy_data()
{
    QTest::addColumn<uint>("mode");
    QTest::addColumn<QString>("group");
    QTest::addColumn<GroupMembership>("membership");
    QTest::addColumn<PortDiagnosis::Remedy>("remedy");
    // Joining helps when the group digit has both read and write, the group is not root and the
    // user is outside it.
    QTest::newRow("outside a group that may use it") << 0660u << "dialout" << GroupMembership::NotMember << Remedy::JoinGroup;
    // A process gets its groups at login, so a user added since then is still refused until the
    // next login.
    QTest::newRow("joined, old login") << 0660u << "dialout" << GroupMembership::JoinedNotLoggedIn << Remedy::LogInAgain;
    // The user already has what the group gives, so neither joining nor a new login can change the
    // answer.
    QTest::newRow("in the group, still refused") << 0660u << "dialout" << GroupMembership::Member << Remedy::AskAdministrator;
    // Group digit 4 is read without write; a serial port needs both.
    QTest::newRow("group may only read") << 0640u << "dialout" << GroupMembership::NotMember << Remedy::AskAdministrator;
    QTest::newRow("owner only") << 0600u << "dialout" << GroupMembership::NotMember << Remedy::AskAdministrator;
    // The mode counts before the membership: logging in again would bring a group that has no
    // rights on the device.
    QTest::newRow("owner only, joined") << 0600u << "dialout" << GroupMembership::JoinedNotLoggedIn << Remedy::AskAdministrator;
    QTest::newRow("group root") << 0660u << "root" << GroupMembership::NotMember << Remedy::AskAdministrator;
    // A member is judged by the group digit alone, here 0, even though others may read and write.
    // Joining would take access away, not give it.
    QTest::newRow("everyone but the group") << 0606u << "dialout" << GroupMembership::NotMember << Remedy::AskAdministrator;
}

void TestPortProblem::remedy()
{
    QFETCH(uint, mode);
    QFETCH(QString, group);
    QFETCH(GroupMembership, membership);
    QFETCH(PortDiagnosis::Remedy, remedy);
    // remedy() works from the permission fields alone, so no device has to exist.
    QCOMPARE(refusedPermission(mode, group, membership).remedy(), remedy);
}

// Every diagnosis worded in both languages: the Chinese as the windows show
// it, the English from the translation carrier-cli and the English station
// window install.
void TestPortProblem::wording_data()
{
    QTest::addColumn<PortDiagnosis>("diagnosis");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    const QString port = QStringLiteral("COM1 (/dev/ttyUSB0)");
    const QString head = QStringLiteral("无权打开 COM1 (/dev/ttyUSB0)：当前用户 alice 没有使用该设备的权限。");
    // Ends with a blank, and askEnglish below starts with one, so the sentences join with single
    // blanks. The Chinese texts join without any.
    const QString headEnglish = QStringLiteral("COM1 (/dev/ttyUSB0): permission denied. User alice may not use this device. ");
    const QString ask = QStringLiteral("请联系管理员为该设备开放读写权限（例如添加一条 udev 规则）。");
    const QString askEnglish = QStringLiteral(" Ask an administrator for access to the device (a udev rule).");

    QTest::newRow("not a member")
        << refusedPermission(0660, QStringLiteral("dialout"), GroupMembership::NotMember)
        << head + QStringLiteral("设备属于用户组 dialout，请用命令 sudo usermod -aG dialout alice 加入该组，然后注销并重新登录。")
        << headEnglish + QStringLiteral("The device belongs to the group dialout: join it with sudo usermod -aG dialout alice, "
                                        "then log out and log in again.");
    // The one refusal besides "not a member" that the user can settle without an administrator, so
    // the text ends without the closing advice.
    QTest::newRow("joined, old login")
        << refusedPermission(0660, QStringLiteral("dialout"), GroupMembership::JoinedNotLoggedIn)
        << head + QStringLiteral("用户 alice 已加入设备所属的用户组 dialout，只差重新登录：请注销并重新登录。")
        << headEnglish + QStringLiteral("User alice has joined the device's group dialout since this login began: log out "
                                        "and log in again.");
    QTest::newRow("member, still refused")
        << refusedPermission(0660, QStringLiteral("dialout"), GroupMembership::Member)
        << head + QStringLiteral("设备属于用户组 dialout，用户 alice 已在该组中，但设备的权限设置不允许读写。") + ask
        << headEnglish + QStringLiteral("The device belongs to the group dialout and user alice is in it, but the device's "
                                        "permissions do not allow reading and writing.") + askEnglish;
    QTest::newRow("owner only")
        << refusedPermission(0600, QStringLiteral("dialout"), GroupMembership::NotMember)
        << head + QStringLiteral("设备属于用户 root 和用户组 dialout（权限 0600），该组的成员也不能读写，加入该组无济于事。") + ask
        << headEnglish + QStringLiteral("The device belongs to the user root and the group dialout (mode 0600): members "
                                        "of the group may not use it either, so joining the group would not help.")
               + askEnglish;
    QTest::newRow("group root")
        << refusedPermission(0660, QStringLiteral("root"), GroupMembership::NotMember)
        << head + QStringLiteral("设备属于用户 root 和用户组 root（权限 0660），不应为使用串口加入该组。") + ask
        << headEnglish + QStringLiteral("The device belongs to the user root and the group root (mode 0660); nobody "
                                        "should join that group to use a serial port.") + askEnglish;

    // Edited between the next three rows. Each row stores a copy, so later changes do not reach
    // the earlier ones. Here no search for the holder has been made, and the text says nothing
    // about one.
    PortDiagnosis held(Kind::InUse, port);
    QTest::newRow("in use") << held << QStringLiteral("COM1 (/dev/ttyUSB0) 正被其他程序占用，请先关闭该程序。")
                            << QStringLiteral("COM1 (/dev/ttyUSB0) is in use by another program. Close that program and "
                                              "try again.");
    // Searched for but not found: holder is still empty, and the text has to admit that.
    held.holderSought = true;
    QTest::newRow("in use, holder unknown")
        << held << QStringLiteral("COM1 (/dev/ttyUSB0) 正被其他程序占用（无法查明是哪个程序：它没有留下可见的锁），请先关闭该程序。")
        << QStringLiteral("COM1 (/dev/ttyUSB0) is in use by another program, which could not be found out (it left no "
                          "lock that can be seen). Close that program and try again.");
    // With a holder set, its name and process number replace the remark that it could not be
    // found.
    held.holder = DeviceHolder{QStringLiteral("minicom"), 1234};
    QTest::newRow("in use, holder seen")
        << held << QStringLiteral("COM1 (/dev/ttyUSB0) 正被其他程序 minicom（进程 1234） 占用，请先关闭该程序。")
        << QStringLiteral("COM1 (/dev/ttyUSB0) is in use by another program, minicom (process 1234). Close that "
                          "program and try again.");
    QTest::newRow("gone") << PortDiagnosis(Kind::Gone, port)
                          << QStringLiteral("COM1 (/dev/ttyUSB0) 已不存在：设备可能已被拔出或已断开。")
                          << QStringLiteral("COM1 (/dev/ttyUSB0): no such device. It may have been unplugged or "
                                            "disconnected.");
    // No device path follows the port name, because no device is assigned to it.
    QTest::newRow("unassigned") << PortDiagnosis(Kind::Unassigned, QStringLiteral("COM3"))
                                << QStringLiteral("COM3 没有对应的串口设备")
                                << QStringLiteral("COM3: no serial device stands for this port");
    // The system's own words stay as the system gave them.
    QTest::newRow("other") << PortDiagnosis(Kind::Other, port, QStringLiteral("Input/output error"))
                           << QStringLiteral("COM1 (/dev/ttyUSB0) 无法打开：Input/output error")
                           << QStringLiteral("COM1 (/dev/ttyUSB0) cannot be opened: Input/output error");
}

void TestPortProblem::wording()
{
    QFETCH(PortDiagnosis, diagnosis);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    // The Chinese text must be read before EnglishTexts exists: an installed translator applies to
    // the whole application. It is removed when texts goes out of scope, so the next row starts in
    // Chinese again.
    QCOMPARE(portDiagnosisText(diagnosis), chinese);
    EnglishTexts texts;
    QVERIFY(texts.loaded());
    QCOMPARE(portDiagnosisText(diagnosis), english);
}

void TestPortProblem::openableDeviceHasNoProblem()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    CommControl comm;
    QVERIFY(!openDevice(comm, line.devicePath()).failed());
    // Closed first, so that this test does not itself hold the device when firstRefusedPort looks
    // at it below.
    comm.setPortOpen(false);
    PortMap ports;
    // A missing device is not a refused one: with this port absent and port 3 free to open,
    // firstRefusedPort must return nothing.
    ports.setDevicePath(2, QStringLiteral("/dev/nonexistent-port"));
    ports.setDevicePath(3, line.devicePath());
    QVERIFY(!firstRefusedPort(ports));
}

// The Windows build tells an open's error in the same words, with Windows'
// own wording of it added.
void TestPortProblem::windowsOpenErrors_data()
{
    QTest::addColumn<bool>("notFound");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    // The system's words are the same in all three rows, even where they do not fit, as here. This
    // shows that the two flags choose the diagnosis and that the words are merely added to it.
    QTest::newRow("not found") << true << false
                               << QStringLiteral("COM5 已不存在：设备可能已被拔出或已断开。（系统提示：Access is denied. (5)）")
                               << QStringLiteral("COM5: no such device. It may have been unplugged or disconnected. "
                                                 "(the system says: Access is denied. (5))");
    QTest::newRow("refused") << false << true
                             << QStringLiteral("COM5 正被其他程序占用，请先关闭该程序。（系统提示：Access is denied. (5)）")
                             << QStringLiteral("COM5 is in use by another program. Close that program and try again. "
                                               "(the system says: Access is denied. (5))");
    // With neither flag set the system's words are the explanation itself, so they follow the
    // colon and are not repeated in brackets.
    QTest::newRow("another error") << false << false << QStringLiteral("COM5 无法打开：Access is denied. (5)")
                                   << QStringLiteral("COM5 cannot be opened: Access is denied. (5)");
}

void TestPortProblem::windowsOpenErrors()
{
    QFETCH(bool, notFound);
    QFETCH(bool, refused);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    // The error comes in as plain values, not from a Windows call, so the Windows wording can be
    // tested on this platform too.
    const PortDiagnosis diagnosis =
        windowsOpenFailure(QStringLiteral("COM5"), {notFound, refused, QStringLiteral("Access is denied. (5)")});
    QCOMPARE(portDiagnosisText(diagnosis), chinese);
    EnglishTexts texts;
    QVERIFY(texts.loaded());
    QCOMPARE(portDiagnosisText(diagnosis), english);
}

int main(int argc, char* argv[])
{
    // Decided before anything else, because runProbe creates its own QCoreApplication and a
    // process may have just one. It also means that the tests do not run if either variable is set
    // in the shell that starts them.
    if (qEnvironmentVariableIsSet(openProbe) || qEnvironmentVariableIsSet(holdProbe))
        return runProbe(argc, argv);
    QCoreApplication app(argc, argv);
    TestPortProblem test;
    // qExec returns 0 when all tests pass, so its result serves as the exit status.
    return QTest::qExec(&test, argc, argv);
}

#include "test_port_problem.moc"
