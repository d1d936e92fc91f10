#pragma once

#include <QByteArray>

// What the bytes received after a request are, judged strictly: the whole
// frame, its header and its checksum. (The window decodes a reply on its
// header alone; a tool that reports values to a script must not pass on a
// reply that a noisy line has changed.)
enum class ReplyVerdict {
    Incomplete,   // so far a possible beginning of the frame expected
    ReadReply,    // E1 E2 E3 E4, parameters, hardware, software, sum
    Unconfigured, // 31 x FF, hardware, software, sum
    Echo,         // the write request, byte for byte
    WrongEcho,    // 32 bytes that differ from the write request
    NotAReply,    // bytes that cannot begin the frame expected
    BadChecksum,  // a whole read reply whose last byte is not the sum of the others
};

ReplyVerdict judgeReadReply(const QByteArray& received);
ReplyVerdict judgeWriteEcho(const QByteArray& received, const QByteArray& request);

// Whether the last byte of a frame is the sum of the bytes before it, modulo 256.
bool checksumHolds(const QByteArray& frame);
