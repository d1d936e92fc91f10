#pragma once

#include "text/chinese_font_families.h"

#include <QFont>
#include <QStringList>

// base with the Simplified Chinese families behind its own family, so its
// Latin text keeps its look.
QFont withSimplifiedChineseGlyphs(const QFont& base);

// Makes the whole application (message boxes, dialogs, the About window)
// ask for Simplified Chinese glyphs. Call once after QApplication exists.
void useSimplifiedChineseGlyphs();
