#pragma once

#include "records/record_store.h"

#include <QList>
#include <QString>

// What the record store tests claim with: an attempt as a lane starts it,
// and the address policies.
StationRecord attempt(const QString& station = QStringLiteral("station-1"), int lane = 1);
AddressPolicy sequence(int start = 1, int step = 1);
AddressPolicy perUnit();
AddressPolicy list(const QList<quint16>& addresses);

// What makes a store of today's schema one of version 3 again, as the
// program before the stations' journals left it.
QStringList versionFourUndone();
