/*
 * Ties ports to the physical adapters behind them and explains a mismatch. Adapters are read for a
 * list of ports, turned into file text, and later read back from a file. A lookup then gives the
 * identity expected at a port, which is compared with a fresh reading; when they differ, the same
 * pair yields the message. Nothing is held between calls.
 */
#include "station/station_bindings.h"

#include "serial/port_map.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks, which only tag the literals for
// extraction; the lookup happens here, at run time.
QString translated(const char* text)
{
    return QCoreApplication::translate("StationBindings", text);
}

QString identityText(const AdapterIdentity& identity)
{
    const QString none = translated(QT_TRANSLATE_NOOP("StationBindings", "无"));
    return translated(QT_TRANSLATE_NOOP("StationBindings", "序列号 %1，位置 %2"))
        .arg(identity.serialNumber.isEmpty() ? none : identity.serialNumber,
             identity.position.isEmpty() ? none : identity.position);
}

// The device a lane opens for a port: COM1 to COM4 through ports.ini where
// ports are files, any other name as given.
QString devicePathOf(const QString& port)
{
    const int number = comPortNumber(port);
    if (number == 0)
        return port;
    return PortMap::fromProgramFolder(QCoreApplication::applicationDirPath()).devicePath(number);
}

} // namespace

PortsToBind adaptersToBind(const QStringList& ports)
{
    PortsToBind result;
    // A port lands in exactly one list, and the input order is kept within each. Presence is
    // tested first, so an identity is considered only for a device that is there.
    for (const QString& port : ports) {
        const AdapterReading found = readAdapter(devicePathOf(port));
        if (found.presence != AdapterReading::Presence::Present)
            result.gone << port;
        else if (!found.identity.isKnown())
            result.unknown << port;
        else
            result.bound << PortAdapter{port, found};
    }
    return result;
}

QByteArray bindingsFileText(const QList<PortAdapter>& bindings)
{
    return adaptersFileText(bindings, QByteArrayLiteral("; The adapter each lane's port is bound to (carrier-cli station --bind).\n"));
}

// problem must not be null: it is written without a check on both failure paths.
std::optional<QList<PortAdapter>> readBindingsFile(const QString& path, QString* problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = translated(QT_TRANSLATE_NOOP("StationBindings", "无法读取绑定文件 %1：%2")).arg(path, file.errorString());
        return std::nullopt;
    }
    int badLine = 0;
    std::optional<QList<PortAdapter>> bindings = parseAdaptersFile(file.readAll(), &badLine);
    if (!bindings)
        *problem = translated(QT_TRANSLATE_NOOP("StationBindings", "绑定文件 %1 第 %2 行不是“[串口]”或“serial=”、“position=”"))
                       .arg(path)
                       .arg(badLine);
    return bindings;
}

std::optional<AdapterIdentity> boundAdapterOf(const QList<PortAdapter>& bindings, const QString& port)
{
    for (const PortAdapter& entry : bindings) {
        // Both names are normalised before comparing, and the first matching entry wins if a port
        // occurs twice.
        if (portNameOf(entry.port) == portNameOf(port))
            return entry.adapter.identity;
    }
    return std::nullopt;
}

bool isBoundAdapter(const AdapterIdentity& bound, const AdapterReading& found)
{
    return found.presence == AdapterReading::Presence::Present && found.identity == bound;
}

// Meant for a reading that isBoundAdapter() refused; for a matching one it would still report a
// change.
QString adapterChangeText(const AdapterIdentity& bound, const AdapterReading& found)
{
    const QString expected = identityText(bound);
    switch (found.presence) {
    case AdapterReading::Presence::Gone:
        return translated(QT_TRANSLATE_NOOP("StationBindings", "应为适配器（%1），但该串口上没有设备")).arg(expected);
    case AdapterReading::Presence::ClaimedTwice:
        return translated(QT_TRANSLATE_NOOP("StationBindings", "应为适配器（%1），但有两个设备占用同一个串口号")).arg(expected);
    case AdapterReading::Presence::Present:
        break;
    }
    // An empty serial number is excluded because two adapters without one would compare equal and
    // pass for the same device moved. With serial A1 bound at one position and found at another,
    // the text names both positions.
    if (!bound.serialNumber.isEmpty() && found.identity.serialNumber == bound.serialNumber)
        return translated(QT_TRANSLATE_NOOP("StationBindings", "适配器 %1 插到了别的位置：应在 %2，现在在 %3"))
            .arg(bound.serialNumber, bound.position, found.identity.position);
    return translated(QT_TRANSLATE_NOOP("StationBindings", "应为适配器（%1），实际是（%2）"))
        .arg(expected, identityText(found.identity));
}
