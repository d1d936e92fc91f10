// Lanes bound to their adapters: a simulated line on a pseudo-terminal, the
// identities the seam reads for it given through CARRIER_ADAPTER_IDENTITIES,
// records in a real SQLite file; the fixture's writes are the module's side.
#include "module_sim/module_fixture.h"
#include "records/record_store.h"
#include "station/station.h"
#include "station/station_bindings.h"
#include "support/station_files.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Serves both as the binding and as the reading that matches it. The serial number and the
// position both count: the rows below change one at a time and expect a pause each time.
const AdapterIdentity boundAdapter{QStringLiteral("A10K3XYZ"), QStringLiteral("pci-0000:00:14.0-usb-0:1.3:1.0-port0")};

// True only when all bytes were taken. The file is closed as the function returns, so its content
// is written out before the caller goes on.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Needed for the column of readings in the data table, which is carried in QVariant.
Q_DECLARE_METATYPE(AdapterReading)

class LaneBindingTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The environment variable names this one path for the whole run, so a test changes what a
    // port shows by rewriting the file.
    QString identitiesPath_;
    QString recordsPath_;
    QString modulePath_;

    // What the system would show on the fixture's port.
    bool showAdapter(const QString& device, const AdapterReading& reading)
    {
        // The file is replaced as a whole and then holds just this one port; an earlier reading is
        // gone.
        return writeFile(identitiesPath_, adaptersFileText({PortAdapter{device, reading}}, QByteArray()));
    }

    // Opens a store of its own on the records file for each call, so it reads what was really
    // stored and not what the station reports, even while the station runs.
    QList<StationRecord> storedRecords() const
    {
        std::unique_ptr<RecordStore> store = createRecordStore(recordsPath_, QStringLiteral("test-reader"));
        QString error;
        // QVERIFY returns without a value and so cannot be used in a function that returns a list;
        // qFatal ends the run instead.
        if (!store->open(&error))
            qFatal("records: %s", qPrintable(error));
        return store->records(RecordQuery(), &error);
    }

private slots:
    // Runs once before the tests, so the variable is set before the first Station is made.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        identitiesPath_ = dir_.filePath(QStringLiteral("identities.ini"));
        modulePath_ = dir_.filePath(QStringLiteral("product-a.ini"));
        QVERIFY(writeStationModuleFile(modulePath_));
        qputenv("CARRIER_ADAPTER_IDENTITIES", QFile::encodeName(identitiesPath_));
    }

    void init()
    {
        // Runs before each row, and the row's name goes into the file name, so records of one row
        // are not counted in the next.
        recordsPath_ = dir_.filePath(QStringLiteral("records-%1.sqlite").arg(QTest::currentDataTag()));
    }

    void otherAdapterPausesAndWritesNothing_data()
    {
        QTest::addColumn<AdapterReading>("found");
        QTest::addColumn<QString>("named"); // what the pause says was found
        using P = AdapterReading::Presence;
        // The position stays the same and only the serial number differs, which must be enough to
        // pause.
        QTest::newRow("another adapter")
            << AdapterReading{P::Present, {QStringLiteral("B77Q0001"), boundAdapter.position}} << "B77Q0001";
        // Here only the position differs, so the text expected in the pause is the part of it that
        // changed, 1.4 in place of 1.3.
        QTest::newRow("the same at another position")
            << AdapterReading{P::Present, {boundAdapter.serialNumber, QStringLiteral("pci-0000:00:14.0-usb-0:1.4:1.0-port0")}}
            << "1.4:1.0";
        // Without a serial number the found adapter has to be named by its position.
        QTest::newRow("an adapter without serial number")
            << AdapterReading{P::Present, {QString(), boundAdapter.position}} << boundAdapter.position;
        // With no identity to report, here and in the next row, the expected text is the serial
        // number of the bound adapter.
        QTest::newRow("the adapter gone") << AdapterReading{P::Gone, {}} << boundAdapter.serialNumber;
        QTest::newRow("the COM number claimed twice") << AdapterReading{P::ClaimedTwice, {}} << boundAdapter.serialNumber;
    }

    // The first unit passes on the bound adapter; the port then shows another
    // identity: the lane pauses before the next unit and writes nothing into
    // it until the bound adapter is back, then goes on.
    void otherAdapterPausesAndWritesNothing()
    {
        QFETCH(AdapterReading, found);
        QFETCH(QString, named);
        // Two units: the first passes before the change, and the second is the one that must stay
        // untouched during the pause.
        ModuleFixture fixture(unitsWaitingForTheirWrite(2));
        QString error;
        QVERIFY2(fixture.createPseudoTerminal(&error), qPrintable(error));
        const QString device = fixture.devicePath();
        // The matching reading must be in place before start(), since a lane whose adapter does
        // not match pauses before its first unit.
        QVERIFY(showAdapter(device, {AdapterReading::Presence::Present, boundAdapter}));

        StationSetup setup;
        setup.moduleFilePath = modulePath_;
        setup.ports = {device};
        setup.records = recordsPath_;
        setup.stationName = QStringLiteral("bound-station");
        setup.acceptNewRecords = true;
        setup.pollIntervalMs = 30;
        setup.responseAllowanceMs = 40;
        setup.bindings = {PortAdapter{device, {AdapterReading::Presence::Present, boundAdapter}}};
        Station station;
        QList<StationRecord> recorded;
        QList<LaneView> pauses;
        // The reading is changed from within this signal and not after a wait in the test body,
        // where the lane might already have begun the second unit.
        connect(&station, &Station::unitRecorded, this, [&](const StationRecord& r) {
            recorded.append(r);
            // At once, while the lane still waits for the unit to be taken away.
            if (recorded.size() == 1)
                QVERIFY(showAdapter(device, found));
        });
        // Views are collected as they arrive, so the first pause and its text are kept even if the
        // lane changes again.
        connect(&station, &Station::laneChanged, this, [&](const LaneView& view) {
            if (view.phase == LaneView::Phase::Paused)
                pauses.append(view);
        });
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        // Runs the event loop until the pause comes, so the 20 seconds are a limit and not a
        // delay.
        QTRY_VERIFY_WITH_TIMEOUT(!pauses.isEmpty(), 20000);
        QCOMPARE(pauses.first().reason, StationReason::AdapterChanged);
        // The operator's text must name both sides: what was found, and in the next check the
        // adapter the lane is bound to.
        QVERIFY2(pauses.first().reasonText.contains(named), qPrintable(pauses.first().reasonText));
        QVERIFY2(pauses.first().reasonText.contains(boundAdapter.serialNumber), qPrintable(pauses.first().reasonText));
        // Paused for a while: nothing more reaches the module or the records.
        QTest::qWait(1500);
        // The wait before this spans fifty poll intervals of 30 ms, time enough for a stray write
        // to show. The one write and the one record belong to the first unit.
        QCOMPARE(fixture.writes().size(), 1);
        QCOMPARE(storedRecords().size(), 1);
        QCOMPARE(station.lane(1).phase, LaneView::Phase::Paused);

        // Only the reading is put back; no call to the station follows, so the lane must notice it
        // and go on by itself.
        QVERIFY(showAdapter(device, {AdapterReading::Presence::Present, boundAdapter}));
        QTRY_COMPARE_WITH_TIMEOUT(recorded.size(), 2, 20000);
        station.stop();
        QSignalSpy stopped(&station, &Station::stopped);
        QVERIFY(stopped.wait(10000));
        // One write per unit: the pause neither lost the second unit nor wrote the first one
        // again.
        QCOMPARE(fixture.writes().size(), 2);
        const QList<StationRecord> stored = storedRecords();
        QCOMPARE(stored.size(), 2);
        for (const StationRecord& r : stored) {
            // The pause itself leaves no failed record, and both records carry the serial number
            // of the bound adapter.
            QCOMPARE(r.result, StationRecord::Result::Pass);
            QCOMPARE(r.adapterSerial, boundAdapter.serialNumber);
        }
    }

    // Bound to an adapter that is not there at start: the lane pauses before
    // its first unit; an unbound lane beside it runs as ever.
    void boundAdapterMissingAtStartPausesOnlyItsLane()
    {
        ModuleFixture bound(unitsWaitingForTheirWrite(1));
        ModuleFixture unbound(unitsWaitingForTheirWrite(1));
        QString error;
        QVERIFY2(bound.createPseudoTerminal(&error), qPrintable(error));
        QVERIFY2(unbound.createPseudoTerminal(&error), qPrintable(error));
        // The port shows an adapter with another serial number. The file says nothing about the
        // second port, whose lane must run without it.
        QVERIFY(showAdapter(bound.devicePath(), {AdapterReading::Presence::Present, {QStringLiteral("B77Q0001"), QString()}}));

        StationSetup setup;
        setup.moduleFilePath = modulePath_;
        // Lanes are numbered from 1 in the order of this list, so the bound port is lane 1 and the
        // unbound one lane 2.
        setup.ports = {bound.devicePath(), unbound.devicePath()};
        // This test has no data rows and so no tag for the file name; it sets a name of its own.
        setup.records = recordsPath_ = dir_.filePath(QStringLiteral("records-at-start.sqlite"));
        setup.stationName = QStringLiteral("bound-station");
        setup.acceptNewRecords = true;
        setup.pollIntervalMs = 30;
        setup.responseAllowanceMs = 40;
        // Only the first port is bound. A port without an entry here runs with whatever adapter it
        // has.
        setup.bindings = {PortAdapter{bound.devicePath(), {AdapterReading::Presence::Present, boundAdapter}}};
        Station station;
        QList<StationRecord> recorded;
        connect(&station, &Station::unitRecorded, this, [&](const StationRecord& r) { recorded.append(r); });
        QVERIFY2(station.start(setup, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(recorded.size(), 1, 20000);
        QTest::qWait(1000);
        // The second of waiting after the first record gives lane 1 time to act wrongly; the
        // record must still come from lane 2.
        QCOMPARE(recorded.first().lane, 2);
        QCOMPARE(station.lane(1).phase, LaneView::Phase::Paused);
        QCOMPARE(station.lane(1).reason, StationReason::AdapterChanged);
        // Checked at the module's side: the paused lane sent no write at all, while its neighbour
        // finished its unit.
        QVERIFY(bound.writes().isEmpty());
        QCOMPARE(unbound.writes().size(), 1);
        QSignalSpy stopped(&station, &Station::stopped);
        station.stop();
        // Stopping is finished when the signal arrives, so the lane's last phase is read only
        // after it.
        QVERIFY(stopped.wait(10000));
        // A lane that is still paused must end as well and not hold up the stop.
        QCOMPARE(station.lane(1).phase, LaneView::Phase::Ended);
    }
};

QTEST_GUILESS_MAIN(LaneBindingTest)
#include "test_lane_binding.moc"
