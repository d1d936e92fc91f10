/*
 * Gives a pseudo-terminal and a real serial device the same non-blocking byte interface. The two
 * factory functions fill fd_ and devicePath_, and whether pty_ is set decides later which kind of
 * line the methods deal with. An fd_ of -1 marks a line that has been hung up, after which reads
 * return nothing and writes fail.
 */
#include "module_sim/module_line.h"
#include "terminal/line_speed.h"
#include "terminal/pseudo_terminal.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// B0 stands for a rate that is not supported; configureDevice() turns it into a failure before any
// setting reaches the device.
speed_t speedConstant(int rate)
{
    switch (rate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    default: return B0;
    }
}

bool configureDevice(int fd, int rate)
{
    termios settings {};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    // CLOCAL ignores the modem control lines, so a missing carrier does not matter, and CREAD
    // turns the receiver on. Clearing CSTOPB gives one stop bit; the 8 data bits come from
    // cfmakeraw.
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    // With VMIN 0 an empty read would return 0 and look like a hang-up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    const speed_t speed = speedConstant(rate);
    return speed != B0 && cfsetspeed(&settings, speed) == 0 && tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

std::unique_ptr<ModuleLine> ModuleLine::createPseudoTerminal(QString* error)
{
    std::unique_ptr<ModuleLine> line(new ModuleLine);
    line->pty_ = std::make_unique<PseudoTerminal>();
    if (!line->pty_->isValid()) {
        *error = QStringLiteral("cannot create a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    line->fd_ = line->pty_->masterFd();
    line->devicePath_ = line->pty_->devicePath();
    return line;
}

std::unique_ptr<ModuleLine> ModuleLine::openDevice(const QString& path, int baudRate, QString* error)
{
    // O_NONBLOCK keeps the open from waiting for a carrier, and readAvailable() relies on it to
    // stop when nothing is left. O_NOCTTY keeps the device from becoming the controlling terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    if (!configureDevice(fd, baudRate)) {
        *error = QStringLiteral("cannot set up %1 as a serial line: %2")
                     .arg(path, QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<ModuleLine> line(new ModuleLine);
    line->fd_ = fd;
    line->devicePath_ = path;
    return line;
}

ModuleLine::~ModuleLine()
{
    hangUp();
}

int ModuleLine::lineBaudRate() const
{
    return fd_ >= 0 ? readLineBaudRate(fd_) : -1;
}

bool ModuleLine::followModuleBaudRate(int rate)
{
    // A pseudo-terminal reports success without any change. A device fails here when it is closed
    // or the rate is not one of the four known.
    return pty_ || (fd_ >= 0 && configureDevice(fd_, rate));
}

QByteArray ModuleLine::readAvailable(bool* lost)
{
    *lost = false;
    QByteArray bytes;
    while (fd_ >= 0) {
        char chunk[512];
        // Reads on until the line is drained, at most 512 bytes at a time. EAGAIN is the normal
        // end; a return of 0 or another error but EINTR means the line is lost. Bytes collected
        // before the loss are still returned.
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            bytes.append(chunk, int(n));
            continue;
        }
        *lost = n == 0 || (errno != EAGAIN && errno != EINTR);
        break;
    }
    return bytes;
}

qsizetype ModuleLine::write(const QByteArray& bytes)
{
    if (fd_ < 0)
        return -1;
    const ssize_t n = ::write(fd_, bytes.constData(), size_t(bytes.size()));
    if (n >= 0)
        return n;
    // A result of 0 means that nothing was taken for now, not that the line has gone. The count
    // may also be less than the size, so the caller has to keep the rest.
    return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

bool ModuleLine::outputPending() const
{
    int count = 0;
    // What is written to the master end waits as input at the device end until the program reads
    // it, so it is counted there. A real device has its own output queue to ask.
    if (pty_)
        return ioctl(pty_->deviceEndFd(), FIONREAD, &count) == 0 && count > 0;
    return fd_ >= 0 && ioctl(fd_, TIOCOUTQ, &count) == 0 && count > 0;
}

void ModuleLine::hangUp()
{
    // The descriptor of a pseudo-terminal is left to pty_; only one opened by openDevice() is
    // closed here.
    if (pty_)
        pty_->hangUp();
    else if (fd_ >= 0)
        ::close(fd_);
    // Keeps a second call, such as the destructor's, from closing the same number again when it
    // may already belong to another file.
    fd_ = -1;
}
