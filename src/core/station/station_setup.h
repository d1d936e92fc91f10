#pragma once

#include "records/address_policy.h"
#include "system/adapter_identity.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// The allowed hardware numbers or software versions as typed: numbers
// 0..255 separated by commas ("18, 19"), decimal or 0x hex. An empty text
// allows any (an empty list). Nothing, with the problem in error, when refused.
std::optional<QList<quint8>> parseNumberList(const QString& text, QString* error);

// Everything chosen before a run; it cannot change while the run is on.
struct StationSetup {
    QString moduleFilePath;        // module configuration file, the window's format
    AddressPolicy addresses;
    QStringList ports;             // COM1..COM4 or device paths, one lane each
    QList<quint8> allowedHardware; // empty: any hardware number
    QList<quint8> allowedSoftware; // empty: any software version
    // Empty: the station PC's SQLite database (defaultRecordsPath()); a file path: that
    // SQLite database; postgresql://user@host:port/dbname: the shared records
    // (the password only from PGPASSWORD or ~/.pgpass).
    QString records;
    // Every address is used once per store; a named space is a separate range
    // of its own, chosen on purpose (a product whose modules never meet others).
    QString addressSpace;
    // A store new or with no address used in the space is accepted: the run
    // starts at the first address. Else start() refuses it (StartFailure::NewRecords).
    bool acceptNewRecords = false;
    QString stationName;           // empty: the host name
    // The bindings file (empty: none) and the adapters it binds ports to; a
    // port it does not name is unbound and runs on whatever adapter it is.
    QString bindingsFile;
    QList<PortAdapter> bindings;
    int pollIntervalMs = 300;      // how often a waiting lane asks for a module
    int responseAllowanceMs = 250; // the module's time to start answering
    // With shared records: addresses leased at a time into the station's
    // journal (records/journaled_record_store.h); 1, every unit asks the server.
    int leaseSize = 1;
    bool trace = false;            // every frame of every lane on standard error
};

// Whether the station records into its own journal first (shared records
// and a lease above 1), forwarding it to the shared records.
bool keepsJournal(const StationSetup& setup);
