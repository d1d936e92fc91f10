#pragma once

#include "records/record_filter.h"
#include "report_file.h"

#include <QByteArray>
#include <QString>
#include <optional>

// carrier-cli's shift report is drawn by a program of its own,
// carrier-report (Qt Gui), so that carrier-cli starts without Qt Gui. It
// lies beside carrier-cli (on Linux installed in libexec) and is started
// with reportProgramArgument alone: carrier-cli writes one request on its
// standard input and closes it; carrier-report answers on its standard
// output with one line of JSON, then the document's bytes. carrier-cli
// saves the document itself. Both sides speak through these functions only.

inline constexpr char reportProgramName[] = "carrier-report";
inline constexpr char reportProgramArgument[] = "--carrier-cli-request";

struct ShiftReportRequest {
    QString location; // the records as carrier-cli was given them; empty: the default
    RecordFilter filter;
    ShiftReportFormat format = ShiftReportFormat::Html;
    QString language = QStringLiteral("en"); // "en" or "zh"
};

struct ShiftReportAnswer {
    enum class Problem {
        None,
        Records, // the records cannot be opened or read
        Report,  // the report could not be made
    };
    Problem problem = Problem::None;
    QString error; // in the person's words, with Records and Report
    int units = 0;
    int passed = 0;
    int failed = 0;
    QByteArray document;
};

QByteArray encodeShiftReportRequest(const ShiftReportRequest& request);
// Nothing, with the reason, for anything but a whole request of this version.
std::optional<ShiftReportRequest> decodeShiftReportRequest(const QByteArray& bytes, QString* error);

QByteArray encodeShiftReportAnswer(const ShiftReportAnswer& answer);
// Nothing, with the reason, for anything but a whole answer of this
// version: a document cut short is never taken for a report.
std::optional<ShiftReportAnswer> decodeShiftReportAnswer(const QByteArray& bytes, QString* error);
