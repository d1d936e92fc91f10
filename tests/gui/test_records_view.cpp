/*
 * Drives RecordsView through its named child widgets and checks table, figures, charts, report and
 * error texts against SQLite files in one temporary folder. initTestCase fills a shared file once;
 * tests that need other data write a file of their own with storeOf. Queries are answered later
 * and counted by answeredCount, so a test reads the count, triggers the query and then waits for a
 * higher count. The recording platform takes the place of message boxes and file choosers and is
 * shared by the tests, so those that count its entries clear it first.
 */
#include "records/sqlite_record_store.h"
#include "station_window/records_view.h"
#include "support/file_size_limit.h"
#include "support/recording_platform.h"
#include "support/records_fixture.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsTextItem>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QValueAxis>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The records view over the hand-counted fixture: what a supervisor picks
// reaches the table and the figures, a unit is found, the report is written.
class TestRecordsView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void selectionReachesTableAndFigures_data();
    void selectionReachesTableAndFigures();
    void unitIsFoundByScannedAddress();
    void reportIsWrittenOrItsFailureSaid_data();
    void reportIsWrittenOrItsFailureSaid();
    void missingRecordsAreSaid();
    void chartsShowStoredTextsAsText();
    void chartsNameReasonsInWords();
    void chartsCountOnWholeSteps();
    void reportIsProposedInAFolderThatExists();
    void damagedRowIsRefused();

private:
    // A view over the location, shown, set to the fixture's range and answered.
    std::unique_ptr<RecordsView> shownView(const QString& location);
    bool waitForAnswer(RecordsView& view, int before);

    QTemporaryDir folder_;
    QString records_;
    // Outlives the views reporting to it, as these are locals of the test functions.
    RecordingPlatform platform_;
};

void TestRecordsView::initTestCase()
{
    QVERIFY(folder_.isValid());
    records_ = folder_.filePath(QStringLiteral("records.sqlite"));
    SqliteRecordStore store(records_, QStringLiteral("view-fixture"));
    QString error;
    QVERIFY2(store.open(&error) && RecordsFixture::insertInto(store, &error), qPrintable(error));
}

// `before` has to be read ahead of the action that asks, or an answer that came in between would
// be missed and the wait would run its full 10 s. Returns false when no newer answer comes in that
// time.
bool TestRecordsView::waitForAnswer(RecordsView& view, int before)
{
    return QTest::qWaitFor([&] { return view.answeredCount() > before; }, 10000);
}

std::unique_ptr<RecordsView> TestRecordsView::shownView(const QString& location)
{
    // The location is captured by value because the view keeps the function after this parameter
    // is gone.
    auto view = std::make_unique<RecordsView>(platform_, [location] { return location; });
    view->show();
    const int before = view->answeredCount();
    view->findChild<QComboBox*>(QStringLiteral("recordsRange"))->setCurrentIndex(5); // chosen times
    // Picked by position, not by name: the first edit found is taken as the start and the second
    // as the end. Another QDateTimeEdit created ahead of them in the view would shift both.
    auto edits = view->findChildren<QDateTimeEdit*>();
    edits.at(0)->setDateTime(RecordsFixture::rangeFrom());
    edits.at(1)->setDateTime(RecordsFixture::rangeTo());
    view->showFilteredRecords();
    // No answer in time gives a null pointer, which is why callers verify the view before using
    // it.
    if (!waitForAnswer(*view, before))
        return nullptr;
    return view;
}

void TestRecordsView::selectionReachesTableAndFigures_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("passed");
    // 08:00 to 12:00: ten rows, one of them under way.
    QTest::newRow("range only") << QString() << QString() << 10 << 9 << 5;
    // The row under way counts as a row but not as a unit: product-a.ini has 7 rows and 6 units,
    // while line-b, with none under way, has 3 of each.
    QTest::newRow("station") << QStringLiteral("recordsStation") << QStringLiteral("line-b") << 3 << 3 << 2;
    QTest::newRow("file") << QStringLiteral("recordsFile") << QStringLiteral("product-a.ini") << 7 << 6 << 3;
    QTest::newRow("address") << QStringLiteral("recordsAddress") << QStringLiteral("103") << 1 << 1 << 0;
    // A selection that matches nothing is an answer like the others: zero rows, and no problem
    // reported.
    QTest::newRow("no such station") << QStringLiteral("recordsStation") << QStringLiteral("line-z") << 0 << 0 << 0;
}

void TestRecordsView::selectionReachesTableAndFigures()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(int, rows);
    QFETCH(int, units);
    QFETCH(int, passed);
    const std::unique_ptr<RecordsView> view = shownView(records_);
    QVERIFY(view);
    // An empty control name leaves the view as shownView set it, which tests the range alone.
    if (!control.isEmpty()) {
        const int before = view->answeredCount();
        // Typed: asked once the typing pauses.
        QTest::keyClicks(view->findChild<QLineEdit*>(control), text);
        QVERIFY(waitForAnswer(*view, before));
    }
    QVERIFY2(view->problem().isEmpty(), qPrintable(view->problem()));
    QCOMPARE(view->findChild<QTableView*>(QStringLiteral("recordsTable"))->model()->rowCount(), rows);
    QCOMPARE(view->figures().units(), units);
    QCOMPARE(view->figures().passed, passed);
}

void TestRecordsView::unitIsFoundByScannedAddress()
{
    const std::unique_ptr<RecordsView> view = shownView(records_);
    QVERIFY(view);
    const int before = view->answeredCount();
    // A scanner types the digits and Enter: the refused unit held address 7.
    QTest::keyClicks(view->findChild<QLineEdit*>(QStringLiteral("unitSearch")), QStringLiteral("7\r"));
    QVERIFY(waitForAnswer(*view, before));
    QAbstractItemModel* model = view->findChild<QTableView*>(QStringLiteral("recordsTable"))->model();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("line-a"));
    QVERIFY(model->index(0, 6).data().toString().contains(QStringLiteral("7")));
    // The refresh leaves the unit's attempts in place.
    view->refresh();
    // The expected outcome is no change, so there is nothing to wait for; 200 ms give an unwanted
    // reload time to show.
    QTest::qWait(200);
    QCOMPARE(model->rowCount(), 1);
}

void TestRecordsView::reportIsWrittenOrItsFailureSaid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<bool>("written");
    QTest::newRow("html") << QStringLiteral("shift.html") << false << true;
    QTest::newRow("pdf") << QStringLiteral("shift.pdf") << false << true;
    // The suffix chooses the format, and one that is neither html nor pdf must end in a message
    // without a file.
    QTest::newRow("other suffix") << QStringLiteral("shift.txt") << false << false;
    QTest::newRow("no such folder") << QStringLiteral("gone/shift.html") << false << false;
    QTest::newRow("html, full disk") << QStringLiteral("full.html") << true << false;
    QTest::newRow("pdf, full disk") << QStringLiteral("full.pdf") << true << false;
}

void TestRecordsView::reportIsWrittenOrItsFailureSaid()
{
    QFETCH(QString, name);
    QFETCH(bool, fullDisk);
    QFETCH(bool, written);
    const std::unique_ptr<RecordsView> view = shownView(records_);
    QVERIFY(view);
    platform_.clear();
    const QString path = folder_.filePath(name);
    // The path the save chooser will answer with, in place of a person choosing it.
    platform_.saveFileAnswers = {path};
    {
        // The limit holds only inside this block, so it is gone before the checks. POSIX resource
        // limits apply to the whole process, and the test's own output could otherwise run into
        // this one. At 1000 bytes a report can be begun but not completed.
        std::optional<FileSizeLimit> full;
        if (fullDisk)
            full.emplace(rlim_t(1000));
        view->writeReport();
    }
    // A report that failed halfway must leave no partial file behind.
    QCOMPARE(QFile::exists(path), written);
    QCOMPARE(platform_.boxes.size(), written ? 0 : 1);
    if (!written)
        QVERIFY2(platform_.lastBoxText().contains(QDir::toNativeSeparators(path)), qPrintable(platform_.lastBoxText()));
}

void TestRecordsView::missingRecordsAreSaid()
{
    const QString missing = folder_.filePath(QStringLiteral("none.sqlite"));
    const std::unique_ptr<RecordsView> view = shownView(missing);
    // A missing file still counts as answered: the view reports the problem instead of staying
    // silent.
    QVERIFY(view);
    QVERIFY(view->problem().contains(QDir::toNativeSeparators(missing)));
    // SQLite creates an absent file when it is opened in the ordinary way, so looking at records
    // must not do that.
    QVERIFY(!QFile::exists(missing));
}

namespace {

// What a chart shows as text, as drawn (Qt Charts draws labels as rich text).
QStringList drawnTexts(QWidget& view, const char* chartName)
{
    QStringList texts;
    auto* chart = view.findChild<QChartView*>(QLatin1String(chartName));
    // An unknown chart name gives an empty list, so the caller's check fails with a message
    // instead of the test crashing.
    if (!chart)
        return texts;
    for (QGraphicsItem* item : chart->scene()->items()) {
        // QGraphicsItem is no QObject, hence dynamic_cast. The plain text is what remains after
        // rich text has been interpreted: `<b>B</b>&amp;` passed on unescaped would come back as
        // `B&`.
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            texts << text->toPlainText();
    }
    return texts;
}

// A fixture record with the given station and lane, and no address. The result follows from the
// reason, None giving Pass and anything else Fail, so the two cannot contradict each other.
StationRecord unitOf(const QString& station, int lane, StationReason reason = StationReason::None)
{
    StationRecord r = RecordsFixture::records().at(1);
    // 09:00 lies inside the range of 08:00 to 12:00 that shownView sets; a time outside it would
    // never reach the charts.
    r.time = RecordsFixture::at(9, 0);
    r.station = station;
    r.lane = lane;
    r.address.reset();
    r.result = reason == StationReason::None ? StationRecord::Result::Pass : StationRecord::Result::Fail;
    r.reason = reason;
    return r;
}

// Writes the units to a store that is closed again on return, before a view opens the file. Stops
// at the first failure with its text in `error`; units inserted before that stay in the file.
bool storeOf(const QString& file, const QList<StationRecord>& units, QString* error)
{
    SqliteRecordStore store(file, QStringLiteral("writer-") + file);
    if (!store.open(error))
        return false;
    for (const StationRecord& unit : units) {
        // insertRecord reports failure as 0.
        if (store.insertRecord(unit, error) == 0)
            return false;
    }
    return true;
}

} // namespace

// Station names hold whatever was typed or put in by SQL: the charts show
// them as stored, markup and placeholders included.
void TestRecordsView::chartsShowStoredTextsAsText()
{
    const QString file = folder_.filePath(QStringLiteral("texts.sqlite"));
    const QString marked = QStringLiteral("<b>B</b>&amp;");
    // Chained QString::arg calls would fill the name's own markers: with lane 2 the `%1` in it
    // would turn into 2, giving `x2y%2`.
    const QString placeholders = QStringLiteral("x%1y%2");
    QString error;
    QVERIFY2(storeOf(file, {unitOf(marked, 1), unitOf(placeholders, 2)}, &error), qPrintable(error));
    const std::unique_ptr<RecordsView> view = shownView(file);
    QVERIFY(view);
    // Wide enough for the axis labels to be drawn in full, since Qt Charts shortens labels that
    // lack room.
    view->resize(1900, 1000);
    QTest::qWait(200);
    const QStringList lanes = drawnTexts(*view, "lanesChart");
    QVERIFY2(lanes.contains(marked + QStringLiteral(" 通道 1")), qPrintable(lanes.join(QLatin1Char('|'))));
    QVERIFY2(lanes.contains(QStringLiteral("x%1y%2 通道 2")), qPrintable(lanes.join(QLatin1Char('|'))));
}

// The reasons in the operator's words (the code on hovering).
void TestRecordsView::chartsNameReasonsInWords()
{
    const std::unique_ptr<RecordsView> view = shownView(records_);
    QVERIFY(view);
    QChart* reasons = view->findChild<QChartView*>(QStringLiteral("reasonsChart"))->chart();
    const QList<QAbstractAxis*> categories = reasons->axes(Qt::Horizontal);
    // Has to come before first(), which needs a list that is not empty; a failed check leaves the
    // function.
    QCOMPARE(categories.size(), 1);
    // Compares the order of the reasons as well as their wording.
    QCOMPARE(static_cast<QBarCategoryAxis*>(categories.first())->categories(),
             (QStringList{QStringLiteral("停止应答"), QStringLiteral("硬件号不符"), QStringLiteral("回显不符")}));
}

// Counts read 0, 1, 2 …, never 0, 0, 1, 1, 2.
void TestRecordsView::chartsCountOnWholeSteps()
{
    const std::unique_ptr<RecordsView> view = shownView(records_);
    QVERIFY(view);
    int countAxes = 0;
    for (const char* name : {"unitsOverTimeChart", "reasonsChart", "lanesChart"}) {
        QChart* chart = view->findChild<QChartView*>(QLatin1String(name))->chart();
        for (QAbstractAxis* axis : chart->axes()) {
            auto* counts = qobject_cast<QValueAxis*>(axis);
            if (!counts || counts->labelFormat() != QLatin1String("%d"))
                continue; // the share's axis, 0 to 100 %
            ++countAxes;
            // The distance between two ticks. From 0 to 4 with 5 ticks it is 1; from 0 to 2 with 5
            // ticks it would be 0.5, and whole-number labels would then repeat.
            const double step = (counts->max() - counts->min()) / (counts->tickCount() - 1);
            QVERIFY2(step >= 1 && step == std::floor(step),
                     qPrintable(QStringLiteral("%1: %2 to %3 in %4 ticks")
                                    .arg(QLatin1String(name))
                                    .arg(counts->min())
                                    .arg(counts->max())
                                    .arg(counts->tickCount())));
        }
    }
    // Without this count the test would pass even if the format filter above had skipped every
    // axis.
    QCOMPARE(countAxes, 3);
}

// A fresh account has no Documents folder: the report is proposed where the
// person can save it.
void TestRecordsView::reportIsProposedInAFolderThatExists()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // On Linux, Qt finds the Documents folder through HOME and the user-dirs file under
    // XDG_CONFIG_HOME. Both must point into the empty home before the view works out its proposal.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const std::unique_ptr<RecordsView> view = shownView(records_);
    QVERIFY(view);
    platform_.clear();
    view->writeReport(); // cancelled
    // Put back ahead of the checks, because a failing check returns at once and would leave later
    // tests with the temporary home.
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QCOMPARE(platform_.saveChoosers.size(), 1);
    // The chooser's start value holds folder and file name together: dir() gives the part that
    // must exist, fileName() the proposed name.
    const QFileInfo proposed(platform_.saveChoosers.first().startFolder);
    QVERIFY2(proposed.dir().exists(), qPrintable(proposed.filePath()));
    QVERIFY(proposed.fileName().startsWith(QStringLiteral("shift-report-")));
}

// An address above 65535 put in by someone's own SQL is refused with the
// record named, never shown cut down to 16 bits (4464 for 70000).
void TestRecordsView::damagedRowIsRefused()
{
    const QString file = folder_.filePath(QStringLiteral("damaged.sqlite"));
    QString error;
    StationRecord unit = unitOf(QStringLiteral("line-a"), 1);
    // 70000 - 65536 = 4464, a valid address that the store accepts. The UPDATE below then raises
    // it past 16 bits behind the store's back.
    unit.address = 4464;
    QVERIFY2(storeOf(file, {unit}, &error), qPrintable(error));
    {
        // The block ends the query and the handle before removeDatabase, which needs a connection
        // no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(QStringLiteral("UPDATE attempts SET address = 70000")), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    const std::unique_ptr<RecordsView> view = shownView(file);
    QVERIFY(view);
    QVERIFY2(view->problem().contains(QStringLiteral("70000")), qPrintable(view->problem()));
    // The damaged record is not merely left out with a note: the table stays empty.
    QCOMPARE(view->findChild<QTableView*>(QStringLiteral("recordsTable"))->model()->rowCount(), 0);

    // The export says the same.
    SqliteRecordStore store(file, QStringLiteral("damaged-export"));
    QVERIFY(store.openForReading(&error));
    // Cleared so that the text checked below can only come from records().
    error.clear();
    // An empty list alone could also mean no matches; the error text is what tells a refusal
    // apart.
    QVERIFY(store.records(RecordQuery(), &error).isEmpty());
    QVERIFY2(error.contains(QStringLiteral("70000")), qPrintable(error));
}

QTEST_MAIN(TestRecordsView)
#include "test_records_view.moc"
