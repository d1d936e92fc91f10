#include "records_query.h"

#include "cli_output.h"
#include "station/records_csv.h"
#include "station_lines.h"
#include "text_table.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

template <typename Number>
QString optionalText(const std::optional<Number>& value)
{
    return value ? QString::number(*value) : QString();
}

QString recordsTable(const QList<StationRecord>& records)
{
    TextTable table;
    table.addRow({QStringLiteral("id"), QStringLiteral("time"), QStringLiteral("station"), QStringLiteral("lane"),
                  QStringLiteral("port"), QStringLiteral("address"), QStringLiteral("result"), QStringLiteral("reason"),
                  QStringLiteral("hardware"), QStringLiteral("software"), QStringLiteral("file"), QStringLiteral("hash"),
                  QStringLiteral("ms")});
    for (const StationRecord& r : records) {
        // Texts from the store are shown, never obeyed: no stored text can forge a line.
        table.addRow({QString::number(r.id), r.time.toLocalTime().toString(Qt::ISODate), printableText(r.station),
                      QString::number(r.lane), printableText(r.port), optionalText(r.address), resultCode(r.result),
                      r.reason == StationReason::None ? QString() : reasonCode(r.reason), optionalText(r.hardwareNumber),
                      optionalText(r.softwareVersion), printableText(r.fileName), printableText(r.fileHash),
                      QString::number(r.durationMs)});
    }
    return table.text();
}

} // namespace

int queryRecords(const RecordsRequest& request, bool json)
{
    // A query never creates a records file: no file means no records yet.
    const QString file = request.location.isEmpty() ? defaultRecordsPath() : request.location;
    if (!isPostgresLocation(file) && !QFile::exists(file))
        return reportFailure(ExitCode::Records, QStringLiteral("no records at %1 yet (give --records for others)").arg(file),
                             json);
    std::unique_ptr<RecordStore> store = createRecordStore(request.location, QStringLiteral("records-query"));
    QString error;
    if (!store->open(&error))
        return reportFailure(ExitCode::Records, error, json);
    const QList<StationRecord> records = store->records(request.query, &error);
    if (!error.isEmpty())
        return reportFailure(ExitCode::Records, error, json);

    if (request.csv == QLatin1String("-")) {
        printTo(stdout, recordsCsv(records));
    } else if (!request.csv.isEmpty()) {
        if (!writeRecordsCsv(records, request.csv, &error))
            return reportFailure(ExitCode::File, error, json);
        if (json) {
            QJsonObject o;
            o[QStringLiteral("event")] = QStringLiteral("export");
            o[QStringLiteral("file")] = request.csv;
            o[QStringLiteral("records")] = records.size();
            printTo(stdout, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        } else {
            printTo(stdout, QStringLiteral("%1 records written to %2\n").arg(records.size()).arg(request.csv).toUtf8());
        }
    } else if (json) {
        for (const StationRecord& record : records)
            printTo(stdout, unitLine(record, true));
    } else {
        printTo(stdout, (recordsTable(records) + QStringLiteral("%1 records\n").arg(records.size())).toUtf8());
    }
    return int(ExitCode::Done);
}
