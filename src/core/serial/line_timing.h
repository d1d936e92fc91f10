#pragma once

#include <QList>

// How long frames take on the serial line: every byte is 10 bits (start,
// 8 data, stop) at the line's baud rate.
double lineTimeMs(int bytes, int baudRate);

// The longest a module's answer can take at a rate: the request and the
// answer on the line plus the module's own response allowance, rounded up.
int answerWaitMs(int requestBytes, int answerBytes, int baudRate, int allowanceMs);

// How long the line must stay silent before the bytes on it are over:
// three byte-times at the rate, at least 50 ms.
int quietGapMs(int baudRate);

// The module's serial baud rates, most likely first: 1200 Bps, the rate a
// module runs at until it is configured, then the rest from the fastest,
// whose attempts cost the least time.
QList<int> scanOrder();
