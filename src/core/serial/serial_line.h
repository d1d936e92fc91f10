#pragma once

#include "serial/line_settings.h"
#include "serial/port_diagnosis.h"
#include "serial/serial_device.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <optional>

// A failure of the serial port: an error number and a description that names
// the device and the reason, in the language installed. Number 0 means no
// failure. An open that failed also carries what was found about the device.
struct CommFailure {
    // The numbers the window's serial control gives its failures.
    enum Number {
        None = 0,
        InvalidPortNumber = 8002,
        PortAlreadyOpen = 8005,
        DeviceUnavailable = 8010,
        SettingsRefused = 8015,
    };

    CommFailure() = default;
    CommFailure(int number, const QString& description, const PortDiagnosis& diagnosis = PortDiagnosis())
        : number(number), description(description), diagnosis(diagnosis)
    {
    }

    int number = None;
    QString description;
    PortDiagnosis diagnosis;
    bool failed() const { return number != None; }
};

// Opens the device at path for reading and writing, holds it against other
// programs and asks its driver for low latency. name is the port as the
// person named it, for the messages.
CommFailure openSerialDevice(SerialDevice& port, const QString& path, const QString& name);
// Sets the line up; a refusal names the device and the driver's reason.
CommFailure applyLineSettings(SerialDevice& port, const LineSettings& settings, const QString& name);
// A device error after which the port is of no more use (it went away).
bool isFatalSerialError(SerialDevice::SerialPortError error);

// One port for a conversation on the caller's own thread, without an event
// loop: bytes are written and waited for with a deadline. A device that goes
// away closes the line and leaves its description in lost().
class SerialLine {
public:
    CommFailure open(const QString& path, const QString& name);
    CommFailure apply(const LineSettings& settings);
    bool isOpen() const { return port_.isOpen(); }
    void close() { port_.close(); }
    std::optional<QString> lost() const { return lost_; }

    void discardInput();
    void write(const QByteArray& bytes);
    // What arrives before the deadline, as soon as anything does; empty when
    // nothing came in time or the device went away.
    QByteArray waitForBytes(QDeadlineTimer deadline);

private:
    void noteLoss();

    SerialDevice port_;
    QString name_;
    std::optional<LineSettings> inForce_;
    std::optional<QString> lost_;
};
