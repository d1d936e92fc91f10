#include "station/station_lane.h"

#include "records/journaled_record_store.h"

#include "wire/module_frames.h"
#include "wire/reply_fields.h"
#include "serial/serial_port_list.h"
#include "station/station_bindings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMutexLocker>

namespace {

// How often a waiting lane tries every rate, for a module that does not run
// at the file's rate (a new one at 1200 Bps, one written before).
constexpr int scanEveryPolls = 3;
// Silent rounds of reads that mean the module has been taken away.
constexpr int silentRoundsForRemoval = 2;
// How often a lane whose records cannot be reached tries again.
constexpr int storeRetryMs = 1000;
// How often a lane paused for its adapter looks again.
constexpr int adapterRetryMs = 500;

QString translated(const char* text)
{
    return QCoreApplication::translate("StationLane", text);
}

ModuleState stateOfReading(const ModuleReading& reading)
{
    ModuleState state = parametersOfFrame(reading.reply);
    state.hardwareNumber = quint8(replyFieldValue(reading.reply, ReplyField::Hardware));
    state.softwareVersion = quint8(replyFieldValue(reading.reply, ReplyField::Software));
    state.configured = reading.configured;
    return state;
}

// Qt keeps an offset of 0 as UTC: either way the zone travels with the time.
QDateTime nowWithOffset()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc());
}

// The typed address refused, with the unit it went to when the records know it.
QString usedAddressText(quint16 address, const std::optional<StationRecord>& earlier)
{
    if (!earlier)
        return translated(QT_TRANSLATE_NOOP("StationLane", "地址 %1 已经用过，请输入另一个地址")).arg(address);
    return translated(QT_TRANSLATE_NOOP("StationLane", "地址 %1 已于 %2 写入工位 %3 第 %4 通道的模块（记录 %5，%6）：请输入另一个地址"))
        .arg(address)
        .arg(earlier->time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), earlier->station)
        .arg(earlier->lane)
        .arg(earlier->id)
        .arg(resultCode(earlier->result));
}

} // namespace

StationLane::StationLane(LaneSettings settings)
    : settings_(std::move(settings)), trace_(settings_.setup.trace),
      boundAdapter_(boundAdapterOf(settings_.setup.bindings, settings_.port))
{
    view_.lane = settings_.lane;
    view_.port = settings_.port;
}

StationLane::~StationLane() = default;

void StationLane::enterAddress(quint16 address)
{
    QMutexLocker lock(&typedMutex_);
    typed_.push_back(address);
}

void StationLane::run()
{
    if (prepare()) {
        while (!stopping() && !endReason_) {
            const std::optional<Detection> found = waitForModule();
            if (!found)
                break;
            const UnitEnd end = handleUnit(*found);
            if (end == UnitEnd::Recorded)
                waitForRemoval(found->rate == settings_.file.parameters.serialBaudRate()
                                   ? QList<int>{found->rate}
                                   : QList<int>{settings_.file.parameters.serialBaudRate(), found->rate});
            // A lane stopped while paused goes from paused to ended, not back to waiting.
            if (!endReason_ && end != UnitEnd::LaneEnds && !stopping())
                setPhase(LaneView::Phase::Waiting);
        }
    }
    if (!endReason_) {
        if (portLost())
            endLane(StationReason::PortLost, *link_->lost());
        else
            endLane(StationReason::None, translated(QT_TRANSLATE_NOOP("StationLane", "已停止")));
    }
    // The connection and the port belong to this thread.
    store_.reset();
    link_.reset();
    emit ended(*endReason_);
}

bool StationLane::prepare()
{
    const StationSetup& setup = settings_.setup;
    if (keepsJournal(setup))
        store_ = std::make_unique<JournaledRecordStore>(StationJournal::pathFor(setup.stationName, setup.records), setup.stationName,
                                                        setup.records, setup.leaseSize, settings_.connectionName);
    else
        store_ = createRecordStore(setup.records, settings_.connectionName);
    link_ = std::make_unique<ModuleLink>(trace_, settings_.setup.responseAllowanceMs);
    if (!openStore())
        return false;
    const int fileRate = settings_.file.parameters.serialBaudRate();
    if (const std::optional<CommFailure> problem = link_->open(settings_.port, settings_.portMap, fileRate)) {
        endLane(StationReason::PortLost, problem->description);
        return false;
    }
    if (const std::optional<CommFailure> problem = link_->setRate(fileRate)) {
        endLane(StationReason::PortLost, problem->description);
        return false;
    }
    view_.devicePath = link_->devicePath();
    adapterSerial_ = adapterSerialNumber(view_.devicePath);
    showNextAddress();
    if (!boundAdapterThere())
        pauseUntilBoundAdapter();
    else
        setPhase(LaneView::Phase::Waiting);
    return true;
}

std::optional<StationLane::Detection> StationLane::waitForModule()
{
    const int fileRate = settings_.file.parameters.serialBaudRate();
    for (int poll = 1; !stopping(); ++poll) {
        const ProbeResult probe = probeAt(*link_, fileRate);
        if (probe.problem)
            endLane(StationReason::PortLost, probe.problem->description);
        if (portLost() || probe.problem)
            return std::nullopt;
        if (probe.reading)
            return Detection{probe.reading, fileRate};
        // Bytes that are no reply may be a module at another rate.
        if (!probe.attempt.silent() || poll % scanEveryPolls == 0) {
            const ScanResult scan = scanRates(*link_);
            if (scan.problem)
                endLane(StationReason::PortLost, scan.problem->description);
            if (portLost() || scan.problem)
                return std::nullopt;
            if (scan.reading)
                return Detection{scan.reading, scan.reading->baud};
            if (scan.brokenReply() || probe.attempt.outcome == ProbeOutcome::Incomplete)
                return Detection{std::nullopt, fileRate};
        }
        if (!rest(settings_.setup.pollIntervalMs))
            break;
    }
    return std::nullopt;
}

StationRecord StationLane::newAttempt(const Detection& found) const
{
    StationRecord record;
    record.time = nowWithOffset();
    record.station = settings_.setup.stationName;
    record.lane = settings_.lane;
    record.port = settings_.port;
    record.devicePath = view_.devicePath;
    record.adapterSerial = adapterSerial_;
    record.baudRate = found.rate;
    record.fileName = settings_.file.name;
    record.fileHash = settings_.file.shortHash;
    record.pool = settings_.pool;
    record.addressSpace = settings_.setup.addressSpace;
    if (found.reading) {
        const ModuleState state = stateOfReading(*found.reading);
        record.readBack = state;
        record.hardwareNumber = state.hardwareNumber;
        record.softwareVersion = state.softwareVersion;
    }
    return record;
}

StationLane::UnitEnd StationLane::handleUnit(const Detection& found)
{
    // Nothing is read into a record or written until the port is known to be the bound adapter.
    if (!boundAdapterThere()) {
        pauseUntilBoundAdapter();
        return UnitEnd::Repeat;
    }
    unitClock_.start();
    unitReply_ = found.reading ? std::optional<QByteArray>(found.reading->reply) : std::nullopt;
    unitReplyRate_ = found.rate;
    StationRecord record = newAttempt(found);
    view_.found = record.readBack;
    // Nothing is written into this unit yet; the last one's address is not its own.
    view_.lastAddress.reset();
    view_.planned.reset();
    setPhase(LaneView::Phase::Working);
    if (!found.reading)
        return refuse(record, StationReason::BadReply);
    const QList<quint8>& hardware = settings_.setup.allowedHardware;
    const QList<quint8>& software = settings_.setup.allowedSoftware;
    if (!hardware.isEmpty() && !hardware.contains(*record.hardwareNumber))
        return refuse(record, StationReason::HardwareRefused);
    if (!software.isEmpty() && !software.contains(*record.softwareVersion))
        return refuse(record, StationReason::SoftwareRefused);

    ModuleState planned = settings_.file.parameters;
    planned.hardwareNumber = *record.hardwareNumber;
    planned.softwareVersion = *record.softwareVersion;
    // Shown against the module's values before anything is taken or written.
    view_.planned = planned;
    if (view_.nextAddress)
        (*view_.planned)[ModuleParameter::Address] = *view_.nextAddress;
    setPhase(LaneView::Phase::Working);
    const bool typed = settings_.setup.addresses.kind == AddressPolicy::Kind::PerUnit;
    for (;;) {
        std::optional<quint16> typedAddress;
        if (typed) {
            typedAddress = waitForTypedAddress();
            if (!typedAddress)
                return UnitEnd::Gone;
            // The operator may have changed the unit while typing.
            if (!stillThere(found.rate)) {
                QMutexLocker lock(&typedMutex_);
                typed_.push_front(*typedAddress);
                return UnitEnd::Gone;
            }
            setPhase(LaneView::Phase::Working);
            unitClock_.start();
        }
        // Committed before the write request leaves: a crash from here on
        // leaves the address taken and the attempt Started.
        const AddressClaim claim = store_->claimAddress(record, settings_.setup.addresses, typedAddress);
        switch (claim.outcome) {
        case AddressClaim::Outcome::Taken:
            record.id = claim.recordId;
            record.address = claim.address;
            planned[ModuleParameter::Address] = claim.address;
            return writeAndCheck(record, planned);
        case AddressClaim::Outcome::Exhausted:
            refuse(record, StationReason::AddressesExhausted);
            endLane(StationReason::AddressesExhausted, reasonText(StationReason::AddressesExhausted));
            return UnitEnd::LaneEnds;
        case AddressClaim::Outcome::AlreadyUsed:
            view_.refusedAddress = typedAddress;
            view_.earlierUse = claim.earlier;
            setPhase(LaneView::Phase::NeedAddress, StationReason::None, usedAddressText(*typedAddress, claim.earlier));
            view_.refusedAddress.reset();
            view_.earlierUse.reset();
            continue;
        case AddressClaim::Outcome::Unavailable:
        case AddressClaim::Outcome::LeaseExhausted:
            if (typedAddress) {
                QMutexLocker lock(&typedMutex_);
                typed_.push_front(*typedAddress);
            }
            // Nothing was written: the unit starts afresh once the records are back.
            waitForStore(claim.error, {}, claim.outcome == AddressClaim::Outcome::LeaseExhausted);
            return UnitEnd::Repeat;
        }
    }
}

StationLane::UnitEnd StationLane::refuse(StationRecord record, StationReason reason)
{
    completeRecord(record, StationRecord::Result::Fail, reason);
    if (!insertWhole(record))
        return UnitEnd::Repeat;
    emit unitRecorded(record);
    setPhase(LaneView::Phase::Fail, reason, record.reasonText);
    return UnitEnd::Recorded;
}

StationLane::UnitEnd StationLane::writeAndCheck(StationRecord record, const ModuleState& planned)
{
    view_.planned = planned;
    view_.lastAddress = planned[ModuleParameter::Address];
    showNextAddress();
    setPhase(LaneView::Phase::Working);

    const QByteArray request = writeRequestFrame(planned);
    // What the unit holds is unknown from here until it is read back.
    unitReply_.reset();
    const ModuleLink::Answer echo = link_->write(request);
    if (portLost()) {
        finish(record, StationRecord::Result::Fail, StationReason::PortLost);
        endLane(StationReason::PortLost, *link_->lost());
        return UnitEnd::LaneEnds;
    }
    if (echo.silent()) {
        finish(record, StationRecord::Result::Fail, StationReason::NoEcho);
        return UnitEnd::Recorded;
    }
    if (echo.verdict == ReplyVerdict::Incomplete) {
        finish(record, StationRecord::Result::Fail, StationReason::BadReply);
        return UnitEnd::Recorded;
    }
    if (echo.verdict != ReplyVerdict::Echo) {
        finish(record, StationRecord::Result::Fail, StationReason::WrongEcho);
        return UnitEnd::Recorded;
    }

    const ProbeResult readBack = probeAt(*link_, planned.serialBaudRate());
    if (portLost() || readBack.problem) {
        finish(record, StationRecord::Result::Fail, StationReason::PortLost);
        endLane(StationReason::PortLost, readBack.problem ? readBack.problem->description : *link_->lost());
        return UnitEnd::LaneEnds;
    }
    record.baudRate = planned.serialBaudRate();
    if (!readBack.reading) {
        finish(record, StationRecord::Result::Fail,
               readBack.attempt.silent() ? StationReason::NoAnswer : StationReason::BadReply);
        return UnitEnd::Recorded;
    }
    unitReply_ = readBack.reading->reply;
    unitReplyRate_ = planned.serialBaudRate();
    const ModuleState state = stateOfReading(*readBack.reading);
    record.readBack = state;
    record.hardwareNumber = state.hardwareNumber;
    record.softwareVersion = state.softwareVersion;
    if (!state.configured)
        finish(record, StationRecord::Result::Fail, StationReason::Unconfigured);
    else if (state.codes != planned.codes)
        finish(record, StationRecord::Result::Fail, StationReason::ReadBackDiffers);
    else
        finish(record, StationRecord::Result::Pass, StationReason::None);
    return UnitEnd::Recorded;
}

void StationLane::completeRecord(StationRecord& record, StationRecord::Result result, StationReason reason)
{
    record.result = result;
    record.reason = reason;
    record.reasonText = reason == StationReason::None ? QString() : reasonText(reason);
    record.durationMs = unitClock_.elapsed();
}

void StationLane::finish(StationRecord& record, StationRecord::Result result, StationReason reason)
{
    completeRecord(record, result, reason);
    QString error;
    // The write has happened: its outcome is recorded whatever it takes,
    // unless the run is stopped while the records are away (the attempt then
    // stays Started and is closed as interrupted at the next start).
    while (!store_->finishRecord(record, &error)) {
        if (!waitForStore(error))
            return;
    }
    emit unitRecorded(record);
    const bool passed = result == StationRecord::Result::Pass;
    setPhase(passed ? LaneView::Phase::Pass : LaneView::Phase::Fail, reason, record.reasonText);
}

bool StationLane::insertWhole(StationRecord& record)
{
    QString error;
    for (;;) {
        record.id = store_->insertRecord(record, &error);
        if (record.id != 0)
            return true;
        if (!waitForStore(error))
            return false;
    }
}

bool StationLane::openStore()
{
    QString error;
    if (store_->open(&error))
        return true;
    return waitForStore(error, [this] { return store_->open(nullptr); });
}

bool StationLane::waitForStore(const QString& error, const std::function<bool()>& recovered, bool leaseExhausted)
{
    const LaneView::Phase before = view_.phase;
    if (!error.isEmpty())
        trace_.note(QStringLiteral("records: ") + error);
    // A store deleted or replaced stays paused: the lane never writes into another.
    StationReason why = !store_->isStoreOpened() ? StationReason::RecordsReplaced
        : leaseExhausted                         ? StationReason::LeaseExhausted
                                                 : StationReason::RecordsUnavailable;
    setPhase(LaneView::Phase::Paused, why, reasonText(why) + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    do {
        if (!rest(storeRetryMs))
            return false;
        // Away when the lane paused, and made again meanwhile (a database
        // dropped and created anew): said once it is seen.
        if (why != StationReason::RecordsReplaced && !store_->isStoreOpened()) {
            why = StationReason::RecordsReplaced;
            setPhase(LaneView::Phase::Paused, why, reasonText(why));
        }
    } while (!(recovered ? recovered() : store_->isReachable()));
    setPhase(before == LaneView::Phase::Paused ? LaneView::Phase::Waiting : before);
    return true;
}

bool StationLane::boundAdapterThere()
{
    if (!boundAdapter_)
        return true;
    adapterFound_ = readAdapter(view_.devicePath);
    if (!isBoundAdapter(*boundAdapter_, adapterFound_))
        return false;
    adapterSerial_ = adapterFound_.identity.serialNumber;
    return true;
}

void StationLane::pauseUntilBoundAdapter()
{
    QString said;
    while (!boundAdapterThere()) {
        const QString text = reasonText(StationReason::AdapterChanged) + QStringLiteral(": ")
            + adapterChangeText(*boundAdapter_, adapterFound_);
        // Said again only when what stands there changes.
        if (text != said) {
            trace_.note(QStringLiteral("adapter: ") + text);
            setPhase(LaneView::Phase::Paused, StationReason::AdapterChanged, text);
            said = text;
        }
        if (!rest(adapterRetryMs))
            return;
    }
    setPhase(LaneView::Phase::Waiting);
}

std::optional<quint16> StationLane::waitForTypedAddress()
{
    if (view_.phase != LaneView::Phase::NeedAddress)
        setPhase(LaneView::Phase::NeedAddress);
    for (;;) {
        {
            QMutexLocker lock(&typedMutex_);
            if (!typed_.empty()) {
                const quint16 address = typed_.front();
                typed_.pop_front();
                return address;
            }
        }
        if (!rest(50))
            return std::nullopt;
    }
}

bool StationLane::stillThere(int rate)
{
    for (int attempt = 0; attempt < silentRoundsForRemoval; ++attempt) {
        const ProbeResult probe = probeAt(*link_, rate);
        if (portLost())
            return false;
        if (!probe.attempt.silent())
            return true;
    }
    return false;
}

void StationLane::waitForRemoval(QList<int> rates)
{
    // A failed unit may answer just as the next one does (modules alike, or
    // one whose answer was never heard whole): once it has been silent where
    // it answered, or the bed a whole round, whatever answers is the next unit.
    const bool failed = view_.phase == LaneView::Phase::Fail;
    bool silenceHeard = false;
    int silentRounds = 0;
    while (!stopping() && silentRounds < silentRoundsForRemoval) {
        bool answered = false;
        for (const int rate : rates) {
            const ProbeResult probe = probeAt(*link_, rate);
            if (portLost() || probe.problem)
                return;
            if (probe.reading && failed && silenceHeard)
                return;
            if (probe.attempt.silent() && unitReply_ && rate == unitReplyRate_)
                silenceHeard = true;
            // After a failed write the unit's answer is unknown until it is
            // heard here, right after its record: from then on it tells the
            // unit from the next one, as after a pass.
            if (probe.reading && !unitReply_) {
                unitReply_ = probe.reading->reply;
                unitReplyRate_ = rate;
            }
            // A whole reply unlike the unit's own: the next unit is already on
            // the bed. The last byte is no part of it: a module may vary it.
            if (probe.reading && unitReply_
                && probe.reading->reply.left(readReplyMeaningfulSize) != unitReply_->left(readReplyMeaningfulSize))
                return;
            if (!probe.attempt.silent()) {
                answered = true;
                break;
            }
        }
        silentRounds = answered ? 0 : silentRounds + 1;
        silenceHeard = silenceHeard || !answered;
        if (answered && !rest(settings_.setup.pollIntervalMs))
            return;
    }
}

void StationLane::showNextAddress()
{
    if (settings_.setup.addresses.kind == AddressPolicy::Kind::PerUnit) {
        QMutexLocker lock(&typedMutex_);
        view_.nextAddress = typed_.empty() ? std::nullopt : std::optional<quint16>(typed_.front());
        return;
    }
    view_.nextAddress = store_->peekNextAddress(settings_.setup.addresses, settings_.setup.addressSpace);
}

void StationLane::setPhase(LaneView::Phase phase, StationReason reason, const QString& text)
{
    view_.phase = phase;
    view_.reason = reason;
    view_.reasonText = text;
    if (phase == LaneView::Phase::Waiting) {
        view_.found.reset();
        view_.planned.reset();
    }
    emit viewChanged(view_);
}

void StationLane::endLane(StationReason reason, const QString& text)
{
    endReason_ = reason;
    setPhase(LaneView::Phase::Ended, reason, text);
}

bool StationLane::portLost()
{
    return link_ && link_->lost().has_value();
}

void StationLane::requestStop()
{
    QMutexLocker lock(&stopMutex_);
    stopRequested_ = true;
    stopRequestedSignal_.wakeAll();
}

bool StationLane::rest(int ms)
{
    const QDeadlineTimer deadline(ms);
    QMutexLocker lock(&stopMutex_);
    while (!stopping() && !deadline.hasExpired())
        stopRequestedSignal_.wait(&stopMutex_, deadline);
    return !stopping();
}
