#pragma once

#include <QString>

// The folder and the file name joined with one separator of this platform,
// unless the folder already ends with one. An empty folder gives the
// separator followed by the name.
QString joinPath(const QString& folder, const QString& fileName);

// Splits a full path at its last separator: the folder with that separator,
// and the rest. splitPos is its 1-based position, 0 when there is none.
struct SplitPath {
    int splitPos = 0;
    QString folder;
    QString fileName;
};
SplitPath splitAtLastSeparator(const QString& path);
