/*
 * Plays a list of units one after another through a single simulator, driven by two timers and the
 * simulator's signals. createPseudoTerminal() starts the first wait; placeTimer_ then loads a
 * unit, and lingerTimer_ or the count of reads takes it away, which starts the next wait. The
 * slots share current_, next_ and currentWrite_; a current_ of -1 means an empty line, and
 * requests are then ignored.
 */
#include "module_sim/module_fixture.h"
#include "module_sim/module_state_summary.h"
#include "wire/module_frames.h"

#include <QTime>

// The simulator is built from units_, so units_ must stay declared before simulator_ in the class.
// An empty list gives it a default state.
ModuleFixture::ModuleFixture(QList<FixtureUnit> units, QObject* parent)
    : QObject(parent)
    , units_(std::move(units))
    , simulator_(units_.isEmpty() ? ModuleState{} : units_.first().state)
{
    for (const FixtureUnit& unit : units_)
        finalStates_.append(unit.state);
    simulator_.setAbsent(true);
    placeTimer_.setSingleShot(true);
    lingerTimer_.setSingleShot(true);
    connect(&placeTimer_, &QTimer::timeout, this, &ModuleFixture::placeNextUnit);
    connect(&lingerTimer_, &QTimer::timeout, this, &ModuleFixture::takeAwayCurrentUnit);
    connect(&simulator_, &ModuleSimulator::requestReceived, this, &ModuleFixture::recordRequest);
    connect(&simulator_, &ModuleSimulator::requestDone, this, &ModuleFixture::followRequestDone);
    connect(&simulator_, &ModuleSimulator::stateChanged, this, &ModuleFixture::markWriteTakenOver);
}

ModuleFixture::~ModuleFixture() = default;

bool ModuleFixture::createPseudoTerminal(QString* error)
{
    if (!simulator_.createPseudoTerminal(error))
        return false;
    clock_.start();
    // With an empty list this emits allUnitsDone at once, before createPseudoTerminal() returns,
    // so a receiver has to be connected beforehand.
    waitForNextUnit();
    return true;
}

QString ModuleFixture::devicePath() const
{
    return simulator_.devicePath();
}

int ModuleFixture::currentUnit() const
{
    return current_;
}

bool ModuleFixture::finished() const
{
    // Both tests are needed: next_ already equals the size while the last unit is on the line, and
    // current_ is also -1 in the gaps between units.
    return current_ < 0 && next_ >= units_.size();
}

QList<FixtureWrite> ModuleFixture::writes() const
{
    return writes_;
}

QList<ModuleState> ModuleFixture::finalStates() const
{
    // finalStates_ starts out with the scripted states, so a unit not yet placed is reported as it
    // will begin. The unit on the line gets its live state, in the copy only.
    QList<ModuleState> states = finalStates_;
    if (current_ >= 0)
        states[current_] = simulator_.state();
    return states;
}

void ModuleFixture::waitForNextUnit()
{
    if (next_ < units_.size()) {
        placeTimer_.start(units_.at(next_).placeAfterMs);
        return;
    }
    log(QStringLiteral("all %1 units done").arg(units_.size()));
    emit allUnitsDone();
}

void ModuleFixture::placeNextUnit()
{
    current_ = next_++;
    // Cleared before the state is taken over: the simulator's stateChanged would otherwise mark
    // the last write of the unit before as taken over.
    currentWrite_ = -1;
    readsWithoutWrite_ = 0;
    const FixtureUnit& unit = units_.at(current_);
    simulator_.takeOverState(unit.state);
    simulator_.setFaults(unit.faults);
    simulator_.setResponseDelayMs(unit.responseDelayMs);
    simulator_.setGarbageOnWrongRate(unit.garbageOnWrongRate);
    // Comes last, so the line answers only once state, faults and delays are those of this unit.
    simulator_.setAbsent(false);
    log(QStringLiteral("unit %1 placed: %2").arg(current_).arg(moduleStateSummary(unit.state)));
    emit unitPlaced(current_);
}

void ModuleFixture::takeAwayCurrentUnit()
{
    if (current_ < 0)
        return;
    // A timer still running from this unit would otherwise take away the next one early.
    lingerTimer_.stop();
    simulator_.setAbsent(true);
    // The index is kept in a local because current_ is cleared before the signal goes out;
    // receivers of unitRemoved already see an empty line.
    const int unit = current_;
    finalStates_[unit] = simulator_.state();
    current_ = -1;
    log(QStringLiteral("unit %1 removed: %2").arg(unit).arg(moduleStateSummary(finalStates_.at(unit))));
    emit unitRemoved(unit);
    waitForNextUnit();
}

void ModuleFixture::recordRequest(const ModuleExchange& request)
{
    if (current_ < 0)
        return;
    emit requestHeard(current_, request.kind);
    if (request.kind != ModuleExchange::Kind::WriteRequest)
        return;
    FixtureWrite write;
    write.unit = current_;
    write.request = request.received;
    write.address = parametersOfFrame(request.received)[ModuleParameter::Address];
    write.atMs = clock_.elapsed();
    // Taken before the append, so it is the index of the new entry: with three writes recorded it
    // is 3. A second write to the same unit moves it on.
    currentWrite_ = int(writes_.size());
    writes_.append(write);
    log(QStringLiteral("unit %1 write: address %2").arg(current_).arg(write.address));
    emit writeReceived(write);
}

// A unit goes lingerMs after it answered a read following a write, or once
// it has had its count of reads without any write (answered or not).
void ModuleFixture::followRequestDone(ModuleExchange::Kind kind, bool replySent)
{
    if (current_ < 0)
        return;
    emit requestAnswered(current_, kind, replySent);
    if (kind != ModuleExchange::Kind::ReadRequest)
        return;
    const FixtureUnit& unit = units_.at(current_);
    if (currentWrite_ >= 0) {
        // The first answered read starts the timer and later reads do not extend it. A read left
        // unanswered does not start it.
        if (replySent && !lingerTimer_.isActive())
            lingerTimer_.start(unit.lingerMs);
        return;
    }
    // Counts unanswered reads as well. With the default of 6 the sixth read takes the unit away.
    ++readsWithoutWrite_;
    if (unit.readsWithoutWrite > 0 && readsWithoutWrite_ >= unit.readsWithoutWrite)
        takeAwayCurrentUnit();
}

// The simulator changes its state only when a unit is placed or has taken
// over a write; a unit just placed has no write yet.
void ModuleFixture::markWriteTakenOver()
{
    if (currentWrite_ >= 0)
        writes_[currentWrite_].takenOver = true;
}

void ModuleFixture::log(const QString& text) const
{
    if (logSink_)
        logSink_(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') + text);
}
