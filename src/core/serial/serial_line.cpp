/*
 * Opens a serial device, sets its line up and carries a blocking conversation over it. A failed
 * open goes through the port diagnosis and comes back as a CommFailure with number, text and
 * findings. SerialLine builds on the free functions: open() comes first, then apply(), then
 * writing and waiting. When a device is lost during the conversation, noteLoss() closes the port,
 * which ends the loops in write() and waitForBytes(); the caller learns of it from isOpen() and
 * lost().
 */
#include "serial/serial_line.h"

#include "serial/port_diagnosis_text.h"
#include "system/operating_system.h"

#include <QCoreApplication>


namespace {

SerialDevice::Parity toParity(QChar letter)
{
    // Capitals count as well, and a letter not listed, such as 'n', means no parity.
    switch (letter.toLower().toLatin1()) {
    case 'e': return SerialDevice::EvenParity;
    case 'o': return SerialDevice::OddParity;
    case 'm': return SerialDevice::MarkParity;
    case 's': return SerialDevice::SpaceParity;
    default: return SerialDevice::NoParity;
    }
}

// An open that failed, numbered as the serial control numbers it.
CommFailure openFailure(const PortDiagnosis& diagnosis)
{
    // Stands for None and Other, where nothing more exact was found.
    int number = CommFailure::DeviceUnavailable;
    switch (diagnosis.kind) {
    case PortDiagnosis::Kind::Unassigned:
    case PortDiagnosis::Kind::Gone:
        number = CommFailure::InvalidPortNumber;
        break;
    case PortDiagnosis::Kind::NoPermission:
    case PortDiagnosis::Kind::InUse:
        number = CommFailure::PortAlreadyOpen;
        break;
    case PortDiagnosis::Kind::None:
    case PortDiagnosis::Kind::Other:
        break;
    }
    return {number, portDiagnosisText(diagnosis), diagnosis};
}

} // namespace

// Lists the harmless errors and takes the rest as fatal, so an error not named here closes the
// line.
bool isFatalSerialError(SerialDevice::SerialPortError error)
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

CommFailure openSerialDevice(SerialDevice& port, const QString& path, const QString& name)
{
    if (path.isEmpty())
        return openFailure(unassignedPort(name));
    port.setPortName(serialDeviceOpenName(path));
    if (!port.open(QIODevice::ReadWrite)) {
        // The error and its text must be read before clearError() wipes them.
        const OpenRefusal said{port.error() == SerialDevice::DeviceNotFoundError,
                               port.error() == SerialDevice::PermissionError, port.errorString()};
        port.clearError();
        return openFailure(diagnoseOpenFailure(path, name, said));
    }
    // The lock needs the handle, so it can only follow the open. If it fails, the port is closed
    // again and is not left open behind a reported failure.
    if (!lockOpenDevice(port.handle())) {
        port.close();
        return openFailure(heldPort(path, name));
    }
    // Comes after the lock, so a device that another program holds is not retuned. The open counts
    // as successful whatever comes of this request.
    requestLowLatency(port.handle());
    return {};
}

CommFailure applyLineSettings(SerialDevice& port, const LineSettings& s, const QString& name)
{
    // The chain stops at the first refusal, which may leave the earlier settings in force.
    const bool applied = port.setBaudRate(s.baudRate)
        && port.setParity(toParity(s.parity))
        && port.setDataBits(static_cast<SerialDevice::DataBits>(s.dataBits))
        && port.setStopBits(s.stopBits == QLatin1String("2") ? SerialDevice::TwoStop : SerialDevice::OneStop)
        && port.setFlowControl(SerialDevice::NoFlowControl);
    if (applied)
        return {};
    const QString reason = port.errorString();
    port.clearError();
    return {CommFailure::SettingsRefused,
            QCoreApplication::translate("CommControl", "串口设置“%1”被 %2 拒绝：%3").arg(s.text, name, reason)};
}

CommFailure SerialLine::open(const QString& path, const QString& name)
{
    name_ = name;
    // A loss noted on the previous device is forgotten even if this open fails. Clearing inForce_
    // makes the next apply() reach the driver, as a newly opened device has unknown settings.
    lost_.reset();
    inForce_.reset();
    return openSerialDevice(port_, path, name);
}

CommFailure SerialLine::apply(const LineSettings& settings)
{
    // A driver call that changes nothing would only hold the next request
    // back (on a USB adapter each one is a round trip to the device).
    if (inForce_ && sameLine(*inForce_, settings))
        return {};
    const CommFailure failure = applyLineSettings(port_, settings, name_);
    // After a refusal the line may be half changed. Forgetting the settings makes the next apply()
    // send all of them, even those that were in force before.
    if (failure.failed())
        inForce_.reset();
    else
        inForce_ = settings;
    return failure;
}

void SerialLine::discardInput()
{
    if (!port_.isOpen())
        return;
    port_.clear(SerialDevice::Input);
    port_.readAll();
}

void SerialLine::write(const QByteArray& bytes)
{
    if (!port_.isOpen())
        return;
    port_.write(bytes);
    // Blocking: the request is on its way before the wait for the answer.
    while (port_.isOpen() && port_.bytesToWrite() > 0) {
        // Each round waits up to a second and the loop goes on while bytes still leave. A timeout
        // just ends the wait; only a fatal error is noted as a loss.
        if (!port_.waitForBytesWritten(1000)) {
            if (isFatalSerialError(port_.error()))
                noteLoss();
            break;
        }
    }
}

QByteArray SerialLine::waitForBytes(QDeadlineTimer deadline)
{
    while (port_.isOpen()) {
        // Looked at before the deadline, so bytes that have already arrived are returned even when
        // the time is up.
        if (port_.bytesAvailable() > 0)
            return port_.readAll();
        if (deadline.hasExpired())
            return {};
        // The time left can reach 0 after the check above, and a deadline that never expires
        // reports -1, which would block without limit. At least 1 ms is passed, so such a deadline
        // waits in short rounds.
        if (!port_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            if (isFatalSerialError(port_.error())) {
                noteLoss();
                return {};
            }
            // A timeout leaves an error on the port; it is cleared so that the next round judges
            // only its own.
            port_.clearError();
        }
    }
    return {};
}

void SerialLine::noteLoss()
{
    // The text is taken first, since closing and clearing would lose the device's reason.
    lost_ = QCoreApplication::translate("CommControl", "%1 已断开：%2").arg(name_, port_.errorString());
    port_.close();
    port_.clearError();
}
