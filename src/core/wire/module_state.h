#pragma once

#include <QtGlobal>

// What a module holds: the parameter codes as they travel in its frames,
// plus the read-only hardware number and software version.
struct ModuleState {
    quint8 typeCode = 0x02;        // 01 fixed byte length, 02 fixed frame length
    quint8 lengthCode = 0x01;
    quint8 lineBaudCode = 0x03;    // line rate / 100
    quint8 serialBaudCode = 0x01;  // always 1..4: 1200, 2400, 4800, 9600
    quint8 frequencyCode = 0x04;
    quint16 address = 1;
    quint8 hardwareNumber = 18;
    quint8 softwareVersion = 10;
    bool configured = true;        // false: answers with the unconfigured reply

    int serialBaudRate() const;

    bool operator==(const ModuleState& other) const;
    bool operator!=(const ModuleState& other) const { return !(*this == other); }
};

// 1..4 <-> 1200, 2400, 4800, 9600; 0 for anything else.
int serialBaudRateOfCode(int code);
int serialBaudCodeOfRate(int rate);
