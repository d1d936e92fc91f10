#pragma once

#include "wire/module_state.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Why a unit failed, or why a lane stopped. Stable codes: they are stored in
// the records and looked up by supervisors.
enum class StationReason {
    None,
    NoAnswer,           // "no-answer": the module stopped answering mid-unit
    BadReply,           // "bad-reply": a reply or echo that never came whole
    Unconfigured,       // "unconfigured": read back as unconfigured after the write
    HardwareRefused,    // "hardware-refused": hardware number outside the allowed list
    SoftwareRefused,    // "software-refused": software version outside the allowed list
    WrongEcho,          // "wrong-echo": the write's echo is not the request
    NoEcho,             // "no-echo": the write was not echoed
    ReadBackDiffers,    // "read-back-differs": a field read back is not the file's
    PortLost,           // "port-lost": the adapter went away
    AddressesExhausted, // "addresses-exhausted": the pool has no address left
    RecordsUnavailable, // "records-unavailable": the record store cannot be reached
    RecordsReplaced,    // "records-replaced": the store is not the one opened (deleted, replaced, damaged)
    Interrupted,        // "interrupted": the station ended before the unit's outcome was recorded
    AdapterChanged,     // "adapter-changed": the lane's port is not the adapter it is bound to
    LeaseExhausted,     // "lease-exhausted": no leased address left while the shared records are away
};

QString reasonCode(StationReason reason);
std::optional<StationReason> reasonOfCode(const QString& code);
// In the language of the translator installed (Simplified Chinese source).
QString reasonText(StationReason reason);
// The same in a few words, for a chart's axis.
QString reasonShortText(StationReason reason);

// One attempt on one unit: one row of the records.
struct StationRecord {
    enum class Result { Started, Pass, Fail };

    qint64 id = 0;                  // given by the store
    QDateTime time;                 // start of the attempt, with its zone offset
    QString station;                // host name
    int lane = 0;                   // 1-based
    QString port;                   // as set up: COM1 or a device path
    QString devicePath;
    QString adapterSerial;          // empty when unknown
    int baudRate = 0;               // the rate the module answered at
    std::optional<quint16> address; // the address taken for this unit, if any
    std::optional<ModuleState> readBack; // every parameter as read back (or as read, for a refusal)
    std::optional<quint8> hardwareNumber;
    std::optional<quint8> softwareVersion;
    QString fileName;
    QString fileHash;               // first 12 hex digits of the file's SHA-256
    QString pool;                   // the address policy ("seq:1+1"); older records: "<file>#<policy>"
    QString addressSpace;           // empty: the store's own space
    Result result = Result::Started;
    StationReason reason = StationReason::None;
    QString reasonText;
    qint64 durationMs = 0;
};

QString resultCode(StationRecord::Result result); // "STARTED", "PASS", "FAIL"
std::optional<StationRecord::Result> resultOfCode(const QString& code);
