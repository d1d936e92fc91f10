#pragma once

#include <QByteArray>

// What the bytes received after a request are. A read reply is its header
// (the parameter header, or the fill of an unconfigured module) and 34 bytes
// in all, as the window takes it; its last byte is left open by the module
// and never required to be anything. More certainty comes from what the
// frames do define: an echo equal to the request, fields read back equal to
// those written.
enum class ReplyVerdict {
    Incomplete,   // so far a possible beginning of the frame expected
    ReadReply,    // parameter header, parameters, 20 bytes, hardware, software, a last byte
    Unconfigured, // 31 x FF, hardware, software, a last byte
    Echo,         // the write request, byte for byte
    WrongEcho,    // 32 bytes that differ from the write request
    NotAReply,    // bytes that cannot begin the frame expected
};

ReplyVerdict judgeReadReply(const QByteArray& received);
ReplyVerdict judgeWriteEcho(const QByteArray& received, const QByteArray& request);

// Whether the last byte of a frame is the sum of the bytes before it, modulo
// 256: for a diagnosis only, since a reply's last byte is not interpreted.
bool lastByteIsSum(const QByteArray& frame);
