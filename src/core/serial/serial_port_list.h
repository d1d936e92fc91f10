#pragma once

#include "system/operating_system.h"

#include <QList>
#include <QString>

// The system's ports (SerialPortEntry, systemSerialPorts), in the order an
// operator reads them.

// Every port, in the natural order of the names (COM2 before COM10).
QList<SerialPortEntry> availableSerialPorts();

// The ports a station's lane may be given (isAdapterPort), in the same order.
QList<SerialPortEntry> stationPortChoices();

// A port as the operator picks it: "USB-SERIAL CH340 (COM3)",
// "usb-1a86_USB_Serial-if00-port0 (/dev/ttyUSB0)", or its bare location.
QString portChoiceText(const SerialPortEntry& port);

// The ports in the natural order of their names, for both systems' lists.
QList<SerialPortEntry> inNaturalNameOrder(QList<SerialPortEntry> ports);
