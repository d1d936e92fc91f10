#include "records/record_figures.h"

std::optional<double> RecordFigures::yield() const
{
    if (units() == 0)
        return std::nullopt;
    return double(passed) / units();
}

std::optional<double> RecordFigures::unitsPerHour() const
{
    int working = 0;
    for (const FigureBucket& bucket : buckets)
        working += bucket.units > 0 ? 1 : 0;
    if (working == 0)
        return std::nullopt;
    return units() / (working * bucketSeconds / 3600.0);
}

int bucketSecondsForRange(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    constexpr int hour = 3600;
    constexpr qint64 threeDays = 3 * 24 * hour;
    if (!from)
        return 24 * hour;
    const QDateTime end = to ? *to : QDateTime::currentDateTime();
    return from->secsTo(end) <= threeDays ? hour : 24 * hour;
}
