#pragma once

#include <QByteArray>
#include <QString>

// Frames as the traces of the command-line tool and the simulator write
// them, through the program's own codec, so that the module and the program
// cannot disagree on a meaning.

// The bytes as spaced pairs of upper-case hex digits, no trailing blank.
QString spacedHex(const QByteArray& bytes);

// The parameters of a write request or read reply as the program shows them, e.g.
// "type 定帧, length 32个字节, line 300Bps, serial 1200Bps, frequency 113.2KHz, address 1".
// A code the program has no text for shows as "?" and its hex digits.
QString describeParameters(const QByteArray& frame);
