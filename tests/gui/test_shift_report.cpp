/*
 * Checks the shift report from stored records through the HTML to the laid-out pages. The tests
 * for days, texts and reasons write units into a new SQLite file, read them back as a report and
 * search the HTML, or only its charts, for what must and must not be there. The tests for axes and
 * pages fill in the figures by hand and need no store. Each stored test uses a file name of its
 * own in one temporary folder, because the path also names the database connections. A failing
 * initTestCase() keeps the other tests from running in the wrong time zone.
 */
#include "chart_canvas.h"
#include "records/records_reader.h"
#include "records/sqlite_record_store.h"
#include "report_charts.h"
#include "shift_report.h"
#include "support/records_fixture.h"
#include "svg_canvas.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

// The shift report as a supervisor reads it, in Europe/Berlin (CTest sets
// TZ): days by the calendar, stored texts as stored, reasons in words, whole
// counts on the axes, and a PDF whose charts and headings stay on the page.
class TestShiftReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void dayRowsFollowTheLocalCalendar();
    void storedTextsReadAsStored();
    void reasonsAreNamedInTheReadersLanguage();
    void countAxesStepByWholeNumbers_data();
    void countAxesStepByWholeNumbers();
    void pagesHoldTheirChartsAndHeadings_data();
    void pagesHoldTheirChartsAndHeadings();

private:
    QTemporaryDir folder_;
};

namespace {

// Starts from a complete fixture record, so the fields not set here hold usable values. The reason
// code is not stored: it only turns the unit into a failure. A unit with reason None and code "x"
// thus fails without a reason, which is the kind of row reportOf() looks for when it puts in a
// foreign code.
StationRecord unitAt(const QDateTime& time, const QString& station, int lane, StationReason reason = StationReason::None,
                     const QString& reasonCode = QString())
{
    StationRecord r = RecordsFixture::records().at(1);
    r.time = time;
    r.station = station;
    r.lane = lane;
    r.address.reset();
    r.result = reason == StationReason::None && reasonCode.isEmpty() ? StationRecord::Result::Pass : StationRecord::Result::Fail;
    r.reason = reason;
    return r;
}

// The report of a new store holding the units; reasons stored as given.
std::optional<ShiftReport> reportOf(const QString& file, const QList<StationRecord>& units, const RecordFilter& filter,
                                    const QStringList& storedReasonCodes = {})
{
    QString error;
    {
        // The block ends the writer's life before another connection opens the file. Connection
        // names hold for the whole process, so the path is part of each one to keep the tests
        // apart.
        SqliteRecordStore store(file, QStringLiteral("writer-") + file);
        if (!store.open(&error))
            return std::nullopt;
        for (const StationRecord& unit : units) {
            // An id of 0 means the record was not inserted.
            if (store.insertRecord(unit, &error) == 0)
                return std::nullopt;
        }
    }
    if (!storedReasonCodes.isEmpty()) {
        // Someone's own SQL: reason codes this program never wrote.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sql-") + file);
        db.setDatabaseName(file);
        if (!db.open())
            return std::nullopt;
        QSqlQuery query(db);
        for (const QString& code : storedReasonCodes) {
            // Each code goes to the oldest failed row without one. That row then no longer
            // matches, so the next code takes the next row; when no row is left the update
            // succeeds and changes nothing.
            query.prepare(QStringLiteral("UPDATE attempts SET reason_code = ? WHERE id = (SELECT min(id) FROM attempts"
                                         " WHERE result = 'FAIL' AND reason_code = '')"));
            query.addBindValue(code);
            if (!query.exec())
                return std::nullopt;
        }
    }
    // Must come after the block above, because a connection may be removed only when no database
    // or query object uses it any more. Without codes the name was never added, and the call does
    // nothing.
    QSqlDatabase::removeDatabase(QStringLiteral("sql-") + file);
    RecordsReader reader(file, QStringLiteral("reader-") + file);
    return readShiftReport(reader, filter, &error);
}

RecordFilter rangeOf(const QDateTime& from, const QDateTime& to)
{
    RecordFilter filter;
    filter.from = from;
    filter.to = to;
    return filter;
}

// The offset is given because the hour from 02:00 to 03:00 occurs twice on the autumn day.
// berlin(10, 25, 1, 30, 2) is 23:30 UTC on the 24th, and toLocalTime() brings it back to 01:30 on
// the 25th.
QDateTime berlin(int month, int day, int hour, int minute, int offsetHours)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::OffsetFromUTC, offsetHours * 3600).toLocalTime();
}

// The <svg> parts of the HTML, where the charts are.
QString chartsOf(const QString& html)
{
    QString charts;
    // The lazy match ends at the nearest closing tag; a greedy one would run from the first chart
    // to the last and take in the tables between them. The option lets the dot cross line ends.
    const QRegularExpression svg(QStringLiteral("<svg.*?</svg>"), QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch& match : svg.globalMatch(html))
        charts += match.captured(0);
    return charts;
}

} // namespace

void TestShiftReport::initTestCase()
{
    QVERIFY(folder_.isValid());
    // Noon on either side of the change, at two hours and then one hour from UTC. Without that
    // change the day test would pass without testing anything.
    QVERIFY2(QDateTime(QDate(2026, 10, 24), QTime(12, 0)).offsetFromUtc() == 7200
                 && QDateTime(QDate(2026, 10, 26), QTime(12, 0)).offsetFromUtc() == 3600,
             "this test runs in Europe/Berlin");
}

// Summer time ends on 2026-10-25: that day has 25 hours and one row.
void TestShiftReport::dayRowsFollowTheLocalCalendar()
{
    const QString line = QStringLiteral("line-a");
    // The 25th runs from 22:00 UTC to 23:00 UTC the next day. Steps of 24 hours would end it at
    // 23:00 local time and put the unit of 23:30 in a second row for the same date. Days by UTC
    // would move the unit of 01:30 to the 24th and that of 00:30 on the 26th to the 25th.
    const QList<StationRecord> units{unitAt(berlin(10, 24, 12, 0, 2), line, 1), unitAt(berlin(10, 25, 1, 30, 2), line, 1),
                                     unitAt(berlin(10, 25, 23, 30, 1), line, 1), unitAt(berlin(10, 26, 0, 30, 1), line, 1)};
    const std::optional<ShiftReport> report = reportOf(folder_.filePath(QStringLiteral("autumn.sqlite")), units,
                                                       rangeOf(berlin(10, 20, 0, 0, 2), berlin(10, 30, 0, 0, 1)));
    QVERIFY(report);
    const QString html = shiftReportHtml(*report, true);
    QCOMPARE(html.count(QStringLiteral("<td>2026-10-24</td>")), 1);
    QCOMPARE(html.count(QStringLiteral("<td>2026-10-25</td>")), 1);
    QCOMPARE(html.count(QStringLiteral("<td>2026-10-26</td>")), 1);
    QVERIFY(html.contains(QStringLiteral("<td>2026-10-25</td><td class=\"n\">2</td>")));
    // The chart names each day once too.
    const QString charts = chartsOf(html);
    QCOMPARE(charts.count(QStringLiteral(">10-25</text>")), 1);
}

void TestShiftReport::storedTextsReadAsStored()
{
    const QDateTime nine = RecordsFixture::at(9, 0);
    // Holds tags and a ready-made entity: both must be escaped, so that the reader sees the
    // characters as they were stored.
    const QString marked = QStringLiteral("<b>B</b>&amp;<script>s</script>");
    // Catches a station name filled into a template too early. “%1 通道 %2” given this name and then
    // 3 by two calls of arg() would read “x3y%2 通道 %2”.
    const QString placeholders = QStringLiteral("x%1y%2");
    const std::optional<ShiftReport> report =
        reportOf(folder_.filePath(QStringLiteral("texts.sqlite")),
                 {unitAt(nine, marked, 1), unitAt(nine.addSecs(60), placeholders, 3),
                  unitAt(nine.addSecs(120), placeholders, 3, StationReason::None, QStringLiteral("x"))},
                 rangeOf(nine.addSecs(-3600), nine.addSecs(3600)), {QStringLiteral("<i>odd</i>")});
    QVERIFY(report);
    const QString html = shiftReportHtml(*report, true);
    const QString charts = chartsOf(html);
    QVERIFY2(charts.contains(QStringLiteral("x%1y%2 通道 3")), qPrintable(charts));
    QVERIFY(charts.contains(marked.toHtmlEscaped() + QStringLiteral(" 通道 1")));
    QVERIFY(charts.contains(QStringLiteral("&lt;i&gt;odd&lt;/i&gt;")));
    // Asked of the whole HTML, so it covers the tables as well as the charts.
    QVERIFY(!html.contains(QStringLiteral("<script>")));
}

void TestShiftReport::reasonsAreNamedInTheReadersLanguage()
{
    const QDateTime nine = RecordsFixture::at(9, 0);
    const QString line = QStringLiteral("line-a");
    const std::optional<ShiftReport> report =
        reportOf(folder_.filePath(QStringLiteral("reasons.sqlite")),
                 {unitAt(nine, line, 1, StationReason::NoAnswer), unitAt(nine.addSecs(60), line, 1, StationReason::NoAnswer),
                  unitAt(nine.addSecs(120), line, 2, StationReason::ReadBackDiffers)},
                 rangeOf(nine.addSecs(-3600), nine.addSecs(3600)));
    QVERIFY(report);
    const QString html = shiftReportHtml(*report, true);
    const QString charts = chartsOf(html);
    QVERIFY2(charts.contains(QStringLiteral(">停止应答</text>")), qPrintable(charts));
    QVERIFY(charts.contains(QStringLiteral(">回读不符</text>")));
    // The charts show the short wording only; the stored code belongs in the table.
    QVERIFY(!charts.contains(QStringLiteral("no-answer")));
    QVERIFY(!charts.contains(QStringLiteral("read-back-differs")));
    // The code itself in the table under the chart, beside the reason in full.
    QVERIFY(html.contains(QStringLiteral("<td>%1</td><td>no-answer</td>").arg(reasonText(StationReason::NoAnswer))));
}

void TestShiftReport::countAxesStepByWholeNumbers_data()
{
    QTest::addColumn<int>("largest");
    for (int largest : {1, 2, 3, 5, 6, 7, 9, 10, 13, 23, 57, 150, 999})
        QTest::addRow("%d", largest) << largest;
}

// Counts read 0, 1, 2 …, never 1.5: four whole steps up to the largest.
void TestShiftReport::countAxesStepByWholeNumbers()
{
    QFETCH(int, largest);
    // The axis has four steps, so its top must divide by 4 to give whole marks. For a largest
    // count of 5 a top of 8 works with steps of 2, while a top of 5 would put marks at 1.25 and
    // 2.5.
    const int top = ReportCharts::countAxisTop(largest);
    QVERIFY2(top >= largest && top % 4 == 0, qPrintable(QString::number(top)));
    RecordFigures figures;
    // Equals the sum of the two reasons below, the largest count and one more, so the shares in
    // the chart add up.
    figures.failed = largest + 1;
    figures.reasons = {ReasonCount{QStringLiteral("no-answer"), StationReason::NoAnswer, largest},
                       ReasonCount{QStringLiteral("no-echo"), StationReason::NoEcho, 1}};
    SvgCanvas canvas(ReportCharts::chartSize());
    ReportCharts::drawReasonsPareto(canvas, figures);
    // Matches a decimal number only at the end of a text element. Coordinates such as x="12.5" are
    // attributes and do not count.
    const QRegularExpression fraction(QStringLiteral(">\\d+\\.\\d+</text>"));
    QVERIFY2(!fraction.match(canvas.svg()).hasMatch(), qPrintable(canvas.svg()));
}

void TestShiftReport::pagesHoldTheirChartsAndHeadings_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("lanes");
    // Tables of every length move the headings over every place of a page.
    for (int hours = 1; hours <= 48; hours += 3) {
        // The hours run 1, 4, 7 up to 46, which with three lane counts makes 48 rows.
        for (int lanes : {1, 4, 9})
            QTest::addRow("%d hours, %d lanes", hours, lanes) << hours << lanes;
    }
}

void TestShiftReport::pagesHoldTheirChartsAndHeadings()
{
    QFETCH(int, hours);
    QFETCH(int, lanes);
    ShiftReport report;
    report.location = QStringLiteral("/records.sqlite");
    report.made = RecordsFixture::at(12, 0);
    report.filter = rangeOf(RecordsFixture::at(0, 0), RecordsFixture::at(0, 0).addSecs(hours * 3600));
    RecordFigures& figures = report.figures;
    for (int hour = 0; hour < hours; ++hour)
        figures.buckets << FigureBucket{RecordsFixture::at(0, 0).addSecs(hour * 3600), 10, 9};
    // The totals agree with the buckets of ten units, nine of them passed: 4 hours give 36 passed,
    // 4 failed and 40 for the file.
    figures.passed = 9 * hours;
    figures.failed = hours;
    figures.workingHours = hours;
    figures.reasons = {ReasonCount{QStringLiteral("no-answer"), StationReason::NoAnswer, hours}};
    for (int lane = 1; lane <= lanes; ++lane)
        figures.lanes << LaneFigures{QStringLiteral("line-a"), lane, 10, 9};
    figures.files = {FileUse{QStringLiteral("product-a.ini"), QStringLiteral("9f86d081884c"), 10 * hours}};

    // The PDF's page: A4 less its margins, at the writer's 96 dots per inch.
    const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // 180 by 267 mm remain inside the margins, about 680 by 1009 pixels.
    const QSizeF pageSize = page.paintRectPixels(96).size();
    const std::unique_ptr<QTextDocument> document = shiftReportDocument(report, pageSize);
    // A table or chart too wide for the page would push the ideal width beyond it.
    QVERIFY2(document->idealWidth() <= pageSize.width(),
             qPrintable(QStringLiteral("%1 wide on a page of %2").arg(document->idealWidth()).arg(pageSize.width())));
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    layout->documentSize(); // laid out to the end
    // Heights run on through all pages, so dividing by the page height gives the page, counted
    // from 0. At a height of 1009 a position of 1500 lies on page 1, which the message below calls
    // page 2.
    const auto pageOf = [&](qreal y) { return qFloor(y / pageSize.height()); };
    int headings = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Level 0 is ordinary text. A heading in the last block has nothing under it to be parted
        // from.
        if (block.blockFormat().headingLevel() == 0 || !block.next().isValid())
            continue;
        ++headings;
        const QTextBlock next = block.next();
        const qreal headingTop = layout->blockBoundingRect(block).top();
        const qreal nextTop = layout->blockBoundingRect(next).top();
        // lineAt(0) below needs at least one line.
        QVERIFY(next.layout()->lineCount() > 0);
        // The line's rectangle is relative to its block, hence the added top. Only the first line
        // has to share the page with the heading; the rest may run over to the next one.
        const qreal nextLineBottom = nextTop + next.layout()->lineAt(0).rect().bottom();
        QVERIFY2(pageOf(headingTop) == pageOf(nextLineBottom),
                 qPrintable(QStringLiteral("\"%1\" on page %2, what it heads on page %3")
                                .arg(block.text())
                                .arg(pageOf(headingTop) + 1)
                                .arg(pageOf(nextLineBottom) + 1)));
    }
    // Guards against a loop that found no headings and so compared nothing.
    QVERIFY(headings >= 5);
}

QTEST_MAIN(TestShiftReport)
#include "test_shift_report.moc"
