/*
 * Sorts its own copy and averages the two middle values: 1, 2, 4, 9 give 3.
 */
#pragma once

#include <QList>
#include <algorithm>

inline double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
