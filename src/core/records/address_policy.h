#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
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
