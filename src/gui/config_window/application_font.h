#pragma once

#include <QFont>
#include <QStringList>

// Simplified Chinese families, tried in order for every Chinese character
// the first family lacks: without them the system's fallback may draw
// Japanese or Traditional shapes, or a brush script.
QStringList simplifiedChineseFamilies();

// base with the Simplified Chinese families behind its own family, so its
// Latin text keeps its look.
QFont withSimplifiedChineseGlyphs(const QFont& base);

// Makes the whole application (message boxes, dialogs, the About window)
// ask for Simplified Chinese glyphs. Call once after QApplication exists.
void useSimplifiedChineseGlyphs();
