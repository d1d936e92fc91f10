#pragma once

#include "wire/module_state.h"

#include <QString>
#include <optional>

// The state file: "key=value" lines, '#' starts a comment. Keys missing from
// the file keep their defaults; unknown keys are ignored.
// Reading fails (with a reason in *error) on an unreadable file or a bad value.
std::optional<ModuleState> loadModuleState(const QString& path, QString* error = nullptr);

// Replaces the file as a whole, so that a crash leaves the old file or the new one.
bool saveModuleState(const ModuleState& state, const QString& path, QString* error = nullptr);
