#pragma once

#include "link/module_probe.h"
#include "link/trace_sink.h"
#include "serial/port_map.h"
#include "records/record_store.h"
#include "station/station.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>

// What one lane is given when a run starts; it does not change during the run.
struct LaneSettings {
    int lane = 0; // 1-based
    QString port;
    PortMap portMap;
    StationSetup setup; // the station name filled in
    StationFile file;
    QString pool; // the policy as the records keep it
    QString connectionName; // of its own record store, unique in the process
};

// One port of the station, run in a thread of its own: it owns its module
// link and its record store and repeats wait, read, check, take an address,
// write, read back, record, wait for removal until it is stopped or cannot
// go on. Everything it does reaches the station through its signals.
class StationLane : public QObject {
    Q_OBJECT
public:
    explicit StationLane(LaneSettings settings);
    ~StationLane() override;

    // The lane's loop; returns when the lane has ended (ended() follows).
    void run();
    // From any thread: end after the current step. A unit whose address has
    // been taken is finished and recorded first.
    void requestStop();
    // From any thread: the address typed or scanned for the next unit.
    void enterAddress(quint16 address);

signals:
    void viewChanged(const LaneView& view);
    void unitRecorded(const StationRecord& record);
    void ended(StationReason reason);

private:
    // A module found on the bed: its reading, or only replies that never
    // came whole.
    struct Detection {
        std::optional<ModuleReading> reading;
        int rate = 0;
    };
    enum class UnitEnd { Recorded, Gone, Repeat, LaneEnds };

    bool prepare();
    std::optional<Detection> waitForModule();
    UnitEnd handleUnit(const Detection& found);
    UnitEnd refuse(StationRecord record, StationReason reason);
    UnitEnd writeAndCheck(StationRecord record, const ModuleState& planned);
    std::optional<quint16> waitForTypedAddress();
    bool stillThere(int rate);
    // Whether the port is the adapter the lane is bound to (an unbound lane: always).
    bool boundAdapterThere();
    // Paused, writing nothing, until the bound adapter is back or the lane stops.
    void pauseUntilBoundAdapter();
    void waitForRemoval(QList<int> rates);

    StationRecord newAttempt(const Detection& found) const;
    bool insertWhole(StationRecord& record);
    void finish(StationRecord& record, StationRecord::Result result, StationReason reason);
    void completeRecord(StationRecord& record, StationRecord::Result result, StationReason reason);
    bool openStore();
    // Paused until the records answer again (recovered, else isReachable); false when stopping.
    // leaseExhausted: the station's leased addresses are used up while the shared records are away.
    bool waitForStore(const QString& error, const std::function<bool()>& recovered = {}, bool leaseExhausted = false);

    void setPhase(LaneView::Phase phase, StationReason reason = StationReason::None, const QString& text = QString());
    void showNextAddress();
    void endLane(StationReason reason, const QString& text);
    bool portLost();
    bool stopping() const { return stopRequested_; }
    // Waits up to ms, ended early by a stop request; false when stopping.
    bool rest(int ms);

    const LaneSettings settings_;
    TraceSink trace_;
    std::unique_ptr<ModuleLink> link_;
    std::unique_ptr<RecordStore> store_;
    QString adapterSerial_;
    const std::optional<AdapterIdentity> boundAdapter_;
    AdapterReading adapterFound_; // at the last check
    LaneView view_;
    QElapsedTimer unitClock_;
    // The reply the unit on the bed gives, while it is known (not between a
    // write and its read-back): tells a unit from the next one.
    std::optional<QByteArray> unitReply_;
    int unitReplyRate_ = 0; // the rate it was heard at
    std::optional<StationReason> endReason_;
    std::atomic<bool> stopRequested_{false};
    QMutex stopMutex_;
    QWaitCondition stopRequestedSignal_;
    QMutex typedMutex_;
    std::deque<quint16> typed_;
};
