/*
 * Draws the record figures as three Qt Charts side by side: units over time with yield, failure
 * reasons with their cumulative share, and units per lane. showFigures empties each chart and
 * builds its series and axes anew, so nothing carries over from one call to the next. The first
 * two go through showBarsWithShare, which sets bars on a count axis against a line on a percent
 * axis; the lanes chart is put together on its own because its bars lie flat.
 */
#include "station_window/records_charts.h"

#include "report_charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QChartView>
#include <QHBoxLayout>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QTextDocument>
#include <QToolTip>
#include <QValueAxis>

namespace {

const QColor passColour(0x2e, 0x9e, 0x4f);
const QColor failColour(0xd0, 0x3b, 0x3b);
const QColor lineColour(0x1f, 0x5f, 0xbf);

// The view takes ownership of the chart, so the caller has only the view to place.
QChartView* chartView(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    return view;
}

// Qt Charts draws its labels as rich text: stored names are escaped so that
// they read as stored ("<b>", "&amp;").
QStringList shownAsText(const QStringList& labels)
{
    QStringList escaped;
    for (const QString& label : labels)
        escaped << label.toHtmlEscaped();
    return escaped;
}

// Counts on whole steps: 0, 1, 2, 3, 4, never 0, 0, 1, 1, 2.
void showCounts(QValueAxis* axis, int largest)
{
    axis->setLabelFormat(QStringLiteral("%d"));
    // Five ticks make four equal steps, so the labels are whole numbers only if the top is a
    // multiple of four; countAxisTop supplies that top. A top of 4 gives 0, 1, 2, 3, 4.
    axis->setRange(0, ReportCharts::countAxisTop(largest));
    axis->setTickCount(5);
    axis->setMinorTickCount(0);
}

QBarSet* barSet(const QString& name, const QColor& colour)
{
    auto* set = new QBarSet(name);
    set->setColor(colour);
    set->setBorderColor(colour);
    return set;
}

// A share axis 0..100 % on the right, for a line over bars.
QValueAxis* shareAxis(QChart* chart)
{
    auto* axis = new QValueAxis;
    axis->setRange(0, 100);
    axis->setLabelFormat(QStringLiteral("%d%"));
    // The axis joins the chart here, before the caller attaches a series to it; Qt Charts attaches
    // only to axes the chart already has.
    chart->addAxis(axis, Qt::AlignRight);
    return axis;
}

// Stacked bars over categories with a share line (0..100 %) on the right.
void showBarsWithShare(QChart* chart, const QList<QBarSet*>& sets, QLineSeries* share, const QStringList& categories,
                       int largest, int categoryLabelAngle = 0)
{
    // Series and axes must both be in the chart before attachAxis links them, hence the order
    // here. Both series share the category axis, where category n is centred on x = n, so a line
    // point at x = 2 stands over the third bar. Only the vertical axes differ: counts on the left,
    // percent on the right.
    auto* bars = new QStackedBarSeries;
    for (QBarSet* set : sets)
        bars->append(set);
    chart->addSeries(bars);
    chart->addSeries(share);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(shownAsText(categories));
    axisX->setLabelsAngle(categoryLabelAngle);
    chart->addAxis(axisX, Qt::AlignBottom);
    auto* axisY = new QValueAxis;
    chart->addAxis(axisY, Qt::AlignLeft);
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);
    share->attachAxis(axisX);
    share->attachAxis(shareAxis(chart));
    showCounts(axisY, largest);
}

// The reason in full with the code it is stored under.
QString reasonToolTip(const ReasonCount& reason)
{
    const QString text = ReportCharts::reasonLabel(reason);
    const QString shown = reason.code.isEmpty() || reason.code == text ? text : QStringLiteral("%1 (%2)").arg(text, reason.code);
    // Converted to rich text, the characters of a stored reason are escaped and shown as they are,
    // and the text stays on one line.
    return Qt::convertFromPlainText(shown, Qt::WhiteSpaceNoWrap);
}

void clear(QChart* chart)
{
    // removeAllSeries deletes the series, and their bar sets with them. removeAxis hands the axis
    // back to the caller, so it has to be deleted here; otherwise each call of showFigures would
    // leave its axes behind.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

} // namespace

// The header only declares Parts, which keeps the Qt Charts types out of it. The views belong to
// the widget tree; this struct merely points at them.
struct RecordsCharts::Parts {
    QChartView* overTime = nullptr;
    QChartView* reasons = nullptr;
    QChartView* lanes = nullptr;
};

RecordsCharts::RecordsCharts(QWidget* parent) : QWidget(parent), parts_(new Parts)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    parts_->overTime = chartView(tr("模块数与合格率"));
    parts_->reasons = chartView(tr("不合格原因"));
    parts_->lanes = chartView(tr("各工位与通道的模块数"));
    parts_->overTime->setObjectName(QStringLiteral("unitsOverTimeChart"));
    parts_->reasons->setObjectName(QStringLiteral("reasonsChart"));
    parts_->lanes->setObjectName(QStringLiteral("lanesChart"));
    layout->addWidget(parts_->overTime, 3);
    layout->addWidget(parts_->reasons, 2);
    layout->addWidget(parts_->lanes, 2);
}

RecordsCharts::~RecordsCharts()
{
    // Frees only the struct of pointers. The chart views are children of this widget and go with
    // it.
    delete parts_;
}

void RecordsCharts::showFigures(const RecordFigures& figures)
{
    // Buckets shorter than a day are labelled by local hour, others by month and day: 3600 seconds
    // gives "HH", 86400 gives "MM-dd".
    const bool hours = figures.bucketSeconds < 24 * 3600;
    {
        QChart* chart = parts_->overTime->chart();
        clear(chart);
        auto* passed = barSet(tr("合格"), passColour);
        auto* failed = barSet(tr("不合格"), failColour);
        auto* yield = new QLineSeries;
        yield->setName(tr("合格率"));
        yield->setColor(lineColour);
        QStringList categories;
        int n = 0;
        int largest = 0;
        for (const FigureBucket& bucket : figures.buckets) {
            // Passed and failed are stacked, so the height of a bar is the bucket's units, and
            // that is what the axis must hold.
            largest = qMax(largest, bucket.units);
            categories << bucket.start.toLocalTime().toString(hours ? QStringLiteral("HH") : QStringLiteral("MM-dd"));
            *passed << bucket.passed;
            *failed << bucket.units - bucket.passed;
            // A bucket without units gets no yield point, which also avoids dividing by zero. n
            // still moves on, so later points stay over their own bars. With 19 of 20 passed the
            // point is at 95 and the failed part of the bar is 1.
            if (bucket.units > 0)
                yield->append(n, 100.0 * bucket.passed / bucket.units);
            ++n;
        }
        showBarsWithShare(chart, {passed, failed}, yield, categories, largest);
    }
    {
        QChart* chart = parts_->reasons->chart();
        clear(chart);
        auto* counts = barSet(tr("次数"), failColour);
        auto* cumulative = new QLineSeries;
        cumulative->setName(tr("累计占比"));
        cumulative->setColor(lineColour);
        QStringList categories;
        int sum = 0;
        // At most eight reasons are drawn. The count axis below is sized by the first one alone,
        // so the list has to arrive with the largest count first.
        const int shown = int(qMin<qsizetype>(figures.reasons.size(), 8));
        for (int n = 0; n < shown; ++n) {
            const ReasonCount& reason = figures.reasons.at(n);
            categories << ReportCharts::reasonShortLabel(reason);
            *counts << reason.count;
            sum += reason.count;
            // The share is of all failed units, not of the bars shown. With 10 failed and counts
            // of 6 and 3 the line goes through 60 and 90.
            cumulative->append(n, figures.failed ? 100.0 * sum / figures.failed : 0);
        }
        // The reasons whole, however narrow the bars; the full text and the
        // stored code on hovering a bar.
        showBarsWithShare(chart, {counts}, cumulative, categories, figures.reasons.isEmpty() ? 0 : figures.reasons.first().count,
                          -90);
        // The hover handler runs long after this call, when figures may be gone, so it keeps its
        // own copy. The copy is cut like the bars, so a bar's index is also its reason's. The
        // connection ends when clear deletes the bar set.
        const QList<ReasonCount> reasons = figures.reasons.mid(0, shown);
        connect(counts, &QBarSet::hovered, chart, [reasons](bool over, int index) {
            // Leaving a bar hides the tip; an index outside the copy is treated the same way.
            if (!over || index < 0 || index >= reasons.size())
                return QToolTip::hideText();
            QToolTip::showText(QCursor::pos(), reasonToolTip(reasons.at(index)));
        });
    }
    {
        QChart* chart = parts_->lanes->chart();
        clear(chart);
        auto* passed = barSet(tr("合格"), passColour);
        auto* failed = barSet(tr("不合格"), failColour);
        QStringList categories;
        const int shown = int(qMin<qsizetype>(figures.lanes.size(), 12));
        int largest = 0;
        // The first lane at the top.
        for (int n = shown - 1; n >= 0; --n) {
            // The vertical category axis fills from the bottom up. With three lanes they are
            // appended as 2, 1, 0, and lane entry 0 ends up on top.
            const LaneFigures& lane = figures.lanes.at(n);
            largest = qMax(largest, lane.units);
            categories << ReportCharts::laneLabel(lane);
            *passed << lane.passed;
            *failed << lane.units - lane.passed;
        }
        auto* bars = new QHorizontalStackedBarSeries;
        bars->append(passed);
        bars->append(failed);
        chart->addSeries(bars);
        // For horizontal bars the axes swap sides: categories on the left, counts along the
        // bottom.
        auto* axisY = new QBarCategoryAxis;
        axisY->append(shownAsText(categories));
        chart->addAxis(axisY, Qt::AlignLeft);
        auto* axisX = new QValueAxis;
        chart->addAxis(axisX, Qt::AlignBottom);
        bars->attachAxis(axisY);
        bars->attachAxis(axisX);
        showCounts(axisX, largest);
    }
}
