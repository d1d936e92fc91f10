/*
 * Looks up stored records and puts them out in one of several forms. queryRecords() hands a report
 * request on at once; otherwise it opens the store for reading, has selectedRecords() pick the
 * records, and then writes CSV, JSON lines or a text table. A CSV target wins over JSON, which
 * then shapes at most the messages. Opening and selecting share one error text, and an empty one
 * after selecting means success.
 */
#include "records_query.h"

#include "cli_output.h"
#include "records/records_csv.h"
#include "records_report.h"
#include "station_lines.h"
#include "text_table.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QSet>

#include <cerrno>
#include <cstring>

namespace {

// Keeps a missing value apart from zero: no value gives an empty cell, 0 gives "0".
template <typename Number>
QString optionalText(const std::optional<Number>& value)
{
    return value ? QString::number(*value) : QString();
}

QString recordsTable(const QList<StationRecord>& records)
{
    // The space only where one was named: most stores have just their own.
    bool named = false;
    for (const StationRecord& r : records)
        named = named || !r.addressSpace.isEmpty();
    TextTable table;
    QStringList header{QStringLiteral("id"), QStringLiteral("time"), QStringLiteral("station"), QStringLiteral("lane"),
                       QStringLiteral("port"), QStringLiteral("address"), QStringLiteral("result"), QStringLiteral("reason"),
                       QStringLiteral("hardware"), QStringLiteral("software"), QStringLiteral("file"), QStringLiteral("hash"),
                       QStringLiteral("ms")};
    // Index 5 lies between port and address. The rows below insert at the same index under the
    // same condition, so headings and cells stay in step.
    if (named)
        header.insert(5, QStringLiteral("space"));
    table.addRow(header);
    for (const StationRecord& r : records) {
        // Texts from the store are shown, never obeyed: no stored text can forge a line.
        QStringList row{QString::number(r.id), r.time.toLocalTime().toString(Qt::ISODate), printableText(r.station),
                        QString::number(r.lane), printableText(r.port), optionalText(r.address), resultCode(r.result),
                        r.reason == StationReason::None ? QString() : reasonCode(r.reason), optionalText(r.hardwareNumber),
                        optionalText(r.softwareVersion), printableText(r.fileName), printableText(r.fileHash),
                        QString::number(r.durationMs)};
        if (named)
            row.insert(5, printableText(r.addressSpace));
        table.addRow(row);
    }
    return table.text();
}

// How many addresses (per space) the attempts share.
int reusedAddressCount(const QList<StationRecord>& records)
{
    // The space belongs to the key: address 7 twice in space A and twice in space B counts as 2,
    // not 1 or 4. Attempts without an address are not counted.
    QSet<QPair<QString, quint16>> addresses;
    for (const StationRecord& r : records) {
        if (r.address)
            addresses.insert({r.addressSpace, *r.address});
    }
    return int(addresses.size());
}

// The records asked for: those the query selects, or the reused addresses'.
QList<StationRecord> selectedRecords(RecordStore& store, const RecordsRequest& request, QString* error)
{
    if (!request.duplicates)
        return store.records(request.query, error);
    // Reuse is judged without the query, which is applied afterwards. An address used on Monday
    // and again on Friday thus still shows its Friday attempt when the query asks for Friday
    // alone; filtering first would have hidden the reuse.
    QList<StationRecord> reused = store.reusedAddresses(error);
    const RecordQuery& query = request.query;
    QList<StationRecord> kept;
    for (const StationRecord& r : reused) {
        // The start is included and the end is not: from 08:00 to 16:00 keeps a record of 08:00
        // and drops one of 16:00, so adjoining periods share none. A record without an address
        // fails a query that names one.
        if ((query.address && r.address != query.address) || (query.addressSpace && r.addressSpace != *query.addressSpace)
            || (!query.station.isEmpty() && r.station != query.station) || (query.from && r.time < *query.from)
            || (query.to && r.time >= *query.to))
            continue;
        kept << r;
    }
    return kept;
}

} // namespace

int queryRecords(const RecordsRequest& request, bool json)
{
    // A report request ends here: csv and duplicates play no part in it.
    if (!request.report.isEmpty())
        return writeRecordsReport(request, json);
    // Looking never writes: no file, an empty one or an empty database
    // holds no records, and is left as it was.
    std::unique_ptr<RecordStore> store = createRecordStore(request.location, QStringLiteral("records-query"));
    QString error;
    if (!store->openForReading(&error))
        return reportFailure(ExitCode::Records, error, json);
    const QList<StationRecord> records = selectedRecords(*store, request, &error);
    // The text is what tells a failure, because an empty list is also a valid answer.
    if (!error.isEmpty())
        return reportFailure(ExitCode::Records, error, json);

    if (request.csv == QLatin1String("-")) {
        // An export like the file's: a full disk behind the redirection is said.
        if (!printTo(stdout, recordsCsv(records)))
            return reportFailure(ExitCode::File,
                                 QStringLiteral("cannot write the CSV to standard output: %1")
                                     .arg(QString::fromLocal8Bit(std::strerror(errno))),
                                 false);
    } else if (!request.csv.isEmpty()) {
        if (!writeRecordsCsv(records, request.csv, &error))
            return reportFailure(ExitCode::File, error, json);
        // The CSV went to the file, so standard output is free for a note on it.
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
        // The summary follows the units and is written even if there are none, so a script can
        // tell zero addresses from output that was cut short.
        if (request.duplicates) {
            QJsonObject o;
            o[QStringLiteral("event")] = QStringLiteral("duplicates");
            o[QStringLiteral("addresses")] = reusedAddressCount(records);
            o[QStringLiteral("records")] = records.size();
            printTo(stdout, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        }
    } else if (request.duplicates) {
        const int count = reusedAddressCount(records);
        printTo(stdout, (count == 0 ? QStringLiteral("no address went into more than one unit\n")
                                    : recordsTable(records)
                                          + QStringLiteral("%1 address(es) went into more than one unit (%2 records)\n")
                                                .arg(count)
                                                .arg(records.size()))
                            .toUtf8());
    } else {
        printTo(stdout, (recordsTable(records) + QStringLiteral("%1 records\n").arg(records.size())).toUtf8());
    }
    return int(ExitCode::Done);
}
