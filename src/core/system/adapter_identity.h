#pragma once

#include "system/operating_system.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A port and the adapter behind it, as an adapters file holds them.
struct PortAdapter {
    QString port; // as a lane names it: "COM3", "/dev/ttyUSB0"
    AdapterReading adapter;
};

// The adapters file, one section per port, UTF-8:
//
//   [COM3]
//   serial=A10K3XYZ
//   position=PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(1)#USB(3)
//   presence=gone            ; or claimed-twice; left out: present
//
// Lines starting with ';' or '#' are comments. The station's bindings are
// kept in this form, and so are the identities CARRIER_ADAPTER_IDENTITIES
// gives to ports that have none (a pseudo-terminal on a test bench).
QByteArray adaptersFileText(const QList<PortAdapter>& ports, const QByteArray& heading);
// Nothing when a line is neither a section, a known key nor a comment;
// badLine then gives its number (1-based).
std::optional<QList<PortAdapter>> parseAdaptersFile(const QByteArray& text, int* badLine);

// The adapter behind location: from the adapters file that the environment
// variable CARRIER_ADAPTER_IDENTITIES names when it lists location (read
// afresh each time, so a bench can swap adapters during a run), else from
// the system.
AdapterReading readAdapter(const QString& location);
