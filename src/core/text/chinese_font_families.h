#pragma once

#include <QStringList>

// Simplified Chinese families, tried in order for every Chinese character
// the first family lacks: without them the system's fallback may draw
// Japanese or Traditional shapes, or a brush script. The windows and the
// shift report (its PDF and its HTML) ask for the same.
QStringList simplifiedChineseFamilies();
