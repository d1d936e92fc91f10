/*
 * Supplies the Unix texts for messages: libpq's password file and the package with the driver.
 */
#include "records/postgres_client_system.h"

#include <QCoreApplication>

QString postgresPasswordFile()
{
    return QStringLiteral("~/.pgpass");
}

QString missingPostgresDriverText()
{
    return QCoreApplication::translate("RecordStore", "没有安装 Qt SQL 的 PostgreSQL 驱动（QPSQL）；Debian 上由软件包 libqt6sql6-psql 提供");
}
