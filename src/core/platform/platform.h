#pragma once

#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

// Everything the program asks of the desktop goes through this one seam:
// message boxes and yes/no questions, file and folder choosers, opening documents and pages,
// the tone, the program's folder and ending the program. QtPlatform is the
// real one; the tests use a recording one that never blocks.
class Platform {
public:
    enum class Icon { None, Information };

    virtual ~Platform() = default;

    // Modal box with a single OK button; returns when it is closed.
    virtual void messageBox(const QString& text, const QString& title, Icon icon) = 0;

    // Modal question with Yes and No buttons, No the default; true for Yes.
    virtual bool askYesNo(const QString& question, const QString& title) = 0;

    // Folder chooser: only real folders; an empty text when cancelled.
    virtual QString chooseFolder(const QString& title) = 0;

    // Open-file chooser starting in startFolder with one "*.ini"-style filter.
    // Accepts names of files that do not exist yet; full path or empty text.
    virtual QString chooseOpenFile(const QString& title, const QString& startFolder,
                                   const QString& filterDescription,
                                   const QString& filterPattern) = 0;

    // Save-file chooser proposing suggestedPath, with one "*.csv"-style
    // filter; asks before replacing a file. Full path or empty text.
    virtual QString chooseSaveFile(const QString& title, const QString& suggestedPath,
                                   const QString& filterDescription,
                                   const QString& filterPattern) = 0;

    // Hand a local file or a web address to the desktop's URL handler.
    // False when nothing could open it.
    virtual bool openDocument(const QString& path) = 0;
    virtual bool openWebPage(const QUrl& address) = 0;

    // Sounds a tone, or waits silently for the same time without a sound device.
    virtual void tone(int frequencyHz, int durationMs) = 0;

    // The folder that holds the program file.
    virtual QString programFolder() const = 0;

    // The folder to propose for a document the person saves: their documents
    // folder where it exists (a fresh account may have none), else their home.
    virtual QString documentsFolder() const
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
    }

    // Ends the program at once.
    virtual void exitProgram(int code) = 0;

    // The application's title for the serial port's error boxes.
    static QString applicationTitle() { return QStringLiteral("carrier-config"); }
};
