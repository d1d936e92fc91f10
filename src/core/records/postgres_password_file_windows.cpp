#include "records/postgres_password_file.h"

// libpq's own place on Windows: the account's roaming application data.
QString postgresPasswordFile()
{
    return QStringLiteral("%APPDATA%\\postgresql\\pgpass.conf");
}
