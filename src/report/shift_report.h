#pragma once

#include "records/record_figures.h"
#include "records/record_filter.h"
#include "report_file.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

class QTextDocument;
class RecordsReader;

// A shift report: the figures of a time range of one records store.
struct ShiftReport {
    QString location;   // as the person reads it
    RecordFilter filter;
    QDateTime made;
    RecordFigures figures;
};

// The report as one HTML page. With svgCharts the charts are inline SVG (it
// opens in any browser); else <img src="chart:units|reasons|lanes"> for a
// document that supplies the pictures (the PDF).
QString shiftReportHtml(const ShiftReport& report, bool svgCharts);

// The report laid out on pages of pageSize (the PDF's, without its
// margins): the charts no wider than a page, each heading on the page of
// what it heads. Needs a QGuiApplication (fonts).
std::unique_ptr<QTextDocument> shiftReportDocument(const ShiftReport& report, const QSizeF& pageSize);

// Writes FILE.html or FILE.pdf (by its suffix, in one step); false with the
// reason when the suffix is neither or the file cannot be written. The PDF
// needs a QGuiApplication (fonts); the HTML does not.
bool writeShiftReport(const ShiftReport& report, const QString& path, QString* error);
// The document's bytes, as writeShiftReport saves them.
QByteArray shiftReportBytes(const ShiftReport& report, ShiftReportFormat format);

// The report of what the filter selects in the reader's store.
std::optional<ShiftReport> readShiftReport(RecordsReader& reader, const RecordFilter& filter, QString* error);
