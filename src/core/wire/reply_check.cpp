/*
 * Judges the bytes received so far against the frame expected. agreesWith compares only the length
 * both sides have, so a short reply stays Incomplete while it can still grow into the frame and is
 * refused at its first wrong header byte.
 */
#include "wire/reply_check.h"

#include "wire/module_frames.h"

namespace {

// Whether the bytes so far agree with the start of a frame that begins with these bytes.
bool agreesWith(const QByteArray& received, const QByteArray& beginning)
{
    const qsizetype n = std::min(received.size(), beginning.size());
    return received.left(n) == beginning.left(n);
}

} // namespace

bool lastByteIsSum(const QByteArray& frame)
{
    // The emptiness test must come first, since back() needs at least one byte.
    return !frame.isEmpty() && quint8(frame.back()) == checksumOf(frame.chopped(1));
}

ReplyVerdict judgeReadReply(const QByteArray& received)
{
    const bool readReply = agreesWith(received, parameterFrameHeader());
    const bool unconfigured = agreesWith(received, unconfiguredReplyFill());
    if (!readReply && !unconfigured)
        return ReplyVerdict::NotAReply;
    // With nothing received both flags are true, and this check answers Incomplete.
    if (received.size() < readReplySize)
        return ReplyVerdict::Incomplete;
    return readReply ? ReplyVerdict::ReadReply : ReplyVerdict::Unconfigured;
}

ReplyVerdict judgeWriteEcho(const QByteArray& received, const QByteArray& request)
{
    if (received.size() < request.size())
        return agreesWith(received, parameterFrameHeader()) ? ReplyVerdict::Incomplete : ReplyVerdict::NotAReply;
    return received.left(request.size()) == request ? ReplyVerdict::Echo : ReplyVerdict::WrongEcho;
}
