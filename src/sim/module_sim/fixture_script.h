#pragma once

#include "module_sim/module_fixture.h"

#include <QList>
#include <QString>
#include <optional>

// A fixture script: one unit a line, written with the simulator's module
// options plus --place-after, --linger and --reads-without-write; blank
// lines and lines starting with # are skipped. A bad line is refused with
// "<name>:<line number>: <reason>".
std::optional<QList<FixtureUnit>> parseFixtureScript(const QString& text, const QString& name, QString* error);
std::optional<QList<FixtureUnit>> readFixtureScript(const QString& path, QString* error);
