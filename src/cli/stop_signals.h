#pragma once

#include <QObject>
#include <QTimer>

// SIGINT, SIGTERM and SIGHUP as a Qt signal, so that a run ends in its event loop
// with the units under way recorded. A second signal ends the program at once.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);

signals:
    void received();

private:
    void checkFlag();

    QTimer poll_;
};
