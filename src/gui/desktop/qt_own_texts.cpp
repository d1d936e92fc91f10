/*
 * Loads a catalogue such as qtbase_zh_CN from Qt's translations folder and installs it.
 */
#include "desktop/qt_own_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

QTranslator* installQtOwnTexts(const QString& language)
{
    auto* texts = new QTranslator(QCoreApplication::instance());
    if (!texts->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Otherwise the unused translator would stay with the application until exit.
        delete texts;
        return nullptr;
    }
    QCoreApplication::installTranslator(texts);
    return texts;
}
