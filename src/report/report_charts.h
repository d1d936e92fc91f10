#pragma once

#include "records/record_figures.h"

#include <QSize>
#include <QString>

class ChartCanvas;

// The records' three charts, drawn from the figures on any canvas: the same
// bars in the HTML report (SVG), the PDF and wherever Qt Charts is missing.
namespace ReportCharts {

const QSize& chartSize();
// The top of a count axis of four steps, each a whole number.
int countAxisTop(int largest);
// Units per hour (or day): passed and failed stacked, the yield as a line.
void drawUnitsOverTime(ChartCanvas& canvas, const RecordFigures& figures);
// Failure reasons, the most frequent first, with the cumulative share.
void drawReasonsPareto(ChartCanvas& canvas, const RecordFigures& figures);
// Units of each station's lane, passed and failed.
void drawUnitsPerLane(ChartCanvas& canvas, const RecordFigures& figures);

// How a reason reads in the charts and the report: its text, or the stored
// code when it is none of ours.
QString reasonLabel(const ReasonCount& reason);
// Short enough for a chart's axis, in the reader's language; the stored
// code when it is none of ours.
QString reasonShortLabel(const ReasonCount& reason);
QString laneLabel(const LaneFigures& lane);

} // namespace ReportCharts
