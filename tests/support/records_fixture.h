#pragma once

#include "records/record_store.h"

#include <QDateTime>
#include <QList>

// A small day of records whose figures were counted by hand: two stations,
// 08:00 to 12:00 local time on 2026-06-10, one row just before and one at
// the end of that range, one kept with another zone's offset, one under way.
namespace RecordsFixture {

QDateTime at(int hour, int minute, int second = 0, int ms = 0); // local time that day
QDateTime rangeFrom(); // 08:00
QDateTime rangeTo();   // 12:00

QList<StationRecord> records();
// Inserts them; false (with the store's reason) on the first that fails.
bool insertInto(RecordStore& store, QString* error);

} // namespace RecordsFixture
