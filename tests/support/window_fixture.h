#pragma once

#include "config_window/frm_main.h"
#include "terminal/pseudo_terminal.h"
#include "support/recording_platform.h"
#include "support/window_controls.h"

#include <QMap>
#include <QTemporaryDir>
#include <memory>

// A main window built against a fresh program folder, the recording desktop
// seam and pseudo-terminals standing in for the serial ports.
class WindowFixture {
public:
    // ports: which of COM1 to COM4 get a pseudo-terminal of their own.
    // programFolderName: a folder below the temporary one to hold the
    // program instead of the temporary folder itself (a relative path).
    explicit WindowFixture(QList<int> ports = {1}, const QString& programFolderName = QString());
    ~WindowFixture();

    QString programFolder() const { return programFolder_; }
    QString filePath(const QString& name) const;

    // The pseudo-terminal behind port n (the module's end of the line).
    PseudoTerminal& line(int n) { return *lines_.value(n); }
    bool hasLine(int n) const { return lines_.contains(n); }
    // Replaces the device behind port n by a new one at the same ports.ini
    // name, as when an adapter is plugged in again.
    PseudoTerminal& replugLine(int n);
    // Puts an outside device, such as a simulated module's pseudo-terminal,
    // behind port n in place of the fixture's own line (line(n) is gone).
    void useDevice(int n, const QString& devicePath);

    // Builds the window and runs its start-up; true when it came up.
    bool start();
    FrmMain& window() { return *window_; }
    RecordingPlatform platform;

    template <typename T>
    T* find(const QString& name) const { return window_->findChild<T*>(name); }

    // Opens the port through the port button; the notice box is recorded.
    void openPort();
    // Lets queued events (received bytes) reach the window for up to ms.
    void pump(int ms = 50);
    // Processes events until pred is true or timeoutMs passes.
    bool waitFor(const std::function<bool()>& pred, int timeoutMs = 3000);

private:
    void writePortsIni();
    QString linkPath(int n) const;

    QTemporaryDir folder_;
    QString programFolder_;
    QMap<int, std::shared_ptr<PseudoTerminal>> lines_;
    std::unique_ptr<FrmMain> window_;
};
