#pragma once

#include <QList>
#include <optional>

// The search for a module's serial baud rate, as a state machine of clock
// ticks: each tick moves to the next rate of a pass and asks for a read
// request at it; a tick past the last rate ends the pass, and the tick that
// ends the last pass gives up. Bytes waiting at a tick halt it (their
// receive event ends the search). It owns no clock: whoever drives it
// arms one with stepIntervalMs() and stops it when a tick says so.
class BaudSearch {
public:
    struct Plan {
        QList<qint32> rates;
        int passes = 2;
        int stepIntervalMs = 2000;
    };
    // 1200, 2400, 4800 and 9600 Bd, two passes, a step every 2 s.
    static Plan windowPlan();

    struct Tick {
        bool gaveUp = false;           // the last pass ended unanswered
        bool stopClock = false;        // given up, or bytes are waiting
        std::optional<int> step;       // 1-based step within the pass to try now
        std::optional<qint32> rate;    // its rate
    };

    explicit BaudSearch(Plan plan = windowPlan());

    const Plan& plan() const { return plan_; }
    int stepIntervalMs() const { return plan_.stepIntervalMs; }

    // Starts afresh: step and passes 0.
    void start();
    // Stopped by the operator or ended by a reply; the counters are kept.
    void stop() { running_ = false; }

    Tick tick(bool bytesWaiting);

    // From the start until a reply or a stop; a search that gave up is still
    // running (halted) until then.
    bool running() const { return running_; }
    int step() const { return step_; }
    int passesDone() const { return passes_; }

private:
    Plan plan_;
    bool running_ = false;
    int step_ = 0;
    int passes_ = 0;
};
