/*
 * Finds and escapes the code points that would act on a display instead of showing on it. Both
 * functions rely on one test, so the check and the escaping agree on which characters count.
 */
#include "text/printable_text.h"

#include <QList>
#include <QStringView>
#include <algorithm>

namespace {

bool isControl(char32_t u)
{
    // Format characters (Cf) show nothing themselves but turn the text
    // around them: U+202E prints "exe.txt" as "txt.exe".
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029
        || QChar::category(u) == QChar::Other_Format;
}

} // namespace

bool hasControlCharacters(const QString& text)
{
    // Whole code points are tested, not UTF-16 units, because a format character above U+FFFF
    // would otherwise appear as two surrogates and be missed.
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), [](uint u) { return isControl(char32_t(u)); });
}

QString printableText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const uint u : text.toUcs4()) {
        if (!isControl(u))
            shown += QString::fromUcs4(reinterpret_cast<const char32_t*>(&u), 1);
        else if (u <= 0xFF)
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (u <= 0xFFFF)
            shown += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            shown += QStringLiteral("\\U%1").arg(qulonglong(u), 8, 16, QLatin1Char('0'));
    }
    return shown;
}
