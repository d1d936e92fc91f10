/*
 * Overlays a comma-separated pattern on a settings string, bringing both to exactly four fields so
 * that they can be merged by position.
 */
#include "serial/settings_merge.h"

#include <QStringList>

namespace {

QStringList fourFields(const QString& text)
{
    QStringList fields = text.split(QLatin1Char(','));
    while (fields.size() < 4)
        fields.append(QString());
    return fields.mid(0, 4);
}

} // namespace

QString mergeSettingsFields(const QString& settings, const QString& pattern)
{
    const QStringList current = fourFields(settings);
    QStringList merged = fourFields(pattern);
    // "1200,n,8,1" with ",E,," becomes "1200,E,8,1".
    for (int i = 0; i < 4; ++i)
        if (merged[i].isEmpty())
            merged[i] = current[i];
    return merged.join(QLatin1Char(','));
}
