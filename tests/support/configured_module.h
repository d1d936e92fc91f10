#pragma once

#include "wire/module_state.h"

// A configured module at 9600 Bps whose values differ from every default.
inline ModuleState moduleAt9600()
{
    ModuleState state;
    state.typeCode = 0x01;
    state.lengthCode = 0x20;
    state.lineBaudCode = 0x06;
    state.serialBaudCode = 0x04;
    state.frequencyCode = 0x06;
    state.address = 0x1234;
    state.hardwareNumber = 0x21;
    state.softwareVersion = 0x05;
    return state;
}
