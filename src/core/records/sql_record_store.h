#pragma once

#include "records/record_store.h"
#include "records/sql_dialect.h"

#include <QSqlDatabase>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class QSqlQuery;

// Version 4 of both schemas: what a station that keeps its own journal needs
// of the shared store. attempts.station_seq numbers a station's attempts so
// that one forwarded twice is stored once; address_leases and
// leased_addresses hold the blocks of a space stations took for their lanes;
// station_heartbeats the backlog each station last said it had.
QStringList stationJournalSchemaStatements(const SqlDialect& dialect);

// A block of one address space a station took for its own lanes. Its
// addresses are the ones still leased: neither returned nor yet forwarded
// as taken.
struct AddressLease {
    qint64 id = 0;
    QString addressSpace;
    QString station;
    QString policy; // AddressPolicy::poolPolicy()
    QList<quint16> addresses;
};

// What a station last said of the attempts it has not forwarded yet.
struct StationHeartbeat {
    QString station;
    qint64 backlog = 0;
    std::optional<QDateTime> oldestUnforwarded;
    QDateTime updated;
};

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

    // Up to count of the policy's next addresses (Sequence, List) that are
    // neither used nor leased in the space, leased to the station in one
    // transaction under the space's lock, the lock a claim takes. An empty
    // lease (none inserted) when the policy has none left; nothing, with the
    // reason, on failure.
    std::optional<AddressLease> takeLease(const QString& station, const AddressPolicy& policy,
                                          const QString& addressSpace, int count, QString* error);
    // The station's leases that still hold addresses; nothing on failure.
    std::optional<QList<AddressLease>> unreturnedLeases(const QString& station, QString* error);
    // Gives the station's unused leased addresses of the space back: free for
    // anyone again. The leases are marked returned.
    bool returnAddresses(const QString& station, const QString& addressSpace, const QList<quint16>& addresses,
                         QString* error);
    // Stores an attempt of a station's journal, known by (station, seq):
    // inserted the first time, its outcome brought up to date after that,
    // never stored twice. Its address moves from the station's lease to the
    // used ones. The attempt's id here; 0, with the reason, on failure.
    qint64 forwardAttempt(const StationRecord& record, qint64 stationSeq, QString* error);
    bool writeHeartbeat(const StationHeartbeat& heartbeat, QString* error);
    std::optional<QList<StationHeartbeat>> heartbeats(QString* error);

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
    std::optional<AddressLease> leaseInTransaction(QSqlQuery& query, const QString& station,
                                                   const AddressPolicy& policy, const QString& space, int count,
                                                   QString* error);
    bool returnInTransaction(QSqlQuery& query, const QString& station, const QString& space,
                             const QList<quint16>& addresses, QString* error);
    qint64 forwardInTransaction(QSqlQuery& query, const StationRecord& record, qint64 stationSeq, QString* error);
    bool heartbeatInTransaction(QSqlQuery& query, const StationHeartbeat& heartbeat, QString* error);

    const SqlDialect& dialect_;
    QString connectionName_;
};
