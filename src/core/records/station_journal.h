#pragma once

#include "records/record_store.h"
#include "records/sql_record_store.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The station's own record of its attempts and of the addresses leased to
// it, in an SQLite file on the station PC: every attempt is committed here
// first (durable at once, synchronous FULL), numbered in the order it was
// made, and forwarded to the shared store after. The journal is the truth on
// the station: an address it gave a unit is never given again, after kill -9
// or a power cut too. One instance per thread; several (the lanes, the
// forwarder) share the file, each change one IMMEDIATE transaction.
class StationJournal {
public:
    StationJournal(const QString& path, const QString& station, const QString& connectionName);
    ~StationJournal();
    StationJournal(const StationJournal&) = delete;
    StationJournal& operator=(const StationJournal&) = delete;

    // The station's journal beside the machine's default records
    // (defaultRecordsPath()): one file per station name and shared store, so
    // that a lease of one database is never claimed into another.
    static QString pathFor(const QString& station, const QString& sharedLocation);

    const QString& path() const { return path_; }
    // Makes the file and its tables on first use; refuses another station's journal.
    bool open(QString* error);

    // Adds the lease's addresses as free for this station's lanes; those it
    // holds already stay as they are.
    bool addLease(const AddressLease& lease, QString* error);
    // The ids of the leases it holds addresses of; nothing on failure.
    std::optional<QList<qint64>> leaseIds(QString* error);
    // The policy's next leased address not claimed, taken for the attempt,
    // which is inserted Started, in one transaction. Exhausted: none leased
    // is left. recordId is the attempt's number in the journal.
    AddressClaim claimLeased(const StationRecord& attempt, const AddressPolicy& policy);
    // How many leased addresses of the policy are left to claim; nothing on failure.
    std::optional<int> unclaimedCount(const AddressPolicy& policy, const QString& addressSpace);
    std::optional<quint16> peekLeased(const AddressPolicy& policy, const QString& addressSpace);
    // The unclaimed leased addresses of the space, to give back; nothing on failure.
    std::optional<QList<quint16>> unclaimedAddresses(const QString& addressSpace, QString* error);
    std::optional<QStringList> leasedSpaces(QString* error);
    // Forgets leased addresses given back to the shared store (unclaimed ones only).
    bool forgetAddresses(const QString& addressSpace, const QList<quint16>& addresses, QString* error);

    qint64 insertRecord(const StationRecord& record, QString* error);
    // The Started attempt's outcome; it is forwarded again.
    bool finishRecord(const StationRecord& record, QString* error);
    // The station's attempts left Started become Fail / Interrupted; how many, -1 on failure.
    int closeInterrupted(QString* error, QList<quint16>* addresses = nullptr);

    struct Entry {
        qint64 seq = 0;
        StationRecord record;
    };
    // The oldest attempts not yet forwarded as they now are, in order.
    std::optional<QList<Entry>> unforwarded(int limit, QString* error);
    // Forwarded as it was sent: a row finished since is sent again.
    bool markForwarded(const Entry& entry, QString* error);
    struct Backlog {
        qint64 count = 0;
        std::optional<QDateTime> oldest; // the oldest waiting attempt's time
    };
    std::optional<Backlog> backlog(QString* error);
    std::optional<QList<StationRecord>> records(QString* error);

private:
    bool begin(QString* error);
    bool commit(QString* error);
    void rollback();

    QString path_;
    QString station_;
    QString connectionName_;
};
