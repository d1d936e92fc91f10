/*
 * Computes waiting times for the serial line from byte counts and baud rates.
 */
#include "serial/line_timing.h"

#include <algorithm>
#include <cmath>

double lineTimeMs(int bytes, int baudRate)
{
    // 12 bytes at 1200 baud take 100 ms; a rate of 0 gives 0 instead of dividing by it.
    return baudRate > 0 ? bytes * 10 * 1000.0 / baudRate : 0;
}

int answerWaitMs(int requestBytes, int answerBytes, int baudRate, int allowanceMs)
{
    return int(std::ceil(lineTimeMs(requestBytes + answerBytes, baudRate))) + allowanceMs;
}

QList<int> scanOrder()
{
    return {1200, 9600, 4800, 2400};
}

int quietGapMs(int baudRate)
{
    // 1200 baud gives 26, raised to 50; 300 baud gives 101.
    return std::max(50, 30000 / std::max(1, baudRate) + 1);
}
