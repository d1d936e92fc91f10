// Reply handling: from the click on "读取参数" until "当前配置" shows the
// module's values, against the simulated module answering at once and
// pacing its 34-byte reply at the line rate. Prints a Markdown table with a
// row per rate and, if asked, where the time after the last byte goes.
#include "bench/bench_window.h"
#include "bench/median.h"
#include "bench/simulated_module.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// The table header in main spells out the sum of these two, 41 bytes, so it has to change with
// them.
constexpr int requestBytes = 7;
constexpr int replyBytes = 34;
// Has to exceed the reply's line time, or a read ends before its last byte: at 1200 Bps the 34
// bytes take 283 ms.
constexpr int runTimeoutMs = 3000;

// Counts ten bit times per byte, as for a start bit, eight data bits and a stop bit. At 9600 Bps
// 34 bytes take 35.4 ms and 41 bytes 42.7 ms.
double lineTimeMs(int bytes, int baudRate)
{
    return bytes * 10.0 * 1000.0 / baudRate;
}

// The hardware number 0x21 and software version 0x05 are what warmUp() looks for as "33" and "5",
// so the two places change together.
ModuleState moduleAt(int baudRate)
{
    ModuleState state;
    state[ModuleParameter::SerialBaud] = quint8(serialBaudCodeOfRate(baudRate));
    state[ModuleParameter::Address] = 0x1234;
    state.hardwareNumber = 0x21;
    state.softwareVersion = 0x05;
    return state;
}

// Takes the labels by object name, in the order findChildren gives them. warmUp() indexes this
// list and ReadTimeline compares it whole, so both depend on that order.
QStringList shownValues(FrmMain& w)
{
    QStringList values;
    for (QLabel* label : w.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Label25"))))
        values << label->text();
    return values;
}

// The application with a look at every event once it has been handled.
class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;

    // An event filter runs before an event is handled; this hook runs after it. Handling may
    // destroy the receiver, so the hook should do no more than compare the pointer.
    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool handled = QApplication::notify(receiver, event);
        if (afterEvent)
            afterEvent(receiver, type);
        return handled;
    }

    std::function<void(QObject*, QEvent::Type)> afterEvent;
};

// The moments of one read after the last byte: the program reads the bytes
// from its port, the serial layer hands them on, the window starts painting,
// paints the last value label with the expected values and, with the end of
// that paint cycle, has handed the picture to the X server: the values are
// shown. Ends the waiting loop then.
class ReadTimeline : public QObject {
public:
    // The filter stamps the moments that begin with an event, the hook the one that ends with it.
    // Both stay installed between reads and do nothing while loop_ is null.
    ReadTimeline(BenchApplication& app, FrmMain& window, QStringList expected)
        : app_(app), window_(window), expected_(std::move(expected))
    {
        app_.installEventFilter(this);
        app_.afterEvent = [this](QObject* receiver, QEvent::Type type) { afterEvent(receiver, type); };
    }
    // The hook holds this object's address and the application lives on, so it has to go.
    // QObject's destructor takes the filter off by itself.
    ~ReadTimeline() override { app_.afterEvent = nullptr; }

    // Zero means "not seen yet" for each stamp, and the filter's conditions build on that, so all
    // are cleared before every read.
    void arm(QEventLoop* loop)
    {
        loop_ = loop;
        readNs = handOnNs = paintNs = valuesPaintedNs = shownNs = 0;
    }

    qint64 readNs = 0;
    qint64 handOnNs = 0;
    qint64 paintNs = 0;
    qint64 valuesPaintedNs = 0;
    qint64 shownNs = 0;

protected:
    // Returns false throughout, so the window gets its events as it would without the timeline.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!loop_)
            return false;
        const QEvent::Type type = event->type();
        // Stamped anew at each socket activation until the hand-on, so the last one before it
        // remains: with activations at 10, 20 and 30 ms and the hand-on at 35, readNs stands for
        // 30.
        if (type == QEvent::SockAct && !handOnNs)
            readNs = benchNowNs();
        // The serial layer's own single-shot clock is the only parentless QTimer here.
        const auto* timer = qobject_cast<QTimer*>(receiver);
        if (type == QEvent::Timer && timer && !timer->parent() && readNs && !handOnNs)
            handOnNs = benchNowNs();
        // Only the first update after the hand-on counts; later ones leave the stamp alone.
        if (type == QEvent::UpdateRequest && handOnNs && !paintNs)
            paintNs = benchNowNs();
        // The stamp falls just before the label draws itself. Comparing all the labels keeps a
        // paint with only some values filled in from counting, and coming last, it costs the label
        // search only for paints of this one label.
        if (type == QEvent::Paint && receiver == window_.controls().Label25[6] && !valuesPaintedNs
            && shownValues(window_) == expected_)
            valuesPaintedNs = benchNowNs();
        return false;
    }

private:
    void afterEvent(QObject* receiver, QEvent::Type type)
    {
        // The paint events are sent while the window's update request is being handled, so its
        // return marks the end of the cycle. Without the check on valuesPaintedNs, an earlier
        // update with old or partial content would end the read. Clearing loop_ stops all stamping
        // until the next arm().
        if (loop_ && type == QEvent::UpdateRequest && receiver == &window_ && valuesPaintedNs) {
            shownNs = benchNowNs();
            loop_->quit();
            loop_ = nullptr;
        }
    }

    BenchApplication& app_;
    FrmMain& window_;
    QStringList expected_;
    QEventLoop* loop_ = nullptr;
};

// The six stages from sentLateMs to valuesToShownMs plus the reply's line time add up to
// clickToShownMs within one run. Their medians over many runs need not.
struct RunTimes {
    double clickToShownMs = 0;
    double readToShownMs = 0;
    double sentLateMs = 0;
    double sentToReadMs = 0;
    double readToHandOnMs = 0;
    double handOnToPaintMs = 0;
    double paintToValuesMs = 0;
    double valuesToShownMs = 0;
    int receiveEvents = 0;
};

// Sets up one rate and times reads on it. start() has to succeed before run(), because the warm-up
// creates the timeline that run() arms.
class ReplyBench {
public:
    ReplyBench(BenchApplication& app, int baudRate) : app_(app), baudRate_(baudRate), module_(moduleAt(baudRate)) {}

    bool start()
    {
        if (module_.devicePath().isEmpty() || !window_.start(module_.devicePath(), baudRate_))
            return false;
        QObject::connect(&window_.window().serialPort(), &CommControl::onComm, [this] { ++receiveEvents_; });
        return warmUp();
    }

    // Gives no value when the labels did not fill in time, the module noted no send, or the window
    // raised a message box.
    std::optional<RunTimes> run()
    {
        FrmMain& w = window_.window();
        // The module answers with the same values each time, so labels left filled would match
        // before the new reply came.
        for (QLabel* label : w.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Label25"))))
            label->clear();
        runEventsFor(30); // the emptied labels painted, the line quiet
        module_.forgetReply();
        receiveEvents_ = 0;

        QEventLoop loop;
        timeline_->arm(&loop);
        QTimer::singleShot(runTimeoutMs, &loop, &QEventLoop::quit);
        // Taken before the click, because click() runs the button's handlers before it returns.
        const qint64 clickNs = benchNowNs();
        w.findChild<QPushButton*>(QStringLiteral("lick"))->click();
        loop.exec();
        // The module's thread notes its send just after writing the last byte; on
        // a busy machine the window can show the values before it gets there.
        for (int waited = 0; timeline_->shownNs && !module_.replySentNs() && waited < 200; ++waited)
            runEventsFor(1);
        const ReadTimeline& timeline = *timeline_;
        if (!timeline.shownNs || !module_.replySentNs() || window_.platform().boxes) {
            std::fprintf(stderr, "values shown: %s; reply sent: %s; message box: \"%s\"\n",
                         qPrintable(shownValues(w).join(u'|')), module_.replySentNs() ? "yes" : "no",
                         qPrintable(window_.platform().lastBoxText));
            return std::nullopt;
        }
        return timesOf(timeline, clickNs);
    }

private:
    RunTimes timesOf(const ReadTimeline& t, qint64 clickNs) const
    {
        const auto ms = [](qint64 from, qint64 to) { return (to - from) / 1e6; };
        const qint64 sentNs = module_.replySentNs();
        RunTimes times;
        times.clickToShownMs = ms(clickNs, t.shownNs);
        times.readToShownMs = ms(t.readNs, t.shownNs);
        // What is left after the reply's own line time: at 9600 Bps a send noted 36.4 ms after the
        // click gives 1.0 ms.
        times.sentLateMs = ms(clickNs, sentNs) - lineTimeMs(replyBytes, baudRate_);
        // Can come out negative, since the module's thread may note its send after the window has
        // read the bytes.
        times.sentToReadMs = ms(sentNs, t.readNs);
        times.readToHandOnMs = ms(t.readNs, t.handOnNs);
        times.handOnToPaintMs = ms(t.handOnNs, t.paintNs);
        times.paintToValuesMs = ms(t.paintNs, t.valuesPaintedNs);
        times.valuesToShownMs = ms(t.valuesPaintedNs, t.shownNs);
        times.receiveEvents = receiveEvents_;
        return times;
    }

    // One read to learn what the window makes of the module's reply.
    bool warmUp()
    {
        FrmMain& w = window_.window();
        w.findChild<QPushButton*>(QStringLiteral("lick"))->click();
        // Leaves 300 ms beyond the line time of both messages: 641 ms in all at 1200 Bps, 342 ms
        // at 9600.
        runEventsFor(int(lineTimeMs(requestBytes + replyBytes, baudRate_)) + 300);
        const QStringList values = shownValues(w);
        // An empty label equals QString(), so one value still missing fails the warm-up too.
        if (values[5] != QLatin1String("33") || values[6] != QLatin1String("5") || values.contains(QString())) {
            std::fprintf(stderr, "at %d Bps the window showed: %s\n", baudRate_, qPrintable(values.join(u'|')));
            return false;
        }
        window_.platform().boxes = 0; // the notice that the port is open
        // What the window showed here becomes the text each later read has to reproduce.
        timeline_ = std::make_unique<ReadTimeline>(app_, w, values);
        return true;
    }

    BenchApplication& app_;
    int baudRate_;
    SimulatedModule module_;
    BenchWindow window_;
    // Declared after window_ so that it is destroyed first, while the window it refers to still
    // exists.
    std::unique_ptr<ReadTimeline> timeline_;
    int receiveEvents_ = 0;
};

QString formatMs(double ms)
{
    return QString::number(ms, 'f', ms < 10 ? 2 : 1);
}

struct RateResult {
    int baudRate = 0;
    QList<RunTimes> runs;

    // The member pointer picks the figure, so one function serves every column.
    QList<double> all(double RunTimes::*field) const
    {
        QList<double> values;
        for (const RunTimes& run : runs)
            values << run.*field;
        return values;
    }
    QString medianMs(double RunTimes::*field) const { return formatMs(median(all(field))); }
};

// Each rate gets a module and window of its own. One failed read discards the whole rate, so a
// result holds exactly the runs asked for.
std::optional<RateResult> measure(BenchApplication& app, int baudRate, int runs)
{
    ReplyBench bench(app, baudRate);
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
    // With a median of 40.0 ms at 9600 Bps this is 40.0 - 35.4 = 4.6 ms, and the ratio printed
    // below is (42.7 + 4.6) / 42.7 = 1.107.
    const double above = median(r.all(&RunTimes::clickToShownMs)) - lineTimeMs(replyBytes, r.baudRate);
    const QList<double> readToShown = r.all(&RunTimes::readToShownMs);
    const auto [fewest, most] = std::minmax_element(readToShown.cbegin(), readToShown.cend());
    int extraEvents = 0;
    // One receive event per read is the expected count; 32 events over 30 runs print as 2 extra.
    for (const RunTimes& run : r.runs)
        extraEvents += run.receiveEvents - 1;
    const QString extra = extraEvents ? QStringLiteral(", %1 extra receive events").arg(extraEvents) : QString();
    std::printf("| %d | %s | %s | %s | %.3f | %s (%s–%s) | %d%s |\n", r.baudRate, qPrintable(formatMs(lineTime)),
                qPrintable(r.medianMs(&RunTimes::clickToShownMs)), qPrintable(formatMs(above)),
                (lineTime + above) / lineTime, qPrintable(r.medianMs(&RunTimes::readToShownMs)),
                qPrintable(formatMs(*fewest)), qPrintable(formatMs(*most)), int(r.runs.size()), qPrintable(extra));
}

void printStageRow(const RateResult& r)
{
    QStringList cells{QString::number(r.baudRate)};
    // The order has to match the column headings of the stage table in main.
    for (double RunTimes::*stage : {&RunTimes::sentLateMs, &RunTimes::sentToReadMs, &RunTimes::readToHandOnMs,
                                    &RunTimes::handOnToPaintMs, &RunTimes::paintToValuesMs,
                                    &RunTimes::valuesToShownMs})
        cells << r.medianMs(stage);
    std::printf("| %s |\n", qPrintable(cells.join(QStringLiteral(" | "))));
}

} // namespace

int main(int argc, char* argv[])
{
    BenchApplication app(argc, argv);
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
    // Text that is not a number converts to 0 and so gives one run, which keeps the minimum and
    // maximum in printRow() defined.
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    QList<RateResult> results;
    // All rates are measured before anything is printed, so a failure leaves no partial table on
    // standard output.
    for (const QString& rate : rates) {
        const std::optional<RateResult> result = measure(app, rate.toInt(), runs);
        if (!result)
            return 1;
        results << *result;
    }

    std::printf("| Rate (Bps) | Line time, 41 bytes (ms) | Click → values shown, median (ms) "
                "| Above the line time (ms) | Ratio to the line time "
                "| Last byte read → values shown, median (min–max) (ms) | Runs |\n"
                "|---:|---:|---:|---:|---:|---:|---|\n");
    for (const RateResult& r : results)
        printRow(r);
    if (parser.isSet(QStringLiteral("stages"))) {
        std::printf("\n| Rate (Bps) | Click → last byte sent, beyond the reply's line time (ms) "
                    "| Last byte sent → read (ms) | Read → receive event (ms) | Receive event → painting begins (ms) "
                    "| Painting begins → value labels painted (ms) | → window handed to the X server (ms) |\n"
                    "|---:|---:|---:|---:|---:|---:|---:|\n");
        for (const RateResult& r : results)
            printStageRow(r);
    }
    return 0;
}
