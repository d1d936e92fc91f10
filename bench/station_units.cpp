// The production station in this process against simulated fixtures on
// pseudo-terminals: modules already configured at 9600 Bps that answer at
// once (response delay 0), placed one after another on each lane, with the
// records in a real SQLite file on this disk. Measures per unit the time
// from the module's first answer to its record committed, where that time
// goes, and units per minute with several lanes at once against one lane.
// Prints Markdown tables on standard output.
#include "bench/median.h"
#include "wire/module_file.h"
#include "ini/profile_store.h"
#include "module_sim/module_fixture.h"
#include "serial/line_timing.h"
#include "wire/module_frames.h"
#include "records/record_store.h"
#include "station/station.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The fixtures, the records and the line times in the tables share this rate, so the measured and
// computed times stay comparable.
constexpr int rate = 9600;
// A unit's frames: read request and reply, write request and echo,
// read-back request and reply.
constexpr int unitFrameBytes = 2 * (readRequestSize + readReplySize) + 2 * writeRequestSize;
// Of those, the module's answers: on a pseudo-terminal only they spend line
// time, since the program's requests arrive at once.
constexpr int answerBytes = 2 * readReplySize + writeRequestSize;

// One monotonic clock for every thread.
QElapsedTimer benchClock;

// Needs benchClock started, which main() does before any run.
qint64 now()
{
    return benchClock.nsecsElapsed();
}

// The double divisor keeps the fraction: 1500000 ns gives 1.5.
double ms(qint64 ns)
{
    return ns / 1e6;
}

// The moments of one unit on the bench clock (ns); 0 when not seen.
struct UnitTimeline {
    qint64 firstHeard = 0;    // its first read request: the first answer starts
    qint64 firstAnswered = 0; // that answer's last byte has gone out
    qint64 writeHeard = 0;
    qint64 echoSent = 0;
    qint64 readBackHeard = 0;
    qint64 readBackSent = 0;
    qint64 committed = 0; // the station's owner has the committed record
    // The address the module itself received, held against recordedAddress at the end of a run.
    quint16 writtenAddress = 0;
    // While empty it compares unequal to any writtenAddress, 0 included, so a record without an
    // address cannot pass for a match.
    std::optional<quint16> recordedAddress;
    bool passed = false;

    // A single moment left at 0 makes the unit incomplete. runStation() turns that into a problem,
    // and main() then prints no table, so no duration is shown that was reckoned from a missing
    // moment.
    bool complete() const
    {
        return firstHeard && firstAnswered && writeHeard && echoSent && readBackHeard && readBackSent && committed;
    }
};

// Timelines of every lane's units, filled from the fixtures' thread (the
// line) and the main thread (the records).
class Timelines {
public:
    // Every lane gets its full number of units here and the lists never grow, so heard(),
    // answered() and written() index them directly and need a lane and unit within these counts.
    Timelines(int lanes, int units) : lanes_(lanes, QList<UnitTimeline>(units)), recorded_(lanes, 0) {}

    // Tells the requests apart by what the unit has already been through: the first write, the
    // first read, and the first read after the echo was sent. Repeats leave the noted times as
    // they are, and a second read before the echo matches no branch.
    void heard(int lane, int unit, ModuleExchange::Kind kind)
    {
        // Taken before the lock, so that waiting for the other thread does not add to the measured
        // time.
        const qint64 at = now();
        QMutexLocker lock(&mutex_);
        UnitTimeline& t = lanes_[lane][unit];
        if (kind == ModuleExchange::Kind::WriteRequest && !t.writeHeard)
            t.writeHeard = at;
        else if (kind == ModuleExchange::Kind::ReadRequest && !t.firstHeard)
            t.firstHeard = at;
        else if (kind == ModuleExchange::Kind::ReadRequest && t.echoSent && !t.readBackHeard)
            t.readBackHeard = at;
    }

    // The counterpart of heard(). A read reply is the first answer as long as no write has been
    // heard, and the read-back reply once readBackHeard is set. The sequence read, write, read
    // thus fills firstAnswered, echoSent and readBackSent in turn.
    void answered(int lane, int unit, ModuleExchange::Kind kind, bool replySent)
    {
        const qint64 at = now();
        QMutexLocker lock(&mutex_);
        UnitTimeline& t = lanes_[lane][unit];
        // A reply that was not sent leaves its moment open for a later one.
        if (!replySent)
            return;
        if (kind == ModuleExchange::Kind::WriteRequest && !t.echoSent)
            t.echoSent = at;
        else if (kind == ModuleExchange::Kind::ReadRequest && !t.writeHeard && !t.firstAnswered)
            t.firstAnswered = at;
        else if (kind == ModuleExchange::Kind::ReadRequest && t.readBackHeard && !t.readBackSent)
            t.readBackSent = at;
    }

    // With several writes to one unit the last address stays.
    void written(int lane, int unit, quint16 address)
    {
        QMutexLocker lock(&mutex_);
        lanes_[lane][unit].writtenAddress = address;
    }

    // Records come in the order of the lane's units: every unit is written.
    void committed(const StationRecord& record)
    {
        const qint64 at = now();
        QMutexLocker lock(&mutex_);
        // Records count lanes from 1, the lists from 0. A lane out of range, or a record beyond
        // the lane's last unit, is dropped.
        const int lane = record.lane - 1;
        if (lane < 0 || lane >= lanes_.size() || recorded_[lane] >= lanes_[lane].size())
            return;
        // No unit number is taken from the record; the lane's counter supplies it. The third
        // record of a lane goes to index 2, so one record lost or doubled would shift all later
        // ones of that lane.
        UnitTimeline& t = lanes_[lane][recorded_[lane]++];
        t.committed = at;
        t.recordedAddress = record.address;
        t.passed = record.result == StationRecord::Result::Pass;
        lastCommitted_ = at;
    }

    // Counts records whatever their result, so a failed unit also lets the run end; runStation()
    // judges the results afterwards.
    bool allRecorded() const
    {
        QMutexLocker lock(&mutex_);
        for (qsizetype lane = 0; lane < lanes_.size(); ++lane) {
            if (recorded_[lane] < lanes_[lane].size())
                return false;
        }
        return true;
    }

    // Returns a copy made under the lock, which the caller can walk through without holding the
    // mutex.
    QList<QList<UnitTimeline>> lanes() const
    {
        QMutexLocker lock(&mutex_);
        return lanes_;
    }

    qint64 lastCommitted() const
    {
        QMutexLocker lock(&mutex_);
        return lastCommitted_;
    }

private:
    // Mutable so that the const readers can lock it too.
    mutable QMutex mutex_;
    QList<QList<UnitTimeline>> lanes_;
    // Records received per lane so far, which is also the index of the unit the next record
    // belongs to.
    QList<int> recorded_;
    qint64 lastCommitted_ = 0;
};

// Modules as a line would bring them for a product already set to 9600 Bps:
// configured, answering at once, one frequency away from the file so that
// the write changes something. The operator takes a unit away 200 ms after
// it has been read back and places the next one a second later.
QList<FixtureUnit> unitsOfLane(int lane, int count)
{
    QList<FixtureUnit> units;
    for (int i = 0; i < count; ++i) {
        FixtureUnit unit;
        unit.state[ModuleParameter::Type] = 0x02;
        unit.state[ModuleParameter::Length] = 0x02;
        unit.state[ModuleParameter::LineBaud] = 0x02;
        // The state holds the code of a rate, not the rate itself, hence the conversion.
        unit.state[ModuleParameter::SerialBaud] = quint8(serialBaudCodeOfRate(rate));
        unit.state[ModuleParameter::Frequency] = 0x01;
        // Lane 2, unit 5 starts with 52005. The ranges of two lanes do not overlap while a lane
        // has at most 1000 units; sums above 65535 wrap around in the quint16.
        unit.state[ModuleParameter::Address] = quint16(50000 + lane * 1000 + i);
        unit.state.hardwareNumber = 18;
        unit.state.softwareVersion = 10;
        unit.responseDelayMs = 0;
        // These waits between units are part of RunResult::seconds and so lower the units per
        // minute, but the wait before placing lies outside a unit's own time, which starts at its
        // first read request.
        unit.placeAfterMs = 1000;
        unit.lingerMs = 200;
        units.append(unit);
    }
    return units;
}

// The settings the station is to write. They belong together with the state given in
// unitsOfLane(): a change to one side alone alters how much a write has to change in the module.
bool writeModuleFile(const QString& path)
{
    const ModuleFileTexts texts{QStringLiteral("0"), QStringLiteral("64个字节"),
                                {QStringLiteral("200Bps"), QStringLiteral("9600Bps"), QStringLiteral("140.2KHz"),
                                 QStringLiteral("1")}};
    return writeProfileEntries(moduleFileEntries(texts), path);
}

// The fixtures run in a thread of their own, so that the simulated modules
// pace their bytes while the station's owner waits for its records.
class FixtureThread {
public:
    // Functors invoked on context_ run in thread_, because the object lives there and the thread
    // runs its default event loop. The move has to be made from the thread that owns context_,
    // here the constructing one.
    FixtureThread()
    {
        thread_.start();
        context_.moveToThread(&thread_);
    }

    ~FixtureThread()
    {
        // The fixtures are destroyed in the thread that created them, and before quit(): with the
        // event loop gone, nobody would run the functor and the blocking call would wait forever.
        QMetaObject::invokeMethod(&context_, [this] { fixtures_.clear(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    // The device paths of the fixtures' lines; empty with a message in error.
    QStringList start(int lanes, int units, Timelines& timelines, QString* error)
    {
        QStringList paths;
        // Blocks until every lane is set up, so the lambda may capture the caller's locals by
        // reference, and paths and error can be read afterwards without a lock. Calling start()
        // from thread_ itself would deadlock.
        QMetaObject::invokeMethod(
            &context_,
            [&] {
                for (int lane = 0; lane < lanes; ++lane) {
                    auto fixture = std::make_unique<ModuleFixture>(unitsOfLane(lane, units));
                    ModuleFixture* f = fixture.get();
                    // With f as the context object the handlers run in the fixtures' thread and
                    // end with the fixture. They hold a reference to timelines, which must
                    // therefore outlive this object; lane is copied because the loop variable is
                    // gone by the time they run.
                    QObject::connect(f, &ModuleFixture::requestHeard, f,
                                     [&timelines, lane](int unit, ModuleExchange::Kind kind) {
                                         timelines.heard(lane, unit, kind);
                                     });
                    QObject::connect(f, &ModuleFixture::requestAnswered, f,
                                     [&timelines, lane](int unit, ModuleExchange::Kind kind, bool sent) {
                                         timelines.answered(lane, unit, kind, sent);
                                     });
                    QObject::connect(f, &ModuleFixture::writeReceived, f, [&timelines, lane](const FixtureWrite& w) {
                        timelines.written(lane, w.unit, w.address);
                    });
                    // The fixture that failed is destroyed on return; those of earlier lanes stay
                    // in fixtures_ until the destructor.
                    if (!f->createPseudoTerminal(error))
                        return;
                    paths.append(f->devicePath());
                    fixtures_.push_back(std::move(fixture));
                }
            },
            Qt::BlockingQueuedConnection);
        // All lanes or none: if the third of four fails, the two paths gathered so far are not
        // handed out.
        return paths.size() == lanes ? paths : QStringList();
    }

private:
    QThread thread_;
    QObject context_;
    // Held by pointer so that a fixture keeps its address when the vector grows.
    std::vector<std::unique_ptr<ModuleFixture>> fixtures_;
};

struct RunResult {
    int lanes = 0;
    int units = 0; // per lane
    QList<QList<UnitTimeline>> timelines;
    double seconds = 0; // from the station's start to the last record committed
    QString problem;    // empty when every unit passed and was timed
};

RunResult runStation(int lanes, int units, const QString& folder, const QString& modulePath)
{
    RunResult result;
    result.lanes = lanes;
    result.units = units;
    // The order of declaration matters: locals are destroyed in reverse, so the station goes
    // first, then the fixtures, and the timelines both report to go last.
    Timelines timelines(lanes, units);
    FixtureThread fixtures;
    QString error;
    const QStringList ports = fixtures.start(lanes, units, timelines, &error);
    if (ports.isEmpty()) {
        result.problem = QStringLiteral("fixture: ") + error;
        return result;
    }

    StationSetup setup;
    setup.moduleFilePath = modulePath;
    setup.ports = ports;
    // Must match the names main() clears beforehand, so that each run starts with an empty file.
    setup.records = QDir(folder).filePath(QStringLiteral("records-%1-lanes.sqlite").arg(lanes));
    setup.stationName = QStringLiteral("bench");
    setup.acceptNewRecords = true; // each run starts a file of its own
    Station station;
    QObject::connect(&station, &Station::unitRecorded, &station,
                     [&timelines](const StationRecord& record) { timelines.committed(record); });
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (timelines.allRecorded())
            loop.quit();
    });
    // A station that stops by itself ends the wait as well; units still without a record then make
    // the run a problem.
    QObject::connect(&station, &Station::stopped, &loop, &QEventLoop::quit);
    // Upper limit of the wait: 20 units give 210000 ms. The number of lanes does not enter, since
    // they work side by side.
    QTimer::singleShot(units * 10000 + 10000, &loop, &QEventLoop::quit);

    // Taken before start(), so the station's own start-up counts in the seconds of the run.
    const qint64 started = now();
    if (!station.start(setup, &error)) {
        result.problem = QStringLiteral("station: ") + error;
        return result;
    }
    // Polling every 50 ms may end the loop a little late, but not lengthen the result: seconds
    // ends at lastCommitted(), not when the loop quits.
    check.start(50);
    loop.exec();
    // The snapshot is taken before the station is stopped. A unit recorded only during the stop
    // satisfies allRecorded() below, yet lacks its commit time here and is caught by complete().
    result.timelines = timelines.lanes();
    result.seconds = (timelines.lastCommitted() - started) / 1e9;

    // Connected before stop() is called, so the signal cannot be missed. If the station is no
    // longer running after the call, exec() is skipped, as it would wait for a signal that has
    // already passed.
    QEventLoop stopping;
    QObject::connect(&station, &Station::stopped, &stopping, &QEventLoop::quit);
    station.stop();
    if (station.isRunning())
        stopping.exec();

    if (!timelines.allRecorded()) {
        result.problem = QStringLiteral("not every unit was recorded in time");
        return result;
    }
    for (const QList<UnitTimeline>& lane : result.timelines) {
        for (const UnitTimeline& t : lane) {
            // Checks across both sources: the address in the committed record must be the one the
            // simulated module received on its line.
            if (!t.passed || !t.complete() || t.recordedAddress != t.writtenAddress)
                result.problem = QStringLiteral("a unit failed, was not timed whole, or its record does not match the "
                                                "write its module received");
        }
    }
    return result;
}

// The two commits of a unit without the station around them: an address
// taken with its attempt row, and the row finished, each committed to disk.
struct RecordsTiming {
    QList<double> claimMs;
    QList<double> finishMs;
    QString problem;
};

// Makes the same two calls for each unit in turn, with nothing else running, so that the cost of
// the disk can be told apart from that of the station. The first failure ends the loop, with its
// message in problem.
RecordsTiming timeRecords(int units, const QString& folder)
{
    RecordsTiming timing;
    std::unique_ptr<RecordStore> store =
        createRecordStore(QDir(folder).filePath(QStringLiteral("records-alone.sqlite")), QStringLiteral("bench-records"));
    if (!store->open(&timing.problem))
        return timing;
    AddressPolicy policy;
    StationRecord record;
    record.time = QDateTime::currentDateTime();
    record.station = QStringLiteral("bench");
    record.lane = 1;
    record.baudRate = rate;
    record.fileName = QStringLiteral("product-bench.ini");
    record.fileHash = QStringLiteral("0123456789ab");
    record.hardwareNumber = 18;
    record.softwareVersion = 10;
    for (int i = 0; i < units; ++i) {
        const qint64 started = now();
        const AddressClaim claim = store->claimAddress(record, policy, std::nullopt);
        const qint64 claimed = now();
        if (claim.outcome != AddressClaim::Outcome::Taken) {
            timing.problem = QStringLiteral("records: ") + claim.error;
            return timing;
        }
        // The claim returns the id of the attempt row and the address taken; the copy carries
        // both, so that finishRecord() completes that row. The template record stays unchanged for
        // the next unit.
        StationRecord finished = record;
        finished.id = claim.recordId;
        finished.address = claim.address;
        finished.result = StationRecord::Result::Pass;
        if (!store->finishRecord(finished, &timing.problem))
            return timing;
        timing.claimMs.append(ms(claimed - started));
        // The second interval begins where the first ended, so filling in the finished record
        // counts here, while the pause below counts in neither.
        timing.finishMs.append(ms(now() - claimed));
        // As far apart as on a line, so that the disk is not kept busier than a station keeps it.
        QThread::msleep(100);
    }
    return timing;
}

// One figure over every unit of a run.
template <typename Of>
QList<double> each(const RunResult& run, Of of)
{
    // Values come lane by lane and in unit order; a run without timelines gives an empty list.
    QList<double> values;
    for (const QList<UnitTimeline>& lane : run.timelines) {
        for (const UnitTimeline& t : lane)
            values.append(of(t));
    }
    return values;
}

// Three values 4, 1 and 10 give "4.0 (1.0–10.0)".
QString medianRange(const QList<double>& values)
{
    // For an empty list both iterators are the end and must not be dereferenced, hence the
    // isEmpty() tests below.
    const auto [lo, hi] = std::minmax_element(values.cbegin(), values.cend());
    return QStringLiteral("%1 (%2–%3)")
        .arg(median(values), 0, 'f', 1)
        .arg(values.isEmpty() ? 0 : *lo, 0, 'f', 1)
        .arg(values.isEmpty() ? 0 : *hi, 0, 'f', 1);
}

// Runs from the first read request, which stands for the start of the first answer because the
// modules answer without delay.
double total(const UnitTimeline& t)
{
    return ms(t.committed - t.firstHeard);
}

void printUnitTable(const QList<RunResult>& runs)
{
    const double answers = lineTimeMs(answerBytes, rate);
    const double frames = lineTimeMs(unitFrameBytes, rate);
    std::printf("| Lanes at once | Units | First answer → record committed, median (min–max) (ms) "
                "| Answers' line time, %d bytes (ms) | Above the line time, median (ms) "
                "| Line time of the unit's frames, %d bytes (ms) | Ratio to the line time | Aim |\n",
                answerBytes, unitFrameBytes);
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const RunResult& run : runs) {
        const QList<double> totals = each(run, total);
        // What remains of the median once the line time of the answers is taken off: the time
        // spent in the station, the records and the hand-overs. The ratio adds it to the line time
        // of all frames, as on a line where requests take time too. With 200 ms of frames and 40
        // ms above, it is 240 / 200 = 1.20.
        const double above = median(totals) - answers;
        // The cast fits %lld, since the width of qsizetype depends on the platform.
        std::printf("| %d | %lld | %s | %.1f | %.1f | %.1f | %.2f | %s |\n", run.lanes, qlonglong(totals.size()),
                    qPrintable(medianRange(totals)), answers, above, frames, (frames + above) / frames,
                    run.lanes == 1 ? "≤ 1.3" : "");
    }
}

// Each column is the gap between two successive moments, so for a single unit the six add up to
// total(). The medians of the columns need not add up to the median of the totals. The byte counts
// in the heading are plain text, while the times beside them come from the frame sizes: change
// them together.
void printStagesTable(const QList<RunResult>& runs)
{
    std::printf("| Lanes at once | First answer on the line, 34 bytes %.1f ms | → write request heard "
                "| Write request → echo sent, 32 bytes %.1f ms | → read-back request heard "
                "| Read-back request → reply sent, 34 bytes %.1f ms | → record committed |\n",
                lineTimeMs(readReplySize, rate), lineTimeMs(writeRequestSize, rate), lineTimeMs(readReplySize, rate));
    std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const RunResult& run : runs) {
        // The strings behind qPrintable() are temporaries that live until the end of this
        // statement, which is long enough for printf.
        std::printf(
            "| %d | %s | %s | %s | %s | %s | %s |\n", run.lanes,
            qPrintable(medianRange(each(run, [](const UnitTimeline& t) { return ms(t.firstAnswered - t.firstHeard); }))),
            qPrintable(medianRange(each(run, [](const UnitTimeline& t) { return ms(t.writeHeard - t.firstAnswered); }))),
            qPrintable(medianRange(each(run, [](const UnitTimeline& t) { return ms(t.echoSent - t.writeHeard); }))),
            qPrintable(medianRange(each(run, [](const UnitTimeline& t) { return ms(t.readBackHeard - t.echoSent); }))),
            qPrintable(medianRange(each(run, [](const UnitTimeline& t) { return ms(t.readBackSent - t.readBackHeard); }))),
            qPrintable(medianRange(each(run, [](const UnitTimeline& t) { return ms(t.committed - t.readBackSent); }))));
    }
}

// The SQLite settings in the heading are fixed text, not read from the store; they have to follow
// any change made there.
void printRecordsTable(const RecordsTiming& timing)
{
    std::printf("| Records alone (SQLite, WAL, synchronous FULL) | Commits | Median (min–max) (ms) |\n");
    std::printf("|---|---:|---:|\n");
    std::printf("| Address taken with its attempt row | %lld | %s |\n", qlonglong(timing.claimMs.size()),
                qPrintable(medianRange(timing.claimMs)));
    std::printf("| Attempt row finished | %lld | %s |\n", qlonglong(timing.finishMs.size()),
                qPrintable(medianRange(timing.finishMs)));
}

void printLanesTable(const RunResult& one, const RunResult& many)
{
    // Four lanes of 20 units in 60 s make 80 per minute. Needs seconds above 0, which holds for a
    // run without a problem, as each of its units has a commit time.
    const auto perMinute = [](const RunResult& run) { return run.lanes * run.units / (run.seconds / 60.0); };
    std::printf("| Lanes at once | Units | Start → last record committed (s) | Units per minute "
                "| Ratio to one lane | Aim |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|\n");
    std::printf("| 1 | %d | %.1f | %.1f | 1.00 | |\n", one.units, one.seconds, perMinute(one));
    // Here the units column is the total over all lanes, and the aim appears only for the four
    // lanes it was set for.
    std::printf("| %d | %d | %.1f | %.1f | %.2f | %s |\n", many.lanes, many.lanes * many.units, many.seconds,
                perMinute(many), perMinute(many) / perMinute(one), many.lanes == 4 ? "≥ 3.5" : "");
}

} // namespace

// Returns 2 for unusable arguments, 1 when a step failed and 0 once the tables are out. Progress
// and errors go to standard error, so standard output holds nothing but the tables.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the production station against simulated fixtures."));
    parser.addHelpOption();
    parser.addOptions({
        {"units", "Units per lane (default 20).", "N", "20"},
        {"lanes", "Lanes of the run against one lane (default 4).", "N", "4"},
        {"folder", "Folder of the module file and the records (default: a new one in the temporary folder).", "DIR"},
    });
    parser.process(app);
    const int units = parser.value(QStringLiteral("units")).toInt();
    const int lanes = parser.value(QStringLiteral("lanes")).toInt();
    // toInt() gives 0 for text that is no number, so "abc" is refused here too. A second run with
    // one lane would also share its records file with the first.
    if (units < 1 || lanes < 2) {
        std::fprintf(stderr, "at least 1 unit and 2 lanes\n");
        return 2;
    }
    // Created even when a folder is given, and removed with its contents at the end; a folder from
    // the command line keeps its files.
    QTemporaryDir temporary;
    const QString folder = parser.isSet(QStringLiteral("folder")) ? parser.value(QStringLiteral("folder"))
                                                                  : temporary.path();
    const QString modulePath = QDir(folder).filePath(QStringLiteral("product-bench.ini"));
    if (!temporary.isValid() || !QDir().mkpath(folder) || !writeModuleFile(modulePath)) {
        std::fprintf(stderr, "cannot write the module file in %s\n", qPrintable(folder));
        return 1;
    }
    // Leftovers of an earlier run in the same folder. SQLite keeps commits in the -wal file beside
    // the database, so the side files have to go together with it. Removing a file that does not
    // exist does nothing.
    for (const QString& name : {QStringLiteral("records-1-lanes.sqlite"), QStringLiteral("records-%1-lanes.sqlite").arg(lanes),
                                QStringLiteral("records-alone.sqlite")}) {
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(QDir(folder).filePath(name + suffix));
    }
    // Started before any thread that reads it exists and not changed afterwards, which is why
    // now() needs no lock.
    benchClock.start();

    std::fprintf(stderr, "bench-station: 1 lane, %d units\n", units);
    const RunResult one = runStation(1, units, folder, modulePath);
    std::fprintf(stderr, "bench-station: %d lanes, %d units each\n", lanes, units);
    const RunResult many = runStation(lanes, units, folder, modulePath);
    std::fprintf(stderr, "bench-station: the records alone, %d units\n", units);
    const RecordsTiming records = timeRecords(units, folder);
    if (!records.problem.isEmpty()) {
        std::fprintf(stderr, "bench-station: %s\n", qPrintable(records.problem));
        return 1;
    }
    // Both runs are checked before the first table, so a problem in either leaves standard output
    // empty.
    for (const RunResult& run : {one, many}) {
        if (!run.problem.isEmpty()) {
            std::fprintf(stderr, "bench-station: %d lanes: %s\n", run.lanes, qPrintable(run.problem));
            return 1;
        }
    }
    printUnitTable({one, many});
    std::printf("\n");
    printStagesTable({one, many});
    std::printf("\n");
    printRecordsTable(records);
    std::printf("\n");
    printLanesTable(one, many);
    return 0;
}
