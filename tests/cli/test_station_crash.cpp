// carrier-cli station killed with SIGKILL at random moments of a run and
// started again on the same SQLite file, against a fixture living in the
// test process: no record is ever half written, no committed record is lost,
// Started attempts are only ever the last of a killed run and are closed as
// interrupted by the next start, and no address goes into two modules.
#include "module_sim/module_fixture.h"
#include "records/record_store.h"
#include "support/cli_process.h"
#include "support/station_files.h"
#include "support/station_process.h"
#include "support/test_seed.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

constexpr int kills = 200;

// Everything a record says, for comparing a row across restarts.
QString rowText(const StationRecord& r)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(r.id)
        .arg(r.time.toString(Qt::ISODateWithMs), r.station)
        .arg(r.lane)
        .arg(r.address ? int(*r.address) : -1)
        .arg(r.fileHash, r.pool, resultCode(r.result), reasonCode(r.reason));
}

bool isComplete(const StationRecord& r)
{
    if (r.id <= 0 || !r.time.isValid() || r.station.isEmpty() || r.lane != 1 || r.fileName.isEmpty()
        || r.fileHash.size() != 12 || r.pool.isEmpty() || r.devicePath.isEmpty())
        return false;
    switch (r.result) {
    case StationRecord::Result::Started:
        return r.address.has_value() && r.reason == StationReason::None;
    case StationRecord::Result::Pass:
        return r.address && r.readBack && (*r.readBack)[ModuleParameter::Address] == *r.address && r.reason == StationReason::None;
    case StationRecord::Result::Fail:
        return r.reason != StationReason::None && !r.reasonText.isEmpty();
    }
    return false;
}

} // namespace

class StationCrashTest : public QObject {
    Q_OBJECT

private slots:
    void killedAtRandomMomentsKeepsEveryRecordAndAddress()
    {
        QVERIFY2(QFileInfo(carrierCliPath()).isExecutable(), qPrintable(carrierCliPath() + " is missing"));
        QRandomGenerator random = seededRandom(14);
        QTemporaryDir dir;
        const QString modulePath = dir.filePath(QStringLiteral("product-c.ini"));
        const QString recordsPath = dir.filePath(QStringLiteral("records.sqlite"));
        QVERIFY(writeStationModuleFile(modulePath));

        QList<FixtureUnit> units;
        for (int i = 0; i < 2000; ++i) {
            FixtureUnit unit;
            unit.state = stationFileState(quint16(60000 + i % 100));
            unit.state[ModuleParameter::Frequency] = 0x01;
            unit.responseDelayMs = 0;
            unit.placeAfterMs = 10;
            unit.lingerMs = 10;
            units.append(unit);
        }
        ModuleFixture fixture(units);
        QString error;
        QVERIFY2(fixture.createPseudoTerminal(&error), qPrintable(error));
        const QStringList arguments{"--file", modulePath, "--port", fixture.devicePath(), "--records", recordsPath,
                                    "--poll", "20", "--timeout", "40", "--station-name", "crash", "--json", "--new-records"};

        std::unique_ptr<RecordStore> reader = createRecordStore(recordsPath, QStringLiteral("crash-reader"));
        QHash<qint64, QString> committed; // every row seen, as last seen
        QSet<qint64> startedBefore;
        int startedSeen = 0;
        for (int run = 0; run <= kills; ++run) {
            StationProcess station;
            station.start(arguments);
            if (run < kills) {
                QTest::qWait(int(random.bounded(100, 1500)));
                station.killNow();
            } else {
                // The last run ends by itself once a few more units are in.
                QTest::qWait(1500);
                QVERIFY2(station.sendSignal(SIGTERM), station.err().constData());
                QVERIFY(station.waitForExit(20000));
                QCOMPARE(station.exitCode(), 0);
            }

            if (!QFileInfo::exists(recordsPath))
                continue;
            QVERIFY2(reader->open(&error), qPrintable(error));
            const QList<StationRecord> rows = reader->records(RecordQuery(), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QHash<qint64, QString> now;
            QList<qint64> started;
            for (const StationRecord& r : rows) {
                QVERIFY2(isComplete(r), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(rowText(r))));
                now.insert(r.id, rowText(r));
                if (r.result == StationRecord::Result::Started)
                    started.append(r.id);
            }
            // A Started attempt is the last of its run and the next start closes it.
            QVERIFY2(started.size() <= 1 + startedBefore.size(), qPrintable(QStringLiteral("run %1").arg(run)));
            if (!started.isEmpty() && !startedBefore.contains(started.last()))
                QCOMPARE(started.last(), rows.last().id);
            for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
                QVERIFY2(now.contains(it.key()), qPrintable(QStringLiteral("run %1 lost %2").arg(run).arg(it.value())));
                if (startedBefore.contains(it.key()) && now.value(it.key()) != it.value())
                    QVERIFY(now.value(it.key()).endsWith(QStringLiteral("|FAIL|interrupted")));
                else
                    QCOMPARE(now.value(it.key()), it.value());
            }
            startedSeen += started.size() - startedBefore.size() > 0 ? 1 : 0;
            committed = now;
            startedBefore = QSet<qint64>(started.begin(), started.end());
        }
        QVERIFY2(startedBefore.isEmpty(), "the clean end left Started attempts");

        // Every address the modules received went out once, and was taken in the records first.
        QSet<quint16> written;
        QSet<quint16> recorded;
        const QList<StationRecord> rows = reader->records(RecordQuery(), &error);
        for (const StationRecord& r : rows) {
            if (r.address)
                recorded.insert(*r.address);
        }
        for (const FixtureWrite& write : fixture.writes()) {
            QVERIFY2(!written.contains(write.address), qPrintable(QStringLiteral("address %1 written twice").arg(write.address)));
            written.insert(write.address);
            QVERIFY2(recorded.contains(write.address), qPrintable(QStringLiteral("address %1 not in the records").arg(write.address)));
        }
        int passed = 0;
        for (const StationRecord& r : rows)
            passed += r.result == StationRecord::Result::Pass;
        qInfo("%lld rows, %d passed, %lld addresses written, %d runs left an attempt Started",
              qint64(rows.size()), passed, qint64(written.size()), startedSeen);
        QVERIFY(passed > kills / 4);
    }
};

QTEST_GUILESS_MAIN(StationCrashTest)
#include "test_station_crash.moc"
