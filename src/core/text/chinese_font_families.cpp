/*
 * Builds the ordered list anew on each call; Microsoft YaHei and SimSun also appear under their
 * Chinese names, since systems may list either.
 */
#include "text/chinese_font_families.h"

QStringList simplifiedChineseFamilies()
{
    return {QStringLiteral("Noto Sans CJK SC"),   QStringLiteral("Source Han Sans SC"),
            QStringLiteral("Microsoft YaHei"),    QStringLiteral("微软雅黑"),
            QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
            QStringLiteral("SimSun"),             QStringLiteral("宋体"),
            QStringLiteral("Noto Serif CJK SC"),  QStringLiteral("AR PL UKai CN")};
}
