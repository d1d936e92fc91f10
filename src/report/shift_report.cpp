#include "shift_report.h"

#include "painter_canvas.h"
#include "records/records_reader.h"
#include "report_charts.h"
#include "svg_canvas.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <functional>

namespace {

using ChartDrawing = std::function<void(ChartCanvas&, const RecordFigures&)>;

struct ReportChart {
    const char* name;
    ChartDrawing draw;
};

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

QString percent(std::optional<double> share)
{
    return share ? QStringLiteral("%1%").arg(*share * 100, 0, 'f', 1) : QStringLiteral("—");
}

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

QString chartHtml(const ReportChart& chart, const RecordFigures& figures, bool svg)
{
    if (!svg)
        return QStringLiteral("<p><img src=\"chart:%1\" width=\"%2\" height=\"%3\"></p>\n")
            .arg(QLatin1String(chart.name))
            .arg(ReportCharts::chartSize().width())
            .arg(ReportCharts::chartSize().height());
    SvgCanvas canvas(ReportCharts::chartSize());
    chart.draw(canvas, figures);
    return QStringLiteral("<div class=\"chart\">%1</div>\n").arg(canvas.svg());
}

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

QString shiftReportHtml(const ShiftReport& report, bool svgCharts)
{
    const RecordFigures& f = report.figures;
    const QLocale locale;
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n")
                .arg(QCoreApplication::translate("ShiftReport", "班次报告").toHtmlEscaped());
    html += QStringLiteral("<style>body{font-family:sans-serif;margin:24px;color:#222}"
                           "table{border-collapse:collapse;margin:8px 0 16px}"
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

    const bool hours = f.bucketSeconds < 24 * 3600;
    html += QStringLiteral("<h2>%1</h2>\n").arg((hours ? QCoreApplication::translate("ShiftReport", "每小时的模块数与合格率") : QCoreApplication::translate("ShiftReport", "每天的模块数与合格率")).toHtmlEscaped());
    html += chartHtml(reportCharts().at(0), f, svgCharts);
    html += QStringLiteral("<table>\n") + headerRow({hours ? QCoreApplication::translate("ShiftReport", "小时") : QCoreApplication::translate("ShiftReport", "日期"), QCoreApplication::translate("ShiftReport", "模块"), QCoreApplication::translate("ShiftReport", "合格"), QCoreApplication::translate("ShiftReport", "合格率")});
    for (const FigureBucket& bucket : f.buckets) {
        html += QStringLiteral("<tr>%1%2%3%4</tr>\n")
                    .arg(cell(bucket.start.toLocalTime().toString(hours ? QStringLiteral("yyyy-MM-dd HH:00") : QStringLiteral("yyyy-MM-dd"))),
                         cell(QString::number(bucket.units), true), cell(QString::number(bucket.passed), true),
                         cell(percent(bucket.units ? std::optional<double>(double(bucket.passed) / bucket.units) : std::nullopt), true));
    }
    html += QStringLiteral("</table>\n");

    html += QStringLiteral("<h2>%1</h2>\n").arg(QCoreApplication::translate("ShiftReport", "不合格原因").toHtmlEscaped());
    html += chartHtml(reportCharts().at(1), f, svgCharts);
    html += QStringLiteral("<table>\n") + headerRow({QCoreApplication::translate("ShiftReport", "原因"), QCoreApplication::translate("ShiftReport", "代码"), QCoreApplication::translate("ShiftReport", "次数"), QCoreApplication::translate("ShiftReport", "占不合格")});
    for (const ReasonCount& reason : f.reasons) {
        html += QStringLiteral("<tr>%1%2%3%4</tr>\n")
                    .arg(cell(ReportCharts::reasonLabel(reason)), cell(reason.code), cell(QString::number(reason.count), true),
                         cell(percent(f.failed ? std::optional<double>(double(reason.count) / f.failed) : std::nullopt), true));
    }
    html += QStringLiteral("</table>\n");

    html += QStringLiteral("<h2>%1</h2>\n").arg(QCoreApplication::translate("ShiftReport", "工位与通道").toHtmlEscaped());
    html += chartHtml(reportCharts().at(2), f, svgCharts);
    html += QStringLiteral("<table>\n") + headerRow({QCoreApplication::translate("ShiftReport", "工位"), QCoreApplication::translate("ShiftReport", "通道"), QCoreApplication::translate("ShiftReport", "模块"), QCoreApplication::translate("ShiftReport", "合格"), QCoreApplication::translate("ShiftReport", "合格率")});
    for (const LaneFigures& lane : f.lanes) {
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

namespace {

// The PDF: the same page laid out by QTextDocument, the charts drawn with
// QPainter into pictures the page takes in.
QByteArray pdfOf(const ShiftReport& report)
{
    QTextDocument document;
    constexpr int scale = 2; // sharp on paper
    for (const ReportChart& chart : reportCharts()) {
        QImage picture(ReportCharts::chartSize() * scale, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        PainterCanvas canvas(painter);
        chart.draw(canvas, report.figures);
        painter.end();
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart:%1").arg(QLatin1String(chart.name))),
                             picture);
    }
    document.setHtml(shiftReportHtml(report, false));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QCoreApplication::translate("ShiftReport", "班次报告"));
    writer.setCreator(QStringLiteral("carrier-station"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    document.print(&writer);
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
    const std::optional<ShiftReportFormat> format = shiftReportFormatOf(path);
    if (!format)
        return fail(QCoreApplication::translate("ShiftReport", "报告文件 %1 须以 .pdf 或 .html 结尾").arg(shown));
    return saveShiftReport(shiftReportDocument(report, *format), path, error);
}

QByteArray shiftReportDocument(const ShiftReport& report, ShiftReportFormat format)
{
    return format == ShiftReportFormat::Pdf ? pdfOf(report) : shiftReportHtml(report, true).toUtf8();
}

std::optional<ShiftReport> readShiftReport(RecordsReader& reader, const RecordFilter& filter, QString* error)
{
    const std::optional<RecordFigures> figures = reader.figures(filter, error);
    if (!figures)
        return std::nullopt;
    ShiftReport report;
    report.location = shownRecordsLocation(reader.location());
    report.filter = filter;
    report.made = QDateTime::currentDateTime();
    report.figures = *figures;
    return report;
}
