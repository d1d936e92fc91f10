/*
 * Answers the store's calls with the message given at construction, each in its own form of
 * failure: false, 0, -1, an empty list or an Unavailable claim.
 */
#include "records/unavailable_record_store.h"

// Always returns false, so boolean calls can pass it straight on; a null error pointer is allowed.
bool UnavailableRecordStore::refuse(QString* error) const
{
    if (error)
        *error = reason_;
    return false;
}

bool UnavailableRecordStore::open(QString* error)
{
    return refuse(error);
}

AddressClaim UnavailableRecordStore::claimAddress(const StationRecord&, const AddressPolicy&, std::optional<quint16>)
{
    // With no error pointer to fill, the message travels inside the claim.
    AddressClaim claim;
    claim.outcome = AddressClaim::Outcome::Unavailable;
    claim.error = reason_;
    return claim;
}

qint64 UnavailableRecordStore::insertRecord(const StationRecord&, QString* error)
{
    refuse(error);
    return 0;
}

bool UnavailableRecordStore::finishRecord(const StationRecord&, QString* error)
{
    return refuse(error);
}

int UnavailableRecordStore::closeInterrupted(const QString&, QString* error, QList<quint16>*)
{
    refuse(error);
    // Not 0, which would read as "no attempt was interrupted"; the address list stays untouched.
    return -1;
}

QList<StationRecord> UnavailableRecordStore::records(const RecordQuery&, QString* error)
{
    refuse(error);
    return {};
}
