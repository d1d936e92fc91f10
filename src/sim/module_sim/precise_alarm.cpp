/*
 * Rings once after a given time by arming a kernel timer whose descriptor wakes the event loop.
 * Without that descriptor, a millisecond QTimer emits the same signal.
 */
#include "module_sim/precise_alarm.h"

#include <QSocketNotifier>
#include <algorithm>
#include <sys/timerfd.h>
#include <unistd.h>

PreciseAlarm::PreciseAlarm(QObject* parent) : QObject(parent)
{
    coarse_.setSingleShot(true);
    coarse_.setTimerType(Qt::PreciseTimer);
    connect(&coarse_, &QTimer::timeout, this, &PreciseAlarm::rang);
    // Non-blocking, because drain also reads when nothing has expired and must not wait.
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PreciseAlarm::takeExpiry);
}

PreciseAlarm::~PreciseAlarm()
{
    // As a child it would be deleted only after this body, when the descriptor it watches is
    // already closed.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void PreciseAlarm::startIn(qint64 microseconds)
{
    if (fd_ < 0) {
        // Rounds up so as not to ring early: 87 µs becomes 1 ms.
        coarse_.start(int(std::max<qint64>(0, (microseconds + 999) / 1000)));
        return;
    }
    drain();
    // An all-zero time would disarm the timer instead of ringing at once.
    const qint64 us = std::max<qint64>(1, microseconds);
    itimerspec when{};
    // For example, 1500000 µs becomes 1 s and 500000000 ns.
    when.it_value.tv_sec = time_t(us / 1000000);
    when.it_value.tv_nsec = long(us % 1000000) * 1000;
    timerfd_settime(fd_, 0, &when, nullptr);
}

void PreciseAlarm::stop()
{
    coarse_.stop();
    if (fd_ < 0)
        return;
    const itimerspec never{};
    timerfd_settime(fd_, 0, &never, nullptr);
    drain();
}

bool PreciseAlarm::drain()
{
    quint64 expirations = 0;
    return ::read(fd_, &expirations, sizeof expirations) == sizeof expirations && expirations > 0;
}

void PreciseAlarm::takeExpiry()
{
    // A wake-up left over from an alarm since stopped or re-armed finds nothing to read and does
    // not ring.
    if (drain())
        emit rang();
}
