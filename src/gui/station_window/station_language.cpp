#include "station_window/station_language.h"

#include "desktop/qt_own_texts.h"
#include "station/station_translation.h"

#include <QCoreApplication>
#include <QList>
#include <QTranslator>

QString stationLanguage(const QString& option, const QLocale& system)
{
    if (option == QLatin1String("en") || option == QLatin1String("zh"))
        return option;
    return system.language() == QLocale::English ? QStringLiteral("en") : QStringLiteral("zh");
}

bool installStationLanguage(const QString& language)
{
    // The language may be switched again (the tests do): the last one's
    // translators go first. The application deletes the last ones.
    static QList<QTranslator*> installed;
    for (QTranslator* translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    installed.clear();

    const bool english = language == QLatin1String("en");
    // Qt's own texts (Yes, No, Cancel in its boxes and choosers), when the
    // system has them; the station's sources already speak Chinese.
    if (QTranslator* qtTexts = installQtOwnTexts(english ? QStringLiteral("en") : QStringLiteral("zh_CN")))
        installed.append(qtTexts);
    if (!english)
        return true;
    auto* stationTexts = new QTranslator(QCoreApplication::instance());
    installed.append(stationTexts);
    if (!loadEnglishStationTexts(*stationTexts))
        return false;
    QCoreApplication::installTranslator(stationTexts);
    return true;
}
