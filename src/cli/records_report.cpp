#include "records_report.h"

#include "cli_output.h"
#include "records/records_reader.h"
#include "shift_report.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>

int writeRecordsReport(const RecordsRequest& request, bool json)
{
    RecordFilter filter;
    filter.from = request.query.from;
    filter.to = request.query.to;
    filter.station = request.query.station;
    filter.address = request.query.address;
    RecordsReader reader(request.location, QStringLiteral("records-report"));
    QString error;
    if (!reader.open(&error))
        return reportFailure(ExitCode::Records, error, json);
    const std::optional<ShiftReport> report = readShiftReport(reader, filter, &error);
    if (!report)
        return reportFailure(ExitCode::Records, error, json);
    if (!writeShiftReport(*report, request.report, &error))
        return reportFailure(ExitCode::File, error, json);
    if (json) {
        QJsonObject o;
        o[QStringLiteral("event")] = QStringLiteral("report");
        o[QStringLiteral("file")] = request.report;
        o[QStringLiteral("units")] = report->figures.units();
        o[QStringLiteral("passed")] = report->figures.passed;
        o[QStringLiteral("failed")] = report->figures.failed;
        printTo(stdout, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    } else {
        printTo(stdout, QStringLiteral("report of %1 units written to %2\n")
                            .arg(report->figures.units())
                            .arg(QDir::toNativeSeparators(request.report))
                            .toUtf8());
    }
    return int(ExitCode::Done);
}

bool argumentsAskForReport(int argc, char* argv[])
{
    for (int n = 1; n < argc; ++n) {
        if (std::strcmp(argv[n], "--report") == 0 || std::strncmp(argv[n], "--report=", 9) == 0)
            return true;
    }
    return false;
}
