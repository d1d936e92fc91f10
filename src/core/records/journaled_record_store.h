#pragma once

#include "records/record_store.h"
#include "records/sql_record_store.h"
#include "records/station_journal.h"

#include <QString>
#include <memory>

// What a lane records into when its station keeps a journal: the lane's
// attempts go into the station's journal (records/station_journal.h), its
// Sequence and List addresses come from the station's leases, so the lane
// goes on while the shared store is away; a JournalForwarder brings the
// attempts to the shared store. A typed address is leased from the shared
// store unit by unit: refused, with why, while it is away. Reading the
// records reads the shared store, as without a journal.
class JournaledRecordStore : public RecordStore {
public:
    // leaseSize: how many addresses the lane leases when the station's are used up.
    JournaledRecordStore(const QString& journalPath, const QString& station, const QString& sharedLocation,
                         int leaseSize, const QString& connectionName);
    ~JournaledRecordStore() override;

    // The journal must open; the shared store may be away.
    bool open(QString* error) override;
    bool openForReading(QString* error) override;
    bool wasCreated() const override { return false; }
    // The journal answers and the lane can claim: a leased address is left or the shared store answers.
    bool isReachable() override;
    bool isStoreOpened() override;

    AddressClaim claimAddress(const StationRecord& attempt, const AddressPolicy& policy,
                              std::optional<quint16> typedAddress) override;
    qint64 insertRecord(const StationRecord& record, QString* error) override;
    bool finishRecord(const StationRecord& record, QString* error) override;
    int closeInterrupted(const QString& station, QString* error, QList<quint16>* addresses = nullptr) override;
    std::optional<quint16> peekNextAddress(const AddressPolicy& policy, const QString& addressSpace) override;
    std::optional<QSet<quint16>> usedAddresses(const QString& addressSpace, QString* error) override;
    QList<StationRecord> records(const RecordQuery& query, QString* error) override;
    QList<StationRecord> reusedAddresses(QString* error) override;

private:
    AddressClaim claimTyped(const StationRecord& attempt, quint16 address);
    // The shared store, connected (again); nothing, with why, while it is away.
    SqlRecordStore* shared(QString* error);

    StationJournal journal_;
    QString station_;
    QString sharedLocation_;
    QString sharedConnection_;
    int leaseSize_;
    std::unique_ptr<RecordStore> shared_;
    bool sharedOpened_ = false;
    std::optional<AddressPolicy> lastPolicy_; // what the lane claims with: what isReachable asks for
    QString lastSpace_;
};
