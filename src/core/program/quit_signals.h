#pragma once

#include <QObject>

// SIGINT, SIGTERM and (where it exists) SIGHUP as a Qt signal, so that a
// program ends in its event loop: carrier-cli station records the units under
// way, the simulator takes its link away. Only the first is caught: a second
// ends the program at once, so one that will not end can still be ended.
// One at a time in a program.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);

signals:
    void received(int signalNumber);
};
