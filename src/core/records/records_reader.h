#pragma once

#include "records/record_figures.h"
#include "records/record_filter.h"
#include "records/record_store.h"
#include "records/sql_dialect.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

// Reads the records of any store (the SQLite file or the shared database) for
// a supervisor: the figures and the newest rows a filter selects, and every
// attempt that touched one unit. Counted by the database, each query bounded,
// the store opened only to read and never created. One instance per thread.
class RecordsReader {
public:
    RecordsReader(const QString& location, const QString& connectionName);
    ~RecordsReader();
    RecordsReader(const RecordsReader&) = delete;
    RecordsReader& operator=(const RecordsReader&) = delete;

    const QString& location() const { return location_; }
    bool open(QString* error);

    std::optional<RecordFigures> figures(const RecordFilter& filter, QString* error);
    // The newest first; offset and limit page through them.
    std::optional<QList<StationRecord>> newest(const RecordFilter& filter, int offset, int limit, QString* error);
    // Every attempt that touched the unit, the newest first, up to limit.
    std::optional<QList<StationRecord>> unitAttempts(const UnitSearch& search, int limit, QString* error);

    // Kept whatever a filter asks, so that a query stays bounded.
    static constexpr int maxBuckets = 2000;
    // Groups (stretch, station, lane, result, reason, file) of all the
    // passes of one question: far more than a line makes, a bound all the same.
    static constexpr int maxGroups = 500000;
    static constexpr int maxLanes = 500;
    static constexpr int maxFiles = 200;

private:
    class FigureTally;
    // Whole hours since the epoch, [first, end), an open end where the filter has none.
    struct CountedHours {
        std::optional<qint64> first;
        std::optional<qint64> end;
    };

    // The whole hours of the filter that the store's hour counts can give;
    // nothing when the rows must be read for all of it.
    std::optional<CountedHours> countedHours(const RecordFilter& filter, int offset) const;
    bool countRows(const RecordFilter& filter, FigureTally& tally, QString* error);
    bool countHours(const RecordFilter& filter, const CountedHours& hours, FigureTally& tally, QString* error);
    bool addGroups(const QString& stretch, const QString& hour, const QString& count, const QString& selected,
                   QVariantMap values, FigureTally& tally, QString* error);
    QString localDayOf(const QString& instant, QVariantMap* values) const;
    // "WHERE …" for the filter (empty without conditions) with its values.
    QString whereClause(const RecordFilter& filter, QVariantMap* values) const;
    static QStringList kindConditions(const RecordFilter& filter, QVariantMap* values);
    static QString joinedConditions(const QStringList& conditions);
    QString attemptsTable(const RecordFilter& filter) const;
    QString timeColumnOrder() const;
    bool ready(QString* error);
    std::optional<QList<StationRecord>> selectRecords(const QString& sql, const QVariantMap& values, QString* error);

    QString location_;
    QString connectionName_;
    const SqlDialect& dialect_;
    std::unique_ptr<RecordStore> store_;
};
