#include "records/records_reader.h"
#include "records/sqlite_record_store.h"
#include "support/postgres_server.h"
#include "support/records_fixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(RecordFilter)

namespace {

struct HourCount {
    int hour;
    int units;
    int passed;
};

// Counted by hand from RecordsFixture, 08:00 to 12:00: the row at 07:59:59.999
// and the one at 12:00 are outside, the one under way is no unit.
const QList<HourCount> handCountedHours{{8, 3, 2}, {9, 2, 1}, {10, 1, 1}, {11, 3, 1}};
const QList<QPair<QString, int>> handCountedReasons{{QStringLiteral("no-answer"), 2},
                                                    {QStringLiteral("hardware-refused"), 1},
                                                    {QStringLiteral("wrong-echo"), 1}};

} // namespace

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

private:
    void addStores();
    // The fixture in the store the row names; the reader over it.
    std::unique_ptr<RecordsReader> fixtureReader(const QString& kind);

    QTemporaryDir folder_;
    std::unique_ptr<PostgresServer> server_;
    QString postgresLocation_;
};

void TestRecordsFigures::initTestCase()
{
    QVERIFY(folder_.isValid());
    const QString file = folder_.filePath(QStringLiteral("fixture.sqlite"));
    SqliteRecordStore store(file, QStringLiteral("fixture-writer"));
    QString error;
    QVERIFY2(store.open(&error) && RecordsFixture::insertInto(store, &error), qPrintable(error));

    if (!PostgresServer::isInstalled() && !qEnvironmentVariableIsSet("CARRIER_REQUIRE_POSTGRES"))
        return; // the PostgreSQL rows skip themselves
    server_ = std::make_unique<PostgresServer>();
    START_POSTGRES_SERVER(*server_);
    usePostgresPassword(PostgresServer::password());
    postgresLocation_ = server_->location();
    std::unique_ptr<RecordStore> shared = createRecordStore(postgresLocation_, QStringLiteral("fixture-pg-writer"));
    QVERIFY2(shared->open(&error) && RecordsFixture::insertInto(*shared, &error), qPrintable(error));
}

void TestRecordsFigures::cleanupTestCase()
{
    server_.reset();
}

void TestRecordsFigures::addStores()
{
    QTest::addColumn<QString>("kind");
}

std::unique_ptr<RecordsReader> TestRecordsFigures::fixtureReader(const QString& kind)
{
    const QString location = kind == QLatin1String("sqlite") ? folder_.filePath(QStringLiteral("fixture.sqlite")) : postgresLocation_;
    auto reader = std::make_unique<RecordsReader>(location, QStringLiteral("reader-") + QString::fromLatin1(QTest::currentDataTag()));
    QString error;
    if (!reader->open(&error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    return reader;
}

#define FIXTURE_READER(reader, kind)                                                              \
    if ((kind) == QLatin1String("postgresql") && postgresLocation_.isEmpty())                    \
        QSKIP("PostgreSQL 15 (initdb, pg_ctl) is not installed: apt-get install postgresql-15"); \
    const std::unique_ptr<RecordsReader> reader = fixtureReader(kind);                            \
    QVERIFY(reader)

void TestRecordsFigures::figuresEqualHandCount_data()
{
    addStores();
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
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

    QCOMPARE(figures->passed, 5);
    QCOMPARE(figures->failed, 4);
    QCOMPARE(figures->started, 1);
    QCOMPARE(figures->bucketSeconds, 3600);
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
    QCOMPARE(figures->files.size(), 2);
    QCOMPARE(figures->files.at(0).name, QStringLiteral("product-a.ini"));
    QCOMPARE(figures->files.at(0).units, 6);
    QCOMPARE(figures->files.at(1).hash, QStringLiteral("5d41402abc4b"));
    QCOMPARE(figures->files.at(1).units, 3);
    QCOMPARE(*figures->yield(), 5.0 / 9.0);
    QCOMPARE(*figures->unitsPerHour(), 9.0 / 4.0);
}

void TestRecordsFigures::filtersSelectTheirRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<RecordFilter>("filter");
    QTest::addColumn<QList<int>>("addresses"); // newest first; -1 for none taken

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
    const std::optional<QList<StationRecord>> rows = reader->newest(filter, 0, 100, &error);
    QVERIFY2(rows, qPrintable(error));
    QList<int> found;
    for (const StationRecord& r : *rows)
        found << (r.address ? int(*r.address) : -1);
    QCOMPARE(found, addresses);
    // Paging: the second of them is the first of the next page.
    if (addresses.size() > 1) {
        const std::optional<QList<StationRecord>> next = reader->newest(filter, 1, 1, &error);
        QVERIFY2(next && next->size() == 1, qPrintable(error));
        QCOMPARE(next->first().address ? int(*next->first().address) : -1, addresses.at(1));
    }
}

void TestRecordsFigures::unitIsFoundByWhatTouchedIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("searchKind");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("attempts");
    for (const char* kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s: address taken", kind) << k << int(UnitSearch::Kind::Address) << 103 << 1;
        // The refused unit held 7 when read: its attempt touched address 7.
        QTest::addRow("%s: address held when read", kind) << k << int(UnitSearch::Kind::Address) << 7 << 1;
        QTest::addRow("%s: hardware number", kind) << k << int(UnitSearch::Kind::HardwareNumber) << 19 << 1;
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
    for (int n = 1; n < found->size(); ++n)
        QVERIFY(found->at(n - 1).time >= found->at(n).time);
    for (const StationRecord& r : *found)
        QVERIFY(r.readBack); // the parameters read back come with each attempt
}

void TestRecordsFigures::missingStoreIsSaidAndNotMade()
{
    const QString file = folder_.filePath(QStringLiteral("none-yet.sqlite"));
    RecordsReader reader(file, QStringLiteral("reader-missing"));
    QString error;
    QVERIFY(!reader.open(&error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!reader.figures(RecordFilter(), &error));
}

QTEST_GUILESS_MAIN(TestRecordsFigures)
#include "test_records_figures.moc"
