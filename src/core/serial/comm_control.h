#pragma once

#include "serial/line_settings.h"
#include "serial/port_map.h"
#include "serial/serial_line.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

// The serial port of the main window: a port number 1 to 4, a settings string
// such as "1200,n,8,1", binary input and output and a receive event raised on
// the user-interface thread whenever more bytes have arrived.
class CommControl : public QObject {
    Q_OBJECT
public:
    enum Event { ReceiveEvent = 2 };
    enum Error {
        InvalidPortNumber = CommFailure::InvalidPortNumber,
        PortAlreadyOpen = CommFailure::PortAlreadyOpen,
        DeviceUnavailable = CommFailure::DeviceUnavailable,
        SettingsRefused = CommFailure::SettingsRefused,
    };

    explicit CommControl(QObject* parent = nullptr);

    void setPortMap(const PortMap& map) { map_ = map; }
    const PortMap& portMap() const { return map_; }

    int commPort() const { return commPort_; }
    void setCommPort(int n) { commPort_ = n; }
    QString devicePath() const { return map_.devicePath(commPort_); }

    bool portOpen() const { return port_.isOpen(); }
    CommFailure setPortOpen(bool open);

    QString settings() const { return settings_.text; }
    // Applies at once while open. A string the driver cannot take is refused:
    // the last settings that worked stay in force.
    CommFailure setSettings(const QString& text);

    // While the receive handler runs (a beep, a box waiting for the operator)
    // no more than this many arriving bytes are kept; the rest are lost, as
    // in a serial control whose receive buffer overflows.
    int inBufferSize = 68;

    // Bytes waiting to be taken, 0 while closed.
    int inBufferCount() const;
    void discardInput();
    QByteArray input();
    void output(const QByteArray& bytes);
    int commEvent() const { return commEvent_; }

    // Bytes arriving are handed on once the line has been quiet for a moment,
    // or at once when this many are waiting: the length of the frame expected
    // next (0: wait for the quiet line only).
    void setReceiveThreshold(int bytes) { receiveThreshold_ = bytes; }
    int receiveThreshold() const { return receiveThreshold_; }

signals:
    void onComm();
    // The device went away while open; the port has been closed.
    void portLost(const QString& description);

private:
    void handleReadyRead();
    void holdArrivingBytes();
    qint64 bytesWaiting() const;
    void scheduleDelivery();
    void deliverReceived();
    void handleError(SerialDevice::SerialPortError error);
    CommFailure applySettings(const LineSettings& settings);
    QString deviceName() const;

    SerialDevice port_;
    PortMap map_;
    int commPort_ = 1;
    LineSettings settings_;
    std::optional<LineSettings> lineInForce_; // as last set on the open port by the driver
    int commEvent_ = 0;
    int receiveThreshold_ = 0;
    QTimer receiveTimer_;
    bool delivering_ = false;
    QByteArray held_; // taken in while the receive handler runs, at most inBufferSize
};
