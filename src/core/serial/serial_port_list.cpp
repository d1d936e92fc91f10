/*
 * Sorts the system's serial ports by name, narrows that sorted list to the adapters for a station,
 * and words a single port as a label for picking.
 */
#include "serial/serial_port_list.h"

#include <QCollator>
#include <algorithm>

QList<SerialPortEntry> inNaturalNameOrder(QList<SerialPortEntry> ports)
{
    QCollator natural;
    natural.setNumericMode(true);
    // Stable, so ports whose names compare equal keep the order the system gave them.
    std::stable_sort(ports.begin(), ports.end(), [&natural](const SerialPortEntry& a, const SerialPortEntry& b) {
        return natural.compare(a.portName, b.portName) < 0;
    });
    return ports;
}

QString portChoiceText(const SerialPortEntry& port)
{
    // The stable name wins over the description. With an empty location the contains test below is
    // true, so no empty brackets are added.
    const QString name = !port.stableName.isEmpty() ? port.stableName : port.description;
    if (name.isEmpty())
        return port.location;
    // Windows' friendly names carry the port already: "USB-SERIAL CH340 (COM3)".
    if (name.contains(port.location, Qt::CaseInsensitive))
        return name;
    return QStringLiteral("%1 (%2)").arg(name, port.location);
}

QList<SerialPortEntry> availableSerialPorts()
{
    return inNaturalNameOrder(systemSerialPorts());
}

QList<SerialPortEntry> stationPortChoices()
{
    QList<SerialPortEntry> choices = availableSerialPorts();
    choices.removeIf([](const SerialPortEntry& port) { return !isAdapterPort(port); });
    return choices;
}
