#pragma once

#include "module_sim/module_simulator.h"

#include <QThread>
#include <atomic>

// The simulated module on a thread of its own, so that its pacing never waits
// for the window, answering at once. Notes the time just after the last byte
// of each reply has been written to the line.
class SimulatedModule {
public:
    explicit SimulatedModule(const ModuleState& state);
    ~SimulatedModule();

    QString devicePath() const { return devicePath_; }
    // Clock of benchNowNs(); 0 until the next reply has gone out.
    qint64 replySentNs() const { return replySentNs_; }
    void forgetReply() { replySentNs_ = 0; }

private:
    QThread thread_;
    QObject* home_ = nullptr;
    ModuleSimulator* simulator_ = nullptr;
    QString devicePath_;
    std::atomic<qint64> replySentNs_{0};
};

// Monotonic time in nanoseconds, the same on every thread.
qint64 benchNowNs();
