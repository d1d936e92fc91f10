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

    // The address pool this policy draws from, together with the module file:
    // two products on one line keep separate ranges. Stable across runs:
    // "product-a.ini#seq:1+1", "product-a.ini#list:<12 hex>", "product-a.ini#typed".
    QString poolName(const QString& moduleFileName) const;
    // The part of the pool name after the module file: "seq:1+1", ...
    QString poolPolicy() const;
    // The index-th address the pool hands out (from 0): Sequence and List;
    // nothing past the end (65535, the end of the list) and for PerUnit.
    std::optional<quint16> addressAt(qint64 index) const;
};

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
    // Empty: the SQLite database in the user's data folder; a file path: that
    // SQLite database; postgresql://user@host:port/dbname: the shared records
    // (the password only from PGPASSWORD or ~/.pgpass).
    QString records;
    QString stationName;           // empty: the host name
    int pollIntervalMs = 300;      // how often a waiting lane asks for a module
    int responseAllowanceMs = 250; // the module's time to start answering
    bool trace = false;            // every frame of every lane on standard error
};
