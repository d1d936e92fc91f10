#include "program/quit_signals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <csignal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef SIGHUP
// A closed terminal or a dropped remote session ends a run like Ctrl+C.
const int caughtSignals[] = {SIGINT, SIGTERM, SIGHUP};
#else
const int caughtSignals[] = {SIGINT, SIGTERM};
#endif

#ifdef Q_OS_UNIX

// A handler may do next to nothing: it writes the signal's number into a
// socket the event loop watches.
int signalSocket[2] = {-1, -1};

void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t ignored = ::write(signalSocket[1], &byte, 1);
}

#else

volatile std::sig_atomic_t caughtSignal = 0;

void onSignal(int number)
{
    caughtSignal = number;
    std::signal(number, SIG_DFL);
}

#endif

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSocket) != 0)
        return;
    // Not handed on to the programs this one starts.
    for (const int socket : signalSocket)
        ::fcntl(socket, F_SETFD, FD_CLOEXEC);
    notifier_ = new QSocketNotifier(signalSocket[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::takeCaughtSignal);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Caught once: the handler is the default again for the next.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : caughtSignals)
        sigaction(number, &action, nullptr);
#else
    for (const int number : caughtSignals)
        std::signal(number, onSignal);
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, &QuitSignals::takeCaughtSignal);
    poll_->start(50);
#endif
}

QuitSignals::~QuitSignals()
{
    for (const int number : caughtSignals)
        std::signal(number, SIG_DFL);
#ifdef Q_OS_UNIX
    delete notifier_;
    for (int& socket : signalSocket) {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
#endif
}

void QuitSignals::takeCaughtSignal()
{
#ifdef Q_OS_UNIX
    char byte = 0;
    if (::read(signalSocket[0], &byte, 1) == 1)
        emit received(int(byte));
#else
    if (caughtSignal == 0)
        return;
    const int number = caughtSignal;
    caughtSignal = 0;
    emit received(number);
#endif
}
