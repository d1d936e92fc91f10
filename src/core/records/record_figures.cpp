/*
 * Works out yield and hourly rate from the counts, and the stretch length for a time range.
 */
#include "records/record_figures.h"

std::optional<double> RecordFigures::yield() const
{
    if (units() == 0)
        return std::nullopt;
    return double(passed) / units();
}

std::optional<double> RecordFigures::unitsPerHour() const
{
    if (workingHours == 0)
        return std::nullopt;
    return double(units()) / workingHours;
}

int bucketSecondsForRange(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    constexpr int hour = 3600;
    constexpr qint64 threeDays = 3 * 24 * hour;
    if (!from)
        return 24 * hour;
    const QDateTime end = to ? *to : QDateTime::currentDateTime();
    // Exactly 259200 seconds still gives hours; one second more gives days.
    return from->secsTo(end) <= threeDays ? hour : 24 * hour;
}
