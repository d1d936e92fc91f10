#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

// carrier-cli station as a child process, waited for in the event loop so
// that fixtures in the test process go on answering it.
class StationProcess {
public:
    StationProcess();
    ~StationProcess();
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    void start(const QStringList& arguments);
    // The Windows build's carrier-cli.exe station under Wine instead, with
    // this environment (Wine's own variables, the password's place).
    void startUnderWine(const QString& windowsCli, const QStringList& arguments, const QProcessEnvironment& environment);
    QProcess& process() { return process_; }
    // Its JSON lines so far.
    QList<QJsonObject> jsonLines();
    QList<QJsonObject> unitLines();
    QByteArray out();
    QByteArray err();
    // Waits in the event loop; false on timeout.
    bool waitForUnits(int count, int timeoutMs);
    bool waitForExit(int timeoutMs);
    int exitCode() const;
    // SIGKILL, and its end waited for.
    void killNow();
    // A signal to the running station; false when it has already ended, as
    // a pid of 0 would signal the whole process group (the test runner too).
    bool sendSignal(int signal);

private:
    void takeOutput();

    QProcess process_;
    QByteArray out_;
    QByteArray err_;
};
