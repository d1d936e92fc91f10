/*
 * Writes and reads the adapters file and looks up the adapter behind a port. adaptersFileText and
 * parseAdaptersFile share the key names and the presence table, so both sides keep to the same
 * words. readAdapter tries the file named in the environment first and falls back on the system
 * when no file is named, it cannot be opened or parsed, or it does not list the port.
 */
#include "system/adapter_identity.h"

#include <QFile>

namespace {

const QByteArray serialKey = "serial";
const QByteArray positionKey = "position";
const QByteArray presenceKey = "presence";

struct PresenceName {
    AdapterReading::Presence presence;
    const char* name;
};

// Used in both directions; a Presence value added to the enum needs a row here, or it is written
// as an empty name that the parser refuses.
const PresenceName presenceNames[] = {
    {AdapterReading::Presence::Present, "present"},
    {AdapterReading::Presence::Gone, "gone"},
    {AdapterReading::Presence::ClaimedTwice, "claimed-twice"},
};

std::optional<AdapterReading::Presence> presenceOfName(const QByteArray& name)
{
    for (const PresenceName& entry : presenceNames) {
        if (name == entry.name)
            return entry.presence;
    }
    return std::nullopt;
}

QByteArray nameOfPresence(AdapterReading::Presence presence)
{
    for (const PresenceName& entry : presenceNames) {
        if (entry.presence == presence)
            return entry.name;
    }
    return QByteArray();
}

} // namespace

QByteArray adaptersFileText(const QList<PortAdapter>& ports, const QByteArray& heading)
{
    QByteArray text = heading;
    for (const PortAdapter& entry : ports) {
        if (!text.isEmpty())
            text += '\n';
        text += '[' + entry.port.toUtf8() + "]\n";
        text += serialKey + '=' + entry.adapter.identity.serialNumber.toUtf8() + '\n';
        text += positionKey + '=' + entry.adapter.identity.position.toUtf8() + '\n';
        // Present is left out because the parser gives every new section that presence.
        if (entry.adapter.presence != AdapterReading::Presence::Present)
            text += presenceKey + '=' + nameOfPresence(entry.adapter.presence) + '\n';
    }
    return text;
}

std::optional<QList<PortAdapter>> parseAdaptersFile(const QByteArray& text, int* badLine)
{
    QList<PortAdapter> ports;
    const QList<QByteArray> lines = text.split('\n');
    for (int number = 1; number <= lines.size(); ++number) {
        // Trimming also removes the carriage return of a Windows line ending.
        const QByteArray line = lines.at(number - 1).trimmed();
        // Only the first '=' separates, so a value may contain more of them.
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // Set inside the presence branch's condition, so an unknown name there falls through to
        // the bad-line branch.
        std::optional<AdapterReading::Presence> presence;
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']') && line.size() > 2) {
            PortAdapter entry;
            entry.port = QString::fromUtf8(line.mid(1, line.size() - 2));
            // Needed because an AdapterReading starts as Gone.
            entry.adapter.presence = AdapterReading::Presence::Present;
            ports.append(entry);
        } else if (equals > 0 && !ports.isEmpty() && key == serialKey) {
            // Keys belong to the latest section; one before the first section is a bad line.
            ports.last().adapter.identity.serialNumber = QString::fromUtf8(value);
        } else if (equals > 0 && !ports.isEmpty() && key == positionKey) {
            ports.last().adapter.identity.position = QString::fromUtf8(value);
        } else if (equals > 0 && !ports.isEmpty() && key == presenceKey && (presence = presenceOfName(value))) {
            ports.last().adapter.presence = *presence;
        } else {
            if (badLine)
                *badLine = number;
            return std::nullopt;
        }
    }
    return ports;
}

AdapterReading readAdapter(const QString& location)
{
    const QString identitiesPath = qEnvironmentVariable("CARRIER_ADAPTER_IDENTITIES");
    QFile identities(identitiesPath);
    if (!identitiesPath.isEmpty() && identities.open(QIODevice::ReadOnly)) {
        const std::optional<QList<PortAdapter>> given = parseAdaptersFile(identities.readAll(), nullptr);
        for (const PortAdapter& entry : given.value_or(QList<PortAdapter>())) {
            // Exact comparison, case included; the first matching section wins.
            if (entry.port == location)
                return entry.adapter;
        }
    }
    return systemAdapterReading(location);
}
