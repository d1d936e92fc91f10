// Saves without end as the window does, so that tests can kill it in the
// middle of a save: the editor's values alternate between two sets, and each
// round runs "保存设置" (the editor into the file sys.ini names) and "..."
// (sys.ini rewritten to name a folder, then a new module file there; the
// folder alternates between two).
//
//   save_probe <program folder> <folder A> <folder B> [<snapshot folder>]
//
// The first start makes sys.ini and a module file in the program folder.
// Prints "started" then, and "saving" once the first round (one save into
// each folder) is done. With a snapshot folder it instead runs a few rounds
// and, after every command, copies the files it writes there as
// <step>-<n>.ini (n: 0 sys.ini, 1..3 Configuration.ini in the program
// folder, A and B), then ends.
#include "ini/config_keys.h"
#include "ini/join_path.h"
#include "wire/module_file.h"
#include "ini/profile_store.h"
#include "ini/settings_file.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>

using namespace configKeys;

namespace {

const ModuleFileValues firstStart{true, false, {QStringLiteral("32个字节"), QStringLiteral("32个字节"),
                                  {QStringLiteral("300Bps"), QStringLiteral("1200Bps"),
                                   QStringLiteral("113.2KHz"), QStringLiteral("1")}}};

const ModuleFileValues editorSets[2] = {
    {true, false, {QStringLiteral("8个字节"), QStringLiteral("32个字节"), {QStringLiteral("100Bps"),
     QStringLiteral("1200Bps"), QStringLiteral("202.9KHz"), QStringLiteral("1")}}},
    {false, true, {QStringLiteral("16个字节"), QStringLiteral("512个字节"), {QStringLiteral("600Bps"),
     QStringLiteral("9600Bps"), QStringLiteral("65.8kHz"), QStringLiteral("65535")}}},
};

class Saver {
public:
    Saver(const QString& programFolder, QStringList folders)
        : programFolder_(programFolder),
          settingsPath_(settingsFilePath(programFolder, QStringLiteral("sys.ini"))),
          folders_(std::move(folders))
    {
    }

    void firstStart()
    {
        if (QFile::exists(settingsPath_))
            return;
        newModuleFile(programFolder_, ::firstStart);
    }

    // "保存设置": into the file sys.ini names now.
    void save(const ModuleFileValues& values)
    {
        const QString path = joinPath(readProfileString(settingsSection, pathKey, settingsPath_),
                                      readProfileString(settingsSection, documentKey, settingsPath_));
        writeProfileEntries(editorEntries(values), path);
    }

    // "...": the next folder.
    void chooseFolder(const ModuleFileValues& values) { newModuleFile(folders_[chosen_++ % 2], values); }

private:
    void newModuleFile(const QString& folder, const ModuleFileValues& values)
    {
        writeProfileEntries(settingsEntries(folder, defaultDocument), settingsPath_);
        writeProfileEntries(newModuleFileEntries(values), joinPath(folder, defaultDocument));
    }

    QString programFolder_;
    QString settingsPath_;
    QStringList folders_;
    int chosen_ = 0;
};

class Snapshots {
public:
    Snapshots(QString folder, QStringList watched) : folder_(std::move(folder)), watched_(std::move(watched)) {}
    void take()
    {
        for (int n = 0; n < watched_.size(); ++n)
            QFile::copy(watched_[n], QDir(folder_).filePath(QStringLiteral("%1-%2.ini").arg(step_).arg(n)));
        ++step_;
    }

private:
    QString folder_;
    QStringList watched_;
    int step_ = 0;
};

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fputs("usage: save_probe <program folder> <folder A> <folder B> [<snapshot folder>]\n", stderr);
        return 2;
    }
    const QString programFolder = QString::fromLocal8Bit(argv[1]);
    const QStringList folders{QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
    Saver saver(programFolder, folders);
    saver.firstStart();
    say("started");

    const bool recording = argc == 5;
    Snapshots snapshots(recording ? QString::fromLocal8Bit(argv[4]) : QString(),
                        {joinPath(programFolder, QStringLiteral("sys.ini")), joinPath(programFolder, defaultDocument),
                         joinPath(folders[0], defaultDocument), joinPath(folders[1], defaultDocument)});
    if (recording)
        snapshots.take();
    for (int round = 0; !recording || round < 4; ++round) {
        const ModuleFileValues& values = editorSets[round % 2];
        saver.save(values);
        if (recording)
            snapshots.take();
        saver.chooseFolder(values);
        if (recording)
            snapshots.take();
        if (round == 1)
            say("saving");
    }
    return 0;
}
