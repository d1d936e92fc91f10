/*
 * Starts the command line program and the module simulator as child processes and collects what
 * they print. One run blocks until the program ends or its time is up. The simulator stays alive
 * with its object, and its first output gives the device path the tests connect to.
 */
#include "support/cli_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

namespace {

QString toolsFolder()
{
    const QString folder = qEnvironmentVariable("CARRIER_TOOLS_DIR");
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin") : folder;
}

} // namespace

QString carrierCliPath()
{
    const QString path = qEnvironmentVariable("CARRIER_CLI");
    return path.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/carrier-cli") : path;
}

QString moduleSimPath()
{
    return toolsFolder() + QStringLiteral("/carrier-module-sim");
}

QJsonObject CliRun::json() const
{
    return QJsonDocument::fromJson(out).object();
}

CliRun runCli(const QStringList& arguments, int timeoutMs)
{
    CliRun run;
    QProcess cli;
    QElapsedTimer clock;
    clock.start();
    cli.start(carrierCliPath(), arguments);
    run.finished = cli.waitForFinished(timeoutMs);
    run.elapsedMs = clock.elapsed();
    if (!run.finished) {
        cli.kill();
        // Killing does not wait. This second wait lets the exit status settle before it is read
        // below.
        cli.waitForFinished();
    }
    // A crash and a kill after the timeout both give -1; finished is true only for the crash.
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput();
    run.err = cli.readAllStandardError();
    return run;
}

ModuleSimProcess::~ModuleSimProcess()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
}

bool ModuleSimProcess::start(const QStringList& options)
{
    process_.start(moduleSimPath(), options);
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // The line may arrive in pieces, so output is gathered until a newline, the simulator's end or
    // about 5 seconds.
    while (!out.contains('\n') && clock.elapsed() < 5000 && process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(100);
        out += process_.readAllStandardOutput();
    }
    devicePath_ = QString::fromUtf8(out).trimmed();
    return !devicePath_.isEmpty();
}

QString ModuleSimProcess::log()
{
    // Let the pipe's last lines arrive.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Reading empties the process's buffer, so each call appends to the text kept from earlier
    // calls.
    log_ += QString::fromUtf8(process_.readAllStandardError());
    return log_;
}
