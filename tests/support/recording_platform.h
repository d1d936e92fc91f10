#pragma once

#include "platform/platform.h"

#include <QList>
#include <QStringList>
#include <functional>

// A desktop seam for tests: records every call and answers from a script,
// so no test ever blocks on a modal box.
class RecordingPlatform : public Platform {
public:
    struct Box {
        QString text;
        QString title;
        Icon icon;
    };
    struct Tone {
        int frequencyHz;
        int durationMs;
    };
    struct FileChoice {
        QString title, startFolder, filterDescription, filterPattern;
    };
    struct Question {
        QString question;
        QString title;
    };

    explicit RecordingPlatform(QString programFolder = {}) : folder_(std::move(programFolder)) {}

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
    QString programFolder() const override { return folder_; }
    void exitProgram(int code) override;

    void setProgramFolder(const QString& folder) { folder_ = folder; }

    // Recorded calls.
    QList<Box> boxes;
    QList<Tone> tones;
    QStringList folderChooserTitles;
    QList<FileChoice> fileChoosers;
    QList<Question> questions;
    QList<FileChoice> saveChoosers; // startFolder holds the suggested path
    QStringList openedDocuments;
    QList<QUrl> openedPages;
    QList<int> exits;

    // Scripted answers.
    QString nextFolder;             // answer of the next folder chooser ("" = cancel)
    QString nextFile;               // answer of the next file chooser ("" = cancel)
    QList<bool> yesNoAnswers;       // answers of the next questions, in turn; No once empty
    QStringList saveFileAnswers;    // answers of the next save choosers, in turn; cancel once empty
    bool openersSucceed = true;
    std::function<void(const Box&)> onMessageBox; // runs while the "box" is up

    void clear();
    QString lastBoxText() const { return boxes.isEmpty() ? QString() : boxes.last().text; }

private:
    QString folder_;
};
