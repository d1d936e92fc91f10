/*
 * Maps a StationRecord to the columns of a stored row and back. The names and the values are built
 * separately but in one order, with the parameter columns of moduleParameterRows between the
 * address and the hardware number, so a column added to one list must be added to the other at the
 * same place. Reading goes by column name instead. There recordsOfQuery has damagedRowText check
 * each row before recordOfRow narrows its numbers, so a value out of range ends the read.
 */
#include "records/record_columns.h"

#include <QCoreApplication>
#include <QSqlField>

#include "wire/module_parameters.h"

namespace {

template <typename Number>
QVariant optionalValue(const std::optional<Number>& value)
{
    // A null keeps an absent value apart from a stored 0.
    return value ? QVariant(qlonglong(*value)) : QVariant();
}

// The record's own hardware number or software version, else the one read
// with the parameters.
std::optional<quint8> identity(std::optional<quint8> own, const std::optional<ModuleState>& back,
                               quint8 ModuleState::*field)
{
    // With neither source the result stays empty and is stored as NULL.
    if (own || !back)
        return own;
    return (*back).*field;
}

// Qt SQL binds a null QString as NULL; the column is NOT NULL, '' the store's own space.
QVariant nonNull(const QString& text)
{
    // An empty QLatin1 text gives a string that is empty yet not null; QString() would be null
    // again.
    return text.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(text);
}

} // namespace

const QStringList& recordColumnNames()
{
    // Built once, on the first call, so the reference handed out stays valid for later callers.
    static const QStringList names = [] {
        QStringList columns{
            QStringLiteral("time"),      QStringLiteral("station"),     QStringLiteral("lane"),
            QStringLiteral("port"),      QStringLiteral("device_path"), QStringLiteral("adapter_serial"),
            QStringLiteral("baud_rate"), QStringLiteral("address"),
        };
        columns << parameterColumnNames();
        columns << QStringList{
            QStringLiteral("hardware_number"), QStringLiteral("software_version"), QStringLiteral("configured"),
            QStringLiteral("file_name"),       QStringLiteral("file_hash"),        QStringLiteral("pool"),
            QStringLiteral("result"),          QStringLiteral("reason_code"),      QStringLiteral("reason_text"),
            QStringLiteral("duration_ms"),     QStringLiteral("address_space"),
        };
        return columns;
    }();
    return names;
}

QStringList parameterColumnNames()
{
    QStringList columns;
    for (const ModuleParameterRow& row : moduleParameterRows)
        columns << QLatin1String(row.recordColumn);
    return columns;
}

QString parameterColumnDefinitions(const QString& codeType)
{
    QString definitions;
    for (const ModuleParameterRow& row : moduleParameterRows) {
        const QString type = placeOf(row.field).size == 1 ? codeType : QStringLiteral("INTEGER");
        // Each definition ends with a comma, so the statement must go on with another column after
        // this text.
        definitions += QStringLiteral(" %1 %2,").arg(QLatin1String(row.recordColumn), type);
    }
    return definitions;
}

QVariantList recordColumnValues(const StationRecord& record)
{
    const std::optional<ModuleState>& back = record.readBack;
    QVariantList values{
        recordTimeText(record.time),
        record.station,
        record.lane,
        record.port,
        record.devicePath,
        record.adapterSerial,
        record.baudRate,
        optionalValue(record.address),
    };
    // With nothing read back this still adds one null per parameter, so the values after it keep
    // their positions.
    for (const ModuleParameterRow& row : moduleParameterRows)
        values << (back ? QVariant(int((*back)[row.parameter])) : QVariant());
    // A number known only from the read-back is stored in the record's own column: with
    // hardwareNumber empty and 7 read back, the row holds 7, and recordOfRow later returns 7 as
    // the record's own.
    return values + QVariantList{
        optionalValue(identity(record.hardwareNumber, back, &ModuleState::hardwareNumber)),
        optionalValue(identity(record.softwareVersion, back, &ModuleState::softwareVersion)),
        back ? QVariant(back->configured ? 1 : 0) : QVariant(),
        record.fileName,
        record.fileHash,
        record.pool,
        resultCode(record.result),
        reasonCode(record.reason),
        record.reasonText,
        qlonglong(record.durationMs),
        nonNull(record.addressSpace),
    };
}

StationRecord recordOfRow(const QSqlRecord& row)
{
    // A NULL comes out of number() as 0, so the optional fields ask isNull first.
    auto text = [&row](const char* name) { return row.value(QLatin1String(name)).toString(); };
    auto number = [&row](const char* name) { return row.value(QLatin1String(name)).toLongLong(); };
    auto isNull = [&row](const char* name) { return row.isNull(QLatin1String(name)); };

    StationRecord record;
    record.id = number("id");
    record.time = QDateTime::fromString(text("time"), Qt::ISODateWithMs);
    record.station = text("station");
    record.lane = int(number("lane"));
    record.port = text("port");
    record.devicePath = text("device_path");
    record.adapterSerial = text("adapter_serial");
    record.baudRate = int(number("baud_rate"));
    // These casts keep only the low bits (65537 would become address 1), so damagedRowText must
    // have accepted the row beforehand.
    if (!isNull("address"))
        record.address = quint16(number("address"));
    if (!isNull("hardware_number"))
        record.hardwareNumber = quint8(number("hardware_number"));
    if (!isNull("software_version"))
        record.softwareVersion = quint8(number("software_version"));
    // The first parameter column speaks for all of them, because recordColumnValues writes either
    // every parameter or none.
    if (!isNull(moduleParameterRows.front().recordColumn)) {
        ModuleState back;
        for (const ModuleParameterRow& row : moduleParameterRows)
            back[row.parameter] = quint16(number(row.recordColumn));
        // The read-back has no empty state for these two, so a NULL becomes 0 here while the
        // record's own field stays empty.
        back.hardwareNumber = record.hardwareNumber.value_or(0);
        back.softwareVersion = record.softwareVersion.value_or(0);
        back.configured = number("configured") != 0;
        record.readBack = back;
    }
    record.fileName = text("file_name");
    record.fileHash = text("file_hash");
    record.pool = text("pool");
    // A result code that is not known reads as Fail, and an unknown reason as None, so the row is
    // still returned.
    record.result = resultOfCode(text("result")).value_or(StationRecord::Result::Fail);
    record.reason = reasonOfCode(text("reason_code")).value_or(StationReason::None);
    record.reasonText = text("reason_text");
    record.durationMs = number("duration_ms");
    record.addressSpace = text("address_space");
    return record;
}

QString recordTimeText(const QDateTime& time)
{
    if (!time.isValid())
        return QString();
    // Written out by hand: Qt writes "Z" for UTC, and every row reads alike.
    const int offset = time.offsetFromUtc();
    // The sign is written apart, so the division works on a positive number: an offset of -12600
    // seconds gives 210 minutes, then 3 and 30, written "-03:30".
    const int minutes = qAbs(offset) / 60;
    return time.toOffsetFromUtc(offset).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))
        + QStringLiteral("%1%2:%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(minutes / 60, 2, 10, QLatin1Char('0'))
              .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString damagedRowText(const QSqlRecord& row)
{
    struct Bound {
        QString column;
        qlonglong largest;
    };
    static const QList<Bound> bounds = [] {
        // The limit of a parameter follows from its size in bytes: one byte gives (1 << 8) - 1 =
        // 255, two bytes give 65535.
        QList<Bound> columns{{QStringLiteral("address"), 0xFFFF}};
        // The codes as wide as their place in the frame.
        for (const ModuleParameterRow& row : moduleParameterRows)
            columns.append({QLatin1String(row.recordColumn), (qlonglong(1) << 8 * placeOf(row.field).size) - 1});
        columns.append({{QStringLiteral("hardware_number"), 0xFF}, {QStringLiteral("software_version"), 0xFF}});
        return columns;
    }();
    for (const Bound& bound : bounds) {
        const QString& column = bound.column;
        // A column the query did not select is passed over, and NULL is no damage, since it stands
        // for nothing recorded.
        if (row.indexOf(column) < 0 || row.isNull(column))
            continue;
        bool whole = false;
        // Text that is not a number leaves whole false and is refused like a negative or too large
        // value.
        const qlonglong value = row.value(column).toLongLong(&whole);
        if (whole && value >= 0 && value <= bound.largest)
            continue;
        // Only the first bad column is named. The texts go into one arg call, so a "%1" inside the
        // stored value is not replaced in its turn.
        return QCoreApplication::translate("RecordStore", "记录 %1 已损坏：%2 为 %3，不在 0 到 %4 之间")
            .arg(row.value(QStringLiteral("id")).toString(), column, row.value(column).toString(), QString::number(bound.largest));
    }
    return QString();
}

QList<StationRecord> recordsOfQuery(QSqlQuery& query, QString* error)
{
    QList<StationRecord> found;
    while (query.next()) {
        const QString damage = damagedRowText(query.record());
        if (!damage.isEmpty()) {
            if (error)
                *error = damage;
            // The records gathered so far are dropped, so a part is not taken for the whole. Only
            // error tells this from a query without rows, and a successful read leaves error
            // untouched.
            return {};
        }
        found << recordOfRow(query.record());
    }
    return found;
}
