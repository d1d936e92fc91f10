#pragma once

#include "records/station_record.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What a supervisor selects in the records: every part optional, all together.
struct RecordFilter {
    std::optional<QDateTime> from; // inclusive
    std::optional<QDateTime> to;   // exclusive
    QString station;
    std::optional<int> lane;
    std::optional<StationRecord::Result> result;
    std::optional<quint16> address; // the address the attempt took
    QString fileName;
};

// One unit looked for by what was typed or scanned: its address (taken or
// read back), or its hardware number or software version.
struct UnitSearch {
    enum class Kind { Address, HardwareNumber, SoftwareVersion };
    Kind kind = Kind::Address;
    int value = 0;
};
