#pragma once

#include "link/baud_search.h"
#include "link/reply_reception.h"

#include <QObject>
#include <QTimer>

class CommControl;

// A conversation with one module over a serial port: the read and write
// requests with their sequence number, the reception of replies, the reply
// time-out, the write window and the baud-rate search clock. It knows no
// widgets: whoever drives it (the window, the command-line tool) shows the
// outcomes it signals.
//
// Clocks, all disarmed at first:
//   replyTimeout  4 s, one tick per arming: a request went unanswered;
//   writeWindow  10 s: no event of the port at all since a write request,
//                 the bytes received are dropped;
//   searchClock   the search's step interval (2 s for the window).
class ModuleSession : public QObject {
    Q_OBJECT
public:
    static constexpr int replyTimeoutMs = 4000;
    static constexpr int writeWindowMs = 10000;

    explicit ModuleSession(CommControl& port, BaudSearch::Plan searchPlan = BaudSearch::windowPlan(),
                           QObject* parent = nullptr);

    CommControl& port() { return port_; }
    const ReplyReception& reception() const { return reception_; }
    const BaudSearch& search() const { return search_; }
    QTimer& replyTimeout() { return replyTimeout_; }
    QTimer& writeWindow() { return writeWindow_; }
    QTimer& searchClock() { return searchClock_; }

    // The sequence number of the last read request: 1, 2, ..., 9, 0, 1, ...
    int sequenceNumber() const { return sequence_; }

    // Sends a read request with the next sequence number; its bytes.
    // While a search runs, the search clock watches for the reply instead of
    // the reply time-out.
    QByteArray read();
    // The write request is being built: what was received starts afresh.
    void prepareWrite() { reception_.prepareWrite(); }
    // Sends a write request (32 bytes) and waits for its echo.
    void write(const QByteArray& request);
    // Neither request outstanding any more; what was received is dropped.
    void forgetRequest() { reception_.forgetRequest(); }
    // Forgets the last reply; bytes waiting are thrown away when a whole
    // echo's worth had been received.
    void forgetLastReply();

    // How often each frame goes on the line.
    void setSendRepeat(int times) { sendRepeat_ = times; }
    int sendRepeat() const { return sendRepeat_; }

    void startSearch();
    void stopSearch();
    // Every clock disarmed (the port was closed).
    void stopClocks();

    // An event of the port (bytes received or another).
    void handlePortEvent();

    // Clock ticks, public so that tests can drive them without waiting.
    void replyTimeoutTick();
    void writeWindowTick();
    void searchTick();

    // Puts a frame on the line as often as the send repeat says; nothing
    // while the port is closed.
    void sendFrame(const QByteArray& frame);

signals:
    // Bytes arrived and a running search has ended; the outcome follows.
    void bytesReceived(const QByteArray& bytes);
    void replyOutcome(ReplyReception::Outcome outcome);
    void readReplyReceived(const QByteArray& reply);
    void unconfiguredReplyReceived(const QByteArray& accumulated);
    void readFailed();
    void writeConfirmed(const QByteArray& echo);

    void readTimedOut();
    void writeTimedOut();

    // A search step is due at this rate (1-based step of the pass): the
    // driver sets the line and sends a read request.
    void searchStepDue(int step, qint32 rate);
    void searchGaveUp();
    // A search tick has run to its end.
    void searchTicked();

private:

    CommControl& port_;
    ReplyReception reception_;
    BaudSearch search_;
    QTimer replyTimeout_;
    QTimer writeWindow_;
    QTimer searchClock_;
    int sequence_ = 0;
    int sendRepeat_ = 1;
};
