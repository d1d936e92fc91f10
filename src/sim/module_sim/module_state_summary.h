#pragma once

#include "wire/module_state.h"

#include <QString>

// A module's parameters, hardware number and software version in one line, as logged.
QString moduleStateSummary(const ModuleState& state);
