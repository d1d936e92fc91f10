#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QMutex>
#include <QWaitCondition>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The serial port on Windows, with the calls and signals of Qt's serial port
// that the port control uses, so one port control serves both systems.
// A reader thread keeps an overlapped one-byte read pending (timeouts
// {0, 0, T}: it ends when a byte arrives), then takes whatever else the
// driver holds; each gain is announced by readyRead on the owner's thread.
// The same calls behave alike on Windows and under Wine: no WaitCommEvent
// (it fails on Wine's pseudo-terminals), no MAXDWORD timeout modes (the two
// differ there), and a read that times out counts the same whether it
// reports success with fewer bytes or ERROR_TIMEOUT. Any other read error
// means the device is gone.
class Win32SerialPort : public QObject {
    Q_OBJECT
public:
    enum SerialPortError {
        NoError,
        DeviceNotFoundError,
        PermissionError,
        OpenError,
        WriteError,
        ReadError,
        ResourceError,
        UnsupportedOperationError,
        UnknownError,
        TimeoutError,
        NotOpenError,
    };
    enum Parity { NoParity = 0, EvenParity = 2, OddParity = 3, SpaceParity = 4, MarkParity = 5 };
    enum DataBits { Data5 = 5, Data6 = 6, Data7 = 7, Data8 = 8 };
    enum StopBits { OneStop = 1, OneAndHalfStop = 3, TwoStop = 2 };
    enum FlowControl { NoFlowControl, HardwareControl, SoftwareControl };
    enum Direction { Input = 1, Output = 2, AllDirections = Input | Output };

    explicit Win32SerialPort(QObject* parent = nullptr);
    ~Win32SerialPort() override;

    // "COM5" or "\\.\COM5".
    void setPortName(const QString& name) { portName_ = name; }
    bool open(QIODevice::OpenMode mode);
    bool isOpen() const { return handle_ != nullptr; }
    void close();

    SerialPortError error() const { return error_; }
    QString errorString() const { return errorString_; }
    void clearError();
    qintptr handle() const { return reinterpret_cast<qintptr>(handle_); }

    bool setBaudRate(qint32 rate);
    bool setParity(Parity parity);
    bool setDataBits(DataBits bits);
    bool setStopBits(StopBits bits);
    bool setFlowControl(FlowControl flow);

    qint64 bytesAvailable() const;
    QByteArray readAll();
    bool clear(Direction directions);
    // Writes whole before it returns: nothing is ever left to write.
    qint64 write(const QByteArray& bytes);
    bool flush() { return isOpen(); }
    qint64 bytesToWrite() const { return 0; }
    bool waitForBytesWritten(int) { return isOpen(); }
    // For a caller without an event loop: true once bytes are waiting; false
    // at the time-out, or with ResourceError when the device went away.
    bool waitForReadyRead(int msecs);

signals:
    void readyRead();
    void errorOccurred(Win32SerialPort::SerialPortError error);

private:
    // Changes the device's DCB (passed as void* to keep <windows.h> out of here).
    bool changeState(const std::function<void(void*)>& change);
    void readUntilStopped(quint64 session);
    unsigned long readSome(char* into, unsigned long count, unsigned long& got);
    void announceBytes(quint64 session);
    void announceLoss(quint64 session, unsigned long code);
    void fail(SerialPortError error, unsigned long code);

    QString portName_;
    void* handle_ = nullptr;
    void* writeEvent_ = nullptr;
    SerialPortError error_ = NoError;
    QString errorString_;

    std::thread reader_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> announced_{false}; // a readyRead is on its way
    quint64 session_ = 0;                // one per open, so late news of a closed port is dropped
    void* readEvent_ = nullptr;
    std::unique_ptr<struct _OVERLAPPED> readOverlapped_;
    mutable QMutex bufferLock_;
    QWaitCondition bytesCame_; // or the device went away
    QByteArray buffer_;
    unsigned long lossCode_ = 0; // the read error that ended the reader, under bufferLock_
};

// A Win32 error code as Windows words it in the user's language, e.g.
// "Access is denied. (5)".
QString windowsErrorText(unsigned long code);
