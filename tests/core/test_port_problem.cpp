// Why a port cannot be opened, as the operator is told: no permission, held
// by another program, gone. Real pseudo-terminals; the permission and the
// holder are set up by the test, the refused user and the holder run as
// processes of their own (this same program in a probe mode).
#include "serial/comm_control.h"
#include "serial/port_problem.h"
#include "serial/pseudo_terminal.h"
#include "support/other_user.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>

namespace {

const char* openProbe = "CARRIER_PROBE_OPEN";
const char* holdProbe = "CARRIER_PROBE_HOLD";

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
        std::printf("%d\n%s\n", failure.number, failure.description.toUtf8().constData());
        return 0;
    }
    const CommFailure failure = openDevice(comm, qEnvironmentVariable(holdProbe));
    std::printf("%s\n", failure.failed() ? "failed" : "held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

// This program in its holding mode, holding device until its input closes.
bool startHolder(QProcess& holder, const QString& device)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(holdProbe), device);
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath());
    return holder.waitForReadyRead(10000) && holder.readLine().trimmed() == QByteArray("held");
}

} // namespace

Q_DECLARE_METATYPE(GroupMembership)

class TestPortProblem : public QObject {
    Q_OBJECT
private slots:
    void goneDevice();
    void deviceHeldByAnotherProgram();
    void deviceHeldUnderAnotherName();
    void deviceTheUserMayNotOpen();
    void permissionAdvice_data();
    void permissionAdvice();
    void openableDeviceHasNoProblem();
    void windowsOpenErrors_data();
    void windowsOpenErrors();
};

void TestPortProblem::goneDevice()
{
    auto line = std::make_unique<PseudoTerminal>();
    QVERIFY(line->isValid());
    const QString path = line->devicePath();
    line.reset();
    QVERIFY(!QFileInfo::exists(path));

    CommControl comm;
    const CommFailure failure = openDevice(comm, path);
    QCOMPARE(failure.number, int(CommControl::InvalidPortNumber));
    QCOMPARE(failure.description, goneText(QStringLiteral("COM1 (%1)").arg(path)));
}

void TestPortProblem::deviceHeldByAnotherProgram()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    QProcess holder;
    QVERIFY(startHolder(holder, line.devicePath()));
    const qint64 holderPid = holder.processId();

    CommControl comm;
    const CommFailure failure = openDevice(comm, line.devicePath());
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));

    QCOMPARE(failure.number, int(CommControl::PortAlreadyOpen));
    // The holder is named by its process name (the kernel keeps 15 characters).
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
    QCOMPARE(failure.description,
             inUseText(QStringLiteral("COM1 (%1)").arg(line.devicePath()), QStringLiteral("%1（进程 %2）").arg(name).arg(holderPid)));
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
    QVERIFY(startHolder(holder, line.devicePath()));

    CommControl comm;
    const CommFailure failure = openDevice(comm, link);
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(failure.number, int(CommControl::PortAlreadyOpen));
    QVERIFY2(failure.description.contains(QStringLiteral("占用")), qPrintable(failure.description));
    // Once the holder has let go, the link opens.
    QVERIFY(!openDevice(comm, link).failed());
}

void TestPortProblem::deviceTheUserMayNotOpen()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    const QString path = line.devicePath();
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));

    OtherUser user;
    QVERIFY(user.isValid());
    const QString probe = user.copyProgram(QCoreApplication::applicationFilePath());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(openProbe), path);
    process.setProcessEnvironment(environment);
    user.start(process, probe);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList answer = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    QVERIFY2(answer.size() >= 2, qPrintable(process.readAllStandardError()));

    QCOMPARE(answer[0].toInt(), int(CommControl::PortAlreadyOpen));
    const QString group = QFileInfo(path).group();
    if (OtherUser::testRunsAsRoot()) {
        // nobody, without any group: told to join the device's group.
        QCOMPARE(answer[1], noPermissionText(QStringLiteral("COM1 (%1)").arg(path), QStringLiteral("nobody"), group,
                                             GroupMembership::NotMember));
    } else {
        QVERIFY2(answer[1].startsWith(QStringLiteral("无权打开 COM1 (%1)：").arg(path)), qPrintable(answer[1]));
        QVERIFY2(answer[1].contains(QStringLiteral("用户组 %1").arg(group)), qPrintable(answer[1]));
    }
}

void TestPortProblem::permissionAdvice_data()
{
    QTest::addColumn<GroupMembership>("membership");
    QTest::addColumn<bool>("toldToJoin");
    QTest::addColumn<bool>("toldToLogInAgain");
    QTest::newRow("not in the group") << GroupMembership::NotMember << true << true;
    QTest::newRow("joined, old login") << GroupMembership::JoinedNotLoggedIn << false << true;
    QTest::newRow("in the group") << GroupMembership::Member << false << false;
}

// Each text names the device, the user and the group; only a user outside
// the group gets the command, and a new login is asked for only where it helps.
void TestPortProblem::permissionAdvice()
{
    QFETCH(GroupMembership, membership);
    QFETCH(bool, toldToJoin);
    QFETCH(bool, toldToLogInAgain);
    const QString text = noPermissionText(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("alice"),
                                          QStringLiteral("dialout"), membership);
    QVERIFY(text.startsWith(QStringLiteral("无权打开 /dev/ttyUSB0：当前用户 alice 没有使用该设备的权限。")));
    QVERIFY(text.contains(QStringLiteral("用户组 dialout")));
    QCOMPARE(text.contains(QStringLiteral("sudo usermod -aG dialout alice")), toldToJoin);
    QCOMPARE(text.contains(QStringLiteral("重新登录")), toldToLogInAgain);
}

void TestPortProblem::openableDeviceHasNoProblem()
{
    PseudoTerminal line;
    QVERIFY(line.isValid());
    QVERIFY(!diagnosePortProblem(line.devicePath(), QStringLiteral("COM1"), false).found());
    PortMap ports;
    ports.setDevicePath(2, QStringLiteral("/dev/nonexistent-port"));
    ports.setDevicePath(3, line.devicePath());
    QVERIFY(firstPermissionProblem(ports).isEmpty());
}

// The Windows build tells an open's error in the same words, with Windows'
// own wording of it added.
void TestPortProblem::windowsOpenErrors_data()
{
    QTest::addColumn<bool>("notFound");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const QString system = QStringLiteral("Access is denied. (5)");
    QTest::newRow("not found") << true << false << int(PortProblem::Gone)
                               << goneText(QStringLiteral("COM5")) + QStringLiteral("（Windows：%1）").arg(system);
    QTest::newRow("refused") << false << true << int(PortProblem::InUse)
                             << inUseText(QStringLiteral("COM5"), QString()) + QStringLiteral("（Windows：%1）").arg(system);
    QTest::newRow("another error") << false << false << int(PortProblem::None) << QString();
}

void TestPortProblem::windowsOpenErrors()
{
    QFETCH(bool, notFound);
    QFETCH(bool, refused);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const PortProblem problem = windowsOpenProblem(QStringLiteral("COM5"), notFound, refused,
                                                   QStringLiteral("Access is denied. (5)"));
    QCOMPARE(int(problem.kind), kind);
    QCOMPARE(problem.description, text);
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(openProbe) || qEnvironmentVariableIsSet(holdProbe))
        return runProbe(argc, argv);
    QCoreApplication app(argc, argv);
    TestPortProblem test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_port_problem.moc"
