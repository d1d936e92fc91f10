// Reply handling: from the click on "读取参数" until "当前配置" shows the
// module's values, against the simulated module answering at once and
// pacing its 34-byte reply at the line rate. Prints one Markdown table row
// per rate.
#include "bench/bench_window.h"
#include "bench/median.h"
#include "bench/simulated_module.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

constexpr int requestBytes = 7;
constexpr int replyBytes = 34;
constexpr int runTimeoutMs = 3000;

double lineTimeMs(int bytes, int baudRate)
{
    return bytes * 10.0 * 1000.0 / baudRate;
}

ModuleState moduleAt(int baudRate)
{
    ModuleState state;
    state.serialBaudCode = quint8(serialBaudCodeOfRate(baudRate));
    state.address = 0x1234;
    state.hardwareNumber = 0x21;
    state.softwareVersion = 0x05;
    return state;
}

QStringList shownValues(FrmMain& w)
{
    QStringList values;
    for (QLabel* label : w.Label25)
        values << label->text();
    return values;
}

// Notes the first paint of the last value label once all eight values are
// the expected ones, and ends the waiting loop.
class ShownWatcher : public QObject {
public:
    ShownWatcher(FrmMain& window, QStringList expected) : window_(window), expected_(std::move(expected))
    {
        window_.Label25[6]->installEventFilter(this);
    }

    void arm(QEventLoop* loop)
    {
        loop_ = loop;
        shownNs = 0;
    }

    qint64 shownNs = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (loop_ && event->type() == QEvent::Paint && shownValues(window_) == expected_) {
            shownNs = benchNowNs();
            loop_->quit();
            loop_ = nullptr;
        }
        return false;
    }

private:
    FrmMain& window_;
    QStringList expected_;
    QEventLoop* loop_ = nullptr;
};

// Where the time after the last byte goes: when the program last noticed
// bytes on its port, when the serial layer began handing them on and when
// the window began to paint.
class StageClock : public QObject {
public:
    StageClock() { qApp->installEventFilter(this); }

    void reset() { noticedNs = handOnNs = paintNs = 0; }

    qint64 noticedNs = 0;
    qint64 handOnNs = 0;
    qint64 paintNs = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::SockAct && !handOnNs)
            noticedNs = benchNowNs();
        // The serial layer's own single-shot clock is the only parentless QTimer here.
        const auto* timer = qobject_cast<QTimer*>(receiver);
        if (type == QEvent::Timer && timer && !timer->parent() && noticedNs && !handOnNs)
            handOnNs = benchNowNs();
        if (type == QEvent::UpdateRequest && handOnNs && !paintNs)
            paintNs = benchNowNs();
        return false;
    }
};

struct RunTimes {
    double clickToShownMs = 0;
    double sentToShownMs = 0;
    double sentToNoticedMs = 0;
    double noticedToHandOnMs = 0;
    double handOnToPaintMs = 0;
    double paintToShownMs = 0;
    int receiveEvents = 0;
};

class ReplyBench {
public:
    explicit ReplyBench(int baudRate) : baudRate_(baudRate), module_(moduleAt(baudRate)) {}

    bool start()
    {
        if (module_.devicePath().isEmpty() || !window_.start(module_.devicePath(), baudRate_))
            return false;
        QObject::connect(&window_.window().MSComm1, &CommControl::onComm, [this] { ++receiveEvents_; });
        return warmUp();
    }

    std::optional<RunTimes> run()
    {
        FrmMain& w = window_.window();
        for (QLabel* label : w.Label25)
            label->clear();
        runEventsFor(30); // the emptied labels painted, the line quiet
        module_.forgetReply();
        receiveEvents_ = 0;
        stages_.reset();

        QEventLoop loop;
        watcher_->arm(&loop);
        QTimer::singleShot(runTimeoutMs, &loop, &QEventLoop::quit);
        const qint64 clickNs = benchNowNs();
        w.lick->click();
        loop.exec();
        if (!watcher_->shownNs || !module_.replySentNs() || window_.platform().boxes) {
            std::fprintf(stderr, "shown %d, reply sent %d, message box \"%s\", values %s\n", watcher_->shownNs != 0,
                         module_.replySentNs() != 0, qPrintable(window_.platform().lastBoxText), qPrintable(shownValues(w).join(u'|')));
            return std::nullopt;
        }
        const auto ms = [](qint64 from, qint64 to) { return (to - from) / 1e6; };
        const qint64 sentNs = module_.replySentNs();
        return RunTimes{ms(clickNs, watcher_->shownNs),   ms(sentNs, watcher_->shownNs),
                        ms(sentNs, stages_.noticedNs),    ms(stages_.noticedNs, stages_.handOnNs),
                        ms(stages_.handOnNs, stages_.paintNs), ms(stages_.paintNs, watcher_->shownNs),
                        receiveEvents_};
    }

private:
    // One read to learn what the window makes of the module's reply.
    bool warmUp()
    {
        FrmMain& w = window_.window();
        w.lick->click();
        runEventsFor(int(lineTimeMs(requestBytes + replyBytes, baudRate_)) + 300);
        const QStringList values = shownValues(w);
        if (values[5] != QLatin1String("33") || values[6] != QLatin1String("5") || values.contains(QString())) {
            std::fprintf(stderr, "at %d Bps the window showed: %s\n", baudRate_, qPrintable(values.join(u'|')));
            return false;
        }
        if (window_.platform().boxes)
            std::fprintf(stderr, "before the first read: message box \"%s\"\n", qPrintable(window_.platform().lastBoxText));
        window_.platform().boxes = 0;
        watcher_ = std::make_unique<ShownWatcher>(w, values);
        return true;
    }

    int baudRate_;
    SimulatedModule module_;
    BenchWindow window_;
    std::unique_ptr<ShownWatcher> watcher_;
    StageClock stages_;
    int receiveEvents_ = 0;
};

QString formatMs(double ms)
{
    return QString::number(ms, 'f', ms < 10 ? 2 : 1);
}

struct RateResult {
    int baudRate = 0;
    QList<RunTimes> runs;

    QList<double> all(double RunTimes::*field) const
    {
        QList<double> values;
        for (const RunTimes& run : runs)
            values << run.*field;
        return values;
    }
    QString medianMs(double RunTimes::*field) const { return formatMs(median(all(field))); }
};

std::optional<RateResult> measure(int baudRate, int runs)
{
    ReplyBench bench(baudRate);
    if (!bench.start())
        return std::nullopt;
    RateResult result{baudRate, {}};
    for (int i = 0; i < runs; ++i) {
        const std::optional<RunTimes> times = bench.run();
        if (!times) {
            std::fprintf(stderr, "at %d Bps run %d did not show the values\n", baudRate, i + 1);
            return std::nullopt;
        }
        result.runs << *times;
    }
    return result;
}

// On a pseudo-terminal the request arrives at once: only the reply's bytes
// spend their line time here; a real line adds the request's time to both
// sides alike.
void printRow(const RateResult& r)
{
    const double lineTime = lineTimeMs(requestBytes + replyBytes, r.baudRate);
    const double above = median(r.all(&RunTimes::clickToShownMs)) - lineTimeMs(replyBytes, r.baudRate);
    const QList<double> sentToShown = r.all(&RunTimes::sentToShownMs);
    const auto [fewest, most] = std::minmax_element(sentToShown.cbegin(), sentToShown.cend());
    int extraEvents = 0;
    for (const RunTimes& run : r.runs)
        extraEvents += run.receiveEvents - 1;
    const QString extra = extraEvents ? QStringLiteral(", %1 extra receive events").arg(extraEvents) : QString();
    std::printf("| %d | %s | %s | %s | %.3f | %s (%s–%s) | %d%s |\n", r.baudRate, qPrintable(formatMs(lineTime)),
                qPrintable(r.medianMs(&RunTimes::clickToShownMs)), qPrintable(formatMs(above)),
                (lineTime + above) / lineTime, qPrintable(r.medianMs(&RunTimes::sentToShownMs)),
                qPrintable(formatMs(*fewest)), qPrintable(formatMs(*most)), int(r.runs.size()), qPrintable(extra));
}

void printStageRow(const RateResult& r)
{
    std::printf("| %d | %s | %s | %s | %s |\n", r.baudRate, qPrintable(r.medianMs(&RunTimes::sentToNoticedMs)),
                qPrintable(r.medianMs(&RunTimes::noticedToHandOnMs)), qPrintable(r.medianMs(&RunTimes::handOnToPaintMs)),
                qPrintable(r.medianMs(&RunTimes::paintToShownMs)));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the read of a simulated module."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Reads per rate (default 30)."), QStringLiteral("N"),
                      QStringLiteral("30")});
    parser.addOption({QStringLiteral("stages"), QStringLiteral("Also tell where the time after the last byte goes.")});
    parser.addPositionalArgument(QStringLiteral("rates"), QStringLiteral("Baud rates (default 1200 9600)."));
    parser.process(app);

    QStringList rates = parser.positionalArguments();
    if (rates.isEmpty())
        rates = {QStringLiteral("1200"), QStringLiteral("9600")};
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    QList<RateResult> results;
    for (const QString& rate : rates) {
        const std::optional<RateResult> result = measure(rate.toInt(), runs);
        if (!result)
            return 1;
        results << *result;
    }

    std::printf("| Rate (Bps) | Line time, 41 bytes (ms) | Click → values shown, median (ms) "
                "| Above the line time (ms) | Ratio to the line time "
                "| Last reply byte sent → values shown, median (min–max) (ms) | Runs |\n"
                "|---:|---:|---:|---:|---:|---:|---|\n");
    for (const RateResult& r : results)
        printRow(r);
    if (parser.isSet(QStringLiteral("stages"))) {
        std::printf("\n| Rate (Bps) | Last byte sent → bytes read (ms) | Bytes read → receive event (ms) "
                    "| Receive event → window paints (ms) | Paint begins → values painted (ms) |\n"
                    "|---:|---:|---:|---:|---:|\n");
        for (const RateResult& r : results)
            printStageRow(r);
    }
    return 0;
}
