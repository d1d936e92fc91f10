/*
 * Prepares a temporary folder with modes that let a foreign user in, and starts programs there
 * under that user. Programs are copied in first, since their own folder may be closed to others.
 * Only root can switch users; otherwise the start is a plain one.
 */
#include "support/other_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

OtherUser::OtherUser()
{
    // A temporary folder is created for its owner alone; 0755 lets others enter and read it.
    QFile::setPermissions(folder_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                              | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                              | QFile::ExeOther);
}

bool OtherUser::testRunsAsRoot()
{
    return ::geteuid() == 0;
}

QString OtherUser::copyProgram(const QString& program)
{
    const QString copy = QDir(folder()).filePath(QFileInfo(program).fileName());
    // QFile::copy refuses to overwrite, so a copy from an earlier call has to go first.
    QFile::remove(copy);
    QFile::copy(program, copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return copy;
}

QString OtherUser::writableFolder(const QString& name)
{
    const QString path = QDir(folder()).filePath(name);
    QDir().mkpath(path);
    // Set explicitly because the umask would usually strip write permission for others from a new
    // folder.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                    | QFile::WriteOther | QFile::ExeOther);
    return path;
}

void OtherUser::start(QProcess& process, const QString& program, const QStringList& arguments)
{
    if (!testRunsAsRoot()) {
        process.start(program, arguments);
        return;
    }
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), program}
                      + arguments);
}
