/*
 * Parses a text in base 10 and accepts it only within inclusive bounds.
 */
#include "text/whole_number.h"

std::optional<int> wholeNumberIn(const QString& text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}
