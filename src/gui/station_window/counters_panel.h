#pragma once

#include "station/station.h"

#include <QFrame>

class QLabel;

// The run's tally in large figures: passed, failed, yield, units per hour.
class CountersPanel : public QFrame {
    Q_OBJECT
public:
    explicit CountersPanel(QWidget* parent = nullptr);
    void showCounters(const StationCounters& counters);

private:
    QLabel* addFigure(const QString& name, const QString& caption, const QColor& colour);

    QLabel* passed_ = nullptr;
    QLabel* failed_ = nullptr;
    QLabel* yield_ = nullptr;
    QLabel* perHour_ = nullptr;
};
