/*
 * Gathers received bytes and decides what they mean for the outstanding request. received_ grows
 * up to its limit and is emptied by a failed read or a confirmed write, while accumulated_
 * outlives failed reads. The two pending flags select the test that applies.
 */
#include "link/reply_reception.h"

#include "wire/module_frames.h"

namespace {

// The reply of a module that holds no parameters: exactly its 34 bytes, the
// fill first.
bool isUnconfiguredReply(const QByteArray& accumulated)
{
    return accumulated.size() == readReplySize && accumulated.startsWith(unconfiguredReplyFill());
}

} // namespace

void ReplyReception::startRead()
{
    accumulated_.clear();
    received_.clear();
    lastReply_.clear();
    firstBytes_.clear();
    // echo_ is left alone, so the last confirmed echo survives new requests.
    writeRequest_.clear();
    readPending_ = true;
    writePending_ = false;
}

void ReplyReception::prepareWrite()
{
    received_.clear();
    writeRequest_.clear();
    lastReply_.clear();
    firstBytes_.clear();
}

void ReplyReception::startWrite(const QByteArray& request)
{
    readPending_ = false;
    writePending_ = true;
    writeRequest_ = request;
}

void ReplyReception::forgetRequest()
{
    readPending_ = false;
    writePending_ = false;
    received_.clear();
}

void ReplyReception::forgetLastReply()
{
    lastReply_.clear();
    firstBytes_.clear();
}

ReplyReception::Outcome ReplyReception::receive(const QByteArray& bytes)
{
    const qsizetype room = receivedLimit - received_.size();
    if (room > 0)
        received_ += bytes.left(room);
    lastReply_ = received_;
    // An unconfigured reply split into 10 and 24 bytes first gives ReadFailed, which empties
    // received_. The second event then adds just its own 24 bytes, making 34 here, and gives
    // Unconfigured.
    if (accumulated_.size() <= readReplySize)
        accumulated_ += lastReply_;
    firstBytes_ = lastReply_.left(writeRequestSize);

    if (readPending_ && !writePending_) {
        if (lastReply_.startsWith(parameterFrameHeader()))
            return Outcome::ReadReplyShown;
        if (isUnconfiguredReply(accumulated_))
            return Outcome::Unconfigured;
        received_.clear();
        return Outcome::ReadFailed;
    }
    // An echo split into 20 and 12 bytes gives BytesOnly first; received_ is kept, so the second
    // event compares all 32.
    if (!readPending_ && writePending_ && firstBytes_ == writeRequest_) {
        echo_ = lastReply_;
        received_.clear();
        lastReply_.clear();
        return Outcome::WriteConfirmed;
    }
    return Outcome::BytesOnly;
}
