/*
 * Gives libpq's default password file on Unix, as text for messages.
 */
#include "records/postgres_password_file.h"

QString postgresPasswordFile()
{
    return QStringLiteral("~/.pgpass");
}
