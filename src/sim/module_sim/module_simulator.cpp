/*
 * Runs the simulated module on an open line. Bytes read in readLine pass through the responder; a
 * request then goes through the fault decision in answer, becomes a transmission with a due time
 * for each byte and joins a queue. The alarm wakes pump, which writes what is due and hands a
 * completed transmission to finish, where a written state is taken over, a hang-up started and the
 * request reported as done. Slots connected to the signals may close the line or make the module
 * absent in between, so the loops test for this on each round.
 */
#include "module_sim/module_simulator.h"
#include "wire/hex_text.h"
#include "wire/frame_text.h"
#include "wire/module_frames.h"
#include "module_sim/module_line.h"
#include "module_sim/module_state_file.h"

#include <QSocketNotifier>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

constexpr int wrongRateGarbageSize = 3;
constexpr qint64 deliveryStartUs = 20 * 1000; // the kernel passes written bytes on with a little lag
// The longest wait for pending output before the line is dropped anyway.
constexpr qint64 deliveryWaitUs = 1000 * 1000;
constexpr int deliveryPollMs = 5;

QString requestMeaning(const ModuleExchange& e, int lineBaudRate, int moduleBaudRate)
{
    using Kind = ModuleExchange::Kind;
    switch (e.kind) {
    case Kind::ReadRequest:
        return QStringLiteral("read request, sequence %1").arg(quint8(e.received.at(readRequestSequenceOffset)));
    case Kind::WriteRequest:
        return QStringLiteral("write request: ") + describeParameters(e.received);
    case Kind::BadChecksum:
        return QStringLiteral("bad checksum (sum is %1), ignored")
            .arg(bytesToHex(QByteArray(1, char(checksumOf(e.received.chopped(1))))));
    case Kind::UnknownForm:
        return QStringLiteral("unknown frame, ignored");
    case Kind::WrongRate:
        return QStringLiteral("sent at %1 Bps while the module listens at %2 Bps, ignored")
            .arg(lineBaudRate)
            .arg(moduleBaudRate);
    case Kind::Noise:
        break;
    }
    return QStringLiteral("no frame, ignored");
}

} // namespace

ModuleSimulator::ModuleSimulator(const ModuleState& state, const SimulatorOptions& options, QObject* parent)
    : QObject(parent)
    , responder_(state)
    , faults_(options.faults)
    , options_(options)
{
    connect(&pacer_, &PreciseAlarm::rang, this, &ModuleSimulator::pump);
    clock_.start();
}

ModuleSimulator::~ModuleSimulator()
{
    // The notifier watches the descriptor of line_, which is destroyed only after this body, so
    // the notifier has to go first.
    delete notifier_;
}

bool ModuleSimulator::createPseudoTerminal(QString* error)
{
    QString reason;
    const bool started = startOn(ModuleLine::createPseudoTerminal(&reason));
    if (!started && error)
        *error = reason;
    return started;
}

bool ModuleSimulator::attachDevice(const QString& path, QString* error)
{
    QString reason;
    const bool started = startOn(ModuleLine::openDevice(path, state().serialBaudRate(), &reason));
    if (!started && error)
        *error = reason;
    return started;
}

bool ModuleSimulator::startOn(std::unique_ptr<ModuleLine> line)
{
    if (!line)
        return false;
    line_ = std::move(line);
    notifier_ = new QSocketNotifier(line_->fd(), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &ModuleSimulator::readLine);
    return true;
}

QString ModuleSimulator::devicePath() const
{
    return line_ ? line_->devicePath() : QString();
}

bool ModuleSimulator::isLineOpen() const
{
    return line_ && line_->isOpen();
}

double ModuleSimulator::byteTimeMs(int baudRate)
{
    // For example, 9600 Bps gives about 1.04 ms a byte and 115200 Bps about 0.087 ms.
    return 10.0 * 1000.0 / baudRate;
}

void ModuleSimulator::takeOverState(const ModuleState& state)
{
    // The responder compares arriving bytes with the rate of its own state, so it and the line
    // must change together. A failed save is only logged: the new state stays in force and
    // stateChanged is still emitted.
    responder_.setState(state);
    if (line_)
        line_->followModuleBaudRate(state.serialBaudRate());
    QString error;
    if (!options_.statePath.isEmpty() && !saveModuleState(state, options_.statePath, &error)) {
        qWarning("%s", qPrintable(error));
        log(QStringLiteral("!!"), {}, error);
    }
    emit stateChanged(state);
}

void ModuleSimulator::setFaults(const FaultOptions& faults)
{
    options_.faults = faults;
    // Built anew, which restarts the counts. Replies already in the queue keep the bytes decided
    // for them earlier.
    faults_ = ReplyFaults(faults);
}

void ModuleSimulator::setAbsent(bool absent)
{
    absent_ = absent;
    if (!absent)
        return;
    // What is cut off never reaches finish, so its state is not taken over and no requestDone
    // follows. The new responder keeps the parameters but starts with an empty buffer.
    pacer_.stop();
    queue_.clear();
    responder_ = ModuleResponder(responder_.state());
}

void ModuleSimulator::hangUp()
{
    closeLine(QStringLiteral("line dropped"));
}

void ModuleSimulator::readLine()
{
    bool lost = false;
    const QByteArray bytes = line_->readAvailable(&lost);
    // The bytes are read off the line even while the module is deaf or absent, so they are not
    // answered later.
    if (!bytes.isEmpty() && !hangingUp_ && !absent_) {
        const int lineBaudRate = line_->lineBaudRate();
        for (const ModuleExchange& exchange : responder_.receive(bytes, lineBaudRate)) {
            // Handling an earlier exchange of the same chunk may have begun a hang-up, or a slot
            // may have made the module absent; the rest is then dropped.
            if (hangingUp_ || absent_)
                break;
            handle(exchange, lineBaudRate);
        }
    }
    // Comes last, so that bytes which arrived before the loss are still handled.
    if (lost)
        closeLine(QStringLiteral("line lost"));
}

void ModuleSimulator::handle(const ModuleExchange& exchange, int lineBaudRate)
{
    using Kind = ModuleExchange::Kind;
    log(QStringLiteral("<-"), exchange.received,
        requestMeaning(exchange, lineBaudRate, state().serialBaudRate()));
    if (exchange.kind == Kind::ReadRequest || exchange.kind == Kind::WriteRequest) {
        emit requestReceived(exchange);
        answer(exchange);
    } else if (exchange.kind == Kind::WrongRate && options_.garbageOnWrongRate) {
        Transmission garbage;
        garbage.bytes = garbageBytes(wrongRateGarbageSize);
        garbage.logText = QStringLiteral("garbage, as heard at the wrong rate");
        schedule(std::move(garbage));
    }
}

void ModuleSimulator::answer(const ModuleExchange& request)
{
    const ReplyFaults::Decision decision = faults_.decide(request);
    Transmission transmission;
    transmission.bytes = decision.bytes;
    transmission.hangUpAfter = decision.hangUpAfter;
    transmission.answering = request.kind;
    // The new state travels with the reply and is taken over in finish, so the echo of a write
    // that changes the serial rate is still paced at the old one.
    if (decision.takeOverState)
        transmission.stateAfter = request.stateAfterReply;
    if (decision.fate == ReplyFaults::Fate::Sent)
        transmission.logText = replyMeaning(request);
    else if (decision.fate == ReplyFaults::Fate::Dropped)
        log(QStringLiteral("--"), request.reply, QStringLiteral("reply dropped"));
    else
        log(QStringLiteral("--"), {}, QStringLiteral("silent, no reply"));
    if (decision.hangUpAfter)
        hangingUp_ = true; // deaf from now on
    // Scheduled even without bytes, because finish must still take over a state, hang up if told
    // to and emit requestDone, then with replySent false.
    schedule(std::move(transmission));
}

QString ModuleSimulator::replyMeaning(const ModuleExchange& request) const
{
    const FaultOptions& faults = faults_.options();
    QString meaning;
    if (request.kind == ModuleExchange::Kind::WriteRequest)
        meaning = faults.wrongEcho ? QStringLiteral("wrong echo, address changed") : QStringLiteral("write echo");
    else if (state().configured)
        meaning = QStringLiteral("read reply: ") + describeParameters(request.reply);
    else
        meaning = QStringLiteral("unconfigured reply");
    if (request.kind == ModuleExchange::Kind::ReadRequest)
        meaning += QStringLiteral(", hardware %1, software %2").arg(state().hardwareNumber).arg(state().softwareVersion);
    if (faults.garbageBefore > 0)
        meaning += QStringLiteral(" [after %1 garbage bytes]").arg(faults.garbageBefore);
    // Bytes count from 1 here: 0 means no such fault, and a number past the end of the reply is
    // not mentioned.
    if (faults.corruptByte > 0 && faults.corruptByte <= request.reply.size())
        meaning += QStringLiteral(" [byte %1 inverted]").arg(faults.corruptByte);
    if (faults.fragmentSize > 0)
        meaning += QStringLiteral(" [in pieces of %1 bytes]").arg(faults.fragmentSize);
    return meaning;
}

qint64 ModuleSimulator::nowUs() const
{
    return clock_.nsecsElapsed() / 1000;
}

void ModuleSimulator::schedule(Transmission transmission)
{
    const qint64 now = nowUs();
    // Replies share one line, so a new one starts no earlier than the end of the last one queued.
    const qint64 previousEnd = queue_.empty() ? now : std::max(now, queue_.back().doneUs);
    // An empty transmission skips the delay but keeps its place in the queue. With an empty queue,
    // a 20 ms delay and 9600 Bps, a byte takes 1042 µs, so the first is due at now + 21042 µs and
    // the second at now + 22084 µs.
    qint64 at = transmission.bytes.isEmpty() ? previousEnd
                                             : std::max(previousEnd, now + options_.responseDelayMs * 1000LL);
    const qint64 byteUs = std::llround(byteTimeMs(state().serialBaudRate()) * 1000.0);
    const int piece = faults_.options().fragmentSize;
    for (int i = 0; i < transmission.bytes.size(); ++i) {
        // Pieces of 4 put the gap before the bytes at index 4 and 8, never before the first.
        if (piece > 0 && i > 0 && i % piece == 0)
            at += faults_.options().fragmentGapMs * 1000LL;
        at += byteUs;
        transmission.dueUs.append(at);
    }
    transmission.doneUs = at;
    queue_.push_back(std::move(transmission));
    pump();
}

void ModuleSimulator::pump()
{
    const qint64 now = nowUs();
    while (!queue_.empty() && line_ && line_->isOpen()) {
        Transmission& current = queue_.front();
        // Finds the first byte due later than now. With 2 bytes sent and those at index 2 to 4
        // due, it points at index 5 and dueCount is 3, so a late alarm is caught up in one write.
        const auto due = std::upper_bound(current.dueUs.cbegin() + current.sent, current.dueUs.cend(), now);
        const int dueCount = int(due - current.dueUs.cbegin()) - current.sent;
        if (dueCount > 0) {
            const qsizetype written = line_->write(current.bytes.mid(current.sent, dueCount));
            if (written < 0) {
                closeLine(QStringLiteral("line lost"));
                // closeLine has emptied the queue and current with it, so nothing below may run.
                return;
            }
            // Only the bytes the line accepted are counted; the others stay due and are tried
            // again on the next ring.
            current.sent += int(written);
        }
        if (current.sent < current.bytes.size() || now < current.doneUs)
            break;
        // Moved out of the queue before finish, whose signals and hang-up can clear or extend the
        // queue and would leave a reference into it dangling.
        const Transmission done = std::move(current);
        queue_.pop_front();
        finish(done);
    }
    if (queue_.empty())
        return;
    const Transmission& current = queue_.front();
    const qint64 next = current.sent < current.bytes.size() ? current.dueUs[current.sent] : current.doneUs;
    // A time already past gives zero or less, which rings at once, but through the event loop.
    pacer_.startIn(next - nowUs());
}

void ModuleSimulator::finish(const Transmission& transmission)
{
    if (!transmission.logText.isEmpty())
        log(QStringLiteral("->"), transmission.bytes, transmission.logText);
    // Done before requestDone is emitted, so its slots already see the new state.
    if (transmission.stateAfter)
        takeOverState(*transmission.stateAfter);
    if (transmission.hangUpAfter)
        hangUpWhenDelivered(nowUs() + deliveryStartUs, nowUs() + deliveryWaitUs);
    if (transmission.answering)
        emit requestDone(*transmission.answering, !transmission.bytes.isEmpty());
}

// Bytes on a real wire are gone before the line drops; here they must have
// reached the other end first, or the hang-up would swallow them.
void ModuleSimulator::hangUpWhenDelivered(qint64 earliestUs, qint64 latestUs)
{
    const qint64 now = nowUs();
    // With the limits set in finish, the line stays up for at least 20 ms, then for as long as
    // output is pending, up to 1 s, looked at every 5 ms.
    if (line_ && line_->isOpen() && (now < earliestUs || (line_->outputPending() && now < latestUs))) {
        QTimer::singleShot(deliveryPollMs, this, [=] { hangUpWhenDelivered(earliestUs, latestUs); });
        return;
    }
    closeLine(QStringLiteral("hanging up as told after %1 requests").arg(faults_.options().hangUpAfter));
}

void ModuleSimulator::closeLine(const QString& reason)
{
    // Repeated calls end here, so lineClosed is emitted once for an open line.
    if (!line_ || !line_->isOpen())
        return;
    delete notifier_;
    notifier_ = nullptr;
    pacer_.stop();
    queue_.clear();
    line_->hangUp();
    log(QStringLiteral("--"), {}, reason);
    emit lineClosed();
}

void ModuleSimulator::log(const QString& direction, const QByteArray& bytes, const QString& meaning)
{
    if (!logSink_)
        return;
    QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') + direction;
    if (!bytes.isEmpty())
        line += QLatin1Char(' ') + spacedHex(bytes);
    logSink_(line + QStringLiteral("  ") + meaning);
}
