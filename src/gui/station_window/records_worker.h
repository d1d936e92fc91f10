#pragma once

#include "records/record_figures.h"
#include "records/record_filter.h"
#include "records/station_record.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class RecordsReader;

// What the records view asks: the figures and newest rows of a filter, or
// every attempt of one unit.
struct RecordsQuestion {
    int number = 0; // answers to older questions are let go
    QString location;
    RecordFilter filter;
    std::optional<UnitSearch> unit;
    int pageSize = 200;
};

struct RecordsAnswer {
    int number = 0;
    QString error; // empty when answered
    RecordFigures figures;
    QList<StationRecord> records;
    bool unit = false;
};

Q_DECLARE_METATYPE(RecordsQuestion)
Q_DECLARE_METATYPE(RecordsAnswer)

// Reads the records in a thread of its own (never the window's, never the
// lanes'): its own connection, opened again when the location changes. A
// question that a newer one has overtaken is skipped.
class RecordsWorker : public QObject {
    Q_OBJECT
public:
    RecordsWorker();
    ~RecordsWorker() override;
    // The newest question asked; set from the window's thread.
    std::atomic_int latest{0};

public slots:
    void answer(const RecordsQuestion& question);

signals:
    void answered(const RecordsAnswer& answer);

private:
    std::unique_ptr<RecordsReader> reader_;
};
