#pragma once

#include "records/station_record.h"
#include "records/address_policy.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

// What a records query selects; every part optional.
struct RecordQuery {
    std::optional<quint16> address;
    std::optional<QDateTime> from; // inclusive
    std::optional<QDateTime> to;   // exclusive
    QString station;
    std::optional<QString> addressSpace; // "" the store's own space
};

// The outcome of taking an address.
struct AddressClaim {
    // LeaseExhausted: the station's leased addresses are used up and the
    // shared store, which leases more, cannot be reached.
    enum class Outcome { Taken, Exhausted, AlreadyUsed, Unavailable, LeaseExhausted };
    Outcome outcome = Outcome::Unavailable;
    quint16 address = 0;
    qint64 recordId = 0; // the attempt's row, committed together with the address
    QString error;       // for Unavailable: what the store said
    std::optional<StationRecord> earlier; // AlreadyUsed: the attempt the address went to
};

// Tables and columns a store needs; what a damaged store lacks, as
// "table attempts" or "column attempts.address".
const QMap<QString, QStringList>& requiredRecordColumns();
QStringList missingRecordColumns(const QMap<QString, QStringList>& found);

// The station's records and the addresses used. An address is used once per
// store (or per named address space in it), whatever policy, file or station
// took it. One instance per thread (a database connection belongs to the
// thread that opened it). Every call is one transaction: it is committed
// whole or not at all, and only into the store that was opened.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    // Connects, creates the schema on first use, refuses a newer schema
    // version. False with a message the person can act on.
    virtual bool open(QString* error) = 0;
    // Opens it only to read the records, never changing it (no schema made
    // or brought up to date, nothing written), whether or not this user may
    // write it; an older store is read as it is. False with a message for a
    // store that is empty (no records there), newer, damaged or missing, and
    // for a PostgreSQL database of version 1 (a station brings it up to date).
    virtual bool openForReading(QString* error) = 0;
    // True when open() made the store (an empty file or database).
    virtual bool wasCreated() const = 0;
    virtual bool isReachable() = 0;
    // False once the store is no longer the one opened (its file deleted or
    // replaced, the database made again): nothing is written into it then.
    virtual bool isStoreOpened() { return true; }
    // Whether the store keeps its attempts counted per hour (records/hour_counts.h):
    // an older store opened only to read does not.
    virtual bool keepsHourCounts() const { return false; }

    // Takes the policy's next address not used in the attempt's address space
    // (Sequence, List) or the one given (PerUnit, refused with the attempt it
    // went to when used) and inserts the attempt as Started, in one transaction.
    virtual AddressClaim claimAddress(const StationRecord& attempt, const AddressPolicy& policy,
                                      std::optional<quint16> typedAddress) = 0;
    // Inserts a whole attempt (one that took no address); its id, 0 on failure.
    virtual qint64 insertRecord(const StationRecord& record, QString* error) = 0;
    // Completes the Started attempt with its outcome.
    virtual bool finishRecord(const StationRecord& record, QString* error) = 0;
    // Attempts of this station left Started by a run that ended abruptly
    // become Fail / Interrupted; how many, and (addresses) the addresses they took.
    // Those a station's journal forwarded are the journal's to close.
    virtual int closeInterrupted(const QString& station, QString* error, QList<quint16>* addresses = nullptr) = 0;
    // The policy's next free address in the space, for showing; nothing when exhausted.
    virtual std::optional<quint16> peekNextAddress(const AddressPolicy& policy, const QString& addressSpace) = 0;
    // Every address used in the space; nothing on failure.
    virtual std::optional<QSet<quint16>> usedAddresses(const QString& addressSpace, QString* error) = 0;

    virtual QList<StationRecord> records(const RecordQuery& query, QString* error) = 0;
    // Every attempt whose address went to more than one attempt in its space
    // (records older than one space per store may hold such), by space,
    // address and time.
    virtual QList<StationRecord> reusedAddresses(QString* error) = 0;
};

// What looking (RecordStore::openForReading) says of a store without
// records tables, and of one only a station brings up to date; place as shown.
QString emptyStoreText(const QString& place);
QString olderStoreText(const QString& place, int version, int currentVersion);

// postgresql://... or postgres://...: the shared records on a server.
bool isPostgresLocation(const QString& location);
// The station PC's records when none are chosen, one file for every user:
// /var/lib/carrier-config/station-records.sqlite, on Windows
// %ProgramData%\carrier-config\station-records.sqlite. The environment
// variable CARRIER_STATION_RECORDS names another (tests, a special setup).
QString defaultRecordsPath();
// The location as the person reads it: the file's full path, the server
// address without password.
QString shownRecordsLocation(const QString& location);

// The store a records text of a station setup names (empty: the default SQLite
// file); connectionName must be unique per thread.
std::unique_ptr<RecordStore> createRecordStore(const QString& location, const QString& connectionName);
