/*
 * Runs a production station as one worker object and one thread per port. A start passes through
 * setup and file checks, a trial opening of the ports and a look into the records, and lanes are
 * created once these have passed. The lanes then report back through queued signals, so the views,
 * counters and lane list are changed in the station's own thread. Lanes that draw from a common
 * address pool have their displayed next address kept in step here. When the last lane ends, the
 * threads are joined, then the journal forwarder, and the station name is released before the end
 * is announced.
 */
#include "station/station.h"

#include "wire/module_file.h"
#include "link/module_link.h"
#include "link/trace_sink.h"
#include "records/record_store.h"
#include "records/journal_forwarder.h"
#include "records/station_identity.h"
#include "station/station_lane.h"
#include "station/station_options.h"

#include <algorithm>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>
#include <QThread>

namespace {

// The match is case-sensitive and looks at the prefix alone. One COM name among device paths is
// enough to have the port map loaded.
bool usesComNames(const QStringList& ports)
{
    for (const QString& port : ports) {
        if (port.startsWith(QLatin1String("COM")))
            return true;
    }
    return false;
}

PortMap portMapFor(const QStringList& ports)
{
    return usesComNames(ports) ? PortMap::fromProgramFolder(QCoreApplication::applicationDirPath()) : PortMap();
}

// Tolerates a null error, and its constant false lets a check report and leave in one statement.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString newRecordsText(const RecordsAtStart& found)
{
    // Without an address space this stays empty and its placeholder vanishes from the sentence.
    // The two-argument arg() replaces both markers in one pass, so a percent sign in a path is not
    // expanded again.
    const QString space = found.addressSpace.isEmpty()
                              ? QString()
                              : QCoreApplication::translate("Station", "（地址空间“%1”）").arg(found.addressSpace);
    if (found.missing)
        return QCoreApplication::translate("Station", "记录数据库 %1%2 还不存在：本次运行将新建它，并从第一个地址开始")
            .arg(found.location, space);
    if (found.created)
        return QCoreApplication::translate("Station", "记录数据库 %1 是新建的%2：其中没有任何用过的地址，本次运行将从第一个地址开始")
            .arg(found.location, space);
    return QCoreApplication::translate("Station", "记录数据库 %1%2 中还没有用过任何地址：本次运行将从第一个地址开始")
        .arg(found.location, space);
}

QString fileShortHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    // Twelve hex digits are the first 6 of the 32 digest bytes. A readable empty file still gets a
    // hash, so an empty result tells callers the file did not open.
    return QString::fromLatin1(hash.result().toHex().left(12));
}

Station::Station(QObject* parent) : QObject(parent) {}

Station::~Station()
{
    // stop() merely asks, so the join must follow before members the lanes report to are
    // destroyed. The name goes last, once nothing of this run can still write under it.
    stop();
    joinLanes();
    identity_.reset();
}

bool Station::start(const StationSetup& setup, QString* error)
{
    // The failure kind is set ahead of the checks it covers, here and in the helpers, so an early
    // return leaves the right one behind.
    startFailure_ = StartFailure::Setup;
    if (isRunning())
        return fail(error, QCoreApplication::translate("Station", "工位已在运行"));
    joinLanes();
    StationSetup checked = setup;
    // The order matters: checkSetup fills file_, whose baud rate checkPorts needs, and the records
    // are touched last, after the cheaper refusals.
    if (!checkSetup(checked, error) || !checkPorts(checked, error) || !prepareRecords(checked, error)) {
        // prepareRecords can fail after it has taken the name; letting go here allows another
        // start to take it.
        identity_.reset();
        return false;
    }
    startFailure_ = StartFailure::None;
    // Replaced only now, so a refused start leaves setup() and counters() as they were. file() and
    // recordsAtStart() may already describe the refused attempt.
    setup_ = checked;
    counters_ = StationCounters();
    emit recordsChecked(recordsAtStart_);
    startLanes();
    return true;
}

bool Station::checkSetup(StationSetup& setup, QString* error)
{
    startFailure_ = StartFailure::Setup;
    // Written into the caller's working copy, because the name later selects the identity hold,
    // the interrupted attempts and the journal path.
    if (setup.stationName.isEmpty())
        setup.stationName = QSysInfo::machineHostName();
    if (const std::optional<StationOptionRefusal> refused = checkStationSetup(setup, StationSetupUse::Run))
        return fail(error, refusalText(*refused, StationOptionNaming::Fields));

    startFailure_ = StartFailure::File;
    const ModuleFileReading reading = readModuleFileParameters(setup.moduleFilePath);
    if (!reading.parameters)
        return fail(error, reading.problem);
    const QString hash = fileShortHash(setup.moduleFilePath);
    if (hash.isEmpty())
        return fail(error, QCoreApplication::translate("Station", "无法读取文件 %1").arg(setup.moduleFilePath));
    file_ = StationFile{QFileInfo(setup.moduleFilePath).fileName(), hash, *reading.parameters};
    return true;
}

bool Station::checkPorts(const StationSetup& setup, QString* error)
{
    const PortMap map = portMapFor(setup.ports);
    startFailure_ = StartFailure::Port;
    // The trial links trace into a silent sink. Each link is local to one pass of the loop, and
    // the lanes receive the port name and map, not an opened link.
    TraceSink silent(false);
    for (const QString& port : setup.ports) {
        ModuleLink link(silent, setup.responseAllowanceMs);
        if (const std::optional<CommFailure> problem = link.open(port, map, file_.parameters.serialBaudRate()))
            return fail(error, problem->description);
    }
    return true;
}

bool Station::prepareRecords(const StationSetup& setup, QString* error)
{
    startFailure_ = StartFailure::Records;
    if (refusedAsNewFile(setup, error))
        return false;
    // The object's address keeps connection names apart when several stations exist in one
    // process. The journal below adds its own suffix for the same reason.
    const QString connection = QStringLiteral("station-start-%1").arg(quintptr(this));
    std::unique_ptr<RecordStore> store = createRecordStore(setup.records, connection);
    QString problem;
    if (!store->open(&problem))
        return fail(error, problem);
    // Held before anything of the name is closed: the attempts left Started
    // under it are then those of runs that are gone.
    identity_ = holdStationIdentity(setup.records, setup.stationName, &problem);
    // A name already held gets its own failure kind; the kind returns to Records right after, for
    // the steps that follow.
    if (!identity_) {
        startFailure_ = StartFailure::StationName;
        return fail(error, problem);
    }
    startFailure_ = StartFailure::Records;
    // Attempts a crash or a power cut left Started are closed before any lane takes an address.
    problem.clear();
    QList<quint16> interrupted;
    // Either a negative count or a message stops the start. That is why the message is cleared
    // first: a text left by an earlier call would otherwise count as a failure.
    if (store->closeInterrupted(setup.stationName, &problem, &interrupted) < 0 || !problem.isEmpty())
        return fail(error, problem);
    // With a journal, attempts can be left Started there as well as in the shared store, so both
    // are closed and their addresses reported together.
    if (keepsJournal(setup)) {
        StationJournal journal(StationJournal::pathFor(setup.stationName, setup.records), setup.stationName, connection + QStringLiteral("-journal"));
        QList<quint16> journaled;
        if (!journal.open(&problem) || journal.closeInterrupted(&problem, &journaled) < 0)
            return fail(error, problem);
        interrupted << journaled;
    }
    // No value means the query failed, while an empty set is a valid answer that makes the store
    // count as new below.
    const std::optional<QSet<quint16>> used = store->usedAddresses(setup.addressSpace, &problem);
    if (!used)
        return fail(error, problem);
    RecordsAtStart found;
    found.location = shownRecordsLocation(setup.records);
    found.addressSpace = setup.addressSpace;
    found.created = store->wasCreated();
    found.usedAddresses = int(used->size());
    found.interrupted = interrupted;
    // With a list of 5, 6, 7 and address 6 already used, the report names 6, in the order of the
    // list.
    if (setup.addresses.kind == AddressPolicy::Kind::List) {
        for (const quint16 address : setup.addresses.list) {
            if (used->contains(address))
                found.listEntriesUsed << address;
        }
    }
    // Kept before the refusal below, so the caller can read from recordsAtStart() why the run did
    // not start. A retry without acceptNewRecords is refused again while no address is used, even
    // though the store now exists.
    recordsAtStart_ = found;
    // A store that lost its history (another file, a fresh database) would
    // hand out the first address again: only on purpose.
    if (found.isNew() && !setup.acceptNewRecords) {
        startFailure_ = StartFailure::NewRecords;
        return fail(error, newRecordsText(found));
    }
    return true;
}

// True means refused, the reverse of the other checks. False means the ordinary opening of the
// store should go ahead.
bool Station::refusedAsNewFile(const StationSetup& setup, QString* error)
{
    if (setup.acceptNewRecords || isPostgresLocation(setup.records))
        return false;
    // An empty location stands for the default file. The missing-folder exception covers chosen
    // files only, so a default file whose folder is absent is still refused as new.
    const QFileInfo file(setup.records.isEmpty() ? defaultRecordsPath() : setup.records);
    // A chosen file in a missing folder: the store says what is wrong.
    if (file.exists() || (!setup.records.isEmpty() && !file.absoluteDir().exists()))
        return false;
    // Refused before the store is opened, which would make the file: a
    // second try finds it just as missing.
    RecordsAtStart found;
    found.location = shownRecordsLocation(setup.records);
    found.addressSpace = setup.addressSpace;
    found.missing = true;
    recordsAtStart_ = found;
    startFailure_ = StartFailure::NewRecords;
    // The false from fail() is dropped on purpose, since this method signals a refusal with true.
    fail(error, newRecordsText(found));
    return true;
}

void Station::startLanes()
{
    const PortMap map = portMapFor(setup_.ports);
    const QString pool = setup_.addresses.poolPolicy();
    views_.clear();
    // Without this reset, the first views of a new run would be overwritten with the next address
    // of the previous one.
    sharedNextKnown_ = false;
    sharedNextAddress_.reset();
    lanes_.clear();
    runClock_.start();
    for (int i = 0; i < setup_.ports.size(); ++i) {
        // Lane numbers start at 1, so lane n sits at index n - 1 in both views_ and lanes_; the
        // handlers rely on the two lists keeping this order.
        const int number = i + 1;
        LaneSettings settings{number, setup_.ports.at(i), map, setup_, file_, pool,
                              QStringLiteral("station-lane-%1-%2").arg(number).arg(quintptr(this))};
        LaneView view;
        view.lane = number;
        // Must be read before settings is moved into the worker below.
        view.port = settings.port;
        views_.append(view);

        RunningLane running;
        running.thread = new QThread(this);
        running.worker = new StationLane(std::move(settings));
        // Qt moves only objects without a parent, so the worker has none and joinLanes() deletes
        // it by hand.
        running.worker->moveToThread(running.thread);
        // Queued, because the signals come from the lane's thread while the handlers change
        // members without a lock.
        connect(running.worker, &StationLane::viewChanged, this, &Station::handleLaneView, Qt::QueuedConnection);
        connect(running.worker, &StationLane::unitRecorded, this, &Station::handleUnitRecorded, Qt::QueuedConnection);
        connect(running.worker, &StationLane::ended, this, [this, number] { handleLaneEnded(number); },
                Qt::QueuedConnection);
        StationLane* worker = running.worker;
        // The worker is the context object, which makes run() execute in the lane's thread. The
        // pointer is copied because running is gone after this pass.
        connect(running.thread, &QThread::started, worker, [worker] { worker->run(); });
        lanes_.append(running);
    }
    if (keepsJournal(setup_)) {
        ForwarderSettings forwarding;
        forwarding.journalPath = StationJournal::pathFor(setup_.stationName, setup_.records);
        forwarding.station = setup_.stationName;
        forwarding.sharedLocation = setup_.records;
        forwarding.policy = setup_.addresses;
        forwarding.addressSpace = setup_.addressSpace;
        // The size also sets the refill mark, never below one address per lane: a lease of 100
        // with 4 ports gives 50, a lease of 5 gives max(2, 4) = 4.
        forwarding.leaseSize = setup_.leaseSize;
        // The next block is asked for while half of one is left.
        forwarding.lowWater = std::max(setup_.leaseSize / 2, int(setup_.ports.size()));
        forwarder_ = std::make_unique<JournalForwarder>(forwarding);
        forwarder_->start();
    }
    // Threads start after the lists are complete and the forwarder, if there is one, has been
    // started.
    for (const RunningLane& running : lanes_)
        running.thread->start();
}

// Returns without waiting. isRunning() stays true until the queued end of the last lane is
// handled, which needs this thread's event loop.
void Station::stop()
{
    for (const RunningLane& running : lanes_) {
        if (!running.ended)
            running.worker->requestStop();
    }
}

bool Station::isRunning() const
{
    for (const RunningLane& running : lanes_) {
        if (!running.ended)
            return true;
    }
    return false;
}

const StationSetup& Station::setup() const
{
    return setup_;
}

const StationFile& Station::file() const
{
    return file_;
}

std::optional<double> StationCounters::rateOf(int units, qint64 elapsedMs)
{
    constexpr int enoughUnits = 10;
    constexpr qint64 enoughMs = 5 * 60 * 1000;
    // Both limits must be missed to withhold the figure: 9 units in 4 minutes give none, 10 units
    // in 2 minutes give 300 per hour, and 3 units in 5 minutes give 36.
    if (units < enoughUnits && elapsedMs < enoughMs)
        return std::nullopt;
    // The lower bound of 1 ms prevents a division by zero.
    return units / (std::max<qint64>(elapsedMs, 1) / 3600000.0);
}

StationCounters Station::counters() const
{
    return counters_;
}

LaneView Station::lane(int lane) const
{
    // An unknown number yields a default view, recognisable by lane 0. Views outlive joinLanes(),
    // so the final state of a run stays readable until the next one starts.
    return lane >= 1 && lane <= views_.size() ? views_.at(lane - 1) : LaneView();
}

int Station::laneCount() const
{
    return views_.size();
}

void Station::enterAddress(int lane, quint16 address)
{
    // An address for an unknown or ended lane is dropped silently; after a run lanes_ is empty, so
    // everything is.
    if (lane < 1 || lane > lanes_.size() || lanes_.at(lane - 1).ended)
        return;
    lanes_.at(lane - 1).worker->enterAddress(address);
}

void Station::handleLaneView(const LaneView& view)
{
    if (view.lane < 1 || view.lane > views_.size())
        return;
    LaneView& held = views_[view.lane - 1];
    // A lane reads its pool's next address right after taking one; its other
    // views may carry an older one, since the lanes draw from one pool.
    const bool justTook = view.lastAddress && view.lastAddress != held.lastAddress;
    // PerUnit has no common pool, so its lanes keep the next address they report themselves.
    const bool sharedPool = setup_.addresses.kind != AddressPolicy::Kind::PerUnit;
    held = view;
    if (sharedPool && justTook) {
        // If lane 1 takes 7 and reads 8 as next, a later view from lane 2 still carrying 7 is
        // shown with 8. An absent address can mean an exhausted pool, hence the separate flag for
        // whether one was ever reported.
        sharedNextAddress_ = view.nextAddress;
        sharedNextKnown_ = true;
    } else if (sharedPool && sharedNextKnown_) {
        held.nextAddress = sharedNextAddress_;
    }
    emit laneChanged(held);
    if (sharedPool && justTook)
        showSharedNextAddress(view.lane);
}

void Station::showSharedNextAddress(int sourceLane)
{
    for (LaneView& other : views_) {
        // Lanes already showing this value are skipped, so they cause no needless signal.
        if (other.lane == sourceLane || other.nextAddress == sharedNextAddress_)
            continue;
        other.nextAddress = sharedNextAddress_;
        emit laneChanged(other);
    }
}

void Station::handleUnitRecorded(const StationRecord& record)
{
    if (record.result == StationRecord::Result::Pass)
        ++counters_.passed;
    else
        ++counters_.failed;
    // Failed units count towards the rate too. Counters are updated before either signal, so a
    // slot calling counters() sees this unit included.
    counters_.unitsPerHour = StationCounters::rateOf(counters_.passed + counters_.failed, runClock_.elapsed());
    emit unitRecorded(record);
    emit countersChanged(counters_);
}

void Station::handleLaneEnded(int lane)
{
    RunningLane& running = lanes_[lane - 1];
    running.ended = true;
    running.thread->quit();
    // joinLanes() empties lanes_, so running must not be used after it. The name is released
    // before stopped(), which lets a connected slot start again at once.
    if (!isRunning()) {
        joinLanes();
        identity_.reset();
        emit stopped();
    }
}

void Station::joinLanes()
{
    // Blocks until each thread has finished, and does not ask lanes to stop; callers do that first
    // or come here when all have ended. A worker is deleted only after its thread is done with it.
    for (RunningLane& running : lanes_) {
        running.thread->quit();
        running.thread->wait();
        delete running.worker;
        delete running.thread;
        running.worker = nullptr;
        running.thread = nullptr;
        running.ended = true;
    }
    lanes_.clear();
    // After the lanes: what they finished is forwarded, the addresses they did not claim given back.
    if (forwarder_) {
        forwarder_->stop();
        forwarder_->wait();
        forwarder_.reset();
    }
}
