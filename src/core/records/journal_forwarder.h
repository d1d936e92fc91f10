#pragma once

#include "records/address_policy.h"
#include "records/station_journal.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <memory>
#include <optional>

// What a station's forwarder works with; fixed for the run.
struct ForwarderSettings {
    QString journalPath;
    QString station;
    QString sharedLocation;
    AddressPolicy policy;  // the lanes' policy: Sequence and List are leased ahead
    QString addressSpace;
    int leaseSize = 1;
    // Below this many unclaimed leased addresses the next block is leased.
    int lowWater = 1;
};

// How far the forwarder has got.
struct ForwarderStatus {
    qint64 backlog = 0;                       // attempts not yet in the shared store as they are
    std::optional<QDateTime> oldestWaiting;   // the oldest of them
    int leasedLeft = 0;                       // leased addresses the lanes have not claimed
    bool sharedReachable = false;
    QString problem;                          // the last failure, empty once a pass went through
};

// The station's own thread and connections that bring its journal to the
// shared store: the station's unreturned leases found again when it starts
// (the shared store recorded one the journal missed), the next block leased
// when the lanes' leased addresses run low, every unforwarded attempt sent
// in order (idempotent: a row sent twice is stored once), and the station's
// heartbeat row. A pass that fails is tried again after 0.5 s, doubling up
// to 30 s. A clean stop forwards what it can and gives unclaimed leased
// addresses back.
class JournalForwarder : public QThread {
    Q_OBJECT
public:
    static constexpr int firstRetryMs = 500;
    static constexpr int longestRetryMs = 30000;
    static constexpr int idlePassMs = 250;

    explicit JournalForwarder(ForwarderSettings settings);
    ~JournalForwarder() override;

    // Ends the thread after a last pass; returnLeases gives unclaimed addresses back.
    void stop(bool returnLeases = true);
    // A pass now (a lane finished a unit, the backlog grew).
    void wake();
    ForwarderStatus status() const;

protected:
    void run() override;

private:
    // One pass; false when the shared store or the journal refused.
    bool pass(StationJournal& journal, QString* error);
    bool recoverLeases(StationJournal& journal, SqlRecordStore& shared, QString* error);
    bool topUpLease(StationJournal& journal, SqlRecordStore& shared, QString* error);
    bool forwardBacklog(StationJournal& journal, SqlRecordStore& shared, QString* error);
    bool returnLeases(StationJournal& journal, SqlRecordStore& shared, QString* error);
    void publish(StationJournal& journal, bool reachable, const QString& problem);
    // Waits up to ms, or until woken or stopped.
    void rest(int ms);

    const ForwarderSettings settings_;
    std::unique_ptr<RecordStore> shared_;
    bool leasesRecovered_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> returnOnStop_{true};
    mutable QMutex mutex_;
    QWaitCondition woken_;
    bool wakeRequested_ = false;
    ForwarderStatus status_;
};
