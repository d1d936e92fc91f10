#pragma once

#include <QList>
#include <QString>
#include <optional>

// A serial port the system knows, as far as it tells: on Linux through Qt's
// port list with the stable /dev/serial/by-id names, on Windows from the
// registry's SERIALCOMM map and SetupAPI with the names Device Manager shows.
struct SerialPortEntry {
    QString portName;     // "ttyUSB0", "COM3"
    QString location;     // what opens it: "/dev/ttyUSB0", "COM3"
    QString description;  // "USB-SERIAL CH340 (COM3)"
    QString manufacturer;
    QString serialNumber;
    QString stableName;   // Linux: "usb-1a86_USB_Serial-if00-port0" (/dev/serial/by-id); empty elsewhere
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
};

// Every port, in the natural order of the names (COM2 before COM10).
QList<SerialPortEntry> availableSerialPorts();

// The ports a station's lane may be given: on Windows every COM port, on
// Linux the USB and ACM adapters (the built-in ttyS ports are rarely wired).
QList<SerialPortEntry> stationPortChoices();

// A port as the operator picks it: "USB-SERIAL CH340 (COM3)",
// "usb-1a86_USB_Serial-if00-port0 (/dev/ttyUSB0)", or its bare location.
QString portChoiceText(const SerialPortEntry& port);

// How a port is typed here, for a field's example: "COM3", "/dev/ttyUSB0".
QString examplePortName();

// The serial number of the USB adapter behind location; empty when it has none.
QString adapterSerialNumber(const QString& location);

// The ports in the natural order of their names, for both systems' lists.
QList<SerialPortEntry> inNaturalNameOrder(QList<SerialPortEntry> ports);
