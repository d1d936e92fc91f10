/*
 * Turns termination signals into a Qt signal. The handler only writes the signal's number into a
 * socket pair, and the event loop reads it at the other end, where ordinary code may run.
 */
#include "module_sim/quit_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Global because a handler receives nothing but the number; so only one QuitSignals may exist at a
// time.
int signalPipe[2] = {-1, -1};
const int handledSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int number)
{
    // One byte is enough, as the handled numbers are small.
    const char byte = char(number);
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : handledSignals)
        sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    // The handlers go before the descriptors are closed, or a late signal would write to a closed
    // one.
    for (const int number : handledSignals)
        std::signal(number, SIG_DFL);
    delete notifier_;
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void QuitSignals::readPipe()
{
    char byte = 0;
    if (::read(signalPipe[0], &byte, 1) == 1)
        emit received(int(byte));
}
