// The carrier-module-sim program as a user runs it.
#include "wire/module_frames.h"
#include "wire/module_state.h"
#include "module_sim/module_state_file.h"

#include <QProcess>
#include <QSerialPort>
#include <QtTest>

#include <memory>

namespace {

// Takes the folder from CARRIER_TOOLS_DIR, and when that is unset or empty falls back to ../bin
// beside the test's own executable. The fallback asks QCoreApplication for its path, so it needs
// the application object that the main macro at the end creates.
QString programPath()
{
    QString folder = qEnvironmentVariable("CARRIER_TOOLS_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return folder + QStringLiteral("/carrier-module-sim");
}

// Gathers bytes until at least `count` have come or the time is up. The result is short or empty
// after a timeout, and can be longer than `count` because readAll takes whatever is there, so a
// comparison with the exact frame also catches surplus bytes that came along with it.
QByteArray readFromPort(QSerialPort& port, int count, int timeoutMs = 2000)
{
    QByteArray bytes;
    QElapsedTimer waited;
    waited.start();
    while (bytes.size() < count && waited.elapsed() < timeoutMs) {
        // No event loop runs in here, so this call is what moves bytes into the port's buffer. Its
        // result is ignored: the clock decides when to give up, in steps of 50 ms.
        port.waitForReadyRead(50);
        bytes += port.readAll();
    }
    return bytes;
}

// Returns null when the port can't be opened or refuses the rate, so callers check the pointer
// before use. The returned object owns the port and closes it when it goes out of scope.
std::unique_ptr<QSerialPort> openPort(const QString& path, int baudRate)
{
    auto port = std::make_unique<QSerialPort>(path);
    if (!port->open(QIODevice::ReadWrite) || !port->setBaudRate(baudRate))
        return nullptr;
    return port;
}

// Sends one request and waits for `replySize` bytes. Input left unread from an earlier exchange is
// not cleared first and would show up at the front of this reply. When silence is expected, the
// call lasts the full timeout.
QByteArray exchange(QSerialPort& port, const QByteArray& request, int replySize, int timeoutMs = 2000)
{
    port.write(request);
    // The write is only buffered until the port is pumped, and without an event loop this wait
    // does that.
    port.waitForBytesWritten(1000);
    return readFromPort(port, replySize, timeoutMs);
}

// The first answer to reads sent every few hundred ms, as a station polls
// an empty fixture; empty when none came in time.
QByteArray pollForReply(QSerialPort& port, int timeoutMs = 5000)
{
    QElapsedTimer waited;
    waited.start();
    // The loop stops at the first bytes of any number, so a reply cut short is returned as it is
    // and fails the caller's comparison instead of being polled again.
    QByteArray reply;
    for (int sequence = 1; reply.isEmpty() && waited.elapsed() < timeoutMs; ++sequence)
        reply = exchange(port, readRequestFrame(sequence), readReplySize, 300);
    return reply;
}

} // namespace

// Each test starts the real executable through startSim, talks to it through the link at
// linkPath_, and ends it with stopSim or lets it end by itself. The paths and the process are
// members shared by the tests, so init and cleanup have to bring them back to a clean start
// between any two.
class ModuleSimProgramTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests and skips them all when it fails, so a program that
    // was not built gives one clear message instead of a failure in each test.
    void initTestCase()
    {
        QVERIFY2(QFileInfo(programPath()).isExecutable(),
                 qPrintable(programPath() + QStringLiteral(" is missing: build carrier-module-sim")));
    }

    // The folder lives as long as the test object, so each test gets the same two paths. That the
    // files are absent at the start of a test is cleanup's doing.
    void init()
    {
        QVERIFY(folder_.isValid());
        linkPath_ = folder_.filePath(QStringLiteral("module-line"));
        statePath_ = folder_.filePath(QStringLiteral("module.state"));
    }

    // Runs after failed tests too, where a QVERIFY has returned early and left the program
    // running. A QProcess that is still running can't be started again, so without this one
    // failure would spread to the next test.
    void cleanup()
    {
        if (sim_.state() != QProcess::NotRunning) {
            sim_.kill();
            sim_.waitForFinished();
        }
        // A killed program has no chance to take its link away. Removing the path deletes the link
        // itself, not the device it points to.
        QFile::remove(linkPath_);
        QFile::remove(statePath_);
    }

    // Compares the help text with a list kept by hand, so a new or renamed option has to be
    // entered here as well as in the help.
    void helpDocumentsEveryOption()
    {
        QProcess help;
        help.start(programPath(), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(5000));
        QCOMPARE(help.exitCode(), 0);
        const QString text = QString::fromUtf8(help.readAllStandardOutput());
        // Each entry is searched for literally, placeholder included, so "<MS>" and "MS" are
        // different. The last three, without brackets, are the options used on the lines of a
        // fixture script.
        const char* const options[] = {
            "--device <PATH>", "--link <PATH>", "--state <FILE>", "--type <byte|frame>", "--length <BYTES>",
            "--line-baud <RATE>", "--serial-baud <RATE>", "--frequency <KHZ>", "--address <N>",
            "--hardware <N>", "--software <N>", "--unconfigured", "--delay <MS>", "--garbage-on-wrong-rate",
            "--fragment <N>", "--fragment-gap <MS>", "--drop-every <K>", "--corrupt-byte <INDEX>",
            "--corrupt-read-byte <INDEX>", "--last-byte <WHAT>", "--seed <N>",
            "--wrong-echo", "--garbage-before <N>", "--silent", "--hang-up-after <N>", "--quiet", "--help",
            "--fixture <FILE>", "--write-history <FILE>", "--place-after MS", "--linger MS", "--reads-without-write N",
        };
        for (const char* option : options)
            QVERIFY2(text.contains(QLatin1String(option)), option);
    }

    // Runs the program twice over one state file. The first run gets its values from options and
    // then a write over the line; the second gets no values at all, so what it answers can only
    // come from the file.
    void stateSurvivesARestart()
    {
        QVERIFY(startSim({"--serial-baud", "9600", "--address", "77", "--delay", "0"}));
        // startSim has read the device path from the program's output, and the link must lead to
        // that same device.
        QCOMPARE(QFile::symLinkTarget(linkPath_), devicePath_);
        const QByteArray write = writeRequestFrame(writtenState());
        {
            // The enclosing block closes this port before the program is stopped, since the second
            // run has to be opened anew through the link.
            auto port = openPort(linkPath_, 9600);
            QVERIFY(port);
            // Defaults apart from the two values given as options: rate 9600 has code 4, and the
            // address is 77.
            ModuleState before;
            before[ModuleParameter::SerialBaud] = 4;
            before[ModuleParameter::Address] = 77;
            QCOMPARE(exchange(*port, readRequestFrame(1), readReplySize), readReplyFrame(before));
            // The echo still comes at 9600 although the write carries code 3, which is 4800: the
            // new rate counts from after the echo.
            QCOMPARE(exchange(*port, write, writeRequestSize), write);
        }
        // The file may appear a moment after the echo, so this retries. A missing or unreadable
        // file counts as the default state, which differs from the written one and so can't pass
        // by accident.
        QTRY_COMPARE(loadModuleState(statePath_).value_or(ModuleState{}), writtenState());
        QVERIFY(stopSim());
        // Asks for the link itself, because a link whose device has gone would already count as
        // not existing.
        QVERIFY(!QFileInfo(linkPath_).isSymLink());
        const QString log = QString::fromUtf8(sim_.readAllStandardError());
        // The last byte is the low byte of the sum of the others: 91+92+93+94+01+01 is 24C in hex,
        // so 4C.
        QVERIFY2(log.contains(QStringLiteral("<- 91 92 93 94 01 01 4C  read request")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("write echo")), qPrintable(log));

        QVERIFY(startSim({"--quiet"}));
        // The written serial code 3 means 4800, so the second run must listen at that rate from
        // its start.
        auto port = openPort(linkPath_, 4800);
        QVERIFY(port);
        QCOMPARE(exchange(*port, readRequestFrame(2), readReplySize), readReplyFrame(writtenState()));
        QVERIFY(stopSim());
        QCOMPARE(sim_.readAllStandardError(), QByteArray());
    }

    // With --hang-up-after 1 the program has to leave by itself after one answer, with exit code 0
    // and its link removed, without a signal from stopSim.
    void programEndsOnItsOwnAfterHangingUp()
    {
        QVERIFY(startSim({"--serial-baud", "9600", "--delay", "0", "--hang-up-after", "1", "--quiet"}));
        auto port = openPort(linkPath_, 9600);
        QVERIFY(port);
        QCOMPARE(exchange(*port, readRequestFrame(1), readReplySize).size(), readReplySize);
        // waitForFinished returns false for a process already known to have ended. Nothing since
        // the start has run an event loop, so even a program that is gone by now still counts as
        // running here.
        QVERIFY(sim_.waitForFinished(3000));
        QCOMPARE(sim_.exitCode(), 0);
        QVERIFY(!QFileInfo(linkPath_).isSymLink());
    }

    // Exit code 2 stands for a command line that is wrong in itself, and 1 for a correct one that
    // can't be carried out. An empty stateText means that no state file is written.
    void refusesToStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("stateText");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("unknown option") << QStringList{"--fast"} << QByteArray() << 2;
        QTest::newRow("bad value") << QStringList{"--serial-baud", "300"} << QByteArray() << 2;
        QTest::newRow("broken state file") << QStringList{} << QByteArray("serial-baud-code=9\n") << 1;
        QTest::newRow("no such device") << QStringList{"--device", "/nonexistent/tty"} << QByteArray() << 1;
    }

    // Each row must end by itself, with its message on standard error under the program's name.
    void refusesToStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, stateText);
        QFETCH(int, exitCode);
        if (!stateText.isEmpty())
            writeFile(statePath_, stateText);
        QProcess sim;
        sim.start(programPath(), arguments + QStringList{"--state", statePath_});
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), exitCode);
        QVERIFY(sim.readAllStandardError().startsWith("carrier-module-sim: "));
        // On a good start the first line here is the device path, so a refused start must print
        // nothing that a reader could take for one.
        QCOMPARE(sim.readAllStandardOutput(), QByteArray());
        // A state file that was refused must stay as it was, not be overwritten with defaults.
        if (!stateText.isEmpty())
            QCOMPARE(readFile(statePath_), stateText);
    }

    // Follows two scripted units over one open port: the first leaves after being written, the
    // second after being read without a write. The pauses matter, because requests are sent on
    // purpose while no unit is in place.
    void fixturePlaysItsUnitsAndAppendsEachWriteToTheHistory()
    {
        const QString scriptPath = folder_.filePath(QStringLiteral("units.txt"));
        const QString historyPath = folder_.filePath(QStringLiteral("writes.txt"));
        // Lines starting with # are skipped and each other line is one unit, numbered from 0 in
        // the history and the log. A line mixes module options with the timing of placing and
        // removing.
        writeFile(scriptPath, "# first written, then refused\n"
                              "--serial-baud 9600 --delay 0 --address 5 --place-after 0 --linger 50\n"
                              "--serial-baud 9600 --delay 0 --hardware 19 --place-after 300 --reads-without-write 1\n");
        // `false` leaves --state out, as the units take their values from the script lines.
        QVERIFY(startSim({"--fixture", scriptPath, "--write-history", historyPath}, false));
        auto port = openPort(linkPath_, 9600);
        QVERIFY(port);
        ModuleState first;
        first[ModuleParameter::SerialBaud] = 4;
        first[ModuleParameter::Address] = 5;
        QCOMPARE(pollForReply(*port), readReplyFrame(first));
        // Only the address changes, so the serial code stays 4 and the port can go on at 9600.
        ModuleState written = first;
        written[ModuleParameter::Address] = 500;
        const QByteArray write = writeRequestFrame(written);
        QCOMPARE(exchange(*port, write, writeRequestSize), write);
        // Another process sees the write at once, before the unit has gone.
        const QList<QByteArray> history = readFile(historyPath).split('\n');
        // One line with its newline splits into two parts, the line and an empty rest. A size of 2
        // therefore means exactly one entry, fully written.
        QCOMPARE(history.size(), 2);
        const QRegularExpression line(QStringLiteral("^\\d+ unit=0 address=500 frame=(\\w+)$"));
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(history.first()));
        QVERIFY2(match.hasMatch(), history.first().constData());
        // The history holds the whole request in hex, so turning it back must give the very bytes
        // sent.
        QCOMPARE(QByteArray::fromHex(match.captured(1).toLatin1()), write);
        // The unit lingers after its write, so a read sent right away still finds it, now with
        // address 500.
        QCOMPARE(exchange(*port, readRequestFrame(2), readReplySize), readReplyFrame(written));

        QTest::qWait(150); // past its linger
        // The request leaves about 150 ms after the write, past the 50 ms linger but before the
        // 300 ms of the next unit. The wait then runs for its full 2 s, and a unit placed
        // meanwhile must not answer a request older than itself.
        QCOMPARE(exchange(*port, readRequestFrame(3), readReplySize), QByteArray()); // gone, none placed yet
        ModuleState second;
        second[ModuleParameter::SerialBaud] = 4;
        second.hardwareNumber = 19;
        QCOMPARE(pollForReply(*port), readReplyFrame(second));
        // With --reads-without-write 1 the unit leaves after the read just answered, so this one
        // meets an empty line.
        QCOMPARE(exchange(*port, readRequestFrame(5), readReplySize), QByteArray());
        QVERIFY(stopSim());
        const QString log = QString::fromUtf8(sim_.readAllStandardError());
        for (const char* event : {"unit 0 placed: ", "unit 0 write: address 500", "unit 0 removed: ", "address 500",
                                  "unit 1 placed: ", "hardware 19", "unit 1 removed: ", "all 2 units done"})
            QVERIFY2(log.contains(QLatin1String(event)), qPrintable(log));
    }

    // The script's own errors end with 1 and an option that can't be combined with --fixture with
    // 2. Text literals streamed into a row arrive as QString, matching the last column.
    void fixtureScriptErrorsNameTheLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // The first line is valid and the second is not, since 70000 is above 65535, so the 2 in
        // the message shows that lines are counted from 1.
        QTest::newRow("bad line") << QStringList{} << QByteArray("--address 5\n--address 70000\n") << 1
                                  << "units.txt:2: --address must be a whole number from 0 to 65535";
        QTest::newRow("module option beside the script")
            << QStringList{"--delay", "0"} << QByteArray("--address 5\n") << 2 << "--delay does not go with --fixture";
        // An empty script means that no file is written, so the path leads nowhere.
        QTest::newRow("no script") << QStringList{} << QByteArray() << 1 << "cannot read the fixture script";
    }

    void fixtureScriptErrorsNameTheLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, script);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString scriptPath = folder_.filePath(QStringLiteral("units.txt"));
        if (!script.isEmpty())
            writeFile(scriptPath, script);
        QProcess sim;
        sim.start(programPath(), arguments + QStringList{"--fixture", scriptPath});
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), exitCode);
        const QString error = QString::fromUtf8(sim.readAllStandardError());
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(sim.readAllStandardOutput(), QByteArray());
        // cleanup doesn't know this file, and the row without a script relies on none being left
        // by the row before it.
        QFile::remove(scriptPath);
    }

    // A regular file already stands where the link should go. The program must give up with 1 and
    // leave the content untouched.
    void linkNeverReplacesAFile()
    {
        writeFile(linkPath_, "precious");
        QProcess sim;
        sim.start(programPath(), {"--link", linkPath_});
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 1);
        QCOMPARE(readFile(linkPath_), QByteArray("precious"));
    }

private:
    // Each of the six parameters differs from its default, so a state that was never saved or sent
    // can't be mistaken for this one. Address 4660 is 0x1234, whose two unlike bytes would reveal
    // a swapped order.
    static ModuleState writtenState()
    {
        ModuleState state;
        state[ModuleParameter::Type] = 1;
        state[ModuleParameter::Length] = 8;
        state[ModuleParameter::LineBaud] = 6;
        state[ModuleParameter::SerialBaud] = 3;
        state[ModuleParameter::Frequency] = 5;
        state[ModuleParameter::Address] = 4660;
        return state;
    }

    // Replaces the whole file, which is closed on return and so ready for the program to read. A
    // failed QVERIFY leaves just this helper: the test is marked as failed but its next lines
    // still run.
    static void writeFile(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // An unreadable file gives the same result as an empty one, so compare with text that is not
    // empty.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts the program with the link, and the state file unless keepState is false, and blocks
    // until its first output line. True means that this line names a device under /dev/ and the
    // link exists, so a port can be opened at once.
    bool startSim(const QStringList& arguments, bool keepState = true)
    {
        const QStringList state = keepState ? QStringList{"--state", statePath_} : QStringList{};
        sim_.start(programPath(), arguments + QStringList{"--link", linkPath_} + state);
        if (!sim_.waitForStarted(5000))
            return false;
        // The wait itself fetches the output, so the body is empty. The loop ends with a whole
        // line, or when nothing more comes within 5 s or the program ends.
        while (!sim_.canReadLine() && sim_.waitForReadyRead(5000)) {
        }
        // Without a line this is empty, which the check below turns into false.
        devicePath_ = QString::fromLocal8Bit(sim_.readLine()).trimmed();
        return devicePath_.startsWith(QStringLiteral("/dev/")) && QFileInfo(linkPath_).isSymLink();
    }

    // Ends it as a user would, with SIGTERM.
    bool stopSim()
    {
        // A process that dies of the signal counts as crashed, so the conditions below demand that
        // the program handles SIGTERM and returns 0.
        sim_.terminate();
        return sim_.waitForFinished(5000) && sim_.exitStatus() == QProcess::NormalExit && sim_.exitCode() == 0;
    }

    // Deletes the folder with its contents when destroyed. Members go in reverse order, so the
    // process declared last is gone before its folder is.
    QTemporaryDir folder_;
    QString linkPath_;
    QString statePath_;
    // Set by each startSim and valid for that run; a restart may get another device.
    QString devicePath_;
    QProcess sim_;
};

QTEST_GUILESS_MAIN(ModuleSimProgramTest)
#include "test_module_sim_program.moc"
