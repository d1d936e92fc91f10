#include "serial/comm_control.h"

#include "serial/low_latency.h"
#include "serial/port_problem.h"

#include <algorithm>
#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#endif

namespace {

QSerialPort::Parity toParity(QChar letter)
{
    switch (letter.toLower().toLatin1()) {
    case 'e': return QSerialPort::EvenParity;
    case 'o': return QSerialPort::OddParity;
    case 'm': return QSerialPort::MarkParity;
    case 's': return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

bool isFatal(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::UnsupportedOperationError:
        return false;
    default:
        return true;
    }
}

} // namespace

CommControl::CommControl(QObject* parent) : QObject(parent)
{
    receiveTimer_.setSingleShot(true);
    connect(&receiveTimer_, &QTimer::timeout, this, &CommControl::deliverReceived);
    connect(&port_, &QSerialPort::readyRead, this, &CommControl::handleReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &CommControl::handleError);
}

QString CommControl::deviceName() const
{
    return map_.deviceName(commPort_);
}

CommFailure CommControl::setPortOpen(bool open)
{
    if (!open) {
        receiveTimer_.stop();
        port_.close();
        return {};
    }
    if (port_.isOpen())
        return {PortAlreadyOpen, QStringLiteral("%1 is already open.").arg(deviceName())};
    const QString path = devicePath();
    if (path.isEmpty())
        return {InvalidPortNumber,
                QStringLiteral("No serial device is assigned to COM%1.").arg(commPort_)};

    port_.setPortName(path);
    if (!port_.open(QIODevice::ReadWrite)) {
        const auto error = port_.error();
        const QString reason = port_.errorString();
        port_.clearError();
        const PortProblem problem = diagnosePortProblem(path, deviceName(), error == QSerialPort::PermissionError);
        if (problem.found())
            return {problem.kind == PortProblem::Gone ? InvalidPortNumber : PortAlreadyOpen, problem.description};
        if (error == QSerialPort::DeviceNotFoundError)
            return {InvalidPortNumber, QStringLiteral("%1: the device does not exist (%2).").arg(deviceName(), reason)};
        if (error == QSerialPort::PermissionError)
            return {PortAlreadyOpen, QStringLiteral("%1 is in use by another program or access is denied (%2).").arg(deviceName(), reason)};
        return {DeviceUnavailable, QStringLiteral("%1 cannot be opened (%2).").arg(deviceName(), reason)};
    }
    requestLowLatency(port_.handle());
    const CommFailure failure = applySettings(settings_);
    if (failure.failed())
        port_.close();
    return failure;
}

CommFailure CommControl::setSettings(const QString& text)
{
    const LineSettingsParse parsed = parseLineSettings(text);
    if (!parsed.settings)
        return {SettingsRefused, QStringLiteral("The settings \"%1\" were refused: %2").arg(text, parsed.refusal)};
    // The program asks for the same line before every request; a driver call
    // that changes nothing would only hold the request back (on a USB
    // adapter each one is a round trip to the device).
    const bool alreadyInForce = lineInForce_ && sameLine(*lineInForce_, *parsed.settings);
    if (port_.isOpen() && !alreadyInForce) {
        const CommFailure failure = applySettings(*parsed.settings);
        if (failure.failed()) {
            applySettings(settings_);
            return failure;
        }
    }
    settings_ = *parsed.settings;
    return {};
}

CommFailure CommControl::applySettings(const LineSettings& s)
{
    const bool applied = port_.setBaudRate(s.baudRate)
        && port_.setParity(toParity(s.parity))
        && port_.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits))
        && port_.setStopBits(s.stopBits == QLatin1String("2") ? QSerialPort::TwoStop : QSerialPort::OneStop)
        && port_.setFlowControl(QSerialPort::NoFlowControl);
    if (applied) {
        lineInForce_ = s;
        return {};
    }
    lineInForce_.reset();
    const QString reason = port_.errorString();
    port_.clearError();
    return {SettingsRefused,
            QStringLiteral("The settings \"%1\" were refused by %2: %3").arg(s.text, deviceName(), reason)};
}

int CommControl::inBufferCount() const
{
    if (!port_.isOpen())
        return 0;
    // Bytes the driver holds count too: they have arrived, only not been
    // fetched by the event loop yet.
    int waiting = 0;
#ifdef Q_OS_UNIX
    if (::ioctl(port_.handle(), FIONREAD, &waiting) != 0)
        waiting = 0;
#endif
    return static_cast<int>(port_.bytesAvailable()) + waiting;
}

void CommControl::discardInput()
{
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::Input);
    port_.readAll();
}

QByteArray CommControl::input()
{
    return port_.isOpen() ? port_.readAll() : QByteArray();
}

void CommControl::output(const QByteArray& bytes)
{
    if (!port_.isOpen())
        return;
    port_.write(bytes);
    port_.flush();
}

void CommControl::handleReadyRead()
{
    if (port_.bytesAvailable() > 0)
        scheduleDelivery();
}

// A reply trickles in a few bytes at a time: it is handed on once the line
// has been quiet for a moment, so that it comes as one receive event. As
// soon as the whole frame expected (or a full receive buffer) is waiting,
// there is nothing left to wait for.
void CommControl::scheduleDelivery()
{
    const qint64 waiting = port_.bytesAvailable();
    const bool complete = waiting >= inBufferSize || (receiveThreshold_ > 0 && waiting >= receiveThreshold_);
    receiveTimer_.start(complete ? 0 : quietGapMs());
}

// Three byte-times at the current rate, at least 50 ms.
int CommControl::quietGapMs() const
{
    return std::max(50, 30000 / std::max(1, settings_.baudRate) + 1);
}

// Never nested: bytes that arrive while the receive handler runs (during its
// beep or its message box) get an event of their own once it has returned.
void CommControl::deliverReceived()
{
    if (delivering_ || port_.bytesAvailable() <= 0)
        return;
    delivering_ = true;
    commEvent_ = ReceiveEvent;
    emit onComm();
    delivering_ = false;
    if (port_.isOpen() && port_.bytesAvailable() > 0)
        scheduleDelivery();
}

void CommControl::handleError(QSerialPort::SerialPortError error)
{
    // A vanished device makes this Qt version report read errors in a flood:
    // the first fatal error closes the port.
    if (!isFatal(error) || !port_.isOpen())
        return;
    const QString description = QStringLiteral("%1 was lost: %2").arg(deviceName(), port_.errorString());
    port_.close();
    port_.clearError();
    emit portLost(description);
}
