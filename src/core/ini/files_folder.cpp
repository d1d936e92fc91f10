#include "ini/files_folder.h"

#include "system/operating_system.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// One name for every program of the project, whatever the running program's
// application name: the window and the tools share these files.
const QString folderName = QStringLiteral("carrier-config");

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
