/*
 * Walks the planned rates tick by tick; the counters move even on a tick that waiting bytes halt.
 */
#include "link/baud_search.h"

BaudSearch::Plan BaudSearch::windowPlan()
{
    return Plan{{1200, 2400, 4800, 9600}, 2, 2000};
}

BaudSearch::BaudSearch(Plan plan) : plan_(std::move(plan)) {}

void BaudSearch::start()
{
    running_ = true;
    step_ = 0;
    passes_ = 0;
}

BaudSearch::Tick BaudSearch::tick(bool bytesWaiting)
{
    Tick result;
    ++step_;
    // With four rates, ticks 1 to 4 try them, tick 5 ends the pass with step 0 and no rate, and
    // with two passes tick 10 gives up.
    if (step_ == plan_.rates.size() + 1) {
        ++passes_;
        step_ = 0;
        if (passes_ == plan_.passes) {
            passes_ = 0;
            result.gaveUp = true;
            result.stopClock = true;
        }
    }
    if (bytesWaiting) {
        result.stopClock = true;
        return result;
    }
    if (step_ >= 1 && step_ <= plan_.rates.size()) {
        result.step = step_;
        result.rate = plan_.rates.at(step_ - 1);
    }
    return result;
}
