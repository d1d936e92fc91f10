/*
 * Stores numbers as label text and reads them back, rounded to whole numbers.
 */
#include "protocol/hidden_counter.h"

#include "codec/number_reading.h"

#include <QLabel>

qint64 counterValue(const QLabel* label)
{
    return roundHalfEven(readNumber(label->text()));
}

void setCounter(QLabel* label, qint64 value)
{
    label->setText(QString::number(value));
}
