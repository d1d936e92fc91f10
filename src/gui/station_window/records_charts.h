#pragma once

#include "records/record_figures.h"

#include <QWidget>

// The records' charts beside the table: units and yield over time, failure
// reasons as a Pareto chart, units per station and lane. Drawn with Qt
// Charts where the build has it (records_charts.cpp), else by our own
// drawing, the same as the report's (records_drawn_charts.cpp).
class RecordsCharts : public QWidget {
    Q_OBJECT
public:
    explicit RecordsCharts(QWidget* parent = nullptr);
    ~RecordsCharts() override;
    void showFigures(const RecordFigures& figures);

private:
    struct Parts;
    Parts* parts_;
};
