#include "records/postgres_client_system.h"

#include "system/operating_system.h"

#include <QCoreApplication>

QString missingPostgresDriverText()
{
    // Shipped beside the programs, one missing means an incomplete copy.
    if (librariesComeWithProgram())
        return QCoreApplication::translate("RecordStore", "本程序缺少 PostgreSQL 驱动（sqldrivers\\qsqlpsql.dll 或 libpq.dll）：请重新安装本程序，或把安装文件夹完整复制过来");
    return QCoreApplication::translate("RecordStore", "没有安装 Qt SQL 的 PostgreSQL 驱动（QPSQL）；Debian 上由软件包 libqt6sql6-psql 提供");
}
