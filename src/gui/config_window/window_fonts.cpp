/*
 * Builds fonts from ordered lists of family names: Qt uses the first family that is installed and
 * turns to later ones for glyphs it lacks. The public functions supply the list, and fontOf does
 * the rest.
 */
#include "config_window/window_fonts.h"

#include <QStringList>

namespace {

QFont fontOf(const QStringList& families, double pointSize, bool bold)
{
    QFont font;
    font.setFamilies(families);
    // Point sizes may be fractional here, but Qt needs them above zero.
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

QFont songFont(double pointSize, bool bold)
{
    return fontOf({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Zen Hei")},
                  pointSize, bold);
}

QFont kaiFont(double pointSize)
{
    return fontOf({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi_GB2312"), QStringLiteral("楷体"),
                   QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
                   QStringLiteral("Noto Serif CJK SC")},
                  pointSize, false);
}
