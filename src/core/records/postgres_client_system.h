#pragma once

#include <QString>

// What the person is told of PostgreSQL's client on this system.

// Where libpq looks for the shared records' password, as the person would
// write it: "~/.pgpass", "%APPDATA%\postgresql\pgpass.conf".
QString postgresPasswordFile();

// Why shared records cannot be opened without Qt's PostgreSQL driver, and
// how to get it here.
QString missingPostgresDriverText();
