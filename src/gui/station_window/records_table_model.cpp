/*
 * Presents a list of station records as a flat, read-only table for a view. showRecords replaces
 * the whole list at once, and data then turns one field of one record into text each time the view
 * asks for a cell. Column numbers come from one enum that both data and headerData switch on.
 */
#include "station_window/records_table_model.h"

#include <QBrush>
#include <QColor>

namespace {

// The order here is the order of columns on screen. Columns has to stay last, since its value is
// the column count. A new column needs a case in both data and headerData, or its cells and title
// stay empty.
enum Column { Time, Station, Lane, Result, Reason, Address, ReadBack, Hardware, Software, File, Hash, Duration, Columns };

// An empty cell means that no value was recorded; a recorded zero shows as "0".
template <typename Number>
QString optionalText(const std::optional<Number>& value)
{
    return value ? QString::number(*value) : QString();
}

QString resultText(StationRecord::Result result)
{
    switch (result) {
    case StationRecord::Result::Pass:
        return RecordsTableModel::tr("合格");
    case StationRecord::Result::Fail:
        return RecordsTableModel::tr("不合格");
    case StationRecord::Result::Started:
        break;
    }
    // Started leaves the switch by break, and a value outside the enum ends here too, so whatever
    // is neither pass nor fail reads as in progress.
    return RecordsTableModel::tr("进行中");
}

} // namespace

void RecordsTableModel::showRecords(const QList<StationRecord>& records)
{
    // The list must change between these two calls: views drop their indexes and selection and
    // read the row count afresh afterwards.
    beginResetModel();
    records_ = records;
    endResetModel();
}

int RecordsTableModel::rowCount(const QModelIndex& parent) const
{
    // Qt asks this for cells as well. A table's cells have no children, so a valid parent has no
    // rows.
    return parent.isValid() ? 0 : int(records_.size());
}

int RecordsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QString RecordsTableModel::readBackText(const StationRecord& record)
{
    // Three outcomes: empty when nothing was read back, a fixed word for a module that is not
    // configured, otherwise all six parameters.
    if (!record.readBack)
        return QString();
    const ModuleState& back = *record.readBack;
    if (!back.configured)
        return tr("未配置");
    // Codes are written as two upper-case hex digits, padded with a zero: 10 becomes "0A". The
    // address alone stays decimal, like the address column.
    const auto code = [](quint16 value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); };
    return tr("地址 %1 类型 %2 长度 %3 线速 %4 串口 %5 频点 %6")
        .arg(back[ModuleParameter::Address])
        .arg(code(back[ModuleParameter::Type]), code(back[ModuleParameter::Length]), code(back[ModuleParameter::LineBaud]), code(back[ModuleParameter::SerialBaud]),
             code(back[ModuleParameter::Frequency]));
}

QVariant RecordsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= records_.size())
        return QVariant();
    const StationRecord& r = records_.at(index.row());
    // Only a failed result gets a colour. The empty QVariant for the others leaves the view's own
    // text colour in force. This must come before the test below, which turns away all roles but
    // the display text.
    if (role == Qt::ForegroundRole && index.column() == Result)
        return r.result == StationRecord::Result::Fail ? QBrush(QColor(0xc0, 0x20, 0x20)) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case Time:
        return r.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Station:
        return r.station;
    case Lane:
        return r.lane;
    case Result:
        return resultText(r.result);
    case Reason:
        return r.reason == StationReason::None ? QString() : reasonText(r.reason);
    case Address:
        return optionalText(r.address);
    case ReadBack:
        return readBackText(r);
    case Hardware:
        return optionalText(r.hardwareNumber);
    case Software:
        return optionalText(r.softwareVersion);
    case File:
        return r.fileName;
    case Hash:
        // The hash is given in full; how much of it can be seen depends on the column width.
        return r.fileHash;
    case Duration:
        return QString::number(r.durationMs);
    }
    return QVariant();
}

QVariant RecordsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles keep the base class's answers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Time:
        return tr("时间");
    case Station:
        return tr("工位");
    case Lane:
        return tr("通道");
    case Result:
        return tr("结果");
    case Reason:
        return tr("原因");
    case Address:
        return tr("地址");
    case ReadBack:
        return tr("读回参数");
    case Hardware:
        return tr("硬件号");
    case Software:
        return tr("软件版本");
    case File:
        return tr("文件");
    case Hash:
        return tr("SHA-256");
    case Duration:
        return tr("用时 ms");
    }
    return QVariant();
}
