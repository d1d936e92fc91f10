#pragma once

#include "records/station_record.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Units finished in one stretch of time (an hour, or a day over long ranges).
struct FigureBucket {
    QDateTime start;
    int units = 0;
    int passed = 0;
};

// Failures of one reason; the code as stored, the reason when it is one of ours.
struct ReasonCount {
    QString code;
    std::optional<StationReason> reason;
    int count = 0;
};

struct LaneFigures {
    QString station;
    int lane = 0;
    int units = 0;
    int passed = 0;
};

struct FileUse {
    QString name;
    QString hash;
    int units = 0;
};

// The figures of the records a filter selects, as the database counted them.
// A unit is a finished attempt (PASS or FAIL); attempts still under way are
// counted apart.
struct RecordFigures {
    int passed = 0;
    int failed = 0;
    int started = 0;
    int bucketSeconds = 3600;    // an hour, or a day of the local calendar (23 to 25 hours)
    int workingHours = 0;        // hours that made units, whatever the stretches
    QList<FigureBucket> buckets; // in time order, only those with attempts
    QList<ReasonCount> reasons;  // failures, the most frequent first
    QList<LaneFigures> lanes;    // by station, then lane
    QList<FileUse> files;        // the most used first

    int units() const { return passed + failed; }
    // Passed of the finished, 0..1; nothing without units.
    std::optional<double> yield() const;
    // Units per hour over the hours that made any.
    std::optional<double> unitsPerHour() const;
};

// Hours for a range up to three days, days beyond (or with no start).
int bucketSecondsForRange(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to);
