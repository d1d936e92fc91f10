#include "records/record_columns.h"

#include <QCoreApplication>
#include <QSqlField>

namespace {

template <typename Number>
QVariant optionalValue(const std::optional<Number>& value)
{
    return value ? QVariant(qlonglong(*value)) : QVariant();
}

// The record's own hardware number or software version, else the one read
// with the parameters.
std::optional<quint8> identity(std::optional<quint8> own, const std::optional<ModuleState>& back,
                               quint8 ModuleState::*field)
{
    if (own || !back)
        return own;
    return (*back).*field;
}

// Qt SQL binds a null QString as NULL; the column is NOT NULL, '' the store's own space.
QVariant nonNull(const QString& text)
{
    return text.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(text);
}

} // namespace

const QStringList& recordColumnNames()
{
    static const QStringList names{
        QStringLiteral("time"),          QStringLiteral("station"),          QStringLiteral("lane"),
        QStringLiteral("port"),          QStringLiteral("device_path"),      QStringLiteral("adapter_serial"),
        QStringLiteral("baud_rate"),     QStringLiteral("address"),          QStringLiteral("type_code"),
        QStringLiteral("length_code"),   QStringLiteral("line_baud_code"),   QStringLiteral("serial_baud_code"),
        QStringLiteral("frequency_code"), QStringLiteral("read_address"),    QStringLiteral("hardware_number"),
        QStringLiteral("software_version"), QStringLiteral("configured"),    QStringLiteral("file_name"),
        QStringLiteral("file_hash"),     QStringLiteral("pool"),             QStringLiteral("result"),
        QStringLiteral("reason_code"),   QStringLiteral("reason_text"),      QStringLiteral("duration_ms"),
        QStringLiteral("address_space"),
    };
    return names;
}

QVariantList recordColumnValues(const StationRecord& record)
{
    const std::optional<ModuleState>& back = record.readBack;
    auto readBackValue = [&back](auto field) { return back ? QVariant(int((*back).*field)) : QVariant(); };
    return {
        recordTimeText(record.time),
        record.station,
        record.lane,
        record.port,
        record.devicePath,
        record.adapterSerial,
        record.baudRate,
        optionalValue(record.address),
        readBackValue(&ModuleState::typeCode),
        readBackValue(&ModuleState::lengthCode),
        readBackValue(&ModuleState::lineBaudCode),
        readBackValue(&ModuleState::serialBaudCode),
        readBackValue(&ModuleState::frequencyCode),
        readBackValue(&ModuleState::address),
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
    if (!isNull("address"))
        record.address = quint16(number("address"));
    if (!isNull("hardware_number"))
        record.hardwareNumber = quint8(number("hardware_number"));
    if (!isNull("software_version"))
        record.softwareVersion = quint8(number("software_version"));
    if (!isNull("type_code")) {
        ModuleState back;
        back.typeCode = quint8(number("type_code"));
        back.lengthCode = quint8(number("length_code"));
        back.lineBaudCode = quint8(number("line_baud_code"));
        back.serialBaudCode = quint8(number("serial_baud_code"));
        back.frequencyCode = quint8(number("frequency_code"));
        back.address = quint16(number("read_address"));
        back.hardwareNumber = record.hardwareNumber.value_or(0);
        back.softwareVersion = record.softwareVersion.value_or(0);
        back.configured = number("configured") != 0;
        record.readBack = back;
    }
    record.fileName = text("file_name");
    record.fileHash = text("file_hash");
    record.pool = text("pool");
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
        const char* column;
        qlonglong largest;
    };
    static const Bound bounds[] = {
        {"address", 0xFFFF},        {"read_address", 0xFFFF},  {"hardware_number", 0xFF}, {"software_version", 0xFF},
        {"type_code", 0xFF},        {"length_code", 0xFF},     {"line_baud_code", 0xFF},  {"serial_baud_code", 0xFF},
        {"frequency_code", 0xFF},
    };
    for (const Bound& bound : bounds) {
        const QString column = QLatin1String(bound.column);
        if (row.indexOf(column) < 0 || row.isNull(column))
            continue;
        bool whole = false;
        const qlonglong value = row.value(column).toLongLong(&whole);
        if (whole && value >= 0 && value <= bound.largest)
            continue;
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
            return {};
        }
        found << recordOfRow(query.record());
    }
    return found;
}
