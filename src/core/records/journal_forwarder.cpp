/*
 * Runs a loop on its own thread that carries attempts from the station's journal to the shared
 * store and brings leased addresses the other way. Each pass opens the shared store, recovers
 * leases once, sends the backlog and tops up the lease, in that order, and stops at the first step
 * that fails. The outcome is then published and the thread rests until its time is up or wake() is
 * called. Other threads touch only the atomic flags and what the mutex guards; the journal and
 * shared_ belong to the running thread.
 */
#include "records/journal_forwarder.h"

#include "records/record_store.h"
#include "records/sql_record_store.h"

#include <QCoreApplication>
#include <QUuid>

namespace {

constexpr int forwardedPerRead = 100;

} // namespace

JournalForwarder::JournalForwarder(ForwarderSettings settings) : settings_(std::move(settings)) {}

JournalForwarder::~JournalForwarder()
{
    // The thread uses the members until run() returns, so it has to be waited for before they are
    // destroyed.
    stop();
    wait();
}

void JournalForwarder::stop(bool returnLeases)
{
    // Set before stopping_, so that a thread which sees the stop also sees whether leases are to
    // be returned.
    returnOnStop_ = returnLeases;
    stopping_ = true;
    wake();
}

void JournalForwarder::wake()
{
    QMutexLocker lock(&mutex_);
    // The flag remembers a wake that comes while a pass is running, when nobody waits on the
    // condition; the next rest() then returns at once.
    wakeRequested_ = true;
    woken_.wakeAll();
}

ForwarderStatus JournalForwarder::status() const
{
    QMutexLocker lock(&mutex_);
    return status_;
}

void JournalForwarder::rest(int ms)
{
    QMutexLocker lock(&mutex_);
    // Checked under the same mutex wake() takes, so a request cannot slip in between the check and
    // the wait.
    if (!wakeRequested_ && !stopping_)
        woken_.wait(&mutex_, ms);
    wakeRequested_ = false;
}

void JournalForwarder::run()
{
    const QString unique = QUuid::createUuid().toString(QUuid::Id128);
    {
        // Both stores are created here and not in the constructor, because a Qt database
        // connection may be used only on the thread that made it. The random suffix keeps the
        // names apart from those of another forwarder.
        StationJournal journal(settings_.journalPath, settings_.station, QStringLiteral("forwarder-journal-") + unique);
        shared_ = createRecordStore(settings_.sharedLocation, QStringLiteral("forwarder-shared-") + unique);
        QString problem;
        bool journalOpen = journal.open(&problem);
        int retryMs = firstRetryMs;
        while (!stopping_) {
            // A journal that would not open is tried again each round, at the same growing
            // intervals as a failed pass.
            if (!journalOpen)
                journalOpen = journal.open(&problem);
            const bool passed = journalOpen && pass(journal, &problem);
            // problem may still hold the text of an earlier failure, so a good pass publishes an
            // empty one.
            if (journalOpen)
                publish(journal, passed, passed ? QString() : problem);
            rest(passed ? idlePassMs : retryMs);
            // Failures in a row rest 500, 1000, 2000, 4000, 8000 and 16000 ms, then 30000 instead
            // of 32000. One good pass sets the next failure back to 500.
            retryMs = passed ? firstRetryMs : qMin(retryMs * 2, longestRetryMs);
        }
        // A last pass: what the lanes finished goes now when it can; unclaimed addresses go back.
        if (journalOpen && pass(journal, &problem) && returnOnStop_) {
            if (auto* store = dynamic_cast<SqlRecordStore*>(shared_.get()))
                returnLeases(journal, *store, &problem);
            publish(journal, true, QString());
        }
        // Released on this thread, where its connection was made.
        shared_.reset();
    }
}

bool JournalForwarder::pass(StationJournal& journal, QString* error)
{
    auto* shared = dynamic_cast<SqlRecordStore*>(shared_.get());
    if (!shared || !shared->open(error))
        return false;
    // Recovery comes first so that topUpLease() counts recovered addresses too and does not lease
    // a block the station already has.
    return (leasesRecovered_ || recoverLeases(journal, *shared, error)) && forwardBacklog(journal, *shared, error)
        && topUpLease(journal, *shared, error);
}

// A lease the shared store committed while the journal missed it (the station
// ended in between) is the station's: its addresses are added to the journal.
bool JournalForwarder::recoverLeases(StationJournal& journal, SqlRecordStore& shared, QString* error)
{
    const std::optional<QList<AddressLease>> held = shared.unreturnedLeases(settings_.station, error);
    const std::optional<QList<qint64>> known = journal.leaseIds(error);
    if (!held || !known)
        return false;
    for (const AddressLease& lease : *held) {
        // Compared by lease id, so a recovery broken off half way adds only what is still missing
        // when it runs again.
        if (!known->contains(lease.id) && !journal.addLease(lease, error))
            return false;
    }
    leasesRecovered_ = true;
    return true;
}

bool JournalForwarder::topUpLease(StationJournal& journal, SqlRecordStore& shared, QString* error)
{
    // With a block of one or less nothing is leased ahead.
    if (settings_.policy.kind == AddressPolicy::Kind::PerUnit || settings_.leaseSize <= 1)
        return true;
    const std::optional<int> left = journal.unclaimedCount(settings_.policy, settings_.addressSpace);
    if (!left)
        return false;
    // With lowWater 20, 20 unclaimed addresses lease nothing and 19 lease another block.
    if (*left >= settings_.lowWater)
        return true;
    const std::optional<AddressLease> lease =
        shared.takeLease(settings_.station, settings_.policy, settings_.addressSpace, settings_.leaseSize, error);
    if (!lease)
        return false;
    // An empty lease means the policy has no address to give, which is no failure of the pass.
    if (lease->addresses.isEmpty() || journal.addLease(*lease, error))
        return true;
    // Committed there, missed here: found again by the next recovery.
    leasesRecovered_ = false;
    return false;
}

bool JournalForwarder::forwardBacklog(StationJournal& journal, SqlRecordStore& shared, QString* error)
{
    for (;;) {
        // Read in blocks until nothing is left: 250 waiting attempts come as 100, 100 and 50, and
        // the fourth read is empty. The loop ends only because marked entries drop out of the next
        // read.
        const std::optional<QList<StationJournal::Entry>> entries = journal.unforwarded(forwardedPerRead, error);
        if (!entries)
            return false;
        if (entries->isEmpty())
            return true;
        for (const StationJournal::Entry& entry : *entries) {
            // A stop without returning leases does not wait for the backlog; what is left stays
            // unmarked in the journal.
            if (stopping_ && !returnOnStop_)
                return true;
            // Sent first and marked after: ended in between, the attempt is sent again, not lost.
            // A failure ends the pass here, so no later attempt overtakes this one.
            if (shared.forwardAttempt(entry.record, entry.seq, error) == 0 || !journal.markForwarded(entry, error))
                return false;
        }
    }
}

bool JournalForwarder::returnLeases(StationJournal& journal, SqlRecordStore& shared, QString* error)
{
    // Covers every space the journal holds leases in, which may be more than the one in the
    // settings.
    const std::optional<QStringList> spaces = journal.leasedSpaces(error);
    if (!spaces)
        return false;
    for (const QString& space : *spaces) {
        const std::optional<QList<quint16>> unclaimed = journal.unclaimedAddresses(space, error);
        if (!unclaimed)
            return false;
        // Given back there first: a crash in between leaves them leased, never used twice.
        if (!shared.returnAddresses(settings_.station, space, *unclaimed, error)
            || !journal.forgetAddresses(space, *unclaimed, error))
            return false;
    }
    return true;
}

void JournalForwarder::publish(StationJournal& journal, bool reachable, const QString& problem)
{
    ForwarderStatus now;
    const std::optional<StationJournal::Backlog> backlog = journal.backlog(nullptr);
    if (backlog) {
        now.backlog = backlog->count;
        now.oldestWaiting = backlog->oldest;
    }
    if (settings_.policy.kind != AddressPolicy::Kind::PerUnit)
        now.leasedLeft = journal.unclaimedCount(settings_.policy, settings_.addressSpace).value_or(0);
    now.sharedReachable = reachable;
    now.problem = problem;
    if (reachable) {
        // A heartbeat that cannot be written leaves the published status as it is.
        if (auto* shared = dynamic_cast<SqlRecordStore*>(shared_.get())) {
            StationHeartbeat heartbeat{settings_.station, now.backlog, now.oldestWaiting, QDateTime::currentDateTime()};
            shared->writeHeartbeat(heartbeat, nullptr);
        }
    }
    // Locked only for the copy, so status() never waits for the queries above.
    QMutexLocker lock(&mutex_);
    status_ = now;
}
