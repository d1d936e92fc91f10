/*
 * Runs the station command as a child process and gathers what it prints. takeOutput moves what
 * QProcess has buffered into out_ and err_, and the readers call it first, so they return
 * everything since the last start. waitForUnits and waitForExit poll through QTest::qWait, which
 * keeps the test's event loop turning between checks.
 */
#include "support/station_process.h"

#include "support/cli_process.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>
#include <csignal>

StationProcess::StationProcess() = default;

StationProcess::~StationProcess()
{
    if (process_.state() != QProcess::NotRunning)
        killNow();
}

void StationProcess::start(const QStringList& arguments)
{
    // Emptied so that a restarted station's lines are not counted together with those of the run
    // before.
    out_.clear();
    err_.clear();
    process_.start(carrierCliPath(), QStringList{QStringLiteral("station")} + arguments);
    process_.waitForStarted();
}

void StationProcess::startUnderWine(const QString& windowsCli, const QStringList& arguments,
                                    const QProcessEnvironment& environment)
{
    out_.clear();
    err_.clear();
    // The environment stays set on process_, so a later start() on this object uses it too.
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral("/usr/lib/wine/wine64"), QStringList{windowsCli, QStringLiteral("station")} + arguments);
    process_.waitForStarted();
}

void StationProcess::takeOutput()
{
    out_ += process_.readAllStandardOutput();
    err_ += process_.readAllStandardError();
}

QByteArray StationProcess::out()
{
    takeOutput();
    return out_;
}

QByteArray StationProcess::err()
{
    takeOutput();
    return err_;
}

QList<QJsonObject> StationProcess::jsonLines()
{
    takeOutput();
    QList<QJsonObject> lines;
    for (const QByteArray& line : out_.split('\n')) {
        // The piece after the last newline may be a line still being written; text that does not
        // parse yet becomes an empty object, which unitLines passes over.
        if (!line.trimmed().isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

QList<QJsonObject> StationProcess::unitLines()
{
    QList<QJsonObject> units;
    for (const QJsonObject& line : jsonLines()) {
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("unit"))
            units.append(line);
    }
    return units;
}

bool StationProcess::waitForUnits(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (unitLines().size() < count) {
        // On timeout or exit the units are counted once more, since lines can arrive between the
        // loop's test and this one.
        if (clock.elapsed() > timeoutMs || process_.state() == QProcess::NotRunning)
            return unitLines().size() >= count;
        QTest::qWait(20);
    }
    return true;
}

bool StationProcess::waitForExit(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (process_.state() != QProcess::NotRunning) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    // Collects what the station printed just before it ended.
    takeOutput();
    return true;
}

int StationProcess::exitCode() const
{
    // A crash or a kill gives -1, so it cannot pass for a successful exit code of 0.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void StationProcess::killNow()
{
    process_.kill();
    process_.waitForFinished(10000);
    takeOutput();
}

bool StationProcess::sendSignal(int signal)
{
    const qint64 pid = process_.processId();
    return process_.state() == QProcess::Running && pid > 0 && ::kill(pid_t(pid), signal) == 0;
}
