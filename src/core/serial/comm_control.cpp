#include "serial/comm_control.h"

#include "serial/low_latency.h"
#include "serial/port_diagnosis_text.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/file.h>
#include <sys/ioctl.h>
#endif

namespace {

// The device itself is locked, not its name: two names for one device (a
// symbolic link, /dev/serial/by-id) cannot let two programs share it, and
// root is held to it as anyone is. The lock ends with the descriptor.
bool lockDevice(qintptr handle)
{
#ifdef Q_OS_UNIX
    return ::flock(int(handle), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
#else
    Q_UNUSED(handle);
    return true;
#endif
}

SerialDevice::Parity toParity(QChar letter)
{
    switch (letter.toLower().toLatin1()) {
    case 'e': return SerialDevice::EvenParity;
    case 'o': return SerialDevice::OddParity;
    case 'm': return SerialDevice::MarkParity;
    case 's': return SerialDevice::SpaceParity;
    default: return SerialDevice::NoParity;
    }
}

bool isFatal(SerialDevice::SerialPortError error)
{
    switch (error) {
    case SerialDevice::NoError:
    case SerialDevice::TimeoutError:
    case SerialDevice::UnsupportedOperationError:
        return false;
    default:
        return true;
    }
}

// An open that failed, numbered as the serial control numbers it.
CommFailure openFailure(const PortDiagnosis& diagnosis)
{
    int number = CommControl::DeviceUnavailable;
    switch (diagnosis.kind) {
    case PortDiagnosis::Kind::Unassigned:
    case PortDiagnosis::Kind::Gone:
        number = CommControl::InvalidPortNumber;
        break;
    case PortDiagnosis::Kind::NoPermission:
    case PortDiagnosis::Kind::InUse:
        number = CommControl::PortAlreadyOpen;
        break;
    case PortDiagnosis::Kind::None:
    case PortDiagnosis::Kind::Other:
        break;
    }
    return {number, portDiagnosisText(diagnosis), diagnosis};
}

} // namespace

CommControl::CommControl(QObject* parent) : QObject(parent)
{
    receiveTimer_.setSingleShot(true);
    connect(&receiveTimer_, &QTimer::timeout, this, &CommControl::deliverReceived);
    connect(&port_, &SerialDevice::readyRead, this, &CommControl::handleReadyRead);
    connect(&port_, &SerialDevice::errorOccurred, this, &CommControl::handleError);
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
        held_.clear();
        return {};
    }
    if (port_.isOpen())
        return {PortAlreadyOpen, QCoreApplication::translate("CommControl", "%1 已经打开").arg(deviceName())};
    const QString path = devicePath();
    if (path.isEmpty())
        return openFailure(unassignedPort(deviceName()));

#ifdef Q_OS_UNIX
    // Qt takes a name without a folder for one in /dev: a device named from
    // the working folder ("m1", a link there) is given whole, and a relative
    // link then resolves from its own folder.
    port_.setPortName(QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : path);
#else
    port_.setPortName(path);
#endif
    if (!port_.open(QIODevice::ReadWrite)) {
        const OpenRefusal said{port_.error() == SerialDevice::DeviceNotFoundError,
                               port_.error() == SerialDevice::PermissionError, port_.errorString()};
        port_.clearError();
        return openFailure(diagnoseOpenFailure(path, deviceName(), said));
    }
    if (!lockDevice(port_.handle())) {
        port_.close();
        return openFailure(heldPort(path, deviceName()));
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
        return {SettingsRefused,
                QCoreApplication::translate("CommControl", "串口设置“%1”不可用：%2").arg(text, parsed.refusal)};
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
        && port_.setDataBits(static_cast<SerialDevice::DataBits>(s.dataBits))
        && port_.setStopBits(s.stopBits == QLatin1String("2") ? SerialDevice::TwoStop : SerialDevice::OneStop)
        && port_.setFlowControl(SerialDevice::NoFlowControl);
    if (applied) {
        lineInForce_ = s;
        return {};
    }
    lineInForce_.reset();
    const QString reason = port_.errorString();
    port_.clearError();
    return {SettingsRefused,
            QCoreApplication::translate("CommControl", "串口设置“%1”被 %2 拒绝：%3").arg(s.text, deviceName(), reason)};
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
    return static_cast<int>(bytesWaiting()) + waiting;
}

void CommControl::discardInput()
{
    if (!port_.isOpen())
        return;
    held_.clear();
    port_.clear(SerialDevice::Input);
    port_.readAll();
}

QByteArray CommControl::input()
{
    QByteArray bytes = std::exchange(held_, QByteArray());
    if (port_.isOpen())
        bytes += port_.readAll();
    return bytes;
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
    if (delivering_)
        holdArrivingBytes();
    else if (port_.bytesAvailable() > 0)
        scheduleDelivery();
}

// The receive handler may wait in a box for minutes while the line keeps
// bringing bytes: they are taken in at once, so that nothing piles up
// below, and only a receive buffer's worth is kept.
void CommControl::holdArrivingBytes()
{
    const QByteArray arrived = port_.readAll();
    const qsizetype room = std::max<qsizetype>(0, inBufferSize - held_.size());
    held_ += arrived.left(room);
}

qint64 CommControl::bytesWaiting() const
{
    return held_.size() + port_.bytesAvailable();
}

// A reply trickles in a few bytes at a time: it is handed on once the line
// has been quiet for a moment, so that it comes as one receive event. As
// soon as the whole frame expected (or a full receive buffer) is waiting,
// there is nothing left to wait for.
void CommControl::scheduleDelivery()
{
    const qint64 waiting = bytesWaiting();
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
    if (delivering_ || bytesWaiting() <= 0)
        return;
    delivering_ = true;
    commEvent_ = ReceiveEvent;
    emit onComm();
    delivering_ = false;
    if (port_.isOpen() && bytesWaiting() > 0)
        scheduleDelivery();
}

void CommControl::handleError(SerialDevice::SerialPortError error)
{
    // A vanished device makes this Qt version report read errors in a flood:
    // the first fatal error closes the port.
    if (!isFatal(error) || !port_.isOpen())
        return;
    const QString description =
        QCoreApplication::translate("CommControl", "%1 已断开：%2").arg(deviceName(), port_.errorString());
    port_.close();
    port_.clearError();
    held_.clear();
    emit portLost(description);
}
