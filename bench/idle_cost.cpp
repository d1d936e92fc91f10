// Idle cost: processor time of the shown window with its port open on a
// pseudo-terminal while nothing happens, and the timer events that woke it.
#include "bench/bench_window.h"
#include "terminal/pseudo_terminal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QMap>
#include <cstdio>

namespace {

// Time on a processor of all this process's threads, to the nanosecond.
double processorMs()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    qint64 totalNs = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            totalNs += stat.readAll().split(' ').value(0).toLongLong();
    }
    return totalNs / 1e6;
}

// Counts timer events by the class of the object they wake, to tell polling.
class TimerCounter : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++wakers[QString::fromLatin1(receiver->metaObject()->className())];
        return false;
    }

    QMap<QString, int> wakers;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Measures the window's processor time while idle."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Idle time (default 10)."), QStringLiteral("S"),
                      QStringLiteral("10")});
    parser.process(app);
    const int seconds = std::max(1, parser.value(QStringLiteral("seconds")).toInt());

    PseudoTerminal line;
    BenchWindow bench;
    if (!line.isValid() || !bench.start(line.devicePath(), 9600))
        return 1;
    runEventsFor(1000); // start-up work has settled

    TimerCounter counter;
    app.installEventFilter(&counter);
    const double before = processorMs();
    runEventsFor(seconds * 1000);
    const double used = processorMs() - before;
    app.removeEventFilter(&counter);

    // The clock that ended the wait is the runEventsFor one; everything else woke the program.
    QStringList wakers;
    int wakeUps = -1;
    for (auto it = counter.wakers.cbegin(); it != counter.wakers.cend(); ++it) {
        wakers << QStringLiteral("%1 × %2").arg(it.value()).arg(it.key());
        wakeUps += it.value();
    }
    std::printf("| Window shown, port open on a pseudo-terminal (in-process) | %d s | %.1f ms | %.3f %% | %d (%s) |\n",
                seconds, used, used / (seconds * 10.0), wakeUps, qPrintable(wakers.join(QStringLiteral(", "))));
    return 0;
}
