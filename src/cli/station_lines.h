#pragma once

#include "station/station.h"

#include <QByteArray>

// What carrier-cli station prints: one line per unit recorded and per lane
// event, for a person or (json) as one JSON object each; keys in docs/station.md.
QByteArray unitLine(const StationRecord& record, bool json);
// event: the name laneEventName gave.
QByteArray laneEventLine(const LaneView& view, const QString& event, bool json);
// The event a lane's change makes, or nothing when it is not worth a line:
// "paused" (again when the reason changes), "resumed" (the records answer
// again), "ended", "need_address"
// (also when a typed address was refused).
QString laneEventName(const LaneView& before, const LaneView& after);
QString phaseName(LaneView::Phase phase);
