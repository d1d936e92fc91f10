// The simulated module on a pseudo-terminal, seen from the program's end of
// the line through a real serial port.
#include "support/frames.h"
#include "wire/frame_text.h"
#include "wire/module_frames.h"
#include "module_sim/module_simulator.h"
#include "module_sim/module_state_file.h"
#include "module_sim/precise_alarm.h"
#include "terminal/pseudo_terminal.h"

#include <QSerialPort>
#include <QtTest>

#include <memory>

namespace {

// Sends frames to a ModuleSimulator and checks the bytes, their timing, the module's state and its
// log. Most tests get a Bench from startBench, which joins the simulator to a serial port on its
// pseudo-terminal; send() empties the list of arrivals, and the receive methods run the event loop
// while the port's signal fills it again. Simulator and port share one thread, so nothing is
// answered unless a test waits that way. The port's rate and the module's are set apart, which is
// how a wrong rate is tried. Serial code 4 is 9600 Bps, the rate most tests use.
ModuleState moduleAt9600()
{
    ModuleState state;
    state[ModuleParameter::SerialBaud] = 4;
    return state;
}

SimulatorOptions quickOptions()
{
    SimulatorOptions options;
    options.responseDelayMs = 2;
    return options;
}

// A write request that moves the module to `serialCode` and address 0x0203.
QByteArray writeRequest(quint8 serialCode)
{
    ModuleState wanted;
    // Under type 1 a length is given in bytes, so the 0x10 below is 16 bytes.
    wanted[ModuleParameter::Type] = 1;
    wanted[ModuleParameter::Length] = 0x10;
    wanted[ModuleParameter::LineBaud] = 5;
    wanted[ModuleParameter::SerialBaud] = serialCode;
    wanted[ModuleParameter::Frequency] = 6;
    wanted[ModuleParameter::Address] = 0x0203;
    return writeRequestFrame(wanted);
}

// Bytes as the program's port receives them, with when they came.
struct Arrival {
    qint64 atMs;
    QByteArray bytes;
};

// The simulator with the program's end of its line opened as a serial port.
struct Bench {
    // The log sink and the readyRead handler both hold this object's address, so a Bench must stay
    // where it was built; startBench therefore makes it on the heap.
    Bench(const ModuleState& state, const SimulatorOptions& options)
        : simulator(state, options)
    {
        simulator.setLogSink([this](const QString& line) { log.append(line); });
        QObject::connect(&port, &QSerialPort::readyRead, [this] {
            arrivals.append({clock.elapsed(), port.readAll()});
        });
        clock.start();
    }

    bool open(int baudRate)
    {
        QString error;
        // The pseudo-terminal must exist before its device path can be given to the port. The
        // reason for a failure is printed here because callers get only a bool.
        if (!simulator.createPseudoTerminal(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        port.setPortName(simulator.devicePath());
        return port.open(QIODevice::ReadWrite) && setRate(baudRate);
    }

    // Eight data bits with a start and a stop bit make 10 bits a byte, so a byte takes about 1 ms
    // at 9600 and 4.2 ms at 2400.
    bool setRate(int baudRate)
    {
        return port.setBaudRate(baudRate) && port.setDataBits(QSerialPort::Data8)
            && port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop);
    }

    void send(const QByteArray& bytes)
    {
        // Clearing first makes received() cover just the answer to this request. The time is taken
        // before the write, so measured delays include the sending of the request itself.
        arrivals.clear();
        sentAtMs = clock.elapsed();
        port.write(bytes);
        port.flush();
    }

    QByteArray received() const
    {
        QByteArray all;
        for (const Arrival& a : arrivals)
            all += a.bytes;
        return all;
    }

    // Waits until `count` bytes have come, or the time is up.
    QByteArray receive(int count, int timeoutMs = 2000)
    {
        QElapsedTimer waited;
        waited.start();
        while (received().size() < count && waited.elapsed() < timeoutMs)
            QTest::qWait(2);
        return received();
    }

    // Whatever comes within the time.
    QByteArray receiveFor(int ms)
    {
        QTest::qWait(ms);
        return received();
    }

    // Sizes of the runs of bytes separated by pauses longer than pauseMs.
    QList<int> burstSizes(int pauseMs) const
    {
        QList<int> sizes;
        qint64 last = -pauseMs - 1;
        for (const Arrival& a : arrivals) {
            // The pause is measured from the previous arrival, not from the start of the run. With
            // a limit of 60, arrivals of 4, 6 and 10 bytes at 0, 5 and 125 ms give runs of 10 and
            // 10.
            if (sizes.isEmpty() || a.atMs - last > pauseMs)
                sizes.append(0);
            sizes.back() += int(a.bytes.size());
            last = a.atMs;
        }
        return sizes;
    }

    ModuleSimulator simulator;
    QSerialPort port;
    QStringList log;
    QList<Arrival> arrivals;
    QElapsedTimer clock;
    // Read from the same clock as Arrival::atMs, so the two can be subtracted.
    qint64 sentAtMs = 0;
};

// Gives null when the line could not be opened, so each caller verifies the bench before using it.
// portRate sets the program's end alone; the module's rate comes from the state.
std::unique_ptr<Bench> startBench(const SimulatorOptions& options = quickOptions(),
                                  const ModuleState& state = moduleAt9600(), int portRate = 9600)
{
    auto bench = std::make_unique<Bench>(state, options);
    if (!bench->open(portRate))
        return nullptr;
    return bench;
}

// Long enough for a whole answer as well: 34 bytes at 9600 take about 35 ms after the 2 ms delay,
// so silence for 150 ms means none is coming.
constexpr int silenceMs = 150;

} // namespace

class ModuleSimulatorLineTest : public QObject {
    Q_OBJECT

private slots:
    void readIsAnsweredAfterTheDelayAtTheLineSpeed()
    {
        SimulatorOptions options = quickOptions();
        options.responseDelayMs = 30;
        ModuleState state;
        state[ModuleParameter::SerialBaud] = 2; // 2400: 34 bytes take about 142 ms
        auto bench = startBench(options, state, 2400);
        QVERIFY(bench);
        bench->send(readRequestFrame(1));
        // The comparison leaves the test on failure, so there is at least one arrival when front()
        // and back() are used.
        QCOMPARE(bench->receive(readReplySize), readReplyFrame(state));
        const qint64 lastByteAfterMs = bench->arrivals.back().atMs - bench->sentAtMs;
        const qint64 firstByteAfterMs = bench->arrivals.front().atMs - bench->sentAtMs;
        QVERIFY2(firstByteAfterMs >= 30, qPrintable(QString::number(firstByteAfterMs)));
        // 30 ms of delay and 34 bytes at 2400 make 171 ms. The last byte may be 2 ms early for
        // rounding and up to 500 ms late on a busy machine, but a reply sent in one go would come
        // far too soon.
        const int expectedMs = 30 + int(readReplySize * ModuleSimulator::byteTimeMs(2400));
        QVERIFY2(lastByteAfterMs >= expectedMs - 2 && lastByteAfterMs < expectedMs + 500,
                 qPrintable(QString::number(lastByteAfterMs)));
    }

    void pacingAlarmRingsOnceAfterItsTimeAndNotWhenStopped()
    {
        PreciseAlarm alarm;
        QSignalSpy rang(&alarm, &PreciseAlarm::rang);
        QElapsedTimer clock;
        clock.start();
        // startIn takes microseconds: the check below asks for at least 1500 * 1000 ns, which is
        // 1.5 ms.
        alarm.startIn(1500);
        QVERIFY(rang.wait(1000));
        QVERIFY2(clock.nsecsElapsed() >= 1500 * 1000, qPrintable(QString::number(clock.nsecsElapsed())));
        QTest::qWait(20);
        QCOMPARE(rang.size(), 1);

        alarm.startIn(5000);
        alarm.startIn(0); // re-arming replaces the earlier time
        // wait() notices only signals sent while it waits, so even a time of 0 has to ring from
        // the event loop and not inside startIn.
        QVERIFY(rang.wait(1000));
        alarm.startIn(2000);
        alarm.stop();
        QTest::qWait(20);
        // One ring from the first part and one from the re-armed alarm. The replaced 5 ms and the
        // stopped 2 ms would both have rung within the waits if they were still running.
        QCOMPARE(rang.size(), 2);
    }

    void unconfiguredModuleSendsTheUnconfiguredReply()
    {
        ModuleState state = moduleAt9600();
        state.configured = false;
        auto bench = startBench(quickOptions(), state);
        QVERIFY(bench);
        bench->send(readRequestFrame(4));
        // The last byte is the checksum, the low byte of the sum of those before it: 31 times FF
        // gives E1, and E1 + 12 + 0A = FD. Hardware 18 (12) and software 10 (0A) are still
        // reported by a module with no parameters.
        QCOMPARE(bench->receive(readReplySize), QByteArray(31, char(0xFF)) + QByteArray::fromHex("120AFD"));
    }

    void framesAtOtherRatesAreIgnored_data()
    {
        QTest::addColumn<int>("portRate");
        QTest::newRow("1200") << 1200;
        QTest::newRow("4800") << 4800;
        QTest::newRow("19200") << 19200;
        // One step off the module's 9600, so the rates must be equal and not merely close.
        QTest::newRow("9601, not a standard rate") << 9601;
    }

    void framesAtOtherRatesAreIgnored()
    {
        QFETCH(int, portRate);
        auto bench = startBench(quickOptions(), moduleAt9600(), portRate);
        QVERIFY(bench);
        bench->send(readRequestFrame(1));
        QCOMPARE(bench->receiveFor(silenceMs), QByteArray());
        // Silence alone could have other causes; the log must name the rate as the reason.
        QVERIFY2(bench->log.join('\n').contains(QStringLiteral("sent at %1 Bps").arg(portRate)),
                 qPrintable(bench->log.join('\n')));
        // The module is still listening at its own rate.
        QVERIFY(bench->setRate(9600));
        bench->send(readRequestFrame(2));
        QCOMPARE(bench->receive(readReplySize).size(), readReplySize);
    }

    void wrongRateCanBeAnsweredWithGarbage()
    {
        SimulatorOptions options = quickOptions();
        options.garbageOnWrongRate = true;
        auto bench = startBench(options, moduleAt9600(), 2400);
        QVERIFY(bench);
        bench->send(readRequestFrame(1));
        // Waiting the full time shows that the three bytes are all that comes, with no reply
        // behind them.
        QCOMPARE(bench->receiveFor(silenceMs), garbageBytes(3));
    }

    void badChecksumGetsNoAnswer()
    {
        auto bench = startBench();
        QVERIFY(bench);
        QByteArray request = writeRequest(4);
        // Index 31 is the last byte of the write request, its checksum. The cast lets FF wrap to
        // 00, so the sum is wrong whatever it was.
        request[31] = char(request[31] + 1);
        bench->send(request);
        QCOMPARE(bench->receiveFor(silenceMs), QByteArray());
        QCOMPARE(bench->simulator.state(), moduleAt9600());
    }

    void writeIsEchoedThenTheNewRateApplies()
    {
        // Declared before the bench, so the folder outlives the simulator that saves its state
        // there.
        QTemporaryDir folder;
        SimulatorOptions options = quickOptions();
        options.statePath = folder.filePath(QStringLiteral("module.state"));
        auto bench = startBench(options);
        QVERIFY(bench);
        QSignalSpy changes(&bench->simulator, &ModuleSimulator::stateChanged);

        const QByteArray request = writeRequest(3); // to 4800
        bench->send(request);
        QCOMPARE(bench->receive(writeRequestSize), request); // the echo still comes at 9600
        // The state changes after the echo, so the test waits for the signal; by then the state
        // file must hold the new state too.
        QTRY_COMPARE(changes.size(), 1);
        const ModuleState written = bench->simulator.state();
        QCOMPARE(written.serialBaudRate(), 4800);
        QCOMPARE(written[ModuleParameter::Address], quint16(0x0203));
        QCOMPARE(loadModuleState(options.statePath).value(), written);

        // The port is still at 9600 while the module has moved to 4800, so this read must go
        // unheard until the port follows.
        bench->send(readRequestFrame(1));
        QCOMPARE(bench->receiveFor(silenceMs), QByteArray());
        QVERIFY(bench->setRate(4800));
        bench->send(readRequestFrame(2));
        QCOMPARE(bench->receive(readReplySize), readReplyFrame(written));
    }

    void repliesCanComeInPieces()
    {
        SimulatorOptions options = quickOptions();
        options.faults.fragmentSize = 10;
        options.faults.fragmentGapMs = 120;
        auto bench = startBench(options);
        QVERIFY(bench);
        bench->send(readRequestFrame(1));
        QCOMPARE(bench->receive(readReplySize), readReplyFrame(moduleAt9600()));
        // 34 bytes in pieces of 10 leave a last piece of 4. The limit of 60 ms lies between the 1
        // ms or so from byte to byte and the 120 ms gap between pieces.
        QCOMPARE(bench->burstSizes(60), (QList<int>{10, 10, 10, 4}));
    }

    void everyKthReplyCanBeDropped()
    {
        SimulatorOptions options = quickOptions();
        options.faults.dropEvery = 2;
        auto bench = startBench(options);
        QVERIFY(bench);
        const QList<int> expectedSizes{readReplySize, 0, readReplySize, 0};
        for (int i = 0; i < expectedSizes.size(); ++i) {
            bench->send(readRequestFrame(i));
            // The full wait is needed for the dropped replies, and it also keeps a late reply from
            // being counted for the next request.
            QCOMPARE(bench->receiveFor(silenceMs).size(), expectedSizes[i]);
        }
    }

    void droppedEchoStillTakesTheWriteOver()
    {
        SimulatorOptions options = quickOptions();
        // Every reply is dropped, yet the write takes effect, so a missing echo does not mean an
        // unchanged module.
        options.faults.dropEvery = 1;
        auto bench = startBench(options);
        QVERIFY(bench);
        bench->send(writeRequest(4));
        QCOMPARE(bench->receiveFor(silenceMs), QByteArray());
        QCOMPARE(bench->simulator.state()[ModuleParameter::Address], quint16(0x0203));
    }

    void aByteOfEveryReplyCanBeCorrupted()
    {
        SimulatorOptions options = quickOptions();
        options.faults.corruptByte = 8;
        auto bench = startBench(options);
        QVERIFY(bench);
        QByteArray expected = readReplyFrame(moduleAt9600());
        // corruptByte counts from 1, so 8 is index 7, where 04 becomes FB. The checksum is left as
        // it was, and since inverting a byte shifts the sum by an odd amount, it can no longer
        // match.
        expected[7] = char(~expected[7]);
        bench->send(readRequestFrame(1));
        QCOMPARE(bench->receive(readReplySize), expected);

        const QByteArray request = writeRequest(4);
        QByteArray echo = request;
        echo[7] = char(~echo[7]);
        bench->send(request);
        QCOMPARE(bench->receive(writeRequestSize), echo);
    }

    void echoCanBeWrong()
    {
        SimulatorOptions options = quickOptions();
        options.faults.wrongEcho = true;
        auto bench = startBench(options);
        QVERIFY(bench);
        const QByteArray request = writeRequest(4);
        bench->send(request);
        const QByteArray echo = bench->receive(writeRequestSize);
        QCOMPARE(echo.size(), writeRequestSize);
        QVERIFY(echo != request);
        QCOMPARE(echo.left(10), request.left(10));
        QCOMPARE(quint8(echo[10]), quint8(request[10] + 1));
        // The checksum is made again over the altered bytes, so the echo looks valid and only
        // comparing it with the request reveals the difference.
        QCOMPARE(quint8(echo[31]), checksumOf(echo.left(31)));
        // The module still took over what was sent.
        QCOMPARE(bench->simulator.state()[ModuleParameter::Address], quint16(0x0203));
        // Read replies are left alone.
        bench->send(readRequestFrame(1));
        QCOMPARE(bench->receive(readReplySize), readReplyFrame(bench->simulator.state()));
    }

    void garbageCanComeBeforeEveryReply()
    {
        SimulatorOptions options = quickOptions();
        options.faults.garbageBefore = 4;
        auto bench = startBench(options);
        QVERIFY(bench);
        bench->send(readRequestFrame(1));
        // Exactly 4 + 34 = 38 bytes: the garbage comes first and the reply follows whole.
        QCOMPARE(bench->receive(4 + readReplySize),
                 QByteArray::fromHex("0080F8FE") + readReplyFrame(moduleAt9600()));
    }

    void silentModuleAnswersAndTakesOverNothing()
    {
        SimulatorOptions options = quickOptions();
        options.faults.silent = true;
        auto bench = startBench(options);
        QVERIFY(bench);
        // Two frames in one send must be told apart by the module. Unlike a dropped echo, silence
        // also leaves the write without effect, while the log still shows that the request was
        // heard.
        bench->send(readRequestFrame(1) + writeRequest(4));
        QCOMPARE(bench->receiveFor(silenceMs), QByteArray());
        QCOMPARE(bench->simulator.state(), moduleAt9600());
        QVERIFY(bench->log.join('\n').contains(QStringLiteral("write request")));
    }

    void lineIsDroppedAfterNRequests()
    {
        SimulatorOptions options = quickOptions();
        options.faults.hangUpAfter = 2;
        auto bench = startBench(options);
        QVERIFY(bench);
        QSignalSpy closed(&bench->simulator, &ModuleSimulator::lineClosed);
        QSignalSpy portErrors(&bench->port, &QSerialPort::errorOccurred);
        for (int i = 1; i <= 2; ++i) {
            bench->send(readRequestFrame(i));
            // The second request, the one that reaches the limit, is still answered in full before
            // the line closes.
            QCOMPARE(bench->receive(readReplySize).size(), readReplySize);
        }
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(!bench->simulator.isLineOpen());
        // The program's end notices when it next uses the line.
        bench->send(readRequestFrame(3));
        // Which of the two errors the port reports depends on how the system shows the closed end,
        // so either will do.
        QTRY_VERIFY(bench->port.error() == QSerialPort::ResourceError
                    || bench->port.error() == QSerialPort::WriteError);
        QCOMPARE(bench->received(), QByteArray());
    }

    // Wired to a device, the module sets the device to its own rate.
    void attachedDeviceFollowsTheModulesRate()
    {
        PseudoTerminal wire; // the simulator takes the device end, the test the other
        QVERIFY(wire.isValid());
        ModuleSimulator simulator(moduleAt9600(), quickOptions());
        QString error;
        QVERIFY2(simulator.attachDevice(wire.devicePath(), &error), qPrintable(error));
        QCOMPARE(wire.baudRate(), 9600);

        const QByteArray request = writeRequest(2);
        wire.write(request);
        // The rate changes after the echo has gone out, so waiting for 2400 first means the whole
        // echo is there to be read next.
        QTRY_COMPARE(wire.baudRate(), 2400);
        QCOMPARE(wire.read(0), request);
        wire.write(readRequestFrame(1));
        QByteArray reply;
        // The expression runs again at each retry, and the += gathers the reply piece by piece
        // until it is complete.
        QTRY_COMPARE((reply += wire.read(0)).size(), readReplySize);
        QCOMPARE(reply, readReplyFrame(simulator.state()));
    }

    void everyFrameIsLogged()
    {
        auto bench = startBench();
        QVERIFY(bench);
        bench->send(QByteArray::fromHex("00") + readRequestFrame(1));
        // The reply is awaited before the next frame goes out, which fixes the order of the log:
        // stray byte, request, reply, bad frame.
        bench->receive(readReplySize);
        bench->send(frames::readRequest1BadSum);
        QTRY_COMPARE(bench->log.size(), 4);
        // Each entry has a time to the millisecond, an arrow seen from the module (<- received, ->
        // sent), the bytes in hex, two spaces and a description.
        const QRegularExpression line(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (<-|->) [0-9A-F ]+  \\S"));
        for (const QString& entry : bench->log)
            QVERIFY2(line.match(entry).hasMatch(), qPrintable(entry));
        QVERIFY(bench->log[0].contains(QStringLiteral("<- 00  no frame, ignored")));
        QVERIFY(bench->log[1].contains(QStringLiteral("<- 91 92 93 94 01 01 4C  read request, sequence 1")));
        QVERIFY2(bench->log[2].contains(QStringLiteral("-> E1 E2 E3 E4 02 01 03 04 04 00 01"))
                     && bench->log[2].endsWith(QStringLiteral(
                         "read reply: type 定帧, length 32个字节, line 300Bps, serial 9600Bps, frequency 113.2KHz, "
                         "address 1, hardware 18, software 10")),
                 qPrintable(bench->log[2]));
        // 91 + 92 + 93 + 94 + 01 + 01 is 24C, whose low byte 4C is the sum the log gives against
        // the 4D that was sent.
        QVERIFY2(bench->log[3].endsWith(QStringLiteral("<- 91 92 93 94 01 01 4D  bad checksum (sum is 4C), ignored")),
                 qPrintable(bench->log[3]));
    }
};

QTEST_GUILESS_MAIN(ModuleSimulatorLineTest)
#include "test_module_sim_line.moc"
