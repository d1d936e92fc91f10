#pragma once

#include "wire/module_state.h"

// A configured module at 9600 Bps whose values differ from every default.
inline ModuleState moduleAt9600()
{
    ModuleState state;
    state[ModuleParameter::Type] = 0x01;
    state[ModuleParameter::Length] = 0x20;
    state[ModuleParameter::LineBaud] = 0x06;
    state[ModuleParameter::SerialBaud] = 0x04;
    state[ModuleParameter::Frequency] = 0x06;
    state[ModuleParameter::Address] = 0x1234;
    state.hardwareNumber = 0x21;
    state.softwareVersion = 0x05;
    return state;
}
