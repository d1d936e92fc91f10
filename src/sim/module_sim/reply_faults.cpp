/*
 * Works out, request by request, whether a module's reply goes out and with which bytes changed.
 * decide counts requests and replies and settles the reply's fate; faultyReply alters a copy of
 * the reply the responder built, and garbageBytes fills the noise put ahead of it. The counters
 * and the random generator run on between calls, so a decision depends on the requests before it.
 */
#include "module_sim/reply_faults.h"
#include "wire/module_frames.h"
#include "wire/reply_fields.h"

QByteArray garbageBytes(int count)
{
    static const char pattern[] = {'\x00', '\x80', '\xF8', '\xFE', '\xE0', '\x78'};
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(pattern[i % sizeof pattern]);
    return bytes;
}

ReplyFaults::ReplyFaults(const FaultOptions& options)
    : options_(options), random_(options.lastByte.seed)
{
}

ReplyFaults::Decision ReplyFaults::decide(const ModuleExchange& request)
{
    Decision decision;
    ++requests_;
    // Withheld requests count too. The test is for equality, so just one request sets the flag.
    decision.hangUpAfter = options_.hangUpAfter > 0 && requests_ == options_.hangUpAfter;
    if (options_.silent) {
        decision.fate = Fate::Withheld;
        decision.takeOverState = false;
        return decision;
    }
    ++replies_;
    // With dropEvery 3, replies 3, 6 and 9 are dropped; takeOverState stays true for them.
    if (options_.dropEvery > 0 && replies_ % options_.dropEvery == 0) {
        decision.fate = Fate::Dropped;
        return decision;
    }
    decision.bytes = garbageBytes(options_.garbageBefore) + faultyReply(request);
    return decision;
}

QByteArray ReplyFaults::faultyReply(const ModuleExchange& request)
{
    QByteArray reply = request.reply;
    const bool read = request.kind == ModuleExchange::Kind::ReadRequest;
    if (read && !reply.isEmpty()) {
        const LastReplyByte& last = options_.lastByte;
        if (last.kind == LastReplyByte::Kind::Fixed)
            reply.back() = char(last.fixed);
        else if (last.kind == LastReplyByte::Kind::Random)
            reply.back() = char(random_.bounded(256));
    }
    if (options_.wrongEcho && request.kind == ModuleExchange::Kind::WriteRequest) {
        // Only the address's last byte changes, and 0xFF wraps to 0x00 without a carry. The
        // checksum is then worked out anew, so that the echo still passes as a frame.
        const ReplyFieldPlace address = placeOf(ReplyField::Address);
        const int addressLow = address.offset + address.size - 1;
        reply[addressLow] = char(quint8(reply[addressLow]) + 1);
        reply[writeChecksumOffset] = char(checksumOf(reply.left(writeChecksumOffset)));
    }
    // Comes last, so that the checksum does not cover the inverted byte.
    for (const int byte : {options_.corruptByte, read ? options_.corruptReadByte : 0}) {
        if (byte > 0 && byte <= reply.size())
            reply[byte - 1] = char(~quint8(reply[byte - 1]));
    }
    return reply;
}
