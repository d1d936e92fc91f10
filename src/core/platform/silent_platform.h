#pragma once

#include "platform/platform.h"

// A desktop where nothing blocks and nothing sounds, for programs that drive
// the window without an operator (measurements, screenshots, probes). Only
// the message boxes' count and last text are kept: a box where none belongs
// spoils a run.
class SilentPlatform : public Platform {
public:
    explicit SilentPlatform(QString programFolder) : folder_(std::move(programFolder)) {}

    void messageBox(const QString& text, const QString&, Icon) override
    {
        ++boxes;
        lastBoxText = text;
    }
    // Nobody is there to say yes.
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString chooseFolder(const QString&) override { return {}; }
    QString chooseOpenFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
    bool openWebPage(const QUrl&) override { return false; }
    void tone(int, int) override {}
    QString programFolder() const override { return folder_; }
    void exitProgram(int) override {}

    int boxes = 0;
    QString lastBoxText;

private:
    QString folder_;
};
