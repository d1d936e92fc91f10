/*
 * Stands in for a record store with fixed refusals, so callers need no special case for a location
 * that cannot be served. The message is set once by the constructor, and the failing calls hand it
 * out through refuse().
 */
#pragma once

#include "records/record_store.h"

// A store that cannot be used, saying why: every call fails with that message
// and claims nothing (a records location this build cannot serve).
class UnavailableRecordStore : public RecordStore {
public:
    explicit UnavailableRecordStore(QString reason) : reason_(std::move(reason)) {}

    bool open(QString* error) override;
    bool openForReading(QString* error) override { return open(error); }
    bool wasCreated() const override { return false; }
    // Stays false for the object's whole life: waiting or retrying cannot bring this store back.
    bool isReachable() override { return false; }
    AddressClaim claimAddress(const StationRecord& attempt, const AddressPolicy& policy,
                              std::optional<quint16> typedAddress) override;
    qint64 insertRecord(const StationRecord& record, QString* error) override;
    bool finishRecord(const StationRecord& record, QString* error) override;
    int closeInterrupted(const QString& station, QString* error, QList<quint16>* addresses = nullptr) override;
    // Has no error parameter, so the missing value is the only sign of failure.
    std::optional<quint16> peekNextAddress(const AddressPolicy&, const QString&) override { return std::nullopt; }
    std::optional<QSet<quint16>> usedAddresses(const QString&, QString* error) override
    {
        refuse(error);
        // No value rather than an empty set, which would claim that no address is used yet.
        return std::nullopt;
    }
    QList<StationRecord> records(const RecordQuery& query, QString* error) override;
    QList<StationRecord> reusedAddresses(QString* error) override
    {
        refuse(error);
        // Looks just like "no address was reused"; only the error text tells the two apart.
        return {};
    }

private:
    bool refuse(QString* error) const;

    QString reason_;
};
