#pragma once

#include <QByteArray>

// Known frames, spelled out byte for byte once, as the modules send and take
// them: the answers the program's wire model is checked against
// (test_module_frames), and the named bytes other tests send or expect.
// Blanks are for reading only.
namespace frames {

inline QByteArray hex(const char* spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', QByteArray()));
}

inline const QByteArray readRequestHeader = hex("91 92 93 94");
inline const QByteArray parameterHeader = hex("E1 E2 E3 E4");
// The twenty bytes between a frame's parameters and its checksum (or the
// hardware number of a reply).
inline const QByteArray filler = QByteArray(20, char(0xFF));

// Read request number 1: header, sequence 01, command 01, checksum.
inline const QByteArray readRequest1 = hex("91 92 93 94 01 01 4C");
// The same with a wrong checksum.
inline const QByteArray readRequest1BadSum = hex("91 92 93 94 01 01 4D");

// The parameters of a default module: type 02 (fixed frame), length 01
// (32 bytes), line rate 03 (300 Bps), serial rate 01 (1200 Bps), frequency
// 04 (113.2 kHz), address 00 01.
inline const QByteArray defaultParameters = hex("02 01 03 01 04 00 01");

// The write request of the default parameters, checksum 82.
inline const QByteArray defaultWriteRequest = parameterHeader + defaultParameters + filler + hex("82");

// A default module's read reply: hardware 12 (18), software 0A (10), and the
// sum of the others as its last byte.
inline const QByteArray defaultReadReply = parameterHeader + defaultParameters + filler + hex("12 0A 9E");

// An unconfigured module's reply: 31 x FF, hardware 12, software 0A, sum.
inline const QByteArray unconfiguredReply = QByteArray(31, char(0xFF)) + hex("12 0A FD");

} // namespace frames
