#pragma once

#include "station/station_record.h"
#include "station/station_setup.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// What a records query selects; every part optional.
struct RecordQuery {
    std::optional<quint16> address;
    std::optional<QDateTime> from; // inclusive
    std::optional<QDateTime> to;   // exclusive
    QString station;
};

// The outcome of taking an address.
struct AddressClaim {
    enum class Outcome { Taken, Exhausted, AlreadyUsed, Unavailable };
    Outcome outcome = Outcome::Unavailable;
    quint16 address = 0;
    qint64 recordId = 0; // the attempt's row, committed together with the address
    QString error;       // for Unavailable: what the store said
};

// The station's records and address pools. One instance per thread (a
// database connection belongs to the thread that opened it). Every call is
// one transaction: it is committed whole or not at all.
class RecordStore {
public:
    virtual ~RecordStore() = default;

    // Connects, creates the schema on first use, refuses a newer schema
    // version. False with a message the person can act on.
    virtual bool open(QString* error) = 0;
    virtual bool isReachable() = 0;

    // Takes the pool's next address (Sequence, List) or the one given
    // (PerUnit) and inserts the attempt as Started, in one transaction.
    // The pool is created from the policy on first use.
    virtual AddressClaim claimAddress(const StationRecord& attempt, const AddressPolicy& policy,
                                      std::optional<quint16> typedAddress) = 0;
    // Inserts a whole attempt (one that took no address); its id, 0 on failure.
    virtual qint64 insertRecord(const StationRecord& record, QString* error) = 0;
    // Completes the Started attempt with its outcome.
    virtual bool finishRecord(const StationRecord& record, QString* error) = 0;
    // Attempts of this station left Started by a run that ended abruptly
    // become Fail / Interrupted; how many.
    virtual int closeInterrupted(const QString& station, QString* error) = 0;
    // The pool's next address, for showing; nothing when exhausted.
    virtual std::optional<quint16> peekNextAddress(const AddressPolicy& policy, const QString& pool) = 0;

    virtual QList<StationRecord> records(const RecordQuery& query, QString* error) = 0;
};

// postgresql://... or postgres://...: the shared records on a server.
bool isPostgresLocation(const QString& location);
// ~/.local/share/carrier-config/station-records.sqlite: the records when none are chosen.
QString defaultRecordsPath();

// The store a StationSetup::records text names (empty: the default SQLite
// file in the user's data folder); connectionName must be unique per thread.
std::unique_ptr<RecordStore> createRecordStore(const QString& location, const QString& connectionName);
