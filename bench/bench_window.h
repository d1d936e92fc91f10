#pragma once

#include "platform/silent_platform.h"
#include "config_window/frm_main.h"

#include <QTemporaryDir>
#include <memory>

// The real main window in a program folder of its own whose ports.ini puts
// COM1 on a given device, shown, with the port open at a given rate.
class BenchWindow {
public:
    BenchWindow();

    // False, with the reason on standard error, when the window cannot be
    // brought to the open state.
    bool start(const QString& devicePath, int baudRate);

    FrmMain& window() { return *window_; }
    SilentPlatform& platform() { return platform_; }

private:
    QTemporaryDir folder_;
    SilentPlatform platform_;
    std::unique_ptr<FrmMain> window_;
};

// Runs the event loop for the given time.
void runEventsFor(int ms);
