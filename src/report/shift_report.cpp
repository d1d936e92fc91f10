/*
 * Makes a shift report from stored records and renders it as one HTML page or as a PDF.
 * readShiftReport collects the figures with the filter and the time; shiftReportBytes then picks
 * the form. Both forms share reportHtml: for a browser the charts stand in the page as SVG, for
 * the PDF the page names pictures that shiftReportDocument has drawn and given to the
 * QTextDocument beforehand. The same drawing functions serve both through a ChartCanvas, so a
 * change to a chart or table shows in both.
 */
#include "shift_report.h"

#include "painter_canvas.h"
#include "records/records_reader.h"
#include "report_charts.h"
#include "svg_canvas.h"
#include "text/chinese_font_families.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <functional>

namespace {

using ChartDrawing = std::function<void(ChartCanvas&, const RecordFigures&)>;

struct ReportChart {
    // Also the picture's address, chart:NAME, in chartHtml and shiftReportDocument; both take it
    // from here, and without a match the page would show no picture.
    const char* name;
    ChartDrawing draw;
};

// reportHtml picks the charts by position, 0 for units, 1 for reasons, 2 for lanes, so another
// order here would put charts under the wrong headings.
const QList<ReportChart>& reportCharts()
{
    static const QList<ReportChart> charts{
        {"units", ReportCharts::drawUnitsOverTime},
        {"reasons", ReportCharts::drawReasonsPareto},
        {"lanes", ReportCharts::drawUnitsPerLane},
    };
    return charts;
}

QString timeText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString rangeText(const RecordFilter& filter)
{
    const QString from = filter.from ? timeText(*filter.from) : QCoreApplication::translate("ShiftReport", "最早的记录");
    const QString to = filter.to ? timeText(*filter.to) : QCoreApplication::translate("ShiftReport", "现在");
    return QStringLiteral("%1 – %2").arg(from, to);
}

// Takes a fraction, not a percentage: 0.985 gives 98.5%. An unset share gives a dash, which keeps
// "nothing to divide by" apart from 0.0%.
QString percent(std::optional<double> share)
{
    return share ? QStringLiteral("%1%").arg(*share * 100, 0, 'f', 1) : QStringLiteral("—");
}

// Escapes its text, so callers hand in plain text; text escaped beforehand would be escaped twice.
// The class n is what the style sheet aligns to the right.
QString cell(const QString& text, bool number = false)
{
    return number ? QStringLiteral("<td class=\"n\">%1</td>").arg(text.toHtmlEscaped())
                  : QStringLiteral("<td>%1</td>").arg(text.toHtmlEscaped());
}

QString headerRow(const QStringList& names)
{
    QString row = QStringLiteral("<tr>");
    for (const QString& name : names)
        row += QStringLiteral("<th>%1</th>").arg(name.toHtmlEscaped());
    return row + QStringLiteral("</tr>\n");
}

// Around the page's text, in the HTML and in the PDF.
constexpr int bodyMargin = 24;

// The families as CSS names them: the Simplified Chinese ones first, so
// that a browser draws no Japanese shapes for Chinese text.
QString cssFontFamilies()
{
    // Quoted, since family names may hold spaces; the generic sans-serif closes the list for a
    // machine that has none of them.
    QStringList names;
    for (const QString& family : simplifiedChineseFamilies())
        names << QLatin1Char('\'') + family + QLatin1Char('\'');
    return names.join(QLatin1Char(',')) + QStringLiteral(",sans-serif");
}

// With svg the chart itself; else a picture of the width given (the page's
// at most) that the document supplies.
QString chartHtml(const ReportChart& chart, const RecordFigures& figures, bool svg, int pictureWidth)
{
    const QSize& size = ReportCharts::chartSize();
    // The height follows the width to keep the chart's shape: a chart of 900 by 300 shown 600 wide
    // is 200 high. pictureWidth counts for this form alone; the SVG keeps the chart's own size.
    if (!svg)
        return QStringLiteral("<p><img src=\"chart:%1\" width=\"%2\" height=\"%3\"></p>\n")
            .arg(QLatin1String(chart.name))
            .arg(pictureWidth)
            .arg(qRound(qreal(size.height()) * pictureWidth / size.width()));
    SvgCanvas canvas(size, cssFontFamilies());
    chart.draw(canvas, figures);
    return QStringLiteral("<div class=\"chart\">%1</div>\n").arg(canvas.svg());
}

// Lists the conditions that are set, or gives an empty text, upon which reportHtml leaves the row
// out. The times are not among them, as rangeText shows them in a row of their own.
QString filterText(const RecordFilter& filter)
{
    QStringList parts;
    if (!filter.station.isEmpty())
        parts << QCoreApplication::translate("ShiftReport", "工位 %1").arg(filter.station);
    if (filter.lane)
        parts << QCoreApplication::translate("ShiftReport", "通道 %1").arg(*filter.lane);
    if (filter.result)
        parts << QCoreApplication::translate("ShiftReport", "结果 %1").arg(resultCode(*filter.result));
    if (filter.address)
        parts << QCoreApplication::translate("ShiftReport", "地址 %1").arg(*filter.address);
    if (!filter.fileName.isEmpty())
        parts << QCoreApplication::translate("ShiftReport", "文件 %1").arg(filter.fileName);
    return parts.join(QStringLiteral("，"));
}

} // namespace

namespace {

// Builds the page from top to bottom: the head, the selection, the totals, then a section with
// chart and table for time, reasons and lanes, and last the files used. The markup must suit a
// browser and QTextDocument alike, and the latter knows just a part of CSS.
QString reportHtml(const ShiftReport& report, bool svgCharts, int pictureWidth)
{
    const RecordFigures& f = report.figures;
    QString html;
    // The language tells a browser which shapes Chinese characters take.
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\"><title>%2</title>\n")
                .arg(QCoreApplication::translate("ShiftReport", "zh-CN", "the report's language as HTML names it"),
                     QCoreApplication::translate("ShiftReport", "班次报告").toHtmlEscaped());
    html += QStringLiteral("<style>body{font-family:%1;margin:%2px;color:#222}").arg(cssFontFamilies()).arg(bodyMargin);
    html += QStringLiteral("table{border-collapse:collapse;margin:8px 0 16px}"
                           "td,th{border:1px solid #bbb;padding:3px 8px;text-align:left}"
                           "td.n{text-align:right}th{background:#eee}h2{margin-top:24px}</style>\n</head><body>\n");
    html += QStringLiteral("<h1>%1</h1>\n").arg(QCoreApplication::translate("ShiftReport", "班次报告").toHtmlEscaped());
    html += QStringLiteral("<table>\n");
    html += QStringLiteral("<tr><th>%1</th>%2</tr>\n").arg(QCoreApplication::translate("ShiftReport", "时间范围").toHtmlEscaped(), cell(rangeText(report.filter)));
    const QString selection = filterText(report.filter);
    if (!selection.isEmpty())
        html += QStringLiteral("<tr><th>%1</th>%2</tr>\n").arg(QCoreApplication::translate("ShiftReport", "筛选").toHtmlEscaped(), cell(selection));
    html += QStringLiteral("<tr><th>%1</th>%2</tr>\n").arg(QCoreApplication::translate("ShiftReport", "记录").toHtmlEscaped(), cell(report.location));
    html += QStringLiteral("<tr><th>%1</th>%2</tr>\n").arg(QCoreApplication::translate("ShiftReport", "生成时间").toHtmlEscaped(), cell(timeText(report.made)));
    html += QStringLiteral("</table>\n");

    html += QStringLiteral("<h2>%1</h2>\n<table>\n").arg(QCoreApplication::translate("ShiftReport", "数量").toHtmlEscaped());
    html += headerRow({QCoreApplication::translate("ShiftReport", "模块"), QCoreApplication::translate("ShiftReport", "合格"), QCoreApplication::translate("ShiftReport", "不合格"), QCoreApplication::translate("ShiftReport", "合格率"), QCoreApplication::translate("ShiftReport", "每小时模块数"), QCoreApplication::translate("ShiftReport", "进行中")});
    const std::optional<double> perHour = f.unitsPerHour();
    html += QStringLiteral("<tr>%1%2%3%4%5%6</tr>\n</table>\n")
                .arg(cell(QString::number(f.units()), true), cell(QString::number(f.passed), true),
                     cell(QString::number(f.failed), true), cell(percent(f.yield()), true),
                     cell(perHour ? QString::number(*perHour, 'f', 1) : QStringLiteral("—"), true),
                     cell(QString::number(f.started), true));

    // Buckets shorter than a day, 86400 seconds, get hour headings and times; the others get
    // dates. Heading, first column and time format hang on this one flag so that they agree.
    const bool hours = f.bucketSeconds < 24 * 3600;
    html += QStringLiteral("<h2>%1</h2>\n").arg((hours ? QCoreApplication::translate("ShiftReport", "每小时的模块数与合格率") : QCoreApplication::translate("ShiftReport", "每天的模块数与合格率")).toHtmlEscaped());
    html += chartHtml(reportCharts().at(0), f, svgCharts, pictureWidth);
    html += QStringLiteral("<table>\n") + headerRow({hours ? QCoreApplication::translate("ShiftReport", "小时") : QCoreApplication::translate("ShiftReport", "日期"), QCoreApplication::translate("ShiftReport", "模块"), QCoreApplication::translate("ShiftReport", "合格"), QCoreApplication::translate("ShiftReport", "合格率")});
    for (const FigureBucket& bucket : f.buckets) {
        // The cast keeps the fraction: 47 passed of 50 units give 0.94 and so 94.0%, where whole
        // numbers would give 0. A bucket without units gets a dash and no division by zero.
        html += QStringLiteral("<tr>%1%2%3%4</tr>\n")
                    .arg(cell(bucket.start.toLocalTime().toString(hours ? QStringLiteral("yyyy-MM-dd HH:00") : QStringLiteral("yyyy-MM-dd"))),
                         cell(QString::number(bucket.units), true), cell(QString::number(bucket.passed), true),
                         cell(percent(bucket.units ? std::optional<double>(double(bucket.passed) / bucket.units) : std::nullopt), true));
    }
    html += QStringLiteral("</table>\n");

    html += QStringLiteral("<h2>%1</h2>\n").arg(QCoreApplication::translate("ShiftReport", "不合格原因").toHtmlEscaped());
    html += chartHtml(reportCharts().at(1), f, svgCharts, pictureWidth);
    html += QStringLiteral("<table>\n") + headerRow({QCoreApplication::translate("ShiftReport", "原因"), QCoreApplication::translate("ShiftReport", "代码"), QCoreApplication::translate("ShiftReport", "次数"), QCoreApplication::translate("ShiftReport", "占不合格")});
    for (const ReasonCount& reason : f.reasons) {
        // The share is of the failed units, not of the reasons counted: a reason met 3 times among
        // 12 failed units gives 25.0%.
        html += QStringLiteral("<tr>%1%2%3%4</tr>\n")
                    .arg(cell(ReportCharts::reasonLabel(reason)), cell(reason.code), cell(QString::number(reason.count), true),
                         cell(percent(f.failed ? std::optional<double>(double(reason.count) / f.failed) : std::nullopt), true));
    }
    html += QStringLiteral("</table>\n");

    html += QStringLiteral("<h2>%1</h2>\n").arg(QCoreApplication::translate("ShiftReport", "工位与通道").toHtmlEscaped());
    html += chartHtml(reportCharts().at(2), f, svgCharts, pictureWidth);
    html += QStringLiteral("<table>\n") + headerRow({QCoreApplication::translate("ShiftReport", "工位"), QCoreApplication::translate("ShiftReport", "通道"), QCoreApplication::translate("ShiftReport", "模块"), QCoreApplication::translate("ShiftReport", "合格"), QCoreApplication::translate("ShiftReport", "合格率")});
    for (const LaneFigures& lane : f.lanes) {
        // The cells go in with one arg() call, which fills the places in a single pass. Chained
        // calls would also replace a %2 that stands in a station's name.
        html += QStringLiteral("<tr>%1%2%3%4%5</tr>\n")
                    .arg(cell(lane.station), cell(QString::number(lane.lane), true), cell(QString::number(lane.units), true),
                         cell(QString::number(lane.passed), true),
                         cell(percent(lane.units ? std::optional<double>(double(lane.passed) / lane.units) : std::nullopt), true));
    }
    html += QStringLiteral("</table>\n");

    html += QStringLiteral("<h2>%1</h2>\n<table>\n").arg(QCoreApplication::translate("ShiftReport", "模块配置文件").toHtmlEscaped());
    html += headerRow({QCoreApplication::translate("ShiftReport", "文件"), QCoreApplication::translate("ShiftReport", "SHA-256（前 12 位）"), QCoreApplication::translate("ShiftReport", "模块")});
    for (const FileUse& file : f.files)
        html += QStringLiteral("<tr>%1%2%3</tr>\n").arg(cell(file.name), cell(file.hash), cell(QString::number(file.units), true));
    html += QStringLiteral("</table>\n</body></html>\n");
    return html;
}

// The font of the windows: Chinese in a Simplified Chinese face, never the
// Kai (brush) or Japanese one the system may fall back to.
QFont reportFont()
{
    QFont font = QGuiApplication::font();
    // Qt takes a character the first family lacks from the next in the list, so the application's
    // face comes first and Chinese it lacks is looked for in the Simplified Chinese ones.
    font.setFamilies(QStringList{font.family()} + simplifiedChineseFamilies());
    return font;
}

// A heading at a page's foot goes over to the page of what it heads.
void keepHeadingsWithWhatFollows(QTextDocument& document)
{
    // Page numbers below come from dividing by this height, so the page size must be set before
    // the call.
    const qreal pageHeight = document.pageSize().height();
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlock next = block.next();
        if (block.blockFormat().headingLevel() == 0 || !next.isValid())
            continue;
        layout->documentSize(); // laid out to the end, after any page break set before
        const QRectF heading = layout->blockBoundingRect(block);
        const QRectF following = layout->blockBoundingRect(next);
        const QTextLayout* lines = next.layout();
        // The first line is measured rather than the whole block, since a long paragraph may well
        // run over to the next page. A block without lines counts by its top.
        const qreal followingFirstLine =
            following.top() + (lines && lines->lineCount() > 0 ? lines->lineAt(0).rect().bottom() : 0);
        // With pages 1000 high, a heading at 960 and a first line ending at 1020 are on pages 0
        // and 1, so the heading gets a break; if the line ends at 990, both are on page 0 and
        // stay.
        if (qFloor(heading.top() / pageHeight) == qFloor(followingFirstLine / pageHeight))
            continue;
        // setBlockFormat replaces the whole format, so the change starts from the present one; a
        // fresh one would lose the heading level and margins.
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
}

} // namespace

QString shiftReportHtml(const ShiftReport& report, bool svgCharts)
{
    return reportHtml(report, svgCharts, ReportCharts::chartSize().width());
}

// The order counts: pictures go in before the HTML that names them, and the page size before the
// headings are checked. A page 680 wide with a document margin of 4 leaves 680 - 2 * (4 + 24) =
// 624 for a chart; a narrower chart keeps its width.
std::unique_ptr<QTextDocument> shiftReportDocument(const ShiftReport& report, const QSizeF& pageSize)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(reportFont());
    // The charts as wide as the page allows, never wider.
    const int pictureWidth = qMin(ReportCharts::chartSize().width(),
                                  qFloor(pageSize.width() - 2 * (document->documentMargin() + bodyMargin)));
    constexpr int scale = 2; // sharp on paper
    for (const ReportChart& chart : reportCharts()) {
        // Twice the pixels each way, while painter.scale lets the charts draw in their usual
        // coordinates. The page sets the shown size, so the extra pixels turn into finer detail.
        QImage picture(ReportCharts::chartSize() * scale, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, which would show wherever a chart draws nothing.
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(reportFont());
        painter.scale(scale, scale);
        PainterCanvas canvas(painter);
        chart.draw(canvas, report.figures);
        painter.end();
        document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart:%1").arg(QLatin1String(chart.name))),
                              picture);
    }
    // Passes false because QTextDocument draws no inline SVG; it looks the pictures up among the
    // resources added above.
    document->setHtml(reportHtml(report, false, pictureWidth));
    document->setPageSize(pageSize);
    keepHeadingsWithWhatFollows(*document);
    return document;
}

namespace {

// The PDF: the same page laid out by QTextDocument for the writer's page,
// the charts drawn with QPainter into pictures the page takes in.
QByteArray pdfOf(const ShiftReport& report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QCoreApplication::translate("ShiftReport", "班次报告"));
    writer.setCreator(QStringLiteral("carrier-station"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The page size in pixels below is worked out with this: A4 less two margins of 15 mm is 180
    // mm wide, at 96 dots per inch about 680 pixels.
    writer.setResolution(96);
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    const std::unique_ptr<QTextDocument> document =
        shiftReportDocument(report, writer.pageLayout().paintRectPixels(writer.resolution()).size());
    // With a page size set, print() keeps the document's own pages, so the breaks put before
    // headings hold. Its painter ends inside the call, which completes the PDF in bytes before
    // they are returned.
    document->print(&writer);
    return bytes;
}

} // namespace

bool writeShiftReport(const ShiftReport& report, const QString& path, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // The suffix is judged before any drawing, so a wrong name costs no work and leaves no file.
    const std::optional<ShiftReportFormat> format = shiftReportFormatOf(path);
    if (!format)
        return fail(QCoreApplication::translate("ShiftReport", "报告文件 %1 须以 .pdf 或 .html 结尾").arg(shown));
    return saveShiftReport(shiftReportBytes(report, *format), path, error);
}

QByteArray shiftReportBytes(const ShiftReport& report, ShiftReportFormat format)
{
    return format == ShiftReportFormat::Pdf ? pdfOf(report) : shiftReportHtml(report, true).toUtf8();
}

std::optional<ShiftReport> readShiftReport(RecordsReader& reader, const RecordFilter& filter, QString* error)
{
    const std::optional<RecordFigures> figures = reader.figures(filter, error);
    // No report at all rather than one with empty figures, which would look like a shift without
    // units; the reason is left to what the reader put in error.
    if (!figures)
        return std::nullopt;
    ShiftReport report;
    report.location = shownRecordsLocation(reader.location());
    report.filter = filter;
    report.made = QDateTime::currentDateTime();
    report.figures = *figures;
    return report;
}
