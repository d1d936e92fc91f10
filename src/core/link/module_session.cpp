/*
 * Runs requests to a module over an event-driven port: a call sends a frame and returns, and the
 * result comes later as a signal. Port events go through handlePortEvent(), which disarms the
 * clocks and passes the bytes to reception_, whose outcome picks the signal. The timers cover the
 * case where nothing arrives. reception_ holds which request is outstanding, so it is told of a
 * request before the frame is sent.
 */
#include "link/module_session.h"

#include "wire/module_frames.h"
#include "serial/comm_control.h"

// The timers are both members and children. Members are destroyed before the QObject base deletes
// its children, and each leaves the list as it goes, so none is deleted twice. port is held by
// reference and must outlive the session.
ModuleSession::ModuleSession(CommControl& port, BaudSearch::Plan searchPlan, QObject* parent)
    : QObject(parent), port_(port), search_(std::move(searchPlan))
{
    replyTimeout_.setObjectName(QStringLiteral("Timer4"));
    replyTimeout_.setInterval(replyTimeoutMs);
    replyTimeout_.setSingleShot(true);
    writeWindow_.setObjectName(QStringLiteral("Timer3"));
    writeWindow_.setInterval(writeWindowMs);
    searchClock_.setObjectName(QStringLiteral("Timer2"));
    searchClock_.setInterval(search_.stepIntervalMs());
    // Children, so that the window's clocks are found where they always were.
    for (QTimer* clock : {&searchClock_, &replyTimeout_, &writeWindow_})
        clock->setParent(this);

    connect(&replyTimeout_, &QTimer::timeout, this, &ModuleSession::replyTimeoutTick);
    connect(&writeWindow_, &QTimer::timeout, this, &ModuleSession::writeWindowTick);
    connect(&searchClock_, &QTimer::timeout, this, &ModuleSession::searchTick);
    connect(&port_, &CommControl::onComm, this, &ModuleSession::handlePortEvent);
}

QByteArray ModuleSession::read()
{
    if (search_.running())
        replyTimeout_.stop();
    else
        replyTimeout_.start();
    reception_.startRead();
    writeWindow_.stop();

    sequence_ = nextReadSequence(sequence_);
    const QByteArray frame = readRequestFrame(sequence_);
    // Set before sending, so that the reply already meets the threshold for its own length;
    // write() does the same with the echo's length.
    port_.setReceiveThreshold(readReplySize);
    sendFrame(frame);
    return frame;
}

void ModuleSession::write(const QByteArray& request)
{
    reception_.startWrite(request);
    replyTimeout_.start();
    writeWindow_.start();
    port_.setReceiveThreshold(writeRequestSize);
    sendFrame(request);
}

void ModuleSession::forgetLastReply()
{
    // Must come before reception_.forgetLastReply(), which empties the firstBytes() tested here.
    if (reception_.firstBytes().size() == writeRequestSize && port_.portOpen())
        port_.discardInput();
    reception_.forgetLastReply();
}

void ModuleSession::sendFrame(const QByteArray& frame)
{
    // The port is asked again before each repeat; a repeat count of 0 sends nothing.
    for (int i = 0; i < sendRepeat_; ++i) {
        if (port_.portOpen())
            port_.output(frame);
    }
}

void ModuleSession::startSearch()
{
    search_.start();
    searchClock_.start();
    replyTimeout_.stop();
}

void ModuleSession::stopSearch()
{
    search_.stop();
    searchClock_.stop();
    replyTimeout_.stop();
}

void ModuleSession::stopClocks()
{
    searchClock_.stop();
    writeWindow_.stop();
    replyTimeout_.stop();
}

void ModuleSession::handlePortEvent()
{
    // Stopped ahead of the event test because any port event, not just received bytes, ends the
    // write window.
    writeWindow_.stop();
    if (port_.commEvent() != CommControl::ReceiveEvent)
        return;

    // Any byte ends the search and the wait for a reply.
    search_.stop();
    // The search and clocks end before the signals go out, so a slot that calls read() finds no
    // search running and gets the reply time-out armed.
    replyTimeout_.stop();
    searchClock_.stop();
    const QByteArray bytes = port_.input();
    emit bytesReceived(bytes);

    const ReplyReception::Outcome outcome = reception_.receive(bytes);
    emit replyOutcome(outcome);
    switch (outcome) {
    case ReplyReception::Outcome::ReadReplyShown:
        emit readReplyReceived(reception_.lastReply());
        break;
    case ReplyReception::Outcome::Unconfigured:
        emit unconfiguredReplyReceived(reception_.accumulated());
        break;
    case ReplyReception::Outcome::ReadFailed:
        emit readFailed();
        break;
    case ReplyReception::Outcome::WriteConfirmed:
        emit writeConfirmed(reception_.echo());
        break;
    case ReplyReception::Outcome::BytesOnly:
        break;
    }
}

void ModuleSession::replyTimeoutTick()
{
    // Bytes already waiting mean the module did answer.
    if (port_.inBufferCount() == 0) {
        // The pending flags stay set after a time-out, so a late reply is still judged against its
        // request.
        if (reception_.readPending() && !reception_.writePending())
            emit readTimedOut();
        if (!reception_.readPending() && reception_.writePending())
            emit writeTimedOut();
    }
    replyTimeout_.stop();
}

void ModuleSession::writeWindowTick()
{
    reception_.dropReceived();
}

void ModuleSession::searchTick()
{
    // The clock is stopped before any signal, so a slot that starts a new search is not undone by
    // this tick.
    const BaudSearch::Tick tick = search_.tick(port_.inBufferCount() != 0);
    if (tick.stopClock)
        searchClock_.stop();
    if (tick.gaveUp)
        emit searchGaveUp();
    if (tick.rate)
        emit searchStepDue(*tick.step, *tick.rate);
    emit searchTicked();
}
