/*
 * Each call is appended to a public list before it is answered, and the answers come from fields
 * the test sets beforehand. Yes/no and save-file answers are queues used up one per call, while
 * the folder, open-file and opener answers stay in force until the test changes them.
 */
#include "support/recording_platform.h"

void RecordingPlatform::messageBox(const QString& text, const QString& title, Icon icon)
{
    boxes.append({text, title, icon});
    // The hook runs after the box is recorded, so it can already read lastBoxText(), and the
    // caller waits until the hook returns.
    if (onMessageBox)
        onMessageBox(boxes.last());
}

bool RecordingPlatform::askYesNo(const QString& question, const QString& title)
{
    questions.append({question, title});
    return yesNoAnswers.isEmpty() ? false : yesNoAnswers.takeFirst();
}

QString RecordingPlatform::chooseFolder(const QString& title)
{
    folderChooserTitles.append(title);
    return nextFolder;
}

QString RecordingPlatform::chooseOpenFile(const QString& title, const QString& startFolder,
                                          const QString& filterDescription,
                                          const QString& filterPattern)
{
    fileChoosers.append({title, startFolder, filterDescription, filterPattern});
    return nextFile;
}

QString RecordingPlatform::chooseSaveFile(const QString& title, const QString& suggestedPath,
                                          const QString& filterDescription,
                                          const QString& filterPattern)
{
    saveChoosers.append({title, suggestedPath, filterDescription, filterPattern});
    return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.takeFirst();
}

bool RecordingPlatform::openDocument(const QString& path)
{
    openedDocuments.append(path);
    return openersSucceed;
}

bool RecordingPlatform::openWebPage(const QUrl& address)
{
    openedPages.append(address);
    return openersSucceed;
}

void RecordingPlatform::tone(int frequencyHz, int durationMs)
{
    tones.append({frequencyHz, durationMs});
}

void RecordingPlatform::exitProgram(int code)
{
    // Unlike a real exit this returns, so the code after the call goes on running in a test.
    exits.append(code);
}

// Only the recordings are dropped: queued answers, nextFolder, nextFile, openersSucceed and the
// hook stay as they were set.
void RecordingPlatform::clear()
{
    boxes.clear();
    tones.clear();
    folderChooserTitles.clear();
    fileChoosers.clear();
    questions.clear();
    saveChoosers.clear();
    openedDocuments.clear();
    openedPages.clear();
    exits.clear();
}
