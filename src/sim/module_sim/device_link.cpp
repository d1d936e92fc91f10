/*
 * Creates a symbolic link under a chosen name and takes it away again. create() remembers the path
 * and target only once the link is in place, and remove() uses that pair to tell whether the link
 * is still its own.
 */
#include "module_sim/device_link.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

bool DeviceLink::create(const QString& linkPath, const QString& target, QString* error)
{
    const QFileInfo existing(linkPath);
    if ((existing.exists() || existing.isSymLink()) && !existing.isSymLink()) {
        *error = QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(linkPath);
        return false;
    }
    // A new link put in place by rename, so that the name never goes missing.
    const QByteArray finalName = QFile::encodeName(linkPath);
    // The temporary name lies in the same directory, since rename works only within one file
    // system; the process id keeps two running programs apart.
    const QByteArray temporaryName = finalName + ".new-" + QByteArray::number(getpid());
    ::unlink(temporaryName.constData());
    if (::symlink(QFile::encodeName(target).constData(), temporaryName.constData()) != 0
        || ::rename(temporaryName.constData(), finalName.constData()) != 0) {
        *error = QStringLiteral("cannot create the link %1: %2").arg(linkPath, QString::fromLocal8Bit(strerror(errno)));
        ::unlink(temporaryName.constData());
        return false;
    }
    linkPath_ = linkPath;
    target_ = target;
    return true;
}

void DeviceLink::remove()
{
    if (linkPath_.isEmpty())
        return;
    if (QFileInfo(linkPath_).isSymLink() && QFile::symLinkTarget(linkPath_) == target_)
        QFile::remove(linkPath_);
    // An empty path marks that nothing is held, so a later call, such as the destructor's, does
    // nothing.
    linkPath_.clear();
}
