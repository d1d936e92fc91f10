#pragma once

#include "records/postgres_location.h"
#include "records/sql_record_store.h"

#include <QString>

class QSqlQuery;

// The shared records on a PostgreSQL server, through Qt SQL's QPSQL driver.
// Several stations on several PCs take addresses from the database's one
// address space (or a named one): the space is locked for the length of a
// claim and an address is the key of its row, so two stations never take the
// same address, whatever their policies. A lost link makes a call fail as a whole (the server
// rolls back what it did not commit); the next call connects again.
class PostgresRecordStore : public SqlRecordStore {
public:
    PostgresRecordStore(const PostgresLocation& location, const QString& connectionName);

    bool open(QString* error) override;
    bool openForReading(QString* error) override;
    bool wasCreated() const override { return created_; }
    bool isReachable() override;
    bool isStoreOpened() override;
    // Made when the schema is prepared; an older store only looked at has none.
    bool keepsHourCounts() const override { return schemaChecked_ && hourCounts_; }

    // The version of the records schema this program writes and reads.
    static constexpr int schemaVersion = 4;

protected:
    // Connected again when the link was lost.
    bool isReady(QString* error) override;
    // The server's own number for the database and the store id, as opened.
    bool isStillOpenedStore(QSqlQuery& query, QString* error) override;
    QString failureText(const QString& said) const override;
    // A lost link is dropped, to be made again by the next call.
    QString explainedFailure(const QString& failure) override;

private:
    bool connect(QString* error);
    bool prepareSchema(QString* error);
    bool upgradeSchema(QSqlQuery& query, int version);
    // The reading counterpart of prepareSchema: a store of version 2 or later as it is.
    bool checkReadable(QString* error);
    bool checkStructure(QSqlQuery& query, QString* error);
    // What is gone of the tables and columns the store needs; nothing on failure.
    std::optional<QStringList> missingColumns(QSqlQuery& query);
    QString damagedText(const QStringList& missing) const;
    QString newerSchemaText(int version) const;
    QString unknownSchemaText(int version) const;
    // Whether the database is still the one opened (the server's own number
    // for it, and its store id); nothing on failure.
    std::optional<bool> isSameStore(QSqlQuery& query);
    std::optional<bool> isSameDatabase(QSqlQuery& query);
    std::optional<qint64> databaseNumber(QSqlQuery& query);
    QString replacedMessage() const;
    QString describeOpenFailure() const;
    QString describeFailure(const QSqlQuery& query) const;
    QString describeFailure(const QString& what) const;
    bool fail(QString* error, const QString& text);
    void forgetConnection();

    PostgresLocation location_;
    bool schemaChecked_ = false;
    bool created_ = false;
    bool looking_ = false; // opened only to read: every transaction is read-only
    bool hourCounts_ = false;
    QString storeId_;
    qint64 databaseNumber_ = 0; // a database dropped and made again has another
};
