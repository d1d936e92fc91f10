#pragma once

#include "records/station_record.h"

#include <QAbstractTableModel>
#include <QList>

// The records as rows: time, station, lane, result, reason, address, what
// was read back, file and hash, duration.
class RecordsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void showRecords(const QList<StationRecord>& records);
    const QList<StationRecord>& records() const { return records_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The parameters as read back, in the codes the module holds.
    static QString readBackText(const StationRecord& record);

private:
    QList<StationRecord> records_;
};
