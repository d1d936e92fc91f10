#pragma once

#include "wire/module_state.h"

#include <QByteArray>

// The module's frames, byte for byte: the one place that knows their
// headers, sizes and checksum (where their fields sit: reply_fields.h).
//   read request   header, sequence, 01, checksum
//   write request  parameter header, 7 parameter bytes, 20 x FF, checksum
//   read reply     parameter header, 7 parameter bytes, 20 x FF, hardware, software, last byte
//   unconfigured   31 x FF, hardware, software, last byte
constexpr int readRequestSize = 7;
constexpr int writeRequestSize = 32;
constexpr int readReplySize = 34;
// The bytes of a read reply that carry something: all but the last, which
// modules fill as they like (our own simulator with the sum of the others).
constexpr int readReplyMeaningfulSize = 33;

// Where the sequence number and the command (always 01) of a read request sit.
constexpr int readRequestSequenceOffset = 4;
constexpr int readRequestCommandOffset = 5;
constexpr quint8 readCommand = 0x01;
// The checksum of a write request, and so of its echo: its last byte.
constexpr int writeChecksumOffset = writeRequestSize - 1;

QByteArray readRequestHeader();
// The header of the write request and the configured module's read reply.
QByteArray parameterFrameHeader();
// What the reply of a module that holds no parameters begins with.
QByteArray unconfiguredReplyFill();

// The checksum byte of a frame: the sum of the bytes before it, modulo 256.
quint8 checksumOf(const QByteArray& bytesBeforeChecksum);

// The sequence number of the read request after this one: 1, 2, ..., 9, 0, 1, ...
int nextReadSequence(int sequence);
QByteArray readRequestFrame(int sequence);
QByteArray writeRequestFrame(const ModuleState& parameters);

// The answer to a read request; an unconfigured module sends its fill, then
// its hardware number and software version. The last byte is the sum of the
// 33 bytes before, as many modules send it.
QByteArray readReplyFrame(const ModuleState& state);

// What a module holds after taking over a write request. A serial rate code
// it cannot run at leaves the rate as it was.
ModuleState stateAfterWrite(const ModuleState& current, const QByteArray& writeRequest);

// The parameters of a write request or a read reply, codes as they stand,
// known or not (hardware number and software version as a default state has
// them).
ModuleState parametersOfFrame(const QByteArray& frame);
