#pragma once

#include "station/station.h"

#include <QByteArray>

// What carrier-cli station prints: one line per unit recorded and per lane
// event, for a person or (json) as one JSON object each; keys in the README.
QByteArray unitLine(const StationRecord& record, bool json);
QByteArray laneEventLine(const LaneView& view, bool json);
// Whether a lane's change is worth a line: it paused, resumed, ended, needs an
// address or refused one typed.
bool isLaneEvent(const LaneView& before, const LaneView& after);
QString phaseName(LaneView::Phase phase);
