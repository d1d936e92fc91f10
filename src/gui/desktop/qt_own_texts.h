#pragma once

class QString;
class QTranslator;

// Installs Qt's own texts in a language ("zh_CN", "en"): the standard
// buttons of message boxes (确定, 取消, 是, 否) and the file choosers. They
// come from the system's Qt translations (Debian: qt6-translations-l10n).
// The translator belongs to the application; nothing when the system has no
// translation for the language, and Qt's texts stay English.
QTranslator* installQtOwnTexts(const QString& language);
