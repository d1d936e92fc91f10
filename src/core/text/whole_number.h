#pragma once

#include <QString>
#include <optional>

// A whole number typed for an option or a field: decimal digits with an
// optional sign, within [lowest, highest]; nothing for anything else
// ("12ms", "0x10", "1e3", a number out of the range).
std::optional<int> wholeNumberIn(const QString& text, int lowest, int highest);
