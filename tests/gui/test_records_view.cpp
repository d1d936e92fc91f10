#include "records/sqlite_record_store.h"
#include "station_window/records_view.h"
#include "support/file_size_limit.h"
#include "support/recording_platform.h"
#include "support/records_fixture.h"

#include <QComboBox>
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

private:
    // A view over the location, shown, set to the fixture's range and answered.
    std::unique_ptr<RecordsView> shownView(const QString& location);
    bool waitForAnswer(RecordsView& view, int before);

    QTemporaryDir folder_;
    QString records_;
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

bool TestRecordsView::waitForAnswer(RecordsView& view, int before)
{
    return QTest::qWaitFor([&] { return view.answeredCount() > before; }, 10000);
}

std::unique_ptr<RecordsView> TestRecordsView::shownView(const QString& location)
{
    auto view = std::make_unique<RecordsView>(platform_, [location] { return location; });
    view->show();
    const int before = view->answeredCount();
    view->findChild<QComboBox*>(QStringLiteral("recordsRange"))->setCurrentIndex(5); // chosen times
    auto edits = view->findChildren<QDateTimeEdit*>();
    edits.at(0)->setDateTime(RecordsFixture::rangeFrom());
    edits.at(1)->setDateTime(RecordsFixture::rangeTo());
    view->showFilteredRecords();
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
    QTest::newRow("station") << QStringLiteral("recordsStation") << QStringLiteral("line-b") << 3 << 3 << 2;
    QTest::newRow("file") << QStringLiteral("recordsFile") << QStringLiteral("product-a.ini") << 7 << 6 << 3;
    QTest::newRow("address") << QStringLiteral("recordsAddress") << QStringLiteral("103") << 1 << 1 << 0;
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
    platform_.saveFileAnswers = {path};
    {
        std::optional<FileSizeLimit> full;
        if (fullDisk)
            full.emplace(rlim_t(1000));
        view->writeReport();
    }
    QCOMPARE(QFile::exists(path), written);
    QCOMPARE(platform_.boxes.size(), written ? 0 : 1);
    if (!written)
        QVERIFY2(platform_.lastBoxText().contains(QDir::toNativeSeparators(path)), qPrintable(platform_.lastBoxText()));
}

void TestRecordsView::missingRecordsAreSaid()
{
    const QString missing = folder_.filePath(QStringLiteral("none.sqlite"));
    const std::unique_ptr<RecordsView> view = shownView(missing);
    QVERIFY(view);
    QVERIFY(view->problem().contains(QDir::toNativeSeparators(missing)));
    QVERIFY(!QFile::exists(missing));
}

QTEST_MAIN(TestRecordsView)
#include "test_records_view.moc"
