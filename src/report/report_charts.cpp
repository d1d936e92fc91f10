/*
 * Lays out three charts from finished record figures and draws them through ChartCanvas, in the
 * fixed coordinates of chartSize. Each chart shows a notice when its list is empty; otherwise it
 * takes the largest count, rounds it up with countAxisTop and scales its bars by that top. The two
 * charts with upright bars also carry a share line, read against a 0 to 100% axis on the right.
 * Drawing order matters, because later shapes cover earlier ones: grid first, then bars, then the
 * line.
 */
#include "report_charts.h"

#include "chart_canvas.h"

#include <QCoreApplication>
#include <QtMath>
#include <algorithm>

namespace {

const QColor passColour(0x2e, 0x9e, 0x4f);
const QColor failColour(0xd0, 0x3b, 0x3b);
const QColor lineColour(0x1f, 0x5f, 0xbf);
const QColor axisColour(0x55, 0x55, 0x55);
const QColor gridColour(0xe2, 0xe2, 0xe2);
const QColor textColour(0x22, 0x22, 0x22);
constexpr qreal smallText = 11;

// The plotting area inside the chart, room left for the axes' labels.
QRectF plotArea(qreal bottomRoom = 34, qreal rightRoom = 44)
{
    const QSize& size = ReportCharts::chartSize();
    // With the default room this is 628 wide and 212 high on the 720 by 260 chart.
    return QRectF(48, 14, size.width() - 48 - rightRoom, size.height() - 14 - bottomRoom);
}

} // namespace

// Four whole steps of 1, 1.5, 2, 2.5, 3, 4, 5, 6, 7.5 or 8 times a power of
// ten: counts never read 1.5.
int ReportCharts::countAxisTop(int largest)
{
    // Keeps the step at 1 or more. It also keeps zero away from the logarithm, and the charts can
    // divide by the result.
    if (largest <= 4)
        return 4;
    const double step = largest / 4.0;
    const double power = qPow(10, qFloor(std::log10(step)));
    for (double factor : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.5, 8.0, 10.0}) {
        const double nice = factor * power;
        // The whole-number test skips steps such as 7.5. For 30 the step is 7.5, so 8 is taken and
        // the top is 32; for 50 it is 12.5, so 15 gives 60.
        if (nice >= step && nice == std::floor(nice))
            return int(nice) * 4;
    }
    return int(std::ceil(step)) * 4;
}

namespace {

void drawCountAxis(ChartCanvas& canvas, const QRectF& area, int top)
{
    for (int tick = 0; tick <= 4; ++tick) {
        const qreal y = area.bottom() - area.height() * tick / 4;
        canvas.drawLine(QPointF(area.left(), y), QPointF(area.right(), y), tick == 0 ? axisColour : gridColour, 1);
        // The integer division loses nothing, as countAxisTop returns multiples of four.
        canvas.drawText(QRectF(0, y - 8, area.left() - 6, 16), QString::number(top / 4 * tick), Qt::AlignRight | Qt::AlignVCenter,
                        textColour, smallText);
    }
}

void drawShareAxis(ChartCanvas& canvas, const QRectF& area)
{
    // Draws labels only: the ticks fall at the same heights as the grid lines of drawCountAxis.
    // The colour ties them to the share line.
    for (int tick = 0; tick <= 4; ++tick) {
        const qreal y = area.bottom() - area.height() * tick / 4;
        canvas.drawText(QRectF(area.right() + 4, y - 8, 40, 16), QStringLiteral("%1%").arg(tick * 25),
                        Qt::AlignLeft | Qt::AlignVCenter, lineColour, smallText);
    }
}

void drawEmpty(ChartCanvas& canvas)
{
    const QSize& size = ReportCharts::chartSize();
    canvas.drawText(QRectF(0, 0, size.width(), size.height()), QCoreApplication::translate("ShiftReport", "所选范围内没有数据"),
                    Qt::AlignCenter, axisColour, 14);
}

} // namespace

namespace ReportCharts {

const QSize& chartSize()
{
    static const QSize size(720, 260);
    return size;
}

QString reasonLabel(const ReasonCount& reason)
{
    if (reason.reason)
        return reasonText(*reason.reason);
    // An empty code would leave a blank label, so it gets a text of its own.
    return reason.code.isEmpty() ? QCoreApplication::translate("ShiftReport", "（无原因）") : reason.code;
}

QString reasonShortLabel(const ReasonCount& reason)
{
    if (reason.reason)
        return reasonShortText(*reason.reason);
    return reasonLabel(reason);
}

QString laneLabel(const LaneFigures& lane)
{
    // One arg() for both: a station named "x%1" must not take the lane's number.
    return QCoreApplication::translate("ShiftReport", "%1 通道 %2").arg(lane.station, QString::number(lane.lane));
}

void drawUnitsOverTime(ChartCanvas& canvas, const RecordFigures& figures)
{
    if (figures.buckets.isEmpty())
        return drawEmpty(canvas);
    const QRectF area = plotArea();
    int largest = 0;
    for (const FigureBucket& bucket : figures.buckets)
        largest = qMax(largest, bucket.units);
    // Never below 4, so the divisions by top hold even when no bucket has units.
    const int top = ReportCharts::countAxisTop(largest);
    drawCountAxis(canvas, area, top);
    drawShareAxis(canvas, area);
    // Every stretch of the range in its place, those without units empty;
    // days by the calendar, whose days are 23 or 25 hours at a change of
    // summer time.
    const bool hours = figures.bucketSeconds < 24 * 3600;
    const QDateTime first = figures.buckets.first().start.toLocalTime();
    // With buckets of 3600 seconds from 08:00, one at 11:00 gets 10800 / 3600 = 3. If 09:00 and
    // 10:00 are absent, places 1 and 2 stay empty.
    const auto stretchIndex = [&](const QDateTime& start) {
        return hours ? first.secsTo(start) / figures.bucketSeconds : first.date().daysTo(start.toLocalTime().date());
    };
    // Relies on buckets in time order, since the first and last are taken as the ends of the
    // range. Both ends count, hence the 1.
    const qint64 span = stretchIndex(figures.buckets.last().start) + 1;
    const qreal slot = area.width() / qMax<qint64>(span, 1);
    // Leaves at least 48 units between labels: 24 hourly slots are about 26 wide, so every second
    // one is labelled.
    const int labelEvery = qMax(1, qCeil(48.0 / slot));
    QList<QPointF> yieldLine;
    for (qint64 n = 0; n < span; ++n) {
        // Worked out from the index, not from a bucket, so stretches without units get their label
        // too.
        const QDateTime start = hours ? first.addSecs(n * figures.bucketSeconds) : first.addDays(n);
        const qreal x = area.left() + n * slot;
        if (n % labelEvery == 0)
            canvas.drawText(QRectF(x - 10, area.bottom() + 2, slot + 20, 16),
                            start.toLocalTime().toString(hours ? QStringLiteral("HH:mm") : QStringLiteral("MM-dd")),
                            Qt::AlignHCenter | Qt::AlignTop, textColour, smallText);
    }
    for (const FigureBucket& bucket : figures.buckets) {
        const qint64 n = stretchIndex(bucket.start);
        const qreal x = area.left() + n * slot + slot * 0.15;
        const qreal width = qMax<qreal>(1, slot * 0.7);
        // Failed units stand on top of the passed ones. With 8 of 10 passed the top is 12, so the
        // bars take 8/12 and 2/12 of the height.
        const qreal passedHeight = area.height() * bucket.passed / top;
        const qreal failedHeight = area.height() * (bucket.units - bucket.passed) / top;
        canvas.fillRect(QRectF(x, area.bottom() - passedHeight, width, passedHeight), passColour);
        canvas.fillRect(QRectF(x, area.bottom() - passedHeight - failedHeight, width, failedHeight), failColour);
        // Measured against the bucket's own units, not the axis top: 8 of 10 sits at 80% of the
        // height. Buckets without units have no yield and are skipped, which avoids dividing by
        // zero; the line then runs straight between their neighbours.
        if (bucket.units > 0)
            yieldLine << QPointF(x + width / 2, area.bottom() - area.height() * bucket.passed / bucket.units);
    }
    if (yieldLine.size() > 1)
        canvas.drawPolyline(yieldLine, lineColour, 2);
}

void drawReasonsPareto(ChartCanvas& canvas, const RecordFigures& figures)
{
    if (figures.reasons.isEmpty())
        return drawEmpty(canvas);
    // More room below than the default, for two rows of reason labels.
    const QRectF area = plotArea(48);
    // Needs the reasons sorted by falling count: the first alone sets the scale, and a larger one
    // later would rise above the plot.
    const int top = ReportCharts::countAxisTop(figures.reasons.first().count);
    int failures = 0;
    // Sums all reasons, not just the ten drawn, so with more than ten the line ends below 100%.
    for (const ReasonCount& reason : figures.reasons)
        failures += reason.count;
    drawCountAxis(canvas, area, top);
    drawShareAxis(canvas, area);
    const int shown = int(qMin<qsizetype>(figures.reasons.size(), 10));
    const qreal slot = area.width() / shown;
    QList<QPointF> cumulative;
    int sum = 0;
    for (int n = 0; n < shown; ++n) {
        const ReasonCount& reason = figures.reasons.at(n);
        const qreal x = area.left() + n * slot;
        const qreal height = area.height() * reason.count / top;
        canvas.fillRect(QRectF(x + slot * 0.15, area.bottom() - height, slot * 0.7, height), failColour);
        canvas.drawText(QRectF(x, area.bottom() - height - 16, slot, 14), QString::number(reason.count), Qt::AlignHCenter | Qt::AlignBottom,
                        textColour, smallText);
        // Every second code a line lower, so that long neighbours do not meet.
        canvas.drawText(QRectF(x - slot / 2, area.bottom() + 2 + (n % 2) * 14, slot * 2, 14), reasonShortLabel(reason),
                        Qt::AlignHCenter | Qt::AlignTop, textColour, smallText);
        sum += reason.count;
        // The running share up to and including this bar: counts of 6, 3 and 1 give points at 60%,
        // 90% and 100%.
        cumulative << QPointF(x + slot / 2, area.bottom() - area.height() * sum / failures);
    }
    canvas.drawPolyline(cumulative, lineColour, 2);
}

void drawUnitsPerLane(ChartCanvas& canvas, const RecordFigures& figures)
{
    if (figures.lanes.isEmpty())
        return drawEmpty(canvas);
    const QSize& size = chartSize();
    // Bars lie sideways here, so this chart has its own area: 170 on the left for lane names, 90
    // on the right for figures, 460 between.
    const QRectF area(170, 8, size.width() - 170 - 90, size.height() - 16);
    // Lanes past the twelfth are left out, and the scale below considers only those drawn.
    const int shown = int(qMin<qsizetype>(figures.lanes.size(), 12));
    int largest = 0;
    for (int n = 0; n < shown; ++n)
        largest = qMax(largest, figures.lanes.at(n).units);
    const int top = ReportCharts::countAxisTop(largest);
    const qreal slot = area.height() / shown;
    for (int n = 0; n < shown; ++n) {
        const LaneFigures& lane = figures.lanes.at(n);
        const qreal y = area.top() + n * slot;
        const qreal passedWidth = area.width() * lane.passed / top;
        const qreal failedWidth = area.width() * (lane.units - lane.passed) / top;
        // Capped so that a few lanes do not turn into thick blocks: two lanes have slots of 122,
        // yet the bars stay 24 high and centred.
        const qreal height = qMin<qreal>(slot * 0.7, 24);
        const qreal barTop = y + (slot - height) / 2;
        canvas.drawText(QRectF(0, y, area.left() - 8, slot), laneLabel(lane), Qt::AlignRight | Qt::AlignVCenter, textColour,
                        smallText);
        canvas.fillRect(QRectF(area.left(), barTop, passedWidth, height), passColour);
        canvas.fillRect(QRectF(area.left() + passedWidth, barTop, failedWidth, height), failColour);
        // 7 passed of 8 reads "8 · 87.5%". A lane without units shows a bare 0, as it has no share
        // to divide out.
        const QString figure = lane.units > 0
            ? QStringLiteral("%1 · %2%").arg(lane.units).arg(100.0 * lane.passed / lane.units, 0, 'f', 1)
            : QStringLiteral("0");
        canvas.drawText(QRectF(area.left() + passedWidth + failedWidth + 6, y, 90, slot), figure, Qt::AlignLeft | Qt::AlignVCenter,
                        textColour, smallText);
    }
    // Drawn last so that the bars do not cover it.
    canvas.drawLine(QPointF(area.left(), area.top()), QPointF(area.left(), area.bottom()), axisColour, 1);
}

} // namespace ReportCharts
