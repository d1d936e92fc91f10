/*
 * Joins and splits paths as plain text at the platform's separator.
 */
#include "ini/join_path.h"

#include <QDir>

QString joinPath(const QString& folder, const QString& fileName)
{
    const QChar separator = QDir::separator();
    if (folder.endsWith(separator))
        return folder + fileName;
    return folder + separator + fileName;
}

SplitPath splitAtLastSeparator(const QString& path)
{
    const int index = path.lastIndexOf(QDir::separator());
    SplitPath split;
    // Without a separator index is -1, so splitPos is 0 and the whole path becomes fileName.
    split.splitPos = index + 1;
    split.folder = path.left(index + 1);
    split.fileName = path.mid(index + 1);
    return split;
}
