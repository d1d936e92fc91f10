#include "stop_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopAsked = 0;

void askStop(int signalNumber)
{
    stopAsked = 1;
    // The next one is not caught: a run that will not end can still be ended.
    std::signal(signalNumber, SIG_DFL);
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    std::signal(SIGINT, askStop);
    std::signal(SIGTERM, askStop);
#ifdef SIGHUP
    // A closed terminal or a dropped remote session: the units under way are
    // finished and recorded all the same.
    std::signal(SIGHUP, askStop);
#endif
    // A handler may only set a flag; the event loop looks at it.
    connect(&poll_, &QTimer::timeout, this, &StopSignals::checkFlag);
    poll_.start(50);
}

void StopSignals::checkFlag()
{
    if (!stopAsked)
        return;
    stopAsked = 0;
    emit received();
}
