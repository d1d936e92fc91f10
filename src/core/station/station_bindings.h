#pragma once

#include "system/adapter_identity.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A lane bound to its adapter runs only while its port is that adapter, at
// that position: a COM number Windows gave to another adapter after a
// replug, two adapters swapped, a hub moved, are caught before a unit is
// written through the wrong position. The bindings are kept in the
// station's bindings file (an adapters file, system/adapter_identity.h),
// one section per port.

// The adapters behind the ports now plugged in, to be bound; ports whose
// adapter the system tells nothing of are left out (unknown).
struct PortsToBind {
    QList<PortAdapter> bound;
    QStringList unknown; // present, but without serial number or position
    QStringList gone;    // no device, or a COM number claimed twice
};
PortsToBind adaptersToBind(const QStringList& ports);

QByteArray bindingsFileText(const QList<PortAdapter>& bindings);

// The bindings in path; nothing, with the reason in the installed language,
// when the file cannot be read or a line is not of its form.
std::optional<QList<PortAdapter>> readBindingsFile(const QString& path, QString* problem);

// The adapter a port is bound to; nothing for an unbound port. COM names in any case.
std::optional<AdapterIdentity> boundAdapterOf(const QList<PortAdapter>& bindings, const QString& port);

bool isBoundAdapter(const AdapterIdentity& bound, const AdapterReading& found);

// What was expected and what was found instead, in the installed language.
QString adapterChangeText(const AdapterIdentity& bound, const AdapterReading& found);
