#pragma once

#include <QList>
#include <QString>
#include <optional>

// A serial port the system knows, as far as it tells: on Linux through Qt's
// port list, on Windows from the registry's SERIALCOMM map with the names
// Device Manager shows.
struct SerialPortEntry {
    QString portName;     // "ttyUSB0", "COM3"
    QString location;     // what opens it: "/dev/ttyUSB0", "COM3"
    QString description;  // "USB-SERIAL CH340 (COM3)"
    QString manufacturer;
    QString serialNumber;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
};

QList<SerialPortEntry> availableSerialPorts();

// The serial number of the USB adapter behind location; empty when it has none.
QString adapterSerialNumber(const QString& location);
