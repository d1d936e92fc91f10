#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <optional>

// The first bytes of the database file an open SQLite connection has,
// read through SQLite's own file handle. Our own descriptor of a file SQLite
// has open must never be opened and closed: on POSIX systems closing any
// descriptor of a file drops every lock the process holds on it, SQLite's
// included, and another process then deletes the write-ahead log this one
// still writes. path is the file's, for a system whose SQLite offers no file
// control. Nothing when it cannot be read.
std::optional<QByteArray> openedDatabaseHeader(const QSqlDatabase& db, const QString& path, int size);
