#include "link/module_link.h"

#include "link/trace_sink.h"
#include "serial/line_timing.h"
#include "wire/frame_text.h"
#include "wire/hex_text.h"
#include "wire/module_frames.h"
#include "wire/reply_fields.h"
#include "serial/port_diagnosis_text.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// The last byte of a read reply means nothing to us; whether it is the sum of
// the others tells what kind of module this is, or shows a changed byte.
QString lastByteNote(const QByteArray& received)
{
    const QByteArray reply = received.left(readReplySize);
    return QStringLiteral("last byte %1 (%2)")
        .arg(bytesToHex(reply.right(1)),
             lastByteIsSum(reply) ? QStringLiteral("the sum of the others") : QStringLiteral("not the sum of the others"));
}

} // namespace

ModuleLink::ModuleLink(TraceSink& trace, int allowanceMs)
    : trace_(trace), allowanceMs_(allowanceMs)
{
    connect(&port_, &CommControl::portLost, this, [this](const QString& description) { lost_ = description; });
    connect(&port_, &CommControl::onComm, this, &ModuleLink::takeReceived);
}

// Bytes are taken off the port whenever they come, also between requests
// (a late answer), so that none are left waiting to be handed on again and
// again; only a request's own wait looks at them.
void ModuleLink::takeReceived()
{
    if (port_.commEvent() != CommControl::ReceiveEvent)
        return;
    const QByteArray bytes = port_.input();
    if (answerTaker_)
        answerTaker_(bytes);
}

std::optional<CommFailure> ModuleLink::open(const QString& portName, const PortMap& map, int firstRate)
{
    portName_ = portName;
    PortMap used = map;
    int number = comPortNumber(portName);
    if (number == 0) {
        number = 1;
        used.setDevicePath(number, portName);
    }
    port_.setPortMap(used);
    port_.setCommPort(number);
    port_.setSettings(QStringLiteral("%1,n,8,1").arg(firstRate));
    CommFailure failure = port_.setPortOpen(true);
    if (failure.failed()) {
        if (failure.diagnosis.found()) {
            const QString path = port_.devicePath();
            failure.diagnosis.port = path.isEmpty() || path == portName ? portName : QStringLiteral("%1 (%2)").arg(portName, path);
            failure.description = portDiagnosisText(failure.diagnosis);
        }
        return failure;
    }
    trace_.note(QStringLiteral("opened %1").arg(port_.devicePath()));
    return std::nullopt;
}

std::optional<CommFailure> ModuleLink::setRate(int rate)
{
    const QString settings = QStringLiteral("%1,n,8,1").arg(rate);
    const CommFailure failure = port_.setSettings(settings);
    if (failure.failed())
        return failure;
    rate_ = rate;
    trace_.note(QStringLiteral("line %1").arg(settings));
    return std::nullopt;
}

int ModuleLink::readWaitMs() const
{
    return answerWaitMs(readRequestSize, readReplySize, rate_, allowanceMs_);
}

ModuleLink::Answer ModuleLink::read()
{
    return exchange(readRequestSize, readReplySize, judgeReadReply, [this] {
        sequence_ = nextReadSequence(sequence_);
        const QByteArray request = readRequestFrame(sequence_);
        port_.output(request);
        trace_.sent(request, QStringLiteral("read request %1 at %2 Bps").arg(sequence_).arg(rate_));
    });
}

ModuleLink::Answer ModuleLink::write(const QByteArray& request)
{
    auto judge = [&request](const QByteArray& received) { return judgeWriteEcho(received, request); };
    return exchange(writeRequestSize, writeRequestSize, judge, [this, &request] {
        port_.output(request);
        trace_.sent(request, QStringLiteral("write request: ") + describeParameters(request));
    });
}

ModuleLink::Answer ModuleLink::exchange(int requestBytes, int answerBytes,
                                        const std::function<ReplyVerdict(const QByteArray&)>& judge,
                                        const std::function<void()>& send)
{
    Answer answer;
    if (lost_ || !port_.portOpen())
        return answer;
    port_.discardInput();

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QElapsedTimer clock;
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&port_, &CommControl::portLost, &loop, &QEventLoop::quit);
    answerTaker_ = [&](const QByteArray& bytes) {
        answer.bytes += bytes;
        answer.verdict = judge(answer.bytes);
        trace_.received(bytes, meaningOf(answer.verdict, answer.bytes, answerBytes));
        if (answer.verdict != ReplyVerdict::Incomplete) {
            loop.quit();
            return;
        }
        // Bytes keep coming: give the rest its time on the line.
        const int missing = std::max(0, answerBytes - int(answer.bytes.size()));
        deadline.start(std::max(deadline.remainingTime(), answerWaitMs(0, missing, rate_, allowanceMs_)));
    };

    clock.start();
    // A receive event as soon as the whole answer is waiting; a piece comes
    // sooner once the line falls quiet.
    port_.setReceiveThreshold(answerBytes);
    send();
    deadline.start(answerWaitMs(requestBytes, answerBytes, rate_, allowanceMs_));
    loop.exec();
    answerTaker_ = nullptr;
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
