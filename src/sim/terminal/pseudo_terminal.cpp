/*
 * Opens a pseudo-terminal pair in raw mode and exchanges bytes over its master end, with poll
 * setting the waits. The constructor makes both ends or neither, and the other methods go by
 * masterFd_: at -1, reads return nothing and the baud rate is -1. hangUp brings the object back to
 * that state.
 */
#include "terminal/pseudo_terminal.h"
#include "terminal/line_speed.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (openpty(&masterFd_, &slaveFd_, name, nullptr, nullptr) != 0) {
        masterFd_ = slaveFd_ = -1;
        return;
    }
    // Raw mode stops the terminal from echoing bytes, turning CR into LF or acting on control
    // characters, which would spoil binary frames.
    struct termios raw {};
    tcgetattr(slaveFd_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slaveFd_, TCSANOW, &raw);
    // Non-blocking, so that a full or empty line returns EAGAIN and the waiting is left to poll.
    fcntl(masterFd_, F_SETFL, fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    // Child processes must not inherit the ends, or the line would stay open after hangUp.
    fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
    fcntl(slaveFd_, F_SETFD, FD_CLOEXEC);
    devicePath_ = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    hangUp();
}

int PseudoTerminal::baudRate() const
{
    return masterFd_ >= 0 ? readLineBaudRate(masterFd_) : -1;
}

QByteArray PseudoTerminal::read(int timeoutMs, int quietMs)
{
    QByteArray bytes;
    int wait = timeoutMs;
    while (masterFd_ >= 0) {
        pollfd p{masterFd_, POLLIN, 0};
        if (poll(&p, 1, wait) <= 0 || !(p.revents & POLLIN))
            break;
        char chunk[512];
        const ssize_t n = ::read(masterFd_, chunk, sizeof chunk);
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<int>(n));
        // The long wait is for the first byte only: read(1000) waits up to 1000 ms, then 50 ms
        // after each chunk.
        wait = quietMs;
    }
    return bytes;
}

QByteArray PseudoTerminal::readExactly(int n, int timeoutMs)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (masterFd_ >= 0 && bytes.size() < n) {
        const int left = timeoutMs - static_cast<int>(clock.elapsed());
        if (left <= 0)
            break;
        pollfd p{masterFd_, POLLIN, 0};
        if (poll(&p, 1, left) <= 0 || !(p.revents & POLLIN))
            continue;
        char chunk[512];
        // Takes no more than is still missing; later bytes stay for the next read.
        const ssize_t got = ::read(masterFd_, chunk, std::min<qsizetype>(sizeof chunk, n - bytes.size()));
        if (got > 0)
            bytes.append(chunk, static_cast<int>(got));
        else if (got == 0 || errno != EAGAIN)
            break;
    }
    return bytes;
}

bool PseudoTerminal::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (masterFd_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(masterFd_, bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += n;
        } else if (errno == EAGAIN) {
            pollfd p{masterFd_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return false;
        }
    }
    return done == bytes.size();
}

void PseudoTerminal::hangUp()
{
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
    if (masterFd_ >= 0)
        ::close(masterFd_);
    // Marks both ends closed, so that the destructor does not close numbers that may belong to
    // other files by then.
    slaveFd_ = masterFd_ = -1;
}
