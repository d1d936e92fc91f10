// The simulated fixture: modules placed and taken away in turn on one
// pseudo-terminal, seen from the program's end through a real serial port.
#include "module_sim/fixture_script.h"
#include "module_sim/module_fixture.h"
#include "wire/module_frames.h"

#include <QSerialPort>
#include <QtTest>

// Polls a fixture that puts simulated modules on one serial line in turn, and checks who answers,
// when a unit leaves and what is kept of it. A test sets up FixtureUnits, hands them to a
// ModuleFixture and opens its device path through ProgramEnd, whose requests are answered while
// the event loop runs. Replies are compared with frames built from the units' own states, so no
// byte lists are kept here. The script tests at the end use only the parser. The metatype
// declaration lets a FixtureUnit travel through a data column and QFETCH.
Q_DECLARE_METATYPE(FixtureUnit)

namespace {

constexpr int silenceMs = 250; // a module at 9600 Bps with no delay answers well within this

// Serial code 4 is 9600 Bps, the rate ProgramEnd opens at; a unit at another rate would not
// understand the polls. The short times keep the tests quick, and tests that need a longer gap or
// linger set it themselves.
FixtureUnit unitAt(quint16 address, quint8 hardware = 18)
{
    FixtureUnit unit;
    unit.state[ModuleParameter::SerialBaud] = 4;
    unit.state[ModuleParameter::Address] = address;
    unit.state.hardwareNumber = hardware;
    unit.responseDelayMs = 0;
    unit.placeAfterMs = 50;
    unit.lingerMs = 50;
    return unit;
}

// The serial code stays at 4, so a unit that takes this state over can still be read at 9600
// afterwards.
ModuleState writtenState(quint16 address)
{
    ModuleState state;
    state[ModuleParameter::SerialBaud] = 4;
    state[ModuleParameter::LineBaud] = 6;
    state[ModuleParameter::Address] = address;
    return state;
}

// The program's end of the fixture's line, asking as a station lane does.
struct ProgramEnd {
    bool open(const QString& path)
    {
        port.setPortName(path);
        return port.open(QIODevice::ReadWrite) && port.setBaudRate(9600);
    }

    // The answer to one request; empty when nothing came.
    QByteArray ask(const QByteArray& request, int replySize)
    {
        // Bytes that came late for an earlier request are thrown away, or they would pass for the
        // answer to this one.
        port.readAll();
        port.write(request);
        port.flush();
        QByteArray bytes;
        QElapsedTimer waited;
        waited.start();
        while (bytes.size() < replySize && waited.elapsed() < silenceMs) {
            // qWait keeps the event loop turning; the fixture lives in this same thread and could
            // not answer during a blocking wait. The loop ends at replySize bytes or after 250 ms,
            // so a short reply comes back as far as it got.
            QTest::qWait(2);
            bytes += port.readAll();
        }
        return bytes;
    }

    QByteArray read() { return ask(readRequestFrame(++sequence), readReplySize); }
    QByteArray write(const ModuleState& state) { return ask(writeRequestFrame(state), writeRequestSize); }

    QSerialPort port;
    int sequence = 0;
};

// Who answered each read: the unit's index by its reply, '-' for silence.
QString answerers(const QList<QByteArray>& replies, const QList<FixtureUnit>& units)
{
    QString text;
    for (const QByteArray& reply : replies) {
        QChar who = QLatin1Char(reply.isEmpty() ? '-' : '?');
        for (int i = 0; i < units.size(); ++i) {
            if (reply == readReplyFrame(units.at(i).state))
                who = QLatin1Char(char('0' + i));
        }
        text += who;
    }
    return text;
}

// Runs of the same character made one: "000--11-" -> "0-1-".
QString squeezed(const QString& text)
{
    QString runs;
    for (QChar c : text) {
        if (runs.isEmpty() || runs.back() != c)
            runs += c;
    }
    return runs;
}

} // namespace

class ModuleFixtureTest : public QObject {
    Q_OBJECT

private slots:
    void unitsComeAndGoInOrderWithSilenceBetween()
    {
        QList<FixtureUnit> units = {unitAt(11), unitAt(22, 19), unitAt(33)};
        units[0].readsWithoutWrite = 3;
        units[1].state.configured = false;
        units[1].readsWithoutWrite = 2;
        // Longer than the 250 ms a poll waits, so the bed stays empty through at least one whole
        // unanswered poll.
        units[1].placeAfterMs = 300;
        units[2].readsWithoutWrite = 1;
        ModuleFixture fixture(units);
        QSignalSpy placed(&fixture, &ModuleFixture::unitPlaced);
        QSignalSpy removed(&fixture, &ModuleFixture::unitRemoved);
        QSignalSpy done(&fixture, &ModuleFixture::allUnitsDone);
        QVERIFY(fixture.createPseudoTerminal());
        ProgramEnd program;
        QVERIFY(program.open(fixture.devicePath()));

        QList<QByteArray> replies;
        // The bound ends the test if a unit is never taken away: 40 silent polls of 250 ms are
        // about 10 s.
        for (int polls = 0; polls < 40 && !fixture.finished(); ++polls)
            replies.append(program.read());
        // The loop stops right after the last unit's answer, so these polls supply the closing '-'
        // and show that nobody answers once all are done.
        for (int i = 0; i < 3; ++i)
            replies.append(program.read());

        const QString who = answerers(replies, units);
        // Polls sent before the first unit was placed are cut off, since their number depends on
        // timing. Squeezing also hides how many polls fell into each gap, so the answers per unit
        // are counted separately below.
        QCOMPARE(squeezed(who.mid(who.indexOf(QLatin1Char('0')))), QStringLiteral("0-1-2-"));
        QCOMPARE(who.count(QLatin1Char('0')), 3);
        QCOMPARE(who.count(QLatin1Char('1')), 2);
        QCOMPARE(who.count(QLatin1Char('2')), 1);
        QCOMPARE(placed.size(), 3);
        QCOMPARE(removed.size(), 3);
        QCOMPARE(done.size(), 1);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(placed.at(i).at(0).toInt(), i);
            QCOMPARE(removed.at(i).at(0).toInt(), i);
        }
        QCOMPARE(fixture.currentUnit(), -1);
        QVERIFY(fixture.writes().isEmpty());
        // Nothing was written, so each unit must leave with the state it came with, the
        // unconfigured one included.
        QCOMPARE(fixture.finalStates(), (QList<ModuleState>{units[0].state, units[1].state, units[2].state}));
        // Units change on a line that stays up: the program's port must see neither a close nor an
        // error when one is removed.
        QVERIFY(program.port.isOpen());
        QCOMPARE(program.port.error(), QSerialPort::NoError);
    }

    // r: a read, w: a write, p: a pause longer than the linger; the
    // answers: a for each request answered, - for each one not.
    void unitIsTakenAwayByItsRules_data()
    {
        QTest::addColumn<FixtureUnit>("unit");
        QTest::addColumn<QString>("requests");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<bool>("goneAtEnd");

        // One unit is altered from row to row and each row stores a copy, so a setting holds for
        // the later rows until unitAt(7) starts afresh.
        FixtureUnit unit = unitAt(7);
        unit.readsWithoutWrite = 3;
        QTest::newRow("count of reads without a write") << unit << "rrrr" << "aaa-" << true;
        unit.readsWithoutWrite = 0;
        QTest::newRow("no count: stays while only read") << unit << "rrrrrrrr" << "aaaaaaaa" << false;
        unit.readsWithoutWrite = 2;
        unit.lingerMs = 300;
        // The read after the write starts the 300 ms linger, during which one more read is
        // answered although the count of 2 has been passed. The pause of 500 ms outlasts it, so
        // the last read meets an empty bed.
        QTest::newRow("read after a write: lingers, no count") << unit << "rwrrpr" << "aaaa-" << true;
        unit.lingerMs = 0;
        QTest::newRow("written, never read again: stays") << unit << "rwprr" << "aaa-" << true;
        unit.faults.dropEvery = 3;
        // Every third reply is dropped, here the read after the write, so the unit stays. The
        // fourth request is answered and ends its stay; the fifth is silent because the unit is
        // gone, as 5 is no multiple of 3.
        QTest::newRow("read after the write unanswered: stays") << unit << "rwrrr" << "aa-a-" << true;
        unit = unitAt(7);
        unit.faults.silent = true;
        unit.readsWithoutWrite = 2;
        // Both answers are silence either way, so goneAtEnd alone shows that the reads were
        // counted.
        QTest::newRow("silent: reads received count") << unit << "rr" << "--" << true;
    }

    void unitIsTakenAwayByItsRules()
    {
        QFETCH(FixtureUnit, unit);
        QFETCH(QString, requests);
        QFETCH(QString, answers);
        QFETCH(bool, goneAtEnd);
        unit.placeAfterMs = 0;
        ModuleFixture fixture({unit});
        QVERIFY(fixture.createPseudoTerminal());
        ProgramEnd program;
        QVERIFY(program.open(fixture.devicePath()));
        // Requests start once the unit is in place; one sent to the empty bed would add a '-' to
        // the answers.
        QTRY_COMPARE(fixture.currentUnit(), 0);

        QString got;
        for (QChar request : requests) {
            if (request == QLatin1Char('p')) {
                QTest::qWait(unit.lingerMs + 200);
                continue;
            }
            const QByteArray reply = request == QLatin1Char('r') ? program.read() : program.write(writtenState(300));
            got += QLatin1Char(reply.isEmpty() ? '-' : 'a');
        }
        QCOMPARE(got, answers);
        // With a single unit, finished means that this unit has been taken away.
        QCOMPARE(fixture.finished(), goneAtEnd);
    }

    void keepsEveryWriteAndTheStateEachUnitLeftWith()
    {
        QList<FixtureUnit> units = {unitAt(1), unitAt(2), unitAt(3), unitAt(4)};
        units[1].readsWithoutWrite = 2; // refused: read twice, never written
        units[2].faults.wrongEcho = true;
        units[3].faults.silent = true;
        units[3].readsWithoutWrite = 1; // counts no more once written
        ModuleFixture fixture(units);
        QSignalSpy received(&fixture, &ModuleFixture::writeReceived);
        QVERIFY(fixture.createPseudoTerminal());
        ProgramEnd program;
        QVERIFY(program.open(fixture.devicePath()));

        // Sees one unit through its stay. With an address, the read after the write starts the
        // linger that removes it; without one, the second read reaches its count of 2. Waiting for
        // -1 makes sure the unit has left before the next is awaited.
        const auto serveUnit = [&](int unit, std::optional<quint16> address) {
            QTRY_COMPARE(fixture.currentUnit(), unit);
            program.read();
            if (address) {
                program.write(writtenState(*address));
                program.read();
            } else {
                program.read();
            }
            QTRY_COMPARE(fixture.currentUnit(), -1);
        };
        // A failed QTRY_COMPARE returns from the lambda alone, so the loop has to ask whether the
        // test has failed.
        for (int unit = 0; unit < 3 && !QTest::currentTestFailed(); ++unit)
            serveUnit(unit, unit == 1 ? std::nullopt : std::optional<quint16>(100 + unit));
        QTRY_COMPARE(fixture.currentUnit(), 3);
        QCOMPARE(program.write(writtenState(103)), QByteArray()); // a silent unit hears it all the same
        QCOMPARE(program.read(), QByteArray());
        QCOMPARE(fixture.currentUnit(), 3); // never answered after the write: still on the bed

        const QList<FixtureWrite> writes = fixture.writes();
        QCOMPARE(writes.size(), 3);
        QCOMPARE(received.size(), 3);
        // Unit 1 was never written, so a write's place in the list is not its unit's index.
        const int writtenUnits[] = {0, 2, 3};
        const quint16 addresses[] = {100, 102, 103};
        // The wrong echo of unit 2 does not stop it taking the write over; the silent unit 3
        // records the request but keeps its old state, as the final states confirm.
        const bool takenOver[] = {true, true, false};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(writes[i].unit, writtenUnits[i]);
            QCOMPARE(writes[i].address, addresses[i]);
            QCOMPARE(writes[i].request, writeRequestFrame(writtenState(addresses[i])));
            QCOMPARE(writes[i].takenOver, takenOver[i]);
            if (i > 0)
                QVERIFY(writes[i].atMs > writes[i - 1].atMs);
        }
        // Unit 3 is still placed here, and its present state is listed along with those of the
        // units that left.
        const QList<ModuleState> states = fixture.finalStates();
        QCOMPARE(states[0], writtenState(100));
        QCOMPARE(states[1], units[1].state);
        QCOMPARE(states[2], writtenState(102));
        QCOMPARE(states[3], units[3].state);
    }

    void faultsShowOnlyWhileTheirUnitIsPlaced()
    {
        QList<FixtureUnit> units = {unitAt(5), unitAt(6)};
        units[0].faults.corruptByte = 12;
        units[0].faults.dropEvery = 2;
        units[0].faults.garbageBefore = 2;
        units[0].readsWithoutWrite = 3;
        units[1].faults.dropEvery = 2; // counted afresh: its first reply goes out
        units[1].readsWithoutWrite = 2;
        units[1].placeAfterMs = 300;
        ModuleFixture fixture(units);
        QVERIFY(fixture.createPseudoTerminal());
        ProgramEnd program;
        QVERIFY(program.open(fixture.devicePath()));
        QTRY_COMPARE(fixture.currentUnit(), 0);

        QByteArray faulty = readReplyFrame(units[0].state);
        // corruptByte counts from 1, so 12 is index 11. It counts within the reply itself, which
        // is why the garbage is put in front afterwards.
        faulty[11] = char(~quint8(faulty[11]));
        faulty.prepend(garbageBytes(2));
        // The faulty reply is 2 + 34 = 36 bytes; read() would be content with 34 and might miss
        // the end.
        QCOMPARE(program.ask(readRequestFrame(1), faulty.size()), faulty);
        QCOMPARE(program.read(), QByteArray());
        QCOMPARE(program.ask(readRequestFrame(3), faulty.size()), faulty);
        // The dropped second reply counted as a read too, so the third request completes the count
        // and the unit leaves at once.
        QCOMPARE(fixture.currentUnit(), -1);
        QCOMPARE(program.ask(readRequestFrame(4), faulty.size()), QByteArray()); // no garbage from an empty bed

        QTRY_COMPARE(fixture.currentUnit(), 1);
        QCOMPARE(program.read(), readReplyFrame(units[1].state));
        QCOMPARE(program.read(), QByteArray());
        QVERIFY(fixture.finished());
    }

    void scriptLinesBecomeUnits()
    {
        const QString script = QStringLiteral(
            "# two units\n"
            "\n"
            "--address 5 --hardware 19 --drop-every 2 --place-after 200 --linger 100\n"
            "  --unconfigured --serial-baud 9600 --silent --delay 0 --reads-without-write 0  \n");
        QString error;
        const auto units = parseFixtureScript(script, QStringLiteral("units.txt"), &error);
        QVERIFY2(units, qPrintable(error));
        QCOMPARE(units->size(), 2);
        const FixtureUnit& first = units->at(0);
        QCOMPARE(first.state[ModuleParameter::Address], quint16(5));
        QCOMPARE(first.state.hardwareNumber, quint8(19));
        QVERIFY(first.state.configured);
        QCOMPARE(first.faults.dropEvery, 2);
        QCOMPARE(first.placeAfterMs, 200);
        QCOMPARE(first.lingerMs, 100);
        // Options a line leaves out must match a default FixtureUnit, compared with the type
        // itself so that no default is repeated here.
        QCOMPARE(first.readsWithoutWrite, FixtureUnit().readsWithoutWrite);
        QCOMPARE(first.responseDelayMs, FixtureUnit().responseDelayMs);
        const FixtureUnit& second = units->at(1);
        QVERIFY(!second.state.configured);
        QCOMPARE(second.state.serialBaudRate(), 9600);
        QVERIFY(second.faults.silent);
        QCOMPARE(second.responseDelayMs, 0);
        QCOMPARE(second.readsWithoutWrite, 0);
        QCOMPARE(second.placeAfterMs, FixtureUnit().placeAfterMs);
    }

    void badScriptNamesTheLine_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << "--address 5\n--fast\n" << "units.txt:2: Unknown option 'fast'.";
        QTest::newRow("out of range") << "# unit\n\n--linger -1\n"
                                      << "units.txt:3: --linger must be a whole number from 0 to 3600000";
        QTest::newRow("bad parameter") << "--serial-baud 300" << "units.txt:1: ";
        QTest::newRow("stray word") << "--address 5 five" << "units.txt:1: unexpected word: five";
        QTest::newRow("length under type") << "--type byte --length 33"
                                           << "units.txt:1: --length 33 does not exist under --type byte";
        QTest::newRow("hang-up") << "--address 1\n--hang-up-after 3" << "units.txt:2: --hang-up-after";
        // The fault belongs to the script as a whole, so the message has no line number.
        QTest::newRow("no units") << "# nothing yet\n\n" << "units.txt: no units";
    }

    void badScriptNamesTheLine()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QString error;
        QVERIFY(!parseFixtureScript(script, QStringLiteral("units.txt"), &error));
        // The expected text is a beginning, which lets a row pin down as little as the file and
        // line.
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }
};

// The tests need an event loop but no display, so a core application is enough. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ModuleFixtureTest)
#include "test_module_fixture.moc"
