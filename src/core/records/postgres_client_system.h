#pragma once

#include <QString>

// Why shared records cannot be opened without Qt's PostgreSQL driver, and
// how to get it here. (Where libpq looks for the password:
// postgresPasswordFile() of system/operating_system.h.)
QString missingPostgresDriverText();
