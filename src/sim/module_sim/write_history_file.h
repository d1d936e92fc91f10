#pragma once

#include "module_sim/module_fixture.h"

#include <QFile>
#include <QString>

// The writes a fixture received, appended to a file one line each and
// flushed at once, so that another process can follow them:
// "<ms since the fixture started> unit=<index> address=<n> frame=<hex>".
class WriteHistoryFile {
public:
    bool open(const QString& path, QString* error);
    bool append(const FixtureWrite& write, QString* error);

    static QByteArray lineOf(const FixtureWrite& write);

private:
    QFile file_;
};
