#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>

class QSocketNotifier;

// A one-shot alarm with microsecond resolution (a timerfd watched by the
// event loop). QTimer counts whole milliseconds, too coarse to pace bytes
// that take 87 µs each at 115200 Bps; it still stands in should the system
// refuse a timerfd.
class PreciseAlarm : public QObject {
    Q_OBJECT
public:
    explicit PreciseAlarm(QObject* parent = nullptr);
    ~PreciseAlarm() override;

    // Rings once after the given time (at once for zero or less); re-arming replaces the last one.
    void startIn(qint64 microseconds);
    void stop();

signals:
    void rang();

private:
    bool drain();
    void takeExpiry();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer coarse_;
};
