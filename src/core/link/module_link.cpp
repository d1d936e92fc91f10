/*
 * Opens the serial line to a module and runs one request and its answer at a time over it. read()
 * and write() each hand exchange() the sizes, a judge and a sender; exchange() empties the input,
 * sends, gathers bytes until the judge decides or time runs out, and traces them in pieces through
 * meaningOf(). open() has to succeed first, since exchange() sends nothing on a closed line and
 * gives back an untouched Answer. The waiting times are reckoned from rate_, so it must follow the
 * rate the line has taken.
 */
#include "link/module_link.h"

#include "link/trace_sink.h"
#include "serial/line_timing.h"
#include "wire/frame_text.h"
#include "wire/hex_text.h"
#include "wire/module_frames.h"
#include "wire/reply_fields.h"
#include "serial/port_diagnosis_text.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>

namespace {

// The last byte of a read reply means nothing to us; whether it is the sum of
// the others tells what kind of module this is, or shows a changed byte.
QString lastByteNote(const QByteArray& received)
{
    // More bytes than one reply may have come in, so the cut makes right(1) the reply's own last
    // byte.
    const QByteArray reply = received.left(readReplySize);
    return QStringLiteral("last byte %1 (%2)")
        .arg(bytesToHex(reply.right(1)),
             lastByteIsSum(reply) ? QStringLiteral("the sum of the others") : QStringLiteral("not the sum of the others"));
}

} // namespace

ModuleLink::ModuleLink(TraceSink& trace, int allowanceMs) : trace_(trace), allowanceMs_(allowanceMs) {}

std::optional<CommFailure> ModuleLink::open(const QString& portName, const PortMap& map, int firstRate)
{
    // COM1 to COM4 through the port map; anything else names the device.
    const int number = comPortNumber(portName);
    devicePath_ = number == 0 ? portName : map.devicePath(number);
    const QString name = number == 0 ? portName : map.deviceName(number);
    CommFailure failure = line_.open(devicePath_, name);
    if (!failure.failed()) {
        failure = line_.apply(moduleLine(firstRate));
        // A port that refuses its settings is closed again, so a failed open leaves no line open.
        if (failure.failed())
            line_.close();
    }
    if (failure.failed()) {
        if (failure.diagnosis.found()) {
            // Both names are shown when they differ, in the form "COM1 (/dev/ttyS0)"; the
            // description is then built anew from the renamed diagnosis.
            failure.diagnosis.port = devicePath_.isEmpty() || devicePath_ == portName
                ? portName
                : QStringLiteral("%1 (%2)").arg(portName, devicePath_);
            failure.description = portDiagnosisText(failure.diagnosis);
        }
        return failure;
    }
    rate_ = firstRate;
    trace_.note(QStringLiteral("opened %1").arg(devicePath_));
    return std::nullopt;
}

std::optional<CommFailure> ModuleLink::setRate(int rate)
{
    const LineSettings line = moduleLine(rate);
    const CommFailure failure = line_.apply(line);
    if (failure.failed())
        return failure;
    // Changed only once the line has taken the rate: after a failure the waits are still reckoned
    // from the old one.
    rate_ = rate;
    trace_.note(QStringLiteral("line %1").arg(line.text));
    return std::nullopt;
}

ModuleLink::Answer ModuleLink::read()
{
    return exchange(readRequestSize, readReplySize, judgeReadReply, [this] {
        // The number moves on with each request, answered or not.
        sequence_ = nextReadSequence(sequence_);
        const QByteArray request = readRequestFrame(sequence_);
        line_.write(request);
        trace_.sent(request, QStringLiteral("read request %1 at %2 Bps").arg(sequence_).arg(rate_));
    });
}

ModuleLink::Answer ModuleLink::write(const QByteArray& request)
{
    auto judge = [&request](const QByteArray& received) { return judgeWriteEcho(received, request); };
    // The answer is an echo of the request, hence the same size twice.
    return exchange(writeRequestSize, writeRequestSize, judge, [this, &request] {
        line_.write(request);
        trace_.sent(request, QStringLiteral("write request: ") + describeParameters(request));
    });
}

ModuleLink::Answer ModuleLink::exchange(int requestBytes, int answerBytes,
                                        const std::function<ReplyVerdict(const QByteArray&)>& judge,
                                        const std::function<void()>& send)
{
    Answer answer;
    if (!line_.isOpen())
        return answer;
    // Bytes left from an earlier exchange would otherwise be judged as the start of this answer.
    line_.discardInput();

    QElapsedTimer clock;
    clock.start();
    send();
    QDeadlineTimer deadline(answerWaitMs(requestBytes, answerBytes, rate_, allowanceMs_));
    // The trace shows the answer in the pieces the line brought: bytes
    // followed by a pause are one piece.
    QByteArray untraced;
    const auto traceUntraced = [&] {
        if (!untraced.isEmpty())
            trace_.received(untraced, meaningOf(answer.verdict, answer.bytes, answerBytes));
        untraced.clear();
    };
    const auto nextWait = [&] {
        const qint64 quiet = quietGapMs(rate_);
        // With untraced bytes at hand the wait is one quiet gap, so that a pause closes the piece;
        // if the gap is 20 ms and 15 ms are left, the deadline itself is used.
        return untraced.isEmpty() || deadline.remainingTime() <= quiet ? deadline : QDeadlineTimer(quiet);
    };
    while (answer.verdict == ReplyVerdict::Incomplete) {
        const QByteArray bytes = line_.waitForBytes(nextWait());
        if (bytes.isEmpty()) {
            traceUntraced();
            // A pause alone does not end the exchange; a spent deadline or a closed line does.
            if (deadline.hasExpired() || !line_.isOpen())
                break;
            continue;
        }
        answer.bytes += bytes;
        untraced += bytes;
        // The judge sees everything received so far, not just the new bytes.
        answer.verdict = judge(answer.bytes);
        // Bytes keep coming: give the rest its time on the line.
        const int missing = std::max(0, answerBytes - int(answer.bytes.size()));
        // The deadline is moved later but never nearer: with 3 of 10 bytes in, the time for 7 is
        // granted if less remains.
        const qint64 rest = answerWaitMs(0, missing, rate_, allowanceMs_);
        if (deadline.remainingTime() < rest)
            deadline.setRemainingTime(rest);
    }
    traceUntraced();
    // Bytes that cannot be the answer may go on for a while (a module at
    // another rate): they are let pass, so that the next request finds a
    // quiet line.
    if (answer.verdict == ReplyVerdict::NotAReply || answer.verdict == ReplyVerdict::WrongEcho) {
        // The deadline still bounds this, so a module that does not fall silent cannot hold the
        // link. The verdict stands, whatever follows.
        while (!deadline.hasExpired()) {
            const qint64 quiet = std::min<qint64>(quietGapMs(rate_), deadline.remainingTime());
            const QByteArray more = line_.waitForBytes(QDeadlineTimer(quiet));
            if (more.isEmpty())
                break;
            answer.bytes += more;
            untraced += more;
        }
        traceUntraced();
    }
    answer.elapsedMs = clock.elapsed();
    if (answer.silent())
        trace_.note(QStringLiteral("no answer within %1 ms").arg(answer.elapsedMs));
    return answer;
}

QString ModuleLink::meaningOf(ReplyVerdict verdict, const QByteArray& received, int expected) const
{
    const QByteArray whole = received.left(expected);
    switch (verdict) {
    case ReplyVerdict::Incomplete:
        // Counts all bytes received so far, not the traced piece alone.
        return QStringLiteral("part of an answer, %1 of %2 bytes").arg(received.size()).arg(expected);
    case ReplyVerdict::ReadReply:
        return QStringLiteral("read reply: %1, hardware %2, software %3, %4")
            .arg(describeParameters(received), replyFieldText(whole, ReplyField::Hardware),
                 replyFieldText(whole, ReplyField::Software), lastByteNote(received));
    case ReplyVerdict::Unconfigured:
        return QStringLiteral("unconfigured reply: hardware %1, software %2, %3")
            .arg(replyFieldText(whole, ReplyField::Hardware), replyFieldText(whole, ReplyField::Software),
                 lastByteNote(received));
    case ReplyVerdict::Echo:
        return QStringLiteral("write echo, equal to the request");
    case ReplyVerdict::WrongEcho:
        return QStringLiteral("wrong echo: ") + describeParameters(received);
    case ReplyVerdict::NotAReply:
        return QStringLiteral("not an answer to the request");
    }
    return QString();
}
