#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The programs beside the tests: carrier-cli and the simulated module, run
// as a user runs them.
QString carrierCliPath();
QString moduleSimPath();

// One finished run of carrier-cli.
struct CliRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    qint64 elapsedMs = 0;

    QJsonObject json() const;
    QString errText() const { return QString::fromUtf8(err); }
    QString outText() const { return QString::fromUtf8(out); }
};

// Runs carrier-cli with the arguments and waits for its end.
CliRun runCli(const QStringList& arguments, int timeoutMs = 20000);

// carrier-module-sim on a pseudo-terminal of its own, ended with the object.
class ModuleSimProcess {
public:
    ModuleSimProcess() = default;
    ~ModuleSimProcess();
    ModuleSimProcess(const ModuleSimProcess&) = delete;
    ModuleSimProcess& operator=(const ModuleSimProcess&) = delete;

    // Starts it with these options; true once it has said where its line is.
    bool start(const QStringList& options);
    QString devicePath() const { return devicePath_; }
    // What it logged so far (every frame in and out).
    QString log();

private:
    QProcess process_;
    QString devicePath_;
    QString log_;
};
