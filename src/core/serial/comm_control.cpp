#include "serial/comm_control.h"

#include "serial/line_timing.h"
#include "system/operating_system.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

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
    CommFailure failure = openSerialDevice(port_, devicePath(), deviceName());
    if (failure.failed())
        return failure;
    failure = applySettings(settings_);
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
    const CommFailure failure = applyLineSettings(port_, s, deviceName());
    if (failure.failed())
        lineInForce_.reset();
    else
        lineInForce_ = s;
    return failure;
}

int CommControl::inBufferCount() const
{
    if (!port_.isOpen())
        return 0;
    // Bytes the driver holds count too: they have arrived, only not been
    // fetched by the event loop yet.
    return static_cast<int>(bytesWaiting()) + bytesWaitingInDriver(port_.handle());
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
    receiveTimer_.start(complete ? 0 : quietGapMs(settings_.baudRate));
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
    if (!isFatalSerialError(error) || !port_.isOpen())
        return;
    const QString description =
        QCoreApplication::translate("CommControl", "%1 已断开：%2").arg(deviceName(), port_.errorString());
    port_.close();
    port_.clearError();
    held_.clear();
    emit portLost(description);
}
