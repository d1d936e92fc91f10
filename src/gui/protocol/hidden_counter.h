#pragma once

#include <QtGlobal>

class QLabel;

// Counters kept as decimal text in the captions of hidden labels. A caption
// that does not begin with a number (such as the label's own name) reads 0.
qint64 counterValue(const QLabel* label);
void setCounter(QLabel* label, qint64 value);
