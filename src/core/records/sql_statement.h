#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlError;

// The database's own words for a failure, where it gave any; Qt's otherwise.
QString databaseMessage(const QSqlError& error);

// Prepares and runs one statement with its values in order; the database's
// words in error when it fails.
bool runStatement(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error);
