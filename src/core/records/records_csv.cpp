/*
 * Builds the whole CSV text in memory before handing it to saveWholeFile; heading and rows both
 * put the id before the shared columns, so recordColumnNames() and recordColumnValues() must keep
 * the same order.
 */
#include "records/records_csv.h"

#include "ini/whole_file.h"
#include "records/record_columns.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace {

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair goes on, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray csvLine(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted << csvField(field);
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

} // namespace

QByteArray recordsCsv(const QList<StationRecord>& records)
{
    QByteArray csv("\xEF\xBB\xBF");
    csv += csvLine(QStringList{QStringLiteral("id")} + recordColumnNames());
    for (const StationRecord& record : records) {
        QStringList fields{QString::number(record.id)};
        // A record without an address leaves its field empty, while address 0 is written as 0.
        for (const QVariant& value : recordColumnValues(record))
            fields << (value.isNull() ? QString() : value.toString());
        csv += csvLine(fields);
    }
    return csv;
}

bool writeRecordsCsv(const QList<StationRecord>& records, const QString& path, QString* error)
{
    // Kept locally because error may be null.
    QString reason;
    if (saveWholeFile(path, recordsCsv(records), &reason))
        return true;
    if (error)
        *error = QCoreApplication::translate("RecordsCsv", "无法写入 CSV 文件 %1：%2")
                     .arg(QDir::toNativeSeparators(path), reason);
    return false;
}
