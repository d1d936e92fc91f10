/*
 * Checks the figures, filters and unit searches that RecordsReader gives over a record store, once
 * on SQLite and once on PostgreSQL. initTestCase fills one fixture store of each kind, which the
 * reading tests share through fixtureReader; tests that write or damage rows take a store of their
 * own from freshLocation, so the shared counts stay put. Expected values come from numbers written
 * by hand, from a recount of the fixture in countedOneByOne, and from SQL that compares
 * attempt_hours with the attempts table. PostgreSQL rows skip themselves when no server was
 * started, and the calendar test needs the Europe/Berlin time zone.
 */
#include "records/records_reader.h"
#include "records/sqlite_record_store.h"
#include "support/postgres_server.h"
#include "support/records_fixture.h"
#include "support/store_claims.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Lets a RecordFilter pass through QTest::addColumn and QFETCH, which handle values by their meta
// type. It has to stand at global scope and ahead of the first such use.
Q_DECLARE_METATYPE(RecordFilter)

namespace {

// One expected hour: the local hour at which it starts, the finished units in it, and how many of
// those passed. The failed ones are the difference, so {8, 3, 2} means one failure between 08:00
// and 09:00.
struct HourCount {
    int hour;
    int units;
    int passed;
};

// Counted by hand from RecordsFixture, 08:00 to 12:00: the row at 07:59:59.999
// and the one at 12:00 are outside, the one under way is no unit.
const QList<HourCount> handCountedHours{{8, 3, 2}, {9, 2, 1}, {10, 1, 1}, {11, 3, 1}};
// The order matters: figuresEqualHandCount compares position by position, so the most frequent
// reason must come first. The counts add up to 4, the number of failed units.
const QList<QPair<QString, int>> handCountedReasons{{QStringLiteral("no-answer"), 2},
                                                    {QStringLiteral("hardware-refused"), 1},
                                                    {QStringLiteral("wrong-echo"), 1}};

// The fixture's figures for any filter, counted one record at a time.
RecordFigures countedOneByOne(const RecordFilter& filter)
{
    // Works on the fixture's records in memory, without SQL or stored hour counts, so an error in
    // the reader's queries cannot repeat itself here. Only the bucket width comes from a function
    // of the program, bucketSecondsForRange.
    RecordFigures figures;
    figures.bucketSeconds = bucketSecondsForRange(filter.from, filter.to);
    // One offset serves the whole range: that of its start, or today's when the start is open.
    // Adding it before dividing makes buckets begin on local clock hours, and subtracting it
    // afterwards gives real time again.
    const int offset = (filter.from ? *filter.from : QDateTime::currentDateTime()).toLocalTime().offsetFromUtc();
    const bool days = figures.bucketSeconds >= 24 * 3600;
    // QMap keeps its keys sorted, so buckets come out in order of time and lanes by station and
    // then lane number. figureLines does not sort those two, so this order is part of the
    // comparison.
    QMap<qint64, FigureBucket> buckets;
    QSet<qint64> workingHours;
    QMap<QString, int> reasons;
    QMap<QPair<QString, int>, LaneFigures> lanes;
    QMap<QString, int> files;
    for (const StationRecord& r : RecordsFixture::records()) {
        // The start is inclusive and the end exclusive: with 08:00 to 12:00 a record at 08:00
        // counts and one at 12:00 does not. Unset optionals and empty strings restrict nothing,
        // while a record without an address never matches a filter that names one.
        if ((filter.from && r.time < *filter.from) || (filter.to && r.time >= *filter.to)
            || (!filter.station.isEmpty() && r.station != filter.station) || (filter.lane && r.lane != *filter.lane)
            || (filter.result && r.result != *filter.result) || (filter.address && r.address != filter.address)
            || (!filter.fileName.isEmpty() && r.fileName != filter.fileName))
            continue;
        // An attempt under way raises only this counter. The early continue keeps it out of the
        // buckets, lanes, files and working hours, which all count finished units.
        if (r.result == StationRecord::Result::Started) {
            ++figures.started;
            continue;
        }
        const bool passed = r.result == StationRecord::Result::Pass;
        ++(passed ? figures.passed : figures.failed);
        // Days by the local calendar.
        const qint64 key = days ? QDate(1970, 1, 1).daysTo(r.time.toLocalTime().date())
                                : (r.time.toSecsSinceEpoch() + offset) / figures.bucketSeconds;
        // For hours the key turns back into a time: at offset 7200 and width 3600, 08:59:59 local
        // gives the same key as 08:00, and key * 3600 - 7200 is the UTC second of 08:00. Days
        // start at local midnight by the calendar instead, since a day can last 23 or 25 hours.
        buckets[key].start = days ? QDateTime(r.time.toLocalTime().date(), QTime(0, 0))
                                  : QDateTime::fromSecsSinceEpoch(key * figures.bucketSeconds - offset);
        // A set of hour numbers, so several units in one hour add a single working hour. It
        // ignores the bucket width: a chart of days still knows how many hours made units.
        workingHours << (r.time.toSecsSinceEpoch() + offset) / 3600;
        ++buckets[key].units;
        // The bool adds 1 for a pass and 0 for a failure.
        buckets[key].passed += passed;
        if (!passed)
            ++reasons[reasonCode(r.reason)];
        LaneFigures& lane = lanes[{r.station, r.lane}];
        ++lane.units;
        lane.passed += passed;
        ++files[r.fileName];
    }
    figures.buckets = buckets.values();
    figures.workingHours = int(workingHours.size());
    // The enum value stays unset here, and the file hash below stays empty. figureLines prints
    // neither, so the comparison rests on code, name and count.
    for (auto reason = reasons.begin(); reason != reasons.end(); ++reason)
        figures.reasons << ReasonCount{reason.key(), std::nullopt, reason.value()};
    for (auto lane = lanes.begin(); lane != lanes.end(); ++lane)
        figures.lanes << LaneFigures{lane.key().first, lane.key().second, lane->units, lane->passed};
    for (auto file = files.begin(); file != files.end(); ++file)
        figures.files << FileUse{file.key(), QString(), file.value()};
    return figures;
}

// The figures as comparable text, in a fixed order.
QStringList figureLines(const RecordFigures& figures)
{
    // Turning the figures into lines lets one QCOMPARE cover them all, and a failure shows the
    // first line that differs instead of only saying that two structures are unequal.
    QStringList lines{QStringLiteral("passed %1 failed %2 started %3 per %4 s, %5 working hours")
                          .arg(figures.passed)
                          .arg(figures.failed)
                          .arg(figures.started)
                          .arg(figures.bucketSeconds)
                          .arg(figures.workingHours)};
    // Each start is written in UTC and in local time. The two hours that both read 02:00 on an
    // autumn night would look alike in local time, and a shifted calendar would not show in UTC
    // alone.
    for (const FigureBucket& b : figures.buckets)
        lines << QStringLiteral("from %1 (%2): %3 units, %4 passed")
                     .arg(b.start.toUTC().toString(Qt::ISODate), b.start.toLocalTime().toString(Qt::ISODate))
                     .arg(b.units)
                     .arg(b.passed);
    QStringList reasons;
    for (const ReasonCount& r : figures.reasons)
        reasons << QStringLiteral("reason %1: %2").arg(r.code).arg(r.count);
    QStringList lanes;
    for (const LaneFigures& l : figures.lanes)
        lanes << QStringLiteral("%1 lane %2: %3 units, %4 passed").arg(l.station).arg(l.lane).arg(l.units).arg(l.passed);
    QStringList files;
    for (const FileUse& f : figures.files)
        files << QStringLiteral("file %1: %2").arg(f.name).arg(f.units);
    // Reasons and files are sorted as text because the two sides list them differently: the reader
    // by how often they occur, countedOneByOne by name. Their order is checked in
    // figuresEqualHandCount instead.
    reasons.sort();
    files.sort();
    return lines + reasons + lanes + files;
}

// Counts that differ between attempt_hours and the rows counted now, both ways.
int hourCountsAgainstRows(const QSqlDatabase& db, bool postgres, QString* error)
{
    // Both forms give whole hours since 1970. PostgreSQL needs floor because its cast to BIGINT
    // rounds: without it 08:40 would land in hour 9. SQLite gets whole seconds from strftime, and
    // its integer division drops the rest.
    const QString hour = postgres ? QStringLiteral("CAST(floor(extract(epoch FROM time) / 3600) AS BIGINT)")
                                  : QStringLiteral("CAST(strftime('%s', time) AS INTEGER) / 3600");
    // EXCEPT compares columns by position, so this list and the one below must stay in the same
    // order.
    const QString counts = QStringLiteral("SELECT hour, station, lane, result, reason_code, file_name, file_hash, attempts"
                                          " FROM attempt_hours");
    // Missing values become '' or 0, the form in which the hour counts hold them. Without coalesce
    // a row with a NULL lane would never equal its count kept under lane 0.
    const QString rows = QStringLiteral("SELECT %1, coalesce(station, ''), coalesce(lane, 0), result,"
                                        " coalesce(reason_code, ''), coalesce(file_name, ''), coalesce(file_hash, ''),"
                                        " count(*) FROM attempts GROUP BY 1, 2, 3, 4, 5, 6, 7")
                             .arg(hour);
    int differences = 0;
    // EXCEPT gives only what the left side has and the right side lacks, so both directions are
    // needed to find missing groups as well as surplus ones. A group counted 3 in one place and 4
    // in the other shows up in both and adds 2.
    for (const QString& sql : {QStringLiteral("SELECT count(*) FROM (%1 EXCEPT %2) AS d").arg(counts, rows),
                               QStringLiteral("SELECT count(*) FROM (%1 EXCEPT %2) AS d").arg(rows, counts)}) {
        QSqlQuery query(db);
        if (!query.exec(sql) || !query.next()) {
            *error = query.lastError().text();
            // A failed query gives -1, which can never pass for the 0 that callers expect.
            return -1;
        }
        differences += query.value(0).toInt();
    }
    return differences;
}

// Copies one fixture record and changes only station, lane and time, so file, result and
// parameters stay those of the fixture. The address is cleared so that several copies in one store
// do not all carry the same one. Callers that need another result or reason set it afterwards.
StationRecord unitOf(const char* station, int lane, const QDateTime& time)
{
    StationRecord r = RecordsFixture::records().at(1);
    r.station = QString::fromLatin1(station);
    r.lane = lane;
    r.time = time;
    r.address.reset();
    return r;
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first and
// cleanupTestCase last, and calls each _data slot ahead of the test it belongs to. Tests that use
// the fixture stores must only read them, because later tests compare against the same rows.
class TestRecordsFigures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void figuresEqualHandCount_data();
    void figuresEqualHandCount();
    void filtersSelectTheirRows_data();
    void filtersSelectTheirRows();
    void unitIsFoundByWhatTouchedIt_data();
    void unitIsFoundByWhatTouchedIt();
    void missingStoreIsSaidAndNotMade();
    void figuresAgreeOverAnyRange_data();
    void figuresAgreeOverAnyRange();
    void hourCountsFollowEveryChange_data();
    void hourCountsFollowEveryChange();
    void hourCountsMadeWhereMissing_data();
    void hourCountsMadeWhereMissing();
    void stretchesFollowTheLocalCalendar_data();
    void stretchesFollowTheLocalCalendar();
    void unitsPerHourCountHoursThatMadeUnits_data();
    void unitsPerHourCountHoursThatMadeUnits();
    void damagedRowsAreRefused_data();
    void damagedRowsAreRefused();

private:
    // The column "kind" with a row for each store.
    void addStores();
    // A new empty store of the kind; empty when the kind cannot be had here.
    QString freshLocation(const QString& kind);
    // The fixture in the store the row names; the reader over it.
    std::unique_ptr<RecordsReader> fixtureReader(const QString& kind);

    // Holds every SQLite file of the run, the shared fixture as well as the fresh ones, and
    // deletes them when the test object goes.
    QTemporaryDir folder_;
    // Stays null when PostgreSQL is not installed and not demanded by the environment;
    // freshLocation checks for that.
    std::unique_ptr<PostgresServer> server_;
    // Set only after the server has started, so an empty string means there is no PostgreSQL to
    // test. SKIP_WITHOUT_POSTGRES relies on this.
    QString postgresLocation_;
};

void TestRecordsFigures::initTestCase()
{
    QVERIFY(folder_.isValid());
    const QString file = folder_.filePath(QStringLiteral("fixture.sqlite"));
    // This writer lives only as long as the method. The tests later open the finished file through
    // readers with connections of their own.
    SqliteRecordStore store(file, QStringLiteral("fixture-writer"));
    QString error;
    QVERIFY2(store.open(&error) && RecordsFixture::insertInto(store, &error), qPrintable(error));

    // When the variable is set, to whatever value, the early return is not taken and the server
    // start is tried even where no installation was found. A machine that must cover PostgreSQL
    // then does not pass over those rows unnoticed.
    if (!PostgresServer::isInstalled() && !qEnvironmentVariableIsSet("CARRIER_REQUIRE_POSTGRES"))
        return; // the PostgreSQL rows skip themselves
    server_ = std::make_unique<PostgresServer>();
    START_POSTGRES_SERVER(*server_);
    // Comes before the first store is opened on the server. Should filling the store below fail,
    // Qt Test runs none of the tests, so none of them ever meets a half-filled fixture.
    usePostgresPassword(PostgresServer::password());
    postgresLocation_ = server_->location();
    std::unique_ptr<RecordStore> shared = createRecordStore(postgresLocation_, QStringLiteral("fixture-pg-writer"));
    QVERIFY2(shared->open(&error) && RecordsFixture::insertInto(*shared, &error), qPrintable(error));
}

void TestRecordsFigures::cleanupTestCase()
{
    // Ends the server object here rather than with the test object. Where no server was made the
    // pointer is null and the reset does nothing.
    server_.reset();
}

// Both rows are added even without PostgreSQL, so the report shows the second as skipped instead
// of leaving it out. Tests that need further columns build their own rows.
void TestRecordsFigures::addStores()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

// The connection name carries the tag of the current data row, because Qt keeps connections by
// name for the whole process. The method is therefore meant for calls from within a data-driven
// test. It gives null when the store does not open.
std::unique_ptr<RecordsReader> TestRecordsFigures::fixtureReader(const QString& kind)
{
    const QString location = kind == QLatin1String("sqlite") ? folder_.filePath(QStringLiteral("fixture.sqlite")) : postgresLocation_;
    auto reader = std::make_unique<RecordsReader>(location, QStringLiteral("reader-") + QString::fromLatin1(QTest::currentDataTag()));
    QString error;
    if (!reader->open(&error)) {
        // The caller's QVERIFY can only say that the pointer is null, so the reason is printed
        // here.
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    return reader;
}

// A macro and not a function, because QSKIP leaves the function it stands in: called in a helper,
// it would end the helper and let the test run on.
#define SKIP_WITHOUT_POSTGRES(kind)                                                               \
    if ((kind) == QLatin1String("postgresql") && postgresLocation_.isEmpty())                    \
    QSKIP("PostgreSQL 15 (initdb, pg_ctl) is not installed: apt-get install postgresql-15")

// Declares the reader in the scope of the test, so it has to stand as a statement of its own and
// not behind an if. The skip comes first, so an empty PostgreSQL location never reaches
// fixtureReader.
#define FIXTURE_READER(reader, kind)                                   \
    SKIP_WITHOUT_POSTGRES(kind);                                       \
    const std::unique_ptr<RecordsReader> reader = fixtureReader(kind); \
    QVERIFY(reader)

void TestRecordsFigures::figuresEqualHandCount_data()
{
    addStores();
}

void TestRecordsFigures::figuresEqualHandCount()
{
    QFETCH(QString, kind);
    FIXTURE_READER(reader, kind);
    RecordFilter filter;
    filter.from = RecordsFixture::rangeFrom();
    filter.to = RecordsFixture::rangeTo();
    QString error;
    const std::optional<RecordFigures> figures = reader->figures(filter, &error);
    QVERIFY2(figures, qPrintable(error));

    // The hand counts confirm each other: 5 passed and 4 failed make 9 units, as do the hours (3 +
    // 2 + 1 + 3), the lanes (3 + 3 + 1 + 2) and the files (6 + 3). A change to the fixture has to
    // keep all four in step.
    QCOMPARE(figures->passed, 5);
    QCOMPARE(figures->failed, 4);
    QCOMPARE(figures->started, 1);
    QCOMPARE(figures->bucketSeconds, 3600);
    // Sizes are compared ahead of each loop, since at(n) past the end of a shorter list would stop
    // the program instead of failing the test.
    QCOMPARE(figures->buckets.size(), handCountedHours.size());
    for (int n = 0; n < handCountedHours.size(); ++n) {
        const FigureBucket& bucket = figures->buckets.at(n);
        QCOMPARE(bucket.start.toLocalTime(), RecordsFixture::at(handCountedHours.at(n).hour, 0));
        QCOMPARE(bucket.units, handCountedHours.at(n).units);
        QCOMPARE(bucket.passed, handCountedHours.at(n).passed);
    }
    QCOMPARE(figures->reasons.size(), handCountedReasons.size());
    for (int n = 0; n < handCountedReasons.size(); ++n) {
        QCOMPARE(figures->reasons.at(n).code, handCountedReasons.at(n).first);
        QCOMPARE(figures->reasons.at(n).count, handCountedReasons.at(n).second);
        // Beside its text, each code must also come back as a reason the program knows.
        QVERIFY(figures->reasons.at(n).reason.has_value());
    }
    // Lanes: line-a 1 (08:00 P, 08:59 F, 11:10 F), line-a 2 (08:15 P, 09:00 F, 11:59 P),
    // line-b 1 (09:45 P), line-b 2 (10:30 P, 11:05 F).
    const QList<LaneFigures> lanes{{QStringLiteral("line-a"), 1, 3, 1}, {QStringLiteral("line-a"), 2, 3, 2},
                                   {QStringLiteral("line-b"), 1, 1, 1}, {QStringLiteral("line-b"), 2, 2, 1}};
    QCOMPARE(figures->lanes.size(), lanes.size());
    for (int n = 0; n < lanes.size(); ++n) {
        QCOMPARE(figures->lanes.at(n).station, lanes.at(n).station);
        QCOMPARE(figures->lanes.at(n).lane, lanes.at(n).lane);
        QCOMPARE(figures->lanes.at(n).units, lanes.at(n).units);
        QCOMPARE(figures->lanes.at(n).passed, lanes.at(n).passed);
    }
    // Files are expected with the most used first, here 6 units before 3.
    QCOMPARE(figures->files.size(), 2);
    QCOMPARE(figures->files.at(0).name, QStringLiteral("product-a.ini"));
    QCOMPARE(figures->files.at(0).units, 6);
    QCOMPARE(figures->files.at(1).hash, QStringLiteral("5d41402abc4b"));
    QCOMPARE(figures->files.at(1).units, 3);
    // Yield is passed over finished units, 5 of 9, with the attempt under way left out. Units per
    // hour divides the same 9 by the four hours that made units, which gives 2.25.
    QCOMPARE(*figures->yield(), 5.0 / 9.0);
    QCOMPARE(*figures->unitsPerHour(), 9.0 / 4.0);
}

void TestRecordsFigures::filtersSelectTheirRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<RecordFilter>("filter");
    QTest::addColumn<QList<int>>("addresses"); // newest first; -1 for none taken

    // Each filter sets only the fields it is about and leaves the others open, so a wrong list
    // points to one condition.
    RecordFilter lane2OfA;
    lane2OfA.station = QStringLiteral("line-a");
    lane2OfA.lane = 2;
    RecordFilter failed;
    failed.result = StationRecord::Result::Fail;
    failed.from = RecordsFixture::rangeFrom();
    RecordFilter productB;
    productB.fileName = QStringLiteral("product-b.ini");
    RecordFilter oneAddress;
    oneAddress.address = 106;
    RecordFilter nothing;
    nothing.station = QStringLiteral("line-z");
    for (const char* kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s: station and lane", kind) << k << lane2OfA << QList<int>{109, -1, 102};
        // Newest first, these are the failures at 11:10, 11:05, 09:00 and 08:59; the one at 09:00
        // took no address and shows as -1. There is no end to this range, only a start.
        QTest::addRow("%s: failed from 08:00", kind) << k << failed << QList<int>{108, 107, -1, 103};
        QTest::addRow("%s: file", kind) << k << productB << QList<int>{107, 106, 105};
        QTest::addRow("%s: address", kind) << k << oneAddress << QList<int>{106};
        QTest::addRow("%s: nothing", kind) << k << nothing << QList<int>{};
    }
}

void TestRecordsFigures::filtersSelectTheirRows()
{
    QFETCH(QString, kind);
    QFETCH(RecordFilter, filter);
    QFETCH(QList<int>, addresses);
    FIXTURE_READER(reader, kind);
    QString error;
    // The arguments after the filter are the rows to skip and the most to return. 100 is far above
    // the longest expected list, so the limit cuts nothing off here.
    const std::optional<QList<StationRecord>> rows = reader->newest(filter, 0, 100, &error);
    QVERIFY2(rows, qPrintable(error));
    QList<int> found;
    for (const StationRecord& r : *rows)
        found << (r.address ? int(*r.address) : -1);
    QCOMPARE(found, addresses);
    // Paging: the second of them is the first of the next page.
    if (addresses.size() > 1) {
        // Skips one row and asks for one: for the list 109, -1, 102 the answer must be the attempt
        // without an address. This holds only if both calls sort the rows alike.
        const std::optional<QList<StationRecord>> next = reader->newest(filter, 1, 1, &error);
        QVERIFY2(next && next->size() == 1, qPrintable(error));
        QCOMPARE(next->first().address ? int(*next->first().address) : -1, addresses.at(1));
    }
}

void TestRecordsFigures::unitIsFoundByWhatTouchedIt_data()
{
    QTest::addColumn<QString>("kind");
    // The enum travels as an int, which needs no meta type declaration, and is cast back in the
    // test.
    QTest::addColumn<int>("searchKind");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("attempts");
    for (const char* kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s: address taken", kind) << k << int(UnitSearch::Kind::Address) << 103 << 1;
        // The refused unit held 7 when read: its attempt touched address 7.
        QTest::addRow("%s: address held when read", kind) << k << int(UnitSearch::Kind::Address) << 7 << 1;
        QTest::addRow("%s: hardware number", kind) << k << int(UnitSearch::Kind::HardwareNumber) << 19 << 1;
        // Twelve is more than the 9 finished units and the one under way between 08:00 and 12:00,
        // so the search must also find attempts outside that range and must not leave out
        // unfinished ones.
        QTest::addRow("%s: software version", kind) << k << int(UnitSearch::Kind::SoftwareVersion) << 10 << 12;
        QTest::addRow("%s: no such address", kind) << k << int(UnitSearch::Kind::Address) << 4242 << 0;
    }
}

void TestRecordsFigures::unitIsFoundByWhatTouchedIt()
{
    QFETCH(QString, kind);
    QFETCH(int, searchKind);
    QFETCH(int, value);
    QFETCH(int, attempts);
    FIXTURE_READER(reader, kind);
    QString error;
    const std::optional<QList<StationRecord>> found = reader->unitAttempts({UnitSearch::Kind(searchKind), value}, 100, &error);
    QVERIFY2(found, qPrintable(error));
    QCOMPARE(found->size(), attempts);
    // Newest first, with equal times allowed. Starting at 1 lets an empty list or a single attempt
    // pass without a comparison.
    for (int n = 1; n < found->size(); ++n)
        QVERIFY(found->at(n - 1).time >= found->at(n).time);
    for (const StationRecord& r : *found)
        QVERIFY(r.readBack); // the parameters read back come with each attempt
}

void TestRecordsFigures::missingStoreIsSaidAndNotMade()
{
    // SQLite creates a missing file when it is opened for writing, so a mistyped path could turn
    // into an empty store with no records. The reader must refuse instead, name the path as the
    // system writes it, and leave no file behind.
    const QString file = folder_.filePath(QStringLiteral("none-yet.sqlite"));
    RecordsReader reader(file, QStringLiteral("reader-missing"));
    QString error;
    QVERIFY(!reader.open(&error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
    QVERIFY(!QFile::exists(file));
    // After a failed open the figures must be absent, not a set of zeros that looks like a quiet
    // day.
    QVERIFY(!reader.figures(RecordFilter(), &error));
}

QString TestRecordsFigures::freshLocation(const QString& kind)
{
    // The counter runs on over the whole process, so no two data rows share a store, not even in
    // different tests. For SQLite only a path is returned and the store creates the file; the
    // PostgreSQL database is created right here.
    static int made = 0;
    const QString name = QStringLiteral("fresh_%1").arg(++made);
    if (kind == QLatin1String("sqlite"))
        return folder_.filePath(name + QStringLiteral(".sqlite"));
    QString error;
    if (!server_ || !server_->createDatabase(name, &error))
        return QString();
    return server_->location(name);
}

void TestRecordsFigures::figuresAgreeOverAnyRange_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<RecordFilter>("filter");
    // Either end may be left open by passing std::nullopt.
    const auto range = [](const std::optional<QDateTime>& from, const std::optional<QDateTime>& to) {
        RecordFilter filter;
        filter.from = from;
        filter.to = to;
        return filter;
    };
    const auto F = [](int hour, int minute, int second = 0, int ms = 0) { return RecordsFixture::at(hour, minute, second, ms); };
    // The ranges cut hours in different places. 08:30 to 11:05 has part hours at both ends and
    // holds 4 units, since the one at 11:05 sits on the exclusive end. From 07:59:59.999 to
    // 09:00:00.001 takes in the row just before 08:00 and the one at 09:00, while 09:10 to 09:50
    // holds no whole hour at all.
    const QList<QPair<const char*, RecordFilter>> filters{
        {"whole hours", range(F(8, 0), F(12, 0))},
        {"part hours at both ends", range(F(8, 30), F(11, 5))},
        {"a millisecond either side of hours", range(F(7, 59, 59, 999), F(9, 0, 0, 1))},
        {"inside one hour", range(F(9, 10), F(9, 50))},
        {"part hour start, no end", range(F(8, 20), std::nullopt)},
        {"no start, part hour end (days)", range(std::nullopt, F(10, 40))},
        {"everything", RecordFilter()},
    };
    for (const char* kind : {"sqlite", "postgresql"}) {
        for (const auto& [name, filter] : filters)
            QTest::addRow("%s: %s", kind, name) << QString::fromLatin1(kind) << filter;
        // Three failures of line-a fall in this range: 08:59 in the part hour at the start, 09:00
        // in a whole hour, and 11:10 in the part hour at the end. Losing or doubling one of the
        // three pieces changes the count.
        RecordFilter failedOfA = range(F(8, 10), F(11, 30));
        failedOfA.station = QStringLiteral("line-a");
        failedOfA.result = StationRecord::Result::Fail;
        QTest::addRow("%s: station and result, part hours", kind) << QString::fromLatin1(kind) << failedOfA;
        // No station is set; lane and file alone pick the units at 10:30 and 11:05. The end at
        // 11:06 just takes in the second.
        RecordFilter lane2OfB = range(F(9, 40), F(11, 6));
        lane2OfB.lane = 2;
        lane2OfB.fileName = QStringLiteral("product-b.ini");
        QTest::addRow("%s: lane and file, part hours", kind) << QString::fromLatin1(kind) << lane2OfB;
        // The hour counts are not kept by address, so even a range of whole hours has to be
        // counted from the rows.
        RecordFilter oneAddress = range(F(8, 0), F(12, 0));
        oneAddress.address = 107;
        QTest::addRow("%s: an address (rows only)", kind) << QString::fromLatin1(kind) << oneAddress;
    }
}

// Whole hours come from the hour counts, part hours from the rows: the
// figures are the same as counting every record.
void TestRecordsFigures::figuresAgreeOverAnyRange()
{
    QFETCH(QString, kind);
    QFETCH(RecordFilter, filter);
    FIXTURE_READER(reader, kind);
    QString error;
    const std::optional<RecordFigures> figures = reader->figures(filter, &error);
    QVERIFY2(figures, qPrintable(error));
    QCOMPARE(figureLines(*figures), figureLines(countedOneByOne(filter)));
}

void TestRecordsFigures::hourCountsFollowEveryChange_data()
{
    addStores();
}

// Claims, outcomes, interrupted attempts and a supervisor's own SQL: after
// each, the hour counts are the rows counted again.
void TestRecordsFigures::hourCountsFollowEveryChange()
{
    QFETCH(QString, kind);
    SKIP_WITHOUT_POSTGRES(kind);
    // The store and the test's own SQL use the same connection name, which is how the test reaches
    // the store's database below.
    const QString connection = QStringLiteral("changes-") + kind;
    std::unique_ptr<RecordStore> store = createRecordStore(freshLocation(kind), connection);
    QString error;
    QVERIFY2(store->open(&error), qPrintable(error));
    QVERIFY(store->keepsHourCounts());
    // The false keeps Qt from opening the connection, which the store has already done. The handle
    // is declared after the store and so is released before the store goes.
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    const bool postgres = kind == QLatin1String("postgresql");
// A macro, so that a failure ends the test itself and is reported at the step that caused it. A
// query that could not run gives -1 and fails here too.
#define COUNTS_AGREE()                                                            \
    QCOMPARE(hourCountsAgainstRows(db, postgres, &error), 0);                     \
    QVERIFY2(error.isEmpty(), qPrintable(error))

    AddressPolicy sequence;
    sequence.kind = AddressPolicy::Kind::Sequence;
    sequence.start = 1;
    StationRecord passed = unitOf("line-a", 1, RecordsFixture::at(8, 59, 59, 500));
    passed.result = StationRecord::Result::Started;
    passed.reason = StationReason::None;
    // The claim writes the row of the attempt under way and returns its id. The counts must
    // already hold it as started, in the hour from 08:00.
    const AddressClaim first = store->claimAddress(passed, sequence, std::nullopt);
    QCOMPARE(first.outcome, AddressClaim::Outcome::Taken);
    COUNTS_AGREE();
    // Finished in the next hour, with a file changed under way.
    passed.id = first.recordId;
    // Finishing changes hour, file and result at once, so one group loses the attempt and another
    // gains it. The emptied group must disappear: left behind with a count of 0, it would have no
    // partner among the grouped rows and show as a difference.
    passed.time = RecordsFixture::at(9, 0, 1);
    passed.fileName = QStringLiteral("product-b.ini");
    passed.result = StationRecord::Result::Pass;
    QVERIFY2(store->finishRecord(passed, &error), qPrintable(error));
    COUNTS_AGREE();

    StationRecord failed = unitOf("line-a", 2, RecordsFixture::at(9, 5));
    failed.result = StationRecord::Result::Started;
    failed.reason = StationReason::None;
    failed.id = store->claimAddress(failed, sequence, std::nullopt).recordId;
    failed.result = StationRecord::Result::Fail;
    failed.reason = StationReason::NoAnswer;
    failed.reasonText = reasonText(StationReason::NoAnswer);
    QVERIFY2(store->finishRecord(failed, &error), qPrintable(error));
    StationRecord cut = unitOf("line-b", 1, RecordsFixture::at(9, 6));
    cut.result = StationRecord::Result::Started;
    cut.reason = StationReason::None;
    QCOMPARE(store->claimAddress(cut, sequence, std::nullopt).outcome, AddressClaim::Outcome::Taken);
    // Exactly one attempt is closed, the one just claimed on line-b. Both attempts of line-a are
    // finished by now and belong to another station.
    QCOMPARE(store->closeInterrupted(QStringLiteral("line-b"), &error), 1);
    COUNTS_AGREE();
    StationRecord whole = unitOf("line-b", 2, RecordsFixture::at(10, 0));
    const qint64 wholeId = store->insertRecord(whole, &error);
    QVERIFY2(wholeId > 0, qPrintable(error));
    COUNTS_AGREE();

    QSqlQuery edit(db);
    // Changes two rows in one statement and puts NULL into grouped columns. The counts have to
    // move both rows and file them under lane 0 and an empty reason, as the coalesce in the
    // recount does.
    QVERIFY2(edit.exec(QStringLiteral("UPDATE attempts SET station = 'line-c', lane = NULL, reason_code = NULL"
                                      " WHERE station = 'line-a'")),
             qPrintable(edit.lastError().text()));
    COUNTS_AGREE();
    QVERIFY2(edit.exec(QStringLiteral("DELETE FROM attempts WHERE id = %1").arg(wholeId)), qPrintable(edit.lastError().text()));
    COUNTS_AGREE();
    QVERIFY(edit.exec(QStringLiteral("SELECT sum(attempts) FROM attempt_hours")) && edit.next());
    // Four attempts were written, two on line-a and two on line-b, and one was deleted.
    QCOMPARE(edit.value(0).toInt(), 3);
#undef COUNTS_AGREE
}

void TestRecordsFigures::hourCountsMadeWhereMissing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("damage");
    // The test runs the statements in the order listed. The triggers go before the table they
    // write to, and on PostgreSQL the trigger goes before its function, which cannot be dropped
    // while the trigger depends on it.
    const QStringList sqliteTriggers{QStringLiteral("DROP TRIGGER attempt_hours_on_insert"),
                                     QStringLiteral("DROP TRIGGER attempt_hours_on_update"),
                                     QStringLiteral("DROP TRIGGER attempt_hours_on_delete")};
    const QStringList postgresTrigger{QStringLiteral("DROP TRIGGER attempt_hours_kept ON attempts"),
                                      QStringLiteral("DROP FUNCTION attempt_hours_keep()")};
    // Takes the store back to version 2: first what versionFourUndone lists, then the counts
    // table, and last the version number that the next open will read.
    const QStringList older = versionFourUndone()
        + QStringList{QStringLiteral("DROP TABLE attempt_hours"), QStringLiteral("UPDATE schema_info SET version = 2")};
    QTest::newRow("sqlite: older store") << QStringLiteral("sqlite") << sqliteTriggers + older;
    // mid(1, 1) picks only the update trigger, so the store has to notice a single one missing
    // while table, version and the other triggers are intact.
    QTest::newRow("sqlite: a trigger dropped") << QStringLiteral("sqlite") << sqliteTriggers.mid(1, 1);
    QTest::newRow("sqlite: counts dropped") << QStringLiteral("sqlite") << QStringList{QStringLiteral("DROP TABLE attempt_hours")};
    QTest::newRow("postgresql: older store") << QStringLiteral("postgresql") << postgresTrigger + older;
    QTest::newRow("postgresql: trigger disabled")
        << QStringLiteral("postgresql") << QStringList{QStringLiteral("ALTER TABLE attempts DISABLE TRIGGER attempt_hours_kept")};
    QTest::newRow("postgresql: counts dropped")
        << QStringLiteral("postgresql") << QStringList{QStringLiteral("DROP TABLE attempt_hours")};
}

// An older store, or one whose counts are gone: the next station to open it
// counts its rows once, keeps its id, and from then on keeps the counts.
void TestRecordsFigures::hourCountsMadeWhereMissing()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, damage);
    SKIP_WITHOUT_POSTGRES(kind);
    const QString location = freshLocation(kind);
    const QString connection = QStringLiteral("missing-%1").arg(QTest::currentDataTag());
    const bool postgres = kind == QLatin1String("postgresql");
    QString error;
    QString storeId;
    {
        // The inner scope plays the earlier station: its store is gone before the next one opens.
        // Its connection has a name of its own, so the second store does not take it over.
        std::unique_ptr<RecordStore> store = createRecordStore(location, connection + QStringLiteral("-before"));
        QVERIFY2(store->open(&error) && RecordsFixture::insertInto(*store, &error), qPrintable(error));
        QSqlQuery query(QSqlDatabase::database(connection + QStringLiteral("-before"), false));
        QVERIFY(query.exec(QStringLiteral("SELECT store_id FROM schema_info")) && query.next());
        storeId = query.value(0).toString();
        for (const QString& statement : damage)
            QVERIFY2(query.exec(statement), qPrintable(statement + QStringLiteral(": ") + query.lastError().text()));
        // Rows written while the counts are missing or not kept.
        if (!damage.contains(QStringLiteral("DROP TABLE attempt_hours")))
            QVERIFY2(store->insertRecord(unitOf("line-c", 1, RecordsFixture::at(13, 0)), &error) > 0, qPrintable(error));
    }
    // Opening alone must repair the store; no other call is made before the checks.
    std::unique_ptr<RecordStore> store = createRecordStore(location, connection);
    QVERIFY2(store->open(&error), qPrintable(error));
    QVERIFY(store->keepsHourCounts());
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("SELECT version, store_id FROM schema_info")) && query.next());
    QCOMPARE(query.value(0).toInt(), 4);
    // The same id shows that the store was mended in place and not set up anew.
    QCOMPARE(query.value(1).toString(), storeId);
    QCOMPARE(hourCountsAgainstRows(db, postgres, &error), 0);
    // One more row after the repair shows that the counts are kept again, not just made once.
    QVERIFY2(store->insertRecord(unitOf("line-c", 2, RecordsFixture::at(14, 0)), &error) > 0, qPrintable(error));
    QCOMPARE(hourCountsAgainstRows(db, postgres, &error), 0);
    QVERIFY(query.exec(QStringLiteral("SELECT sum(attempts) FROM attempt_hours")) && query.next());
    // The fixture's rows plus the one just inserted, and also the 13:00 row where it was written.
    // That row is left out when the table was dropped. With the PostgreSQL trigger disabled it
    // reached attempts uncounted, so only a recount on opening can bring the sum up to it.
    QCOMPARE(query.value(0).toInt(), RecordsFixture::records().size() + (damage.contains(QStringLiteral("DROP TABLE attempt_hours")) ? 1 : 2));
}

namespace {

// Gives a time in 2026 from a wall clock reading and its offset. On 25 October 02:30 at +2 is
// 00:30 UTC and at +1 is 01:30 UTC; both read 02:30 in Berlin.
QDateTime local(int month, int day, int hour, int minute, int offsetHours)
{
    // The offset says which of the two 02:30 of an autumn night is meant.
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::OffsetFromUTC, offsetHours * 3600).toLocalTime();
}

RecordFilter rangeOf(const QDateTime& from, const QDateTime& to)
{
    RecordFilter filter;
    filter.from = from;
    filter.to = to;
    return filter;
}

} // namespace

void TestRecordsFigures::stretchesFollowTheLocalCalendar_data()
{
    // Run in Europe/Berlin (CTest sets TZ): summer time ends on 2026-10-25
    // at 03:00 (+02:00 to +01:00) and begins on 2026-03-29 at 02:00.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QDateTime>>("units");
    QTest::addColumn<RecordFilter>("filter");
    QTest::addColumn<QStringList>("stretches"); // local start: units
    // Four of the six belong to 25 October, a day of 25 hours. Cutting days of 24 hours at the
    // summer offset would push the unit at 23:30 (+1) to 00:30 of the next day.
    const QList<QDateTime> autumn{local(10, 24, 12, 0, 2), local(10, 25, 1, 30, 2),  local(10, 25, 2, 30, 2),
                                  local(10, 25, 2, 30, 1), local(10, 25, 23, 30, 1), local(10, 26, 0, 30, 1)};
    // The opposite case, a day of 23 hours: at the winter offset the unit of 30 March at 00:30
    // (+2) would read 23:30 and be counted on 29 March.
    const QList<QDateTime> spring{local(3, 28, 23, 30, 1), local(3, 29, 1, 30, 1), local(3, 29, 3, 30, 2),
                                  local(3, 29, 23, 30, 2), local(3, 30, 0, 30, 2)};
    for (const char* kind : {"sqlite", "postgresql"}) {
        const QString store = QString::fromLatin1(kind);
        QTest::addRow("%s: days over the end of summer time", kind)
            << store << autumn << rangeOf(local(10, 20, 0, 0, 2), local(10, 30, 0, 0, 1))
            << QStringList{QStringLiteral("2026-10-24T00:00:00: 1"), QStringLiteral("2026-10-25T00:00:00: 4"),
                           QStringLiteral("2026-10-26T00:00:00: 1")};
        QTest::addRow("%s: days over the start of summer time", kind)
            << store << spring << rangeOf(local(3, 25, 0, 0, 1), local(4, 2, 0, 0, 2))
            << QStringList{QStringLiteral("2026-03-28T00:00:00: 1"), QStringLiteral("2026-03-29T00:00:00: 3"),
                           QStringLiteral("2026-03-30T00:00:00: 1")};
        QTest::addRow("%s: days from the first record", kind)
            << store << autumn << RecordFilter()
            << QStringList{QStringLiteral("2026-10-24T00:00:00: 1"), QStringLiteral("2026-10-25T00:00:00: 4"),
                           QStringLiteral("2026-10-26T00:00:00: 1")};
        // Hours keep their own clock: 02:00 comes twice that night.
        QTest::addRow("%s: hours over the end of summer time", kind)
            << store << autumn << rangeOf(local(10, 25, 0, 0, 2), local(10, 25, 6, 0, 1))
            << QStringList{QStringLiteral("2026-10-25T01:00:00: 1"), QStringLiteral("2026-10-25T02:00:00: 1"),
                           QStringLiteral("2026-10-25T02:00:00: 1")};
    }
}

// Days and hours are named by the calendar where the supervisor reads them,
// whether counted from the rows or from the hour counts.
void TestRecordsFigures::stretchesFollowTheLocalCalendar()
{
    QFETCH(QString, kind);
    QFETCH(QList<QDateTime>, units);
    QFETCH(RecordFilter, filter);
    QFETCH(QStringList, stretches);
    SKIP_WITHOUT_POSTGRES(kind);
    // The expected dates hold only in this zone. Checking an offset on either side of the change
    // gives a clear message, where a wrong TZ would otherwise show as puzzling day counts.
    QVERIFY2(QDateTime(QDate(2026, 10, 25), QTime(12, 0)).offsetFromUtc() == 3600
                 && QDateTime(QDate(2026, 10, 24), QTime(12, 0)).offsetFromUtc() == 7200,
             "this test runs in Europe/Berlin");
    const QString location = freshLocation(kind);
    const QString connection = QStringLiteral("calendar-%1").arg(QTest::currentDataTag());
    {
        std::unique_ptr<RecordStore> store = createRecordStore(location, connection + QStringLiteral("-writer"));
        QString error;
        QVERIFY2(store->open(&error), qPrintable(error));
        for (const QDateTime& time : units)
            QVERIFY2(store->insertRecord(unitOf("line-a", 1, time), &error) > 0, qPrintable(error));
    }
    // open() is not called here, so the first request for figures has to connect by itself.
    RecordsReader reader(location, connection);
    QString error;
    const std::optional<RecordFigures> figures = reader.figures(filter, &error);
    QVERIFY2(figures, qPrintable(error));
    QStringList found;
    // Stretches without units are not expected in the list, so the night from 00:00 to 06:00
    // yields just three entries. Only stretches that start before the end of the range are
    // compared.
    for (const FigureBucket& bucket : figures->buckets) {
        if (!filter.to || bucket.start < *filter.to)
            found << QStringLiteral("%1: %2").arg(bucket.start.toLocalTime().toString(Qt::ISODate)).arg(bucket.units);
    }
    QCOMPARE(found, stretches);
}

void TestRecordsFigures::unitsPerHourCountHoursThatMadeUnits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<RecordFilter>("filter");
    // Every range below contains the whole hour from 09:00 to 10:00 in which the units are made.
    // They differ in length and in where they cut: the third runs from 08:39:26 three days earlier
    // to 10:20:34.
    const QDateTime made = RecordsFixture::at(9, 0);
    for (const char* kind : {"sqlite", "postgresql"}) {
        QTest::addRow("%s: a shift (hours)", kind) << QString::fromLatin1(kind) << rangeOf(made.addSecs(-3 * 3600), made.addSecs(5 * 3600));
        QTest::addRow("%s: a week (days)", kind) << QString::fromLatin1(kind) << rangeOf(made.addDays(-3), made.addDays(4));
        QTest::addRow("%s: a week from part hours (days)", kind)
            << QString::fromLatin1(kind) << rangeOf(made.addDays(-3).addSecs(-1234), made.addSecs(3600 + 1234));
        QTest::addRow("%s: no range (days)", kind) << QString::fromLatin1(kind) << RecordFilter();
    }
}

// Four units made within one hour are four units per hour, whatever the
// stretches the charts show.
void TestRecordsFigures::unitsPerHourCountHoursThatMadeUnits()
{
    QFETCH(QString, kind);
    QFETCH(RecordFilter, filter);
    SKIP_WITHOUT_POSTGRES(kind);
    const QString location = freshLocation(kind);
    const QString connection = QStringLiteral("per-hour-%1").arg(QTest::currentDataTag());
    {
        std::unique_ptr<RecordStore> store = createRecordStore(location, connection + QStringLiteral("-writer"));
        QString error;
        QVERIFY2(store->open(&error), qPrintable(error));
        // All four minutes lie within the hour from 09:00, so there is one working hour however
        // wide the buckets are.
        for (int minute : {5, 20, 35, 50})
            QVERIFY2(store->insertRecord(unitOf("line-a", 1, RecordsFixture::at(9, minute)), &error) > 0, qPrintable(error));
    }
    RecordsReader reader(location, connection);
    QString error;
    const std::optional<RecordFigures> figures = reader.figures(filter, &error);
    QVERIFY2(figures, qPrintable(error));
    QCOMPARE(figures->units(), 4);
    QCOMPARE(figures->workingHours, 1);
    // The rate is optional, so it is checked before it is read. Dividing by the 24 hours of a day
    // bucket would give about 0.17 instead of 4.
    QVERIFY(figures->unitsPerHour());
    QCOMPARE(*figures->unitsPerHour(), 4.0);
}

void TestRecordsFigures::damagedRowsAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("value");
    for (const char* kind : {"sqlite", "postgresql"}) {
        // Each value lies outside its column's range but would turn into a plausible one if cut to
        // size: 70000 to 4464 and -1 to 65535 in 16 bits, 300 to 44 in 8 bits.
        QTest::addRow("%s: address above 65535", kind) << QString::fromLatin1(kind) << QStringLiteral("address") << 70000;
        QTest::addRow("%s: read address below 0", kind) << QString::fromLatin1(kind) << QStringLiteral("read_address") << -1;
        QTest::addRow("%s: hardware number above 255", kind) << QString::fromLatin1(kind) << QStringLiteral("hardware_number") << 300;
    }
}

// A value outside its column's range, put in by someone's own SQL: every
// reader refuses the row naming it (the records view, the CSV export, the
// queries), none shows it cut down to fit (4464 for 70000).
void TestRecordsFigures::damagedRowsAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, column);
    QFETCH(int, value);
    SKIP_WITHOUT_POSTGRES(kind);
    const QString location = freshLocation(kind);
    const QString connection = QStringLiteral("damaged-%1").arg(QTest::currentDataTag());
    std::unique_ptr<RecordStore> store = createRecordStore(location, connection);
    QString error;
    QVERIFY2(store->open(&error), qPrintable(error));
    StationRecord unit = unitOf("line-a", 1, RecordsFixture::at(9, 0));
    // The very number that 70000 becomes in 16 bits, so a reader that cut the value down would
    // show a row that looks untouched.
    unit.address = 4464;
    QVERIFY2(store->insertRecord(unit, &error) > 0, qPrintable(error));
    QSqlQuery edit(QSqlDatabase::database(connection, false));
    // Needs no WHERE, as the store holds a single row. A refusal by a check constraint also keeps
    // the value out and ends in a skip; a failure for another reason fails the test.
    if (!edit.exec(QStringLiteral("UPDATE attempts SET %1 = %2").arg(column).arg(value))) {
        QVERIFY2(edit.lastError().text().contains(QStringLiteral("check constraint")), qPrintable(edit.lastError().text()));
        QSKIP("the database refuses such a value itself");
    }

    const QString said = QString::number(value);
    // Cleared before each reading, so that text left from an earlier step cannot satisfy the
    // check.
    error.clear();
    QVERIFY(store->records(RecordQuery(), &error).isEmpty());
    QVERIFY2(error.contains(said) && error.contains(column), qPrintable(error));
    // The store's connection is still open here, so the reader needs a different name. It must
    // return no list at all, where the store returns an empty one and sets the error.
    RecordsReader reader(location, connection + QStringLiteral("-reader"));
    error.clear();
    QVERIFY(!reader.newest(RecordFilter(), 0, 10, &error));
    QVERIFY2(error.contains(said), qPrintable(error));
}

// Runs with a core application and no window system, so a machine without a display will do. The
// moc output is included below because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestRecordsFigures)
#include "test_records_figures.moc"
