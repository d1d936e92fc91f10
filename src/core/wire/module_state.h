#pragma once

#include "wire/module_parameters.h"

#include <QtGlobal>

// What a module holds: the parameter codes as they travel in its frames,
// plus the read-only hardware number and software version.
struct ModuleState {
    ModuleParameterCodes codes = defaultParameterCodes();
    quint8 hardwareNumber = 18;
    quint8 softwareVersion = 10;
    bool configured = true;        // false: answers with the unconfigured reply

    quint16& operator[](ModuleParameter parameter) { return codes[indexOf(parameter)]; }
    quint16 operator[](ModuleParameter parameter) const { return codes[indexOf(parameter)]; }

    int serialBaudRate() const;

    bool operator==(const ModuleState& other) const;
    bool operator!=(const ModuleState& other) const { return !(*this == other); }
};

// 1..4 <-> 1200, 2400, 4800, 9600; 0 for anything else.
int serialBaudRateOfCode(int code);
int serialBaudCodeOfRate(int rate);
