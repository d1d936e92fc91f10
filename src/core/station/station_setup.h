#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// Where the addresses written into the modules come from.
struct AddressPolicy {
    enum class Kind {
        Sequence, // start, start + step, ... up to 65535
        List,     // the addresses of a CSV file, in its order
        PerUnit,  // typed or scanned for each unit (a barcode scanner ends with Enter)
    };
    Kind kind = Kind::Sequence;
    quint16 start = 1;
    int step = 1;               // 1..65535
    QList<quint16> list;        // List: as read from listPath
    QString listPath;

    // The policy as the records keep it, stable across runs: "seq:1+1",
    // "list:<12 hex of the addresses>", "typed".
    QString poolPolicy() const;
    // Where in the address space this policy has got to, kept in the records:
    // "<space>/seq:1+1". Only a hint: which addresses are used is the space's.
    QString poolName(const QString& addressSpace) const;
    // The index-th address the pool hands out (from 0): Sequence and List;
    // nothing past the end (65535, the end of the list) and for PerUnit.
    std::optional<quint16> addressAt(qint64 index) const;
};

// An address space's name as --address-space gives it: empty for the
// store's own space, else up to 64 letters, digits, '.', '_' or '-'. False,
// with why in error, for any other.
bool isValidAddressSpace(const QString& name, QString* error);

// An address list file for the List policy: one address a line, or the
// addresses in the first column of a CSV file; a header line, blank lines and
// a UTF-8 byte order mark are allowed. Every address 1..65535, none twice.
// Empty, with the problem and its line number in error, when refused.
QList<quint16> readAddressList(const QString& path, QString* error);
// 65535 addresses with room for other columns; a larger file is no address list.
constexpr qint64 largestAddressListBytes = 16 * 1024 * 1024;
QList<quint16> parseAddressList(const QByteArray& content, QString* error);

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
    int pollIntervalMs = 300;      // how often a waiting lane asks for a module
    int responseAllowanceMs = 250; // the module's time to start answering
    bool trace = false;            // every frame of every lane on standard error
};
