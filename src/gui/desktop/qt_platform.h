#pragma once

#include "platform/platform.h"

// The desktop seam on the real desktop, with Qt's dialogs, desktop services
// and audio output.
class QtPlatform : public Platform {
public:
    void messageBox(const QString& text, const QString& title, Icon icon) override;
    bool askYesNo(const QString& question, const QString& title) override;
    QString chooseFolder(const QString& title) override;
    QString chooseOpenFile(const QString& title, const QString& startFolder,
                           const QString& filterDescription, const QString& filterPattern) override;
    QString chooseSaveFile(const QString& title, const QString& suggestedPath,
                           const QString& filterDescription, const QString& filterPattern) override;
    bool openDocument(const QString& path) override;
    bool openWebPage(const QUrl& address) override;
    void tone(int frequencyHz, int durationMs) override;
    QString programFolder() const override;
    void exitProgram(int code) override;

    // Boxes go to standard error and are answered at once (see the .cpp).
    static bool unattended();
};
