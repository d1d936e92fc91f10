/*
 * Prepares, binds and runs SQL in one call, reducing a failure to trimmed text.
 */
#include "records/sql_statement.h"

#include <QSqlError>

QString databaseMessage(const QSqlError& error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

bool runStatement(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error)
{
    if (query.prepare(sql)) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (query.exec())
            return true;
    }
    // A failed prepare also lands here, with nothing bound or run; error may be null.
    if (error)
        *error = databaseMessage(query.lastError());
    return false;
}
