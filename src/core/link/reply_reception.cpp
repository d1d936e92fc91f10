#include "link/reply_reception.h"

#include "wire/module_frames.h"
#include "link/received_text.h"

namespace {

constexpr int replyDigits = 2 * readReplySize;
constexpr int echoDigits = 2 * writeRequestSize;
const QString replyHeader = QStringLiteral("E1E2E3E4");

} // namespace

void ReplyReception::startRead()
{
    accumulated_.clear();
    received_.clear();
    lastReply_.clear();
    firstDigits_.clear();
    writeRequest_.clear();
    readPending_ = true;
    writePending_ = false;
}

void ReplyReception::prepareWrite()
{
    received_.clear();
    writeRequest_.clear();
    lastReply_.clear();
    firstDigits_.clear();
}

void ReplyReception::startWrite(const QString& requestHex)
{
    readPending_ = false;
    writePending_ = true;
    writeRequest_ = requestHex;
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
    firstDigits_.clear();
}

ReplyReception::Outcome ReplyReception::receive(const QByteArray& bytes)
{
    appendReceived(received_, bytes);
    lastReply_ = received_;
    if (accumulated_.size() <= replyDigits)
        accumulated_ += lastReply_;
    firstDigits_ = lastReply_.left(echoDigits);

    if (readPending_ && !writePending_) {
        if (lastReply_.startsWith(replyHeader))
            return Outcome::ReadReplyShown;
        if (isUnconfiguredReply(accumulated_))
            return Outcome::Unconfigured;
        received_.clear();
        return Outcome::ReadFailed;
    }
    if (!readPending_ && writePending_ && firstDigits_ == writeRequest_) {
        echo_ = lastReply_;
        received_.clear();
        lastReply_.clear();
        return Outcome::WriteConfirmed;
    }
    return Outcome::BytesOnly;
}
