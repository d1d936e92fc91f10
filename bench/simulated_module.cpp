/*
 * Runs a ModuleSimulator on a private thread. Creation and deletion are queued to home_, an object
 * living there, and block the caller, so devicePath_ is settled when the constructor returns.
 */
#include "bench/simulated_module.h"

#include <chrono>
#include <cstdio>

qint64 benchNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SimulatedModule::SimulatedModule(const ModuleState& state)
{
    thread_.start();
    home_ = new QObject;
    home_->moveToThread(&thread_);
    QMetaObject::invokeMethod(
        home_,
        [this, state] {
            SimulatorOptions options;
            options.responseDelayMs = 0;
            simulator_ = new ModuleSimulator(state, options);
            // The simulator logs a frame it sends the moment its last byte is out.
            simulator_->setLogSink([this](const QString& line) {
                // Each further matching line overwrites the time, so the latest reply counts.
                if (line.contains(QLatin1String(" -> ")))
                    replySentNs_ = benchNowNs();
            });
            QString error;
            if (simulator_->createPseudoTerminal(&error))
                devicePath_ = simulator_->devicePath();
            else
                std::fprintf(stderr, "simulated module: %s\n", qPrintable(error));
        },
        Qt::BlockingQueuedConnection);
}

SimulatedModule::~SimulatedModule()
{
    // Deleted on its own thread while the event loop still runs; after quit() this blocking call
    // would never return.
    QMetaObject::invokeMethod(home_, [this] { delete simulator_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete home_;
}
