#pragma once

#include "module_sim/module_responder.h"

#include <QByteArray>
#include <QRandomGenerator>

// What a read reply's last byte holds. The frame leaves it open: many
// modules send the sum of the other bytes, others a fixed marker or
// anything at all.
struct LastReplyByte {
    enum class Kind { Sum, Fixed, Random };
    Kind kind = Kind::Sum;
    quint8 fixed = 0;
    quint32 seed = 1; // of the random bytes
};

// Faults a module can be told to show, and the ways its replies may differ
// from our plain frames; zero or false switches each off.
struct FaultOptions {
    LastReplyByte lastByte;
    int fragmentSize = 0;      // send replies in pieces of this many bytes
    int fragmentGapMs = 50;    // pause between the pieces
    int dropEvery = 0;         // leave out every k-th reply
    int corruptByte = 0;       // invert this byte (counted from 1) of every reply
    int corruptReadByte = 0;   // the same for read replies only, echoes untouched
    bool wrongEcho = false;    // echo writes with the address changed by one
    int garbageBefore = 0;     // garbage bytes sent ahead of every reply
    bool silent = false;       // answer nothing and take over nothing
    int hangUpAfter = 0;       // drop the line once this many requests are answered
};

// Bytes such as a receiver makes of a line it cannot follow.
QByteArray garbageBytes(int count);

// Decides, request by request, what the module really does.
class ReplyFaults {
public:
    enum class Fate { Sent, Dropped, Withheld };
    struct Decision {
        Fate fate = Fate::Sent;
        QByteArray bytes;          // what goes on the line
        bool takeOverState = true; // whether a write's parameters are taken over
        bool hangUpAfter = false;  // drop the line once this is done
    };

    explicit ReplyFaults(const FaultOptions& options);
    const FaultOptions& options() const { return options_; }

    // For a read or write request, whose reply the responder built.
    Decision decide(const ModuleExchange& request);

private:
    QByteArray faultyReply(const ModuleExchange& request);

    FaultOptions options_;
    QRandomGenerator random_;
    int requests_ = 0;
    int replies_ = 0;
};
