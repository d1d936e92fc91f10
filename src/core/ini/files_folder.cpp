#include "ini/files_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#ifdef Q_OS_WIN
#include <QTemporaryFile>
#endif

namespace {

// One name for every program of the project, whatever the running program's
// application name: the window and the tools share these files.
const QString folderName = QStringLiteral("carrier-config");

#ifdef Q_OS_WIN
// Installed programs live under Program Files, where a user's files do not
// belong even when the folder takes them (as it does under Wine).
bool underProgramFiles(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + QLatin1Char('/');
    for (const char* variable : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"}) {
        const QString programFiles = QDir::fromNativeSeparators(qEnvironmentVariable(variable));
        if (!programFiles.isEmpty()
            && path.startsWith(QDir::cleanPath(programFiles) + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Windows' file attributes do not tell whether this user may create files in
// a folder; trying it does.
bool takesNewFiles(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("write-probe-XXXXXX")));
    return probe.open();
}
#endif

bool mayKeepFilesIn(const QString& programFolder)
{
#ifdef Q_OS_WIN
    return !underProgramFiles(programFolder) && takesNewFiles(programFolder);
#else
    return QFileInfo(programFolder).isWritable();
#endif
}

} // namespace

QString userConfigFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(folderName);
}

QString filesFolder(const QString& programFolder)
{
    // A settings file the operator may write beside the program keeps the
    // portable way, also in a folder that takes no new file.
    const QFileInfo settingsBeside(QDir(programFolder).filePath(QStringLiteral("sys.ini")));
    if (mayKeepFilesIn(programFolder) || (settingsBeside.isFile() && settingsBeside.isWritable()))
        return programFolder;
    const QString folder = userConfigFolder();
    QDir().mkpath(folder);
    return folder;
}

QStringList portsFileFolders(const QString& programFolder)
{
    return {programFolder, userConfigFolder(), QStringLiteral("/etc/") + folderName};
}
