/*
 * Puts Chinese families behind a font's first family, so Qt consults them only for missing glyphs.
 */
#include "desktop/application_font.h"

#include <QApplication>

QFont withSimplifiedChineseGlyphs(const QFont& base)
{
    QFont font = base;
    font.setFamilies(QStringList{base.family()} + simplifiedChineseFamilies());
    return font;
}

void useSimplifiedChineseGlyphs()
{
    QApplication::setFont(withSimplifiedChineseGlyphs(QApplication::font()));
}
