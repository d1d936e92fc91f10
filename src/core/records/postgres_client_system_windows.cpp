#include "records/postgres_client_system.h"

#include <QCoreApplication>

// libpq's own place on Windows: the account's roaming application data.
QString postgresPasswordFile()
{
    return QStringLiteral("%APPDATA%\\postgresql\\pgpass.conf");
}

// The driver and libpq are shipped beside the programs; one missing means
// an incomplete copy.
QString missingPostgresDriverText()
{
    return QCoreApplication::translate("RecordStore", "本程序缺少 PostgreSQL 驱动（sqldrivers\\qsqlpsql.dll 或 libpq.dll）：请重新安装本程序，或把安装文件夹完整复制过来");
}
