#pragma once

#include "module_sim/module_state.h"

#include <QByteArray>
#include <QString>

// Byte sums and display texts of the simulator's frames, kept apart so they
// can follow the program's own codec.

// Sum of the bytes modulo 256: the last byte of every request.
quint8 byteSum(const QByteArray& bytes);

// "91 92 93 94 01 01 4C": upper-case pairs separated by blanks.
QString spacedHex(const QByteArray& bytes);

// The parameters as the program shows them, e.g.
// "type 定帧, length 32个字节, line 300Bps, serial 1200Bps, frequency 113.2KHz, address 1".
// A code without meaning shows as "?" and its hex digits.
QString describeParameters(const ModuleState& state);
