#pragma once

#include "wire/module_state.h"

#include <QByteArray>

// The module's frames, byte for byte.
constexpr int readRequestSize = 7;   // 91 92 93 94, sequence, 01, checksum
constexpr int writeRequestSize = 32; // E1 E2 E3 E4, 7 parameter bytes, 20 x FF, checksum
constexpr int readReplySize = 34;    // E1 E2 E3 E4, 7 parameter bytes, 20 x FF, hardware, software, last byte
// The bytes of a read reply that carry something: all but the last, which
// modules fill as they like (our own simulator with the sum of the others).
constexpr int readReplyMeaningfulSize = 33;

QByteArray readRequestHeader();
QByteArray parameterFrameHeader();

QByteArray readRequestFrame(int sequence);
QByteArray writeRequestFrame(const ModuleState& parameters);

// The answer to a read request; an unconfigured module sends 31 x FF, then
// its hardware number and software version. The last byte is the sum of the
// 33 bytes before, as many modules send it.
QByteArray readReplyFrame(const ModuleState& state);

// What a module holds after taking over a write request. A serial rate code
// it cannot run at leaves the rate as it was.
ModuleState stateAfterWrite(const ModuleState& current, const QByteArray& writeRequest);

// The parameters in bytes 5 to 11 of a write request or a read reply, codes
// as they stand, known or not (hardware number and software version as a
// default state has them).
ModuleState parametersOfFrame(const QByteArray& frame);
