// The headless station end to end: lanes in their own threads against
// simulated fixtures on pseudo-terminals, records in a real SQLite file.
#include "module_sim/module_fixture.h"
#include "wire/module_frames.h"
#include "records/record_store.h"
#include "station/station.h"
#include "support/station_files.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Runs a Station against simulated units and judges it by what it signals, by what a second reader
// finds in the records file, and by which writes reached the fixtures. A test describes its units
// with unitOf(), startFixtures() gives each list of units a pseudo-terminal, setupFor() turns the
// ports into a StationSetup, and runUntil() or a spy on stopped() brings the run to its end.
// init() has to come first, because it sets the paths that setupFor() and storedRecords() use.
// Signals reach the tests while they wait, so the waiting is done with qWait() and the QTRY
// macros. The metatype lets FaultOptions travel through a test data column.
Q_DECLARE_METATYPE(FaultOptions)

namespace {

// Units come quickly and answer at once, so that a run takes seconds.
FixtureUnit unitOf(const ModuleState& state, FaultOptions faults = {})
{
    FixtureUnit unit;
    unit.state = state;
    unit.faults = faults;
    // These are only starting values: tests that depend on the moment a unit appears overwrite
    // placeAfterMs in the returned unit.
    unit.responseDelayMs = 0;
    unit.placeAfterMs = 300;
    unit.lingerMs = 50;
    return unit;
}

// A unit that already holds the file's parameters apart from Frequency. The default hardware
// number 18 is in the list {18, 19} that the fault test allows, so a caller passes another number,
// such as 33, to have the unit refused.
ModuleState configuredAt9600(quint16 address, quint8 hardwareNumber = 18)
{
    ModuleState state = stationFileState(address);
    state[ModuleParameter::Frequency] = 0x01; // differs from the file, so a write has something to change
    state.hardwareNumber = hardwareNumber;
    return state;
}

} // namespace

// One object serves all the test functions, so dir_ lives for the whole run while the paths and
// fixtures are set up anew around each test. The fixtures own the pseudo-terminals: a port path is
// of use only while its fixture is still in fixtures_.
class StationTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString modulePath_;
    QString recordsPath_;
    std::vector<std::unique_ptr<ModuleFixture>> fixtures_;

    // Each inner list becomes one fixture and one port, in the same order, so lane n finds its
    // units behind fixtures_[n - 1]. Tests with a single lane rely on this when they look at
    // fixtures_.front(). A failure goes to qFatal() because QVERIFY returns without a value and
    // can't be used in a function that returns a list.
    QStringList startFixtures(const QList<QList<FixtureUnit>>& lanes)
    {
        QStringList ports;
        for (const QList<FixtureUnit>& units : lanes) {
            fixtures_.push_back(std::make_unique<ModuleFixture>(units));
            QString error;
            if (!fixtures_.back()->createPseudoTerminal(&error))
                qFatal("fixture: %s", qPrintable(error));
            ports.append(fixtures_.back()->devicePath());
        }
        return ports;
    }

    // The common setup, which a test then changes before start(). The address policy is left at
    // its defaults; tests that don't set a start expect the first address to be 1.
    StationSetup setupFor(const QStringList& ports) const
    {
        StationSetup setup;
        setup.moduleFilePath = modulePath_;
        setup.ports = ports;
        setup.records = recordsPath_;
        setup.stationName = QStringLiteral("test-station");
        setup.acceptNewRecords = true; // each test starts with records of its own
        // Short times suit units that answer at once. A test that delays replies on purpose has to
        // raise both, as the one with the cut reply does.
        setup.pollIntervalMs = 30;
        setup.responseAllowanceMs = 40;
        // Being set is enough, whatever the value: an empty variable turns the trace on too.
        setup.trace = qEnvironmentVariableIsSet("CARRIER_STATION_TRACE");
        return setup;
    }

    // Reads through a store of its own instead of asking the station, so the tests see what really
    // reached the file.
    QList<StationRecord> storedRecords() const
    {
        std::unique_ptr<RecordStore> store = createRecordStore(recordsPath_, QStringLiteral("test-reader"));
        QString error;
        if (!store->open(&error))
            qFatal("records: %s", qPrintable(error));
        // Callers index the result by unit, at(0) being the first unit handled, so they depend on
        // the default query returning every record, oldest first. The error text is checked as
        // well, since an empty list alone could also mean that there are no records.
        const QList<StationRecord> records = store->records(RecordQuery(), &error);
        if (!error.isEmpty())
            qFatal("records: %s", qPrintable(error));
        return records;
    }

    // Runs until count units are recorded, then stops the station and waits for its lanes.
    QList<StationRecord> runUntil(Station& station, int count, int timeoutMs)
    {
        QList<StationRecord> recorded;
        // Ends the connection when this function returns. The lambda holds a reference to
        // recorded, and the station outlives this call, so a later signal would otherwise reach a
        // list that is gone.
        QObject context;
        connect(&station, &Station::unitRecorded, &context, [&](const StationRecord& r) { recorded.append(r); });
        // Has to exist before stop() is called, and also shows when the station ends by itself,
        // which breaks off the loop below.
        QSignalSpy stopped(&station, &Station::stopped);
        QElapsedTimer clock;
        clock.start();
        // Running out of time isn't reported here: the list just comes back short, so callers
        // check its size or the stored records. Only units signalled from now on count. With a
        // timeout of 0 the condition is false at once and the call does no more than stop the
        // station.
        while (recorded.size() < count && stopped.isEmpty() && clock.elapsed() < timeoutMs)
            QTest::qWait(20);
        station.stop();
        // wait() counts only a new signal, so one that has already arrived must be looked for
        // first, or the call would sit out the full 10 seconds.
        if (stopped.isEmpty() && !stopped.wait(10000))
            qWarning("the station did not stop");
        return recorded;
    }

private slots:
    // Qt Test calls this before each data row as well as before each plain test.
    void init()
    {
        QVERIFY(dir_.isValid());
        modulePath_ = dir_.filePath(QStringLiteral("product-a.ini"));
        // The name comes from the test function alone, so all rows of a data-driven test share one
        // path. The file left by the previous row must be removed, or its records and used
        // addresses would carry over into the next.
        recordsPath_ = dir_.filePath(QStringLiteral("records-%1.sqlite").arg(QTest::currentTestFunction()));
        QFile::remove(recordsPath_);
        QVERIFY(writeStationModuleFile(modulePath_));
    }

    // Runs after the test function has returned, when its local Station is already destroyed, so
    // the ports don't vanish under a station that still uses them.
    void cleanup() { fixtures_.clear(); }

    void twentyNewModulesGetConsecutiveAddresses()
    {
        QList<FixtureUnit> units;
        for (int i = 0; i < 20; ++i)
            units.append(unitOf(newModule()));
        StationSetup setup = setupFor(startFixtures({units}));
        setup.addresses.start = 100;
        setup.addresses.step = 1;
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        QCOMPARE(station.file().name, QStringLiteral("product-a.ini"));
        QCOMPARE(station.file().shortHash.size(), 12);
        // The file itself carries address 321. No unit here ends up with it: the sequence puts 100
        // to 119 in its place, as the read-backs below show.
        QCOMPARE(station.file().parameters, stationFileState(321));

        const QList<StationRecord> recorded = runUntil(station, 20, 90000);
        QCOMPARE(recorded.size(), 20);
        // With its offset, not the local time of whatever zone reads it (Qt keeps an offset of 0 as UTC).
        QVERIFY(recorded.first().time.timeSpec() != Qt::LocalTime);
        const QList<StationRecord> stored = storedRecords();
        QCOMPARE(stored.size(), 20);
        for (int i = 0; i < 20; ++i) {
            const StationRecord& r = stored.at(i);
            QCOMPARE(resultCode(r.result), QStringLiteral("PASS"));
            QCOMPARE(r.address, std::optional<quint16>(quint16(100 + i)));
            // Must stay ahead of the comparison that dereferences readBack; a failed QVERIFY
            // leaves the test function.
            QVERIFY(r.readBack);
            // The whole state is compared, not just the address: the file's parameters with the
            // unit's own address, plus the hardware number and software version, which belong to
            // the module. The unit at i = 19 must read back as address 119.
            ModuleState expected = stationFileState(quint16(100 + i));
            expected.hardwareNumber = 18;
            expected.softwareVersion = 10;
            QCOMPARE(*r.readBack, expected);
            QCOMPARE(r.fileHash, station.file().shortHash);
            QCOMPARE(r.station, QStringLiteral("test-station"));
            QCOMPARE(r.baudRate, 9600);
            QVERIFY(qAbs(r.time.secsTo(QDateTime::currentDateTime())) < 600);
        }
        const ModuleFixture& fixture = *fixtures_.front();
        // Exactly one write per unit. The records alone wouldn't show a unit that was written
        // twice.
        QCOMPARE(fixture.writes().size(), 20);
        QList<quint16> expectedAddresses;
        for (int i = 0; i < 20; ++i)
            expectedAddresses.append(quint16(100 + i));
        QCOMPARE(addressesOf(fixture.writes()), expectedAddresses);
        QCOMPARE(station.counters().passed, 20);
        QCOMPARE(station.counters().failed, 0);
    }

    void faultyUnitsFailWithTheirReasonAndTheLaneGoesOn()
    {
        FaultOptions wrongEcho;
        wrongEcho.wrongEcho = true;
        FaultOptions dropEcho;
        dropEcho.dropEvery = 2; // the read is answered, the write's echo is not
        FaultOptions corrupt;
        corrupt.corruptReadByte = 11; // the address read back differs from the one written
        // takesAddress says whether the unit uses up a number of the sequence, which is a separate
        // matter from passing: a unit that fails after its write has used one.
        struct Case {
            FixtureUnit unit;
            QString result;
            QString reason;
            bool takesAddress;
        };
        // Good units stand between the faulty ones, so that each failure but the last of them is
        // followed by a unit that shows the lane still works; the last, the refused unit, is
        // followed by a new module.
        const QList<Case> cases{
            {unitOf(configuredAt9600(7)), "PASS", "", true},
            {unitOf(configuredAt9600(7), wrongEcho), "FAIL", "wrong-echo", true},
            {unitOf(configuredAt9600(7)), "PASS", "", true},
            {unitOf(configuredAt9600(7), dropEcho), "FAIL", "no-echo", true},
            {unitOf(configuredAt9600(7)), "PASS", "", true},
            {unitOf(configuredAt9600(7), corrupt), "FAIL", "read-back-differs", true},
            {unitOf(configuredAt9600(7)), "PASS", "", true},
            {unitOf(configuredAt9600(7, 33)), "FAIL", "hardware-refused", false},
            {unitOf(newModule()), "PASS", "", true},
        };
        QList<FixtureUnit> units;
        for (const Case& c : cases)
            units.append(c.unit);
        StationSetup setup = setupFor(startFixtures({units}));
        setup.addresses.start = 1000;
        // Hardware 33 is outside this list, so the unit at index 7 is refused after its read and
        // before any write.
        setup.allowedHardware = {18, 19};
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        runUntil(station, cases.size(), 60000);

        const QList<StationRecord> stored = storedRecords();
        QCOMPARE(stored.size(), cases.size());
        // Follows the sequence through the cases. Indexes 0 to 6 take 1000 to 1006, failed ones
        // included, index 7 takes none, and index 8 gets 1007, which leaves next at 1008.
        quint16 next = 1000;
        for (int i = 0; i < cases.size(); ++i) {
            const StationRecord& r = stored.at(i);
            const Case& c = cases.at(i);
            QVERIFY2(resultCode(r.result) == c.result && reasonCode(r.reason) == c.reason,
                     qPrintable(QStringLiteral("unit %1: %2 %3").arg(i).arg(resultCode(r.result), reasonCode(r.reason))));
            if (c.takesAddress)
                QCOMPARE(r.address, std::optional<quint16>(next++));
            else
                QVERIFY(!r.address);
            if (c.result == QLatin1String("FAIL"))
                QVERIFY(!r.reasonText.isEmpty());
        }
        // The refused units received no write; every address went out once.
        const QList<FixtureWrite> writes = fixtures_.front()->writes();
        // Runs from 1000 up to but not including next, so it holds eight addresses for nine units.
        // The addresses of failed units belong here too, because their writes did reach the
        // fixture.
        QList<quint16> expected;
        for (quint16 a = 1000; a < next; ++a)
            expected.append(a);
        QCOMPARE(addressesOf(writes), expected);
        // A refused unit still leaves a record, with the hardware number that caused the refusal.
        QCOMPARE(stored.at(7).hardwareNumber, std::optional<quint8>(33));
    }

    // Modules differ in what they send as the last byte of a read reply; the
    // station programs each of them once, whatever it is.
    void everyKindOfLastBytePasses_data()
    {
        // The kind travels as an int and is cast back in the test, so the enum needs no metatype
        // of its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fixed");
        QTest::newRow("sum") << int(LastReplyByte::Kind::Sum) << 0;
        QTest::newRow("00") << int(LastReplyByte::Kind::Fixed) << 0x00;
        QTest::newRow("16") << int(LastReplyByte::Kind::Fixed) << 0x16;
        QTest::newRow("random") << int(LastReplyByte::Kind::Random) << 0;
    }

    void everyKindOfLastBytePasses()
    {
        QFETCH(int, kind);
        QFETCH(int, fixed);
        // The fixed default makes runs repeatable, and the seed is logged so that a failing one
        // can be run again. Text that isn't a number gives seed 0.
        const quint32 seed = qEnvironmentVariable("CARRIER_TEST_SEED", QStringLiteral("1")).toUInt();
        qInfo("seed %u (CARRIER_TEST_SEED changes it)", seed);
        FaultOptions faults;
        // All three values are passed for every row, although the fixed byte is there for the
        // Fixed rows and the seed for the random one.
        faults.lastByte = {LastReplyByte::Kind(kind), quint8(fixed), seed};
        const QList<FixtureUnit> units{unitOf(newModule(), faults), unitOf(configuredAt9600(7), faults),
                                       unitOf(newModule(), faults)};
        StationSetup setup = setupFor(startFixtures({units}));
        setup.addresses.start = 500;
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        runUntil(station, units.size(), 30000);

        const QList<StationRecord> stored = storedRecords();
        QCOMPARE(stored.size(), units.size());
        for (const StationRecord& r : stored)
            QVERIFY2(r.result == StationRecord::Result::Pass, qPrintable(reasonCode(r.reason)));
        // Three writes for three units: a last byte that made the station write a unit again would
        // show up here as an extra address.
        QCOMPARE(addressesOf(fixtures_.front()->writes()), (QList<quint16>{500, 501, 502}));
    }

    // The next unit is noticed the same way after a failed unit as after a
    // passed one, whenever the operator swaps them.
    void nextUnitIsProgrammedAfterAFailedOne_data()
    {
        QTest::addColumn<FaultOptions>("faults");
        QTest::addColumn<int>("placeAfterMs");
        QTest::addColumn<QString>("reason");
        FaultOptions wrongEcho;
        wrongEcho.wrongEcho = true;
        FaultOptions noEcho;
        noEcho.dropEvery = 2;
        // Three gaps with three outcomes make nine rows. The rows where the first unit passes are
        // the yardstick: the failed rows must behave the same at equal gaps.
        for (const int gap : {100, 1000, 2500}) {
            QTest::addRow("passed, next after %d ms", gap) << FaultOptions() << gap << "";
            QTest::addRow("wrong echo, next after %d ms", gap) << wrongEcho << gap << "wrong-echo";
            QTest::addRow("no echo, next after %d ms", gap) << noEcho << gap << "no-echo";
        }
    }

    void nextUnitIsProgrammedAfterAFailedOne()
    {
        QFETCH(FaultOptions, faults);
        QFETCH(int, placeAfterMs);
        QFETCH(QString, reason);
        // Only the first unit gets the row's faults. The second is a healthy new module, so if it
        // doesn't pass, what came before it is to blame.
        FixtureUnit first = unitOf(configuredAt9600(7), faults);
        FixtureUnit next = unitOf(newModule());
        next.placeAfterMs = placeAfterMs;
        StationSetup setup = setupFor(startFixtures({{first, next}}));
        setup.addresses.start = 900;
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        const QList<StationRecord> recorded = runUntil(station, 2, 20000);
        QCOMPARE(recorded.size(), 2);
        QCOMPARE(reasonCode(recorded.at(0).reason), reason);
        QCOMPARE(resultCode(recorded.at(1).result), QStringLiteral("PASS"));
        // The second unit gets 901 in every row: a number that went out in a failed write isn't
        // handed out again.
        QCOMPARE(addressesOf(fixtures_.front()->writes()), (QList<quint16>{900, 901}));
    }

    void fourLanesRunAtOnce()
    {
        QList<QList<FixtureUnit>> lanes;
        for (int lane = 0; lane < 4; ++lane) {
            QList<FixtureUnit> units;
            // Each lane gets the same five starting states, so nothing in the units themselves
            // tells the lanes apart.
            for (int i = 0; i < 5; ++i)
                units.append(unitOf(configuredAt9600(quint16(9000 + i))));
            lanes.append(units);
        }
        StationSetup setup = setupFor(startFixtures(lanes));
        setup.addresses.start = 200;
        setup.addresses.step = 2;
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        QCOMPARE(station.laneCount(), 4);
        QElapsedTimer clock;
        clock.start();
        runUntil(station, 20, 60000);

        const QList<StationRecord> stored = storedRecords();
        QCOMPARE(stored.size(), 20);
        // The lanes run side by side and their records may interleave in any order, so addresses
        // are compared as a set. A duplicate can't hide in it: with 20 records, one repeated
        // address would leave 19 entries and the comparison would fail.
        QSet<quint16> addresses;
        QSet<int> lanesSeen;
        for (const StationRecord& r : stored) {
            QCOMPARE(resultCode(r.result), QStringLiteral("PASS"));
            addresses.insert(*r.address);
            lanesSeen.insert(r.lane);
            // Lanes are numbered from 1 and the port list from 0.
            QCOMPARE(r.port, setup.ports.at(r.lane - 1));
        }
        QSet<quint16> expected;
        // Start 200 with step 2 for 20 units gives 200, 202 and so on up to 238.
        for (int i = 0; i < 20; ++i)
            expected.insert(quint16(200 + 2 * i));
        QCOMPARE(addresses, expected);
        QCOMPARE(lanesSeen.size(), 4);
        for (const auto& fixture : fixtures_)
            QCOMPARE(fixture->writes().size(), 5);
        // One pool: every lane shows the same next address, not the one it last read itself.
        for (int lane = 1; lane <= 4; ++lane)
            QCOMPARE(station.lane(lane).nextAddress, std::optional<quint16>(240));
        // For information only; no limit is set on the time.
        qInfo("four lanes, 20 units: %lld ms", clock.elapsed());
    }

    void lastAddressEndsTheLane()
    {
        QList<FixtureUnit> units;
        for (int i = 0; i < 4; ++i)
            units.append(unitOf(configuredAt9600(5)));
        StationSetup setup = setupFor(startFixtures({units}));
        // Leaves room for two addresses, 65534 and 65535, the largest a quint16 holds. The
        // sequence must end there and not wrap round to 0.
        setup.addresses.start = 65534;
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        QSignalSpy stopped(&station, &Station::stopped);
        // Nothing calls stop() here: the station has to stop by itself once its only lane has
        // ended.
        QVERIFY(stopped.wait(30000));

        const QList<StationRecord> stored = storedRecords();
        // Three records for four units: two passes, then the unit that found no address left. The
        // lane ends with that one, so the fourth is never recorded.
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(0).address, std::optional<quint16>(65534));
        QCOMPARE(stored.at(1).address, std::optional<quint16>(65535));
        QCOMPARE(reasonCode(stored.at(2).reason), QStringLiteral("addresses-exhausted"));
        QVERIFY(!stored.at(2).address);
        QCOMPARE(addressesOf(fixtures_.front()->writes()), (QList<quint16>{65534, 65535}));
        const LaneView lane = station.lane(1);
        QCOMPARE(lane.phase, LaneView::Phase::Ended);
        QCOMPARE(lane.reason, StationReason::AddressesExhausted);
        QVERIFY(!lane.reasonText.isEmpty());
        QVERIFY(!station.isRunning());
    }

    void typedAddressesGoIntoTheirUnits()
    {
        QList<FixtureUnit> units;
        for (int i = 0; i < 3; ++i) {
            FixtureUnit unit = unitOf(configuredAt9600(5));
            unit.readsWithoutWrite = 0; // the operator takes the time to scan the label
            units.append(unit);
        }
        StationSetup setup = setupFor(startFixtures({units}));
        // No sequence here: the lane waits in NeedAddress with each unit until enterAddress()
        // gives it a number.
        setup.addresses.kind = AddressPolicy::Kind::PerUnit;
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        QList<StationRecord> recorded;
        connect(&station, &Station::unitRecorded, this, [&](const StationRecord& r) { recorded.append(r); });

        QTRY_COMPARE_WITH_TIMEOUT(station.lane(1).phase, LaneView::Phase::NeedAddress, 10000);
        station.enterAddress(1, 500);
        // The record is awaited before the phase. Checked alone, NeedAddress could still be the
        // state of the unit just answered, and the next address would be entered too early.
        QTRY_COMPARE_WITH_TIMEOUT(recorded.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(station.lane(1).phase, LaneView::Phase::NeedAddress, 10000);
        station.enterAddress(1, 500); // the label of a unit already written
        QTRY_VERIFY_WITH_TIMEOUT(station.lane(1).reasonText.contains(QStringLiteral("500")), 10000);
        // A refused address doesn't use up the unit: the lane keeps asking, and 777 then goes into
        // the same unit.
        QCOMPARE(station.lane(1).phase, LaneView::Phase::NeedAddress);
        station.enterAddress(1, 777);
        QTRY_COMPARE_WITH_TIMEOUT(recorded.size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(station.lane(1).phase, LaneView::Phase::NeedAddress, 10000);
        // Lower than the two before it: typed addresses need not rise.
        station.enterAddress(1, 4);
        QTRY_COMPARE_WITH_TIMEOUT(recorded.size(), 3, 10000);
        station.stop();
        QSignalSpy stopped(&station, &Station::stopped);
        // The spy is created after stop(), so a station that has already stopped is recognised by
        // isRunning(); only one still running is waited for.
        QVERIFY(!station.isRunning() || stopped.wait(10000));

        QCOMPARE(addressesOf(fixtures_.front()->writes()), (QList<quint16>{500, 777, 4}));
        for (const StationRecord& r : storedRecords())
            QCOMPARE(resultCode(r.result), QStringLiteral("PASS"));
    }

    void aVanishedPortEndsTheLane()
    {
        FaultOptions hangUp;
        hangUp.hangUpAfter = 2; // the read and the write's echo, then the line is gone
        StationSetup setup = setupFor(startFixtures({{unitOf(configuredAt9600(5), hangUp)}}));
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        QSignalSpy stopped(&station, &Station::stopped);
        QVERIFY(stopped.wait(20000));
        QCOMPARE(station.lane(1).phase, LaneView::Phase::Ended);
        // The lane gives the lost port as its reason, while the unit in work keeps a failed record
        // of its own. That record carries address 1, since the write had gone out before the line
        // was lost.
        QCOMPARE(station.lane(1).reason, StationReason::PortLost);
        QVERIFY(!station.lane(1).reasonText.isEmpty());
        const QList<StationRecord> stored = storedRecords();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(resultCode(stored.first().result), QStringLiteral("FAIL"));
        QCOMPARE(stored.first().address, std::optional<quint16>(1));
    }

    // A unit whose reply never came whole fails and is taken away; the next
    // one may come at once or later, in the station's own timing: it is
    // programmed whenever it comes.
    void nextUnitAfterAFailIsProgrammedWheneverItComes_data()
    {
        QTest::addColumn<int>("placeAfterMs");
        for (const int ms : {100, 500, 1000, 1500, 3000})
            QTest::addRow("%d ms after", ms) << ms;
    }

    void nextUnitAfterAFailIsProgrammedWheneverItComes()
    {
        // The gaps lie on both sides of the 300 ms poll interval set below: 100 ms is shorter than
        // one interval, 3000 ms as long as ten.
        QFETCH(int, placeAfterMs);
        FaultOptions cut;
        cut.fragmentSize = 10;
        cut.fragmentGapMs = 400; // longer than the station waits for the rest
        FixtureUnit broken = unitOf(configuredAt9600(50), cut);
        FixtureUnit next = unitOf(configuredAt9600(51));
        next.placeAfterMs = placeAfterMs;
        next.readsWithoutWrite = 0;
        StationSetup setup = setupFor(startFixtures({{broken, next}}));
        setup.pollIntervalMs = 300;
        // Must stay below the 400 ms between fragments, or the first reply would arrive whole and
        // the unit would not fail.
        setup.responseAllowanceMs = 250;
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        const QList<StationRecord> recorded = runUntil(station, 2, 15000);
        QCOMPARE(recorded.size(), 2);
        QCOMPARE(reasonCode(recorded.at(0).reason), QStringLiteral("bad-reply"));
        QCOMPARE(resultCode(recorded.at(1).result), QStringLiteral("PASS"));
        // The broken unit fails on its read and takes no address, so the first number of the
        // sequence goes to the unit after it, which the fixture counts as 1 because it numbers
        // units from 0.
        QCOMPARE(addressesOf(fixtures_.front()->writes()), QList<quint16>{1});
        QCOMPARE(fixtures_.front()->writes().at(0).unit, 1);
    }

    void lockedRecordsPauseTheLaneUntilTheyAreBack()
    {
        QList<FixtureUnit> units;
        for (int i = 0; i < 2; ++i) {
            FixtureUnit unit = unitOf(configuredAt9600(quint16(50 + i)));
            unit.readsWithoutWrite = 0;
            units.append(unit);
        }
        StationSetup setup = setupFor(startFixtures({units}));
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        QList<StationRecord> recorded;
        connect(&station, &Station::unitRecorded, this, [&](const StationRecord& r) { recorded.append(r); });
        // The first unit must be finished before the lock is taken, so that the pause falls on the
        // second.
        QTRY_COMPARE_WITH_TIMEOUT(recorded.size(), 1, 10000);

        // Another program holds the database: the next unit can take no address.
        {
            // The braces matter: the query and the database handle must be gone before
            // removeDatabase(), or Qt warns that the connection is still in use.
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(recordsPath_);
            QVERIFY(holder.open());
            QSqlQuery lock(holder);
            QVERIFY2(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(lock.lastError().text()));
            QTRY_COMPARE_WITH_TIMEOUT(station.lane(1).phase, LaneView::Phase::Paused, 40000);
            QCOMPARE(station.lane(1).reason, StationReason::RecordsUnavailable);
            // The lane takes its address from the records before it writes, so without them the
            // second unit must stay untouched.
            QCOMPARE(fixtures_.front()->writes().size(), 1);
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            holder.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        QTRY_COMPARE_WITH_TIMEOUT(recorded.size(), 2, 40000);
        // Only stops the station: with a timeout of 0 it waits for no further units.
        runUntil(station, 2, 0);
        QCOMPARE(resultCode(recorded.at(1).result), QStringLiteral("PASS"));
        // The second unit gets 2, so the time spent paused has cost no address.
        QCOMPARE(addressesOf(fixtures_.front()->writes()), (QList<quint16>{1, 2}));
    }

    // A column dropped under a running station: the lane pauses once,
    // naming what is gone, and stays paused instead of trying again and
    // again; nothing more is written into a unit.
    void damageMidRunPausesOnceNamingIt()
    {
        QList<FixtureUnit> units;
        for (int i = 0; i < 2; ++i) {
            FixtureUnit unit = unitOf(configuredAt9600(quint16(60 + i)));
            unit.readsWithoutWrite = 0;
            units.append(unit);
        }
        StationSetup setup = setupFor(startFixtures({units}));
        Station station;
        QString error;
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        QList<StationRecord> recorded;
        connect(&station, &Station::unitRecorded, this, [&](const StationRecord& r) { recorded.append(r); });
        int pauses = 0;
        bool pausedBefore = false;
        // Counts entries into Paused, not signals. Two changes in a row that both show Paused
        // count once; Paused, another phase, then Paused again counts twice.
        connect(&station, &Station::laneChanged, this, [&](const LaneView& view) {
            const bool paused = view.phase == LaneView::Phase::Paused;
            pauses += paused && !pausedBefore ? 1 : 0;
            pausedBefore = paused;
        });
        QTRY_COMPARE_WITH_TIMEOUT(recorded.size(), 1, 10000);
        {
            QSqlDatabase damager = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damager"));
            damager.setDatabaseName(recordsPath_);
            QVERIFY(damager.open());
            QSqlQuery damage(damager);
            QVERIFY2(damage.exec(QStringLiteral("ALTER TABLE attempts DROP COLUMN duration_ms")),
                     qPrintable(damage.lastError().text()));
            damager.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damager"));
        QTRY_COMPARE_WITH_TIMEOUT(station.lane(1).phase, LaneView::Phase::Paused, 40000);
        // Gives the lane time to leave the pause and fall back into it. If it tried again in these
        // 4 seconds, pauses would rise above 1.
        QTest::qWait(4000);
        QCOMPARE(pauses, 1);
        QCOMPARE(station.lane(1).phase, LaneView::Phase::Paused);
        QVERIFY2(station.lane(1).reasonText.contains(QLatin1String("column attempts.duration_ms")),
                 qPrintable(station.lane(1).reasonText));
        QCOMPARE(fixtures_.front()->writes().size(), 1);
        // Asks for no units and no time, so it goes straight to stopping the paused station.
        runUntil(station, 0, 0);
    }

    void setupProblemsAreSaidBeforeAnythingRuns_data()
    {
        // The text in what selects the branch that spoils the setup, and failure is the
        // StartFailure expected for it.
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("failure");
        QTest::newRow("missing file") << "file" << int(Station::StartFailure::File);
        QTest::newRow("missing port") << "port" << int(Station::StartFailure::Port);
        QTest::newRow("records under a file") << "records" << int(Station::StartFailure::Records);
        QTest::newRow("no ports") << "no ports" << int(Station::StartFailure::Setup);
        QTest::newRow("sequence from address 0") << "start 0" << int(Station::StartFailure::Setup);
        QTest::newRow("sequence with step 0") << "step 0" << int(Station::StartFailure::Setup);
    }

    void setupProblemsAreSaidBeforeAnythingRuns()
    {
        QFETCH(QString, what);
        QFETCH(int, failure);
        // Starts from a setup with a real port and spoils one thing per row, so the failure
        // reported can be traced to that one thing.
        StationSetup setup = setupFor(startFixtures({{unitOf(configuredAt9600(5))}}));
        if (what == QLatin1String("file"))
            setup.moduleFilePath = dir_.filePath(QStringLiteral("absent.ini"));
        else if (what == QLatin1String("port"))
            setup.ports = QStringList{QStringLiteral("/dev/no-such-adapter")};
        else if (what == QLatin1String("records"))
        {
            // A plain file stands where the path needs a directory, so the database can't be
            // created there, whatever rights the test runs with.
            QFile blocker(dir_.filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            setup.records = dir_.filePath(QStringLiteral("blocker/records.sqlite"));
        }
        else if (what == QLatin1String("start 0"))
            setup.addresses.start = 0;
        else if (what == QLatin1String("step 0"))
            setup.addresses.step = 0;
        else
            setup.ports.clear();
        Station station;
        QString error;
        QVERIFY(!station.start(setup, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(int(station.startFailure()), failure);
        QVERIFY(!station.isRunning());
        // The port exists in all rows but one, so this also shows that a refused start writes
        // nothing to a unit that was there to be written.
        QVERIFY(fixtures_.front()->writes().isEmpty());
    }
};

// Brings an event loop without needing a display. The .moc include has to follow because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(StationTest)
#include "test_station.moc"
