/*
 * Drives a COM port with overlapped I/O, one reader thread per open port and blocking writes on
 * the caller's thread. The reader appends what arrives to buffer_ under bufferLock_, wakes
 * waitForReadyRead, and queues readyRead to the owner's thread, where readAll empties the buffer.
 * A read error ends the reader and reaches the owner both through lossCode_ and as a queued
 * errorOccurred. The queued calls carry the session number of their open, and close changes that
 * number, so they do nothing once the port has been closed. The line settings can be changed only
 * while the port is open.
 */
#include "serial/win32_serial_port.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <windows.h>

namespace {

// How long one pending read waits before it is issued again; it ends as soon
// as a byte arrives, so this only bounds an idle loop.
constexpr DWORD idleReadMs = 200;

QString deviceFileName(const QString& portName)
{
    return portName.startsWith(QLatin1String("\\\\.\\")) ? portName : QStringLiteral("\\\\.\\") + portName;
}

Win32SerialPort::SerialPortError openErrorKind(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_INVALID_FUNCTION: // a port name without a device behind it
        return Win32SerialPort::DeviceNotFoundError;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return Win32SerialPort::PermissionError;
    default:
        return Win32SerialPort::OpenError;
    }
}

} // namespace

QString windowsErrorText(unsigned long code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The system's messages end in a line break, which is trimmed off. An unknown code gives
    // length 0 and falls through to the bare number below.
    QString words = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    if (text)
        LocalFree(text);
    if (words.isEmpty())
        return QStringLiteral("Windows error %1").arg(code);
    return QStringLiteral("%1 (%2)").arg(words).arg(code);
}

Win32SerialPort::Win32SerialPort(QObject* parent)
    : QObject(parent), readOverlapped_(std::make_unique<OVERLAPPED>())
{
}

Win32SerialPort::~Win32SerialPort()
{
    // Joins the reader before the members it uses are destroyed; a std::thread that is still
    // joinable would end the program in its destructor.
    close();
}

void Win32SerialPort::fail(SerialPortError error, unsigned long code)
{
    error_ = error;
    errorString_ = windowsErrorText(code);
}

void Win32SerialPort::clearError()
{
    error_ = NoError;
    errorString_.clear();
}

bool Win32SerialPort::open(QIODevice::OpenMode)
{
    if (isOpen())
        return false;
    const std::wstring name = deviceFileName(portName_).toStdWString();
    // Share mode 0 keeps the port exclusive, so a second open fails while this handle lives. The
    // overlapped flag lets a write run while the reader's read is still pending on the same
    // handle.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        fail(openErrorKind(code), code);
        return false;
    }
    // A port name mapped to a missing device opens under Wine; only asking
    // the device for its state shows that nothing is there.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb)) {
        // Fetched before CloseHandle, which may overwrite the last error.
        const DWORD code = GetLastError();
        CloseHandle(handle);
        fail(DeviceNotFoundError, code);
        return false;
    }
    // Speed, parity, data bits and stop bits stay as the driver had them until the setters run.
    // What is reset here would hold up or alter the data: fNull drops zero bytes, fErrorChar
    // replaces bytes with parity errors, and fAbortOnError stops all transfers after an error
    // until it is cleared.
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    // With the interval and multiplier at zero, a read ends when its count is reached or after
    // idleReadMs, whichever is first. The write timeouts stay zero, which means a write has no
    // time limit.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadTotalTimeoutConstant = idleReadMs;
    if (!SetCommState(handle, &dcb) || !SetCommTimeouts(handle, &timeouts)) {
        const DWORD code = GetLastError();
        CloseHandle(handle);
        fail(OpenError, code);
        return false;
    }
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);

    handle_ = handle;
    // Manual-reset events, as overlapped calls expect. Reading and writing have one each because
    // both may be pending at once, and a shared event could not tell which of them finished.
    readEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writeEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        // Bytes and a loss code left from an earlier session must be gone before the reader
        // starts, or waitForReadyRead would report them for this one.
        QMutexLocker lock(&bufferLock_);
        buffer_.clear();
        lossCode_ = 0;
    }
    stopping_ = false;
    announced_ = false;
    // The reader gets the number by value and never reads session_ itself, which is not atomic and
    // is compared on the owner's thread.
    const quint64 session = ++session_;
    reader_ = std::thread([this, session] { readUntilStopped(session); });
    return true;
}

void Win32SerialPort::close()
{
    if (!isOpen())
        return;
    // Set before the cancel, so that a reader whose read comes back cancelled sees the flag and
    // leaves without announcing a loss. If the cancel falls between two reads, the next one still
    // ends after about idleReadMs.
    stopping_ = true;
    CancelIoEx(handle_, readOverlapped_.get());
    if (reader_.joinable())
        reader_.join();
    // The handles may be closed only after the join, since the reader uses them until it returns.
    CloseHandle(handle_);
    CloseHandle(readEvent_);
    CloseHandle(writeEvent_);
    handle_ = readEvent_ = writeEvent_ = nullptr;
    // Announcements the reader queued before it ended now carry an old number and are dropped,
    // even if the port is not opened again.
    ++session_;
    QMutexLocker lock(&bufferLock_);
    buffer_.clear();
}

bool Win32SerialPort::changeState(const std::function<void(void*)>& change)
{
    if (!isOpen()) {
        error_ = NotOpenError;
        errorString_ = QStringLiteral("Device is not open");
        return false;
    }
    // The current state is read first and only the wanted fields are changed, so each setter keeps
    // what the others have set.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle_, &dcb)) {
        fail(ResourceError, GetLastError());
        return false;
    }
    change(&dcb);
    if (!SetCommState(handle_, &dcb)) {
        fail(UnsupportedOperationError, GetLastError());
        return false;
    }
    return true;
}

bool Win32SerialPort::setBaudRate(qint32 rate)
{
    return changeState([rate](void* d) { static_cast<DCB*>(d)->BaudRate = DWORD(rate); });
}

bool Win32SerialPort::setParity(Parity parity)
{
    return changeState([parity](void* d) {
        auto* dcb = static_cast<DCB*>(d);
        switch (parity) {
        case EvenParity: dcb->Parity = EVENPARITY; break;
        case OddParity: dcb->Parity = ODDPARITY; break;
        case SpaceParity: dcb->Parity = SPACEPARITY; break;
        case MarkParity: dcb->Parity = MARKPARITY; break;
        case NoParity: dcb->Parity = NOPARITY; break;
        }
        dcb->fParity = parity == NoParity ? FALSE : TRUE;
    });
}

bool Win32SerialPort::setDataBits(DataBits bits)
{
    return changeState([bits](void* d) { static_cast<DCB*>(d)->ByteSize = BYTE(bits); });
}

bool Win32SerialPort::setStopBits(StopBits bits)
{
    return changeState([bits](void* d) {
        auto* dcb = static_cast<DCB*>(d);
        // The enum values are not those of the DCB: OneAndHalfStop is 3 and TwoStop is 2, so they
        // are mapped by name and not cast as the data bits are.
        dcb->StopBits = bits == TwoStop ? TWOSTOPBITS : bits == OneAndHalfStop ? ONE5STOPBITS : ONESTOPBIT;
    });
}

bool Win32SerialPort::setFlowControl(FlowControl flow)
{
    return changeState([flow](void* d) {
        auto* dcb = static_cast<DCB*>(d);
        dcb->fOutxCtsFlow = flow == HardwareControl;
        // In handshake mode the driver raises and lowers RTS by the room in its input buffer;
        // otherwise RTS is simply held on, as open leaves it.
        dcb->fRtsControl = flow == HardwareControl ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
        dcb->fOutX = dcb->fInX = flow == SoftwareControl;
    });
}

qint64 Win32SerialPort::bytesAvailable() const
{
    QMutexLocker lock(&bufferLock_);
    return buffer_.size();
}

QByteArray Win32SerialPort::readAll()
{
    QMutexLocker lock(&bufferLock_);
    // Takes the bytes and leaves an empty buffer in one locked step, so a byte arriving meanwhile
    // lands in the new buffer and is not lost.
    return std::exchange(buffer_, QByteArray());
}

bool Win32SerialPort::clear(Direction directions)
{
    if (!isOpen())
        return false;
    DWORD flags = 0;
    if (directions & Input)
        flags |= PURGE_RXCLEAR;
    if (directions & Output)
        flags |= PURGE_TXCLEAR;
    // The pending read stays: it takes the next byte to arrive.
    const bool purged = PurgeComm(handle_, flags);
    if (directions & Input) {
        QMutexLocker lock(&bufferLock_);
        buffer_.clear();
    }
    return purged;
}

qint64 Win32SerialPort::write(const QByteArray& bytes)
{
    if (!isOpen())
        return -1;
    // May live on the stack because the function does not return before the write has finished:
    // GetOverlappedResult below waits for it.
    OVERLAPPED overlapped{};
    overlapped.hEvent = writeEvent_;
    ResetEvent(writeEvent_);
    DWORD written = 0;
    // ERROR_IO_PENDING is the normal answer of an overlapped write that has started but not
    // finished.
    if (!WriteFile(handle_, bytes.constData(), DWORD(bytes.size()), nullptr, &overlapped)
        && GetLastError() != ERROR_IO_PENDING) {
        const DWORD code = GetLastError();
        fail(WriteError, code);
        emit errorOccurred(WriteError);
        return -1;
    }
    if (!GetOverlappedResult(handle_, &overlapped, &written, TRUE)) {
        const DWORD code = GetLastError();
        fail(WriteError, code);
        emit errorOccurred(WriteError);
        return -1;
    }
    return qint64(written);
}

bool Win32SerialPort::waitForReadyRead(int msecs)
{
    if (!isOpen())
        return false;
    QDeadlineTimer deadline(msecs);
    unsigned long lost = 0;
    {
        QMutexLocker lock(&bufferLock_);
        // Checked in a loop because a wait can end without anything having come. The deadline is
        // fixed once, so repeated waits do not stretch the total time.
        while (buffer_.isEmpty() && lossCode_ == 0) {
            if (!bytesCame_.wait(&bufferLock_, deadline))
                break;
        }
        // Bytes go before a loss: what arrived before the device vanished can still be read, and
        // the loss is reported by a later call that finds the buffer empty.
        if (!buffer_.isEmpty())
            return true;
        lost = lossCode_;
    }
    if (lost != 0)
        fail(ResourceError, lost);
    return false;
}

// One overlapped read of up to count bytes. A read that ends on its
// timeout is not an error: Windows reports success with fewer bytes, Wine
// ERROR_TIMEOUT with the count in the OVERLAPPED. Returns 0 or the error code.
unsigned long Win32SerialPort::readSome(char* into, unsigned long count, unsigned long& got)
{
    got = 0;
    OVERLAPPED& overlapped = *readOverlapped_;
    // The structure is reused by each read, so the result of the last one is wiped first. It is a
    // member so that close can name this very read in CancelIoEx.
    overlapped = OVERLAPPED{};
    overlapped.hEvent = readEvent_;
    ResetEvent(readEvent_);
    if (!ReadFile(handle_, into, count, nullptr, &overlapped)) {
        const DWORD code = GetLastError();
        if (code == ERROR_TIMEOUT)
            return 0;
        if (code != ERROR_IO_PENDING)
            return code;
    }
    DWORD transferred = 0;
    if (!GetOverlappedResult(handle_, &overlapped, &transferred, TRUE)) {
        const DWORD code = GetLastError();
        if (code != ERROR_TIMEOUT)
            return code;
        // InternalHigh holds the number of bytes transferred, which may be above 0 even though the
        // read timed out.
        transferred = DWORD(overlapped.InternalHigh);
    }
    got = transferred;
    return 0;
}

void Win32SerialPort::readUntilStopped(quint64 session)
{
    char first = 0;
    while (!stopping_) {
        unsigned long got = 0;
        // Asking for a single byte makes the read end at its arrival; a larger count would wait
        // for all of it or for the timeout.
        unsigned long code = readSome(&first, 1, got);
        if (stopping_)
            return;
        if (code != 0) {
            announceLoss(session, code);
            return;
        }
        if (got == 0)
            continue;
        QByteArray arrived(&first, 1);
        // The rest of what the driver already holds, without waiting.
        DWORD errors = 0;
        COMSTAT status{};
        // Used for cbInQue, the bytes already received by the driver. If 10 bytes came together,
        // the first read took 1, cbInQue is 9, and all 10 enter the buffer in one step.
        if (ClearCommError(handle_, &errors, &status) && status.cbInQue > 0) {
            QByteArray rest(int(status.cbInQue), Qt::Uninitialized);
            code = readSome(rest.data(), status.cbInQue, got);
            if (stopping_)
                return;
            if (code != 0) {
                announceLoss(session, code);
                return;
            }
            arrived += rest.left(int(got));
        }
        {
            QMutexLocker lock(&bufferLock_);
            buffer_ += arrived;
            bytesCame_.wakeAll();
        }
        announceBytes(session);
    }
}

// At most one readyRead waits in the owner's event queue at a time.
void Win32SerialPort::announceBytes(quint64 session)
{
    // exchange returns the old value, so only the call that turns the flag from false to true
    // queues an event. Later bytes are covered by that same readyRead.
    if (announced_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, session] {
            // Cleared before the signal, so that bytes arriving while a slot runs queue a new
            // readyRead. It is cleared for an old session too, or the flag could stay set and
            // silence the port.
            announced_ = false;
            if (session == session_)
                emit readyRead();
        },
        Qt::QueuedConnection);
}

void Win32SerialPort::announceLoss(quint64 session, unsigned long code)
{
    {
        QMutexLocker lock(&bufferLock_);
        // Stored at once for a caller blocked in waitForReadyRead, whom the queued call below
        // cannot reach without an event loop.
        lossCode_ = code;
        bytesCame_.wakeAll();
    }
    QMetaObject::invokeMethod(
        this,
        [this, session, code] {
            if (session != session_)
                return;
            // error_ and errorString_ are set here on the owner's thread and not by the reader, so
            // they need no lock.
            fail(ResourceError, code);
            emit errorOccurred(ResourceError);
        },
        Qt::QueuedConnection);
}
