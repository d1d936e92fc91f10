#pragma once

#include <QByteArray>
#include <QString>

// The simulator's view of its frames through the program's own codec, so that
// the module and the program cannot disagree on a sum or a meaning.

// The checksum byte of a frame: the sum of the bytes before it, modulo 256.
quint8 checksumOf(const QByteArray& bytesBeforeChecksum);

// "91 92 93 94 01 01 4C": the pairs as the program spaces them, no trailing blank.
QString spacedHex(const QByteArray& bytes);

// Bytes 5 to 11 of a write request or read reply as the program shows them, e.g.
// "type 定帧, length 32个字节, line 300Bps, serial 1200Bps, frequency 113.2KHz, address 1".
// A code the program has no text for shows as "?" and its hex digits.
QString describeParameters(const QByteArray& frame);
