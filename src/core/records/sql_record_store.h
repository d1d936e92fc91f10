#pragma once

#include "records/record_store.h"
#include "records/sql_dialect.h"

#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// The records and addresses in an SQL database through Qt SQL, written once
// for every database a store can live in: the claim, the finish, the close
// of interrupted attempts and the queries, each change one transaction.
// What differs in the SQL is the store's SqlDialect; what belongs to one
// database alone (its connection, making and checking its schema, knowing
// that it is still the store opened) is the subclass's.
class SqlRecordStore : public RecordStore {
public:
    SqlRecordStore(const SqlDialect& dialect, const QString& connectionName);
    ~SqlRecordStore() override;
    SqlRecordStore(const SqlRecordStore&) = delete;
    SqlRecordStore& operator=(const SqlRecordStore&) = delete;

    AddressClaim claimAddress(const StationRecord& attempt, const AddressPolicy& policy,
                              std::optional<quint16> typedAddress) override;
    qint64 insertRecord(const StationRecord& record, QString* error) override;
    bool finishRecord(const StationRecord& record, QString* error) override;
    int closeInterrupted(const QString& station, QString* error,
                         QList<quint16>* addresses = nullptr) override; // -1 on failure
    std::optional<quint16> peekNextAddress(const AddressPolicy& policy, const QString& addressSpace) override;
    std::optional<QSet<quint16>> usedAddresses(const QString& addressSpace, QString* error) override;
    QList<StationRecord> records(const RecordQuery& query, QString* error) override;
    QList<StationRecord> reusedAddresses(QString* error) override;

protected:
    const SqlDialect& dialect() const { return dialect_; }
    const QString& connectionName() const { return connectionName_; }
    QSqlDatabase database() const;

    // Opened (connected again where the link was lost), or why not.
    virtual bool isReady(QString* error) = 0;
    // Inside a transaction that changes the store: still the store opened,
    // else the message saying what became of it.
    virtual bool isStillOpenedStore(QSqlQuery& query, QString* error) = 0;
    // What the database said of a failed call, as the person reads it.
    virtual QString failureText(const QString& said) const = 0;
    // After a change failed and was rolled back: the store found replaced
    // or damaged is said so, else the failure's text as it is.
    virtual QString explainedFailure(const QString& failure) = 0;

private:
    AddressClaim claimInTransaction(QSqlQuery& query, const StationRecord& attempt, const AddressPolicy& policy,
                                    std::optional<quint16> typedAddress);
    qint64 insertInTransaction(QSqlQuery& query, const StationRecord& record, QString* error);
    bool finishInTransaction(QSqlQuery& query, const StationRecord& record, QString* error);
    int closeInTransaction(QSqlQuery& query, const QString& station, QString* error, QList<quint16>* addresses);
    QList<StationRecord> selectRecords(const QString& sql, const QVariantList& values, QString* error);

    const SqlDialect& dialect_;
    QString connectionName_;
};
