#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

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
    // two products on one line keep separate ranges. Stable across runs.
    QString poolName(const QString& moduleFileName) const;
};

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
};
