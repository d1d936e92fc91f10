/*
 * Cuts the bytes of a line into frames and judges them. Each chunk joins a buffer that keeps an
 * unfinished frame for the next call, beside a second array of the same length that flags which
 * bytes came at the module's rate, so both are always cut together. Noise is removed from the
 * front, then the frame found there is judged and turned into an exchange. A write only proposes a
 * new state here; the caller sets it later.
 */
#include "module_sim/module_responder.h"
#include "wire/module_frames.h"

#include <algorithm>

namespace {

// Where a header, or the start of one cut off by the end of the bytes, begins
// at or after `from`; -1 if nowhere.
qsizetype findHeader(const QByteArray& bytes, qsizetype from)
{
    const QByteArray headers[] = {readRequestHeader(), parameterFrameHeader()};
    for (qsizetype at = from; at < bytes.size(); ++at) {
        // Near the end fewer bytes remain than a header has, and only those are compared: a last
        // byte equal to a header's first byte counts as a possible start and is kept.
        const QByteArrayView rest = QByteArrayView(bytes).sliced(at);
        for (const QByteArray& header : headers) {
            if (header.startsWith(rest.first(std::min(rest.size(), header.size()))))
                return at;
        }
    }
    return -1;
}

} // namespace

ModuleResponder::ModuleResponder(const ModuleState& state)
    : state_(state)
{
}

QList<ModuleExchange> ModuleResponder::receive(const QByteArray& bytes, int lineBaudRate)
{
    buffer_.append(bytes);
    atModuleRate_.append(QByteArray(bytes.size(), lineBaudRate == state_.serialBaudRate() ? 1 : 0));

    QList<ModuleExchange> exchanges;
    while (!buffer_.isEmpty()) {
        const qsizetype start = frameStart();
        if (start != 0) {
            const qsizetype noise = start < 0 ? buffer_.size() : start;
            exchanges.append({ModuleExchange::Kind::Noise, buffer_.left(noise), {}, {}});
            buffer_.remove(0, noise);
            atModuleRate_.remove(0, noise);
            continue;
        }
        const int size = frameSize();
        // Either the header is incomplete (size 0) or the frame is; the bytes stay buffered for
        // the next call.
        if (size == 0 || buffer_.size() < size)
            break;
        const ModuleExchange exchange = judgeFrame(size);
        const bool broken = exchange.kind == ModuleExchange::Kind::BadChecksum
            || exchange.kind == ModuleExchange::Kind::UnknownForm;
        const qsizetype used = broken ? nextHeaderAfterStart(size) : size;
        buffer_.remove(0, used);
        atModuleRate_.remove(0, used);
        exchanges.append(exchange);
    }
    return exchanges;
}

qsizetype ModuleResponder::frameStart() const
{
    return findHeader(buffer_, 0);
}

// 0 while the header is not complete.
int ModuleResponder::frameSize() const
{
    if (buffer_.startsWith(readRequestHeader()))
        return readRequestSize;
    if (buffer_.startsWith(parameterFrameHeader()))
        return writeRequestSize;
    return 0;
}

ModuleExchange ModuleResponder::judgeFrame(int size) const
{
    using Kind = ModuleExchange::Kind;
    ModuleExchange exchange;
    exchange.received = buffer_.left(size);
    // The size alone tells the two forms apart here, so the two request sizes must differ.
    const bool isRead = size == readRequestSize;
    // The checksum comes first: a frame both damaged and sent at the wrong rate counts as a bad
    // checksum and is searched for another header.
    if (checksumOf(exchange.received.left(size - 1)) != quint8(exchange.received.back()))
        exchange.kind = Kind::BadChecksum;
    else if (isRead && quint8(exchange.received.at(readRequestCommandOffset)) != readCommand)
        exchange.kind = Kind::UnknownForm;
    else if (atModuleRate_.left(size).contains(char(0)))
        exchange.kind = Kind::WrongRate;
    else if (isRead) {
        exchange.kind = Kind::ReadRequest;
        exchange.reply = readReplyFrame(state_);
    } else {
        exchange.kind = Kind::WriteRequest;
        exchange.reply = exchange.received;
        exchange.stateAfterReply = stateAfterWrite(state_, exchange.received);
    }
    return exchange;
}

// A broken frame may hide the start of a good one; resume there.
qsizetype ModuleResponder::nextHeaderAfterStart(int size) const
{
    // The search starts at 1 because offset 0 holds the broken frame's own header, which would be
    // found again without end.
    const qsizetype next = findHeader(buffer_.left(size), 1);
    return next < 0 ? size : next;
}
