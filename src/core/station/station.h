#pragma once

#include "wire/module_state.h"
#include "records/station_record.h"
#include "station/station_setup.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class JournalForwarder;

class QThread;
class StationIdentityHold;
class StationLane;

// What a lane is doing, for its banner.
struct LaneView {
    enum class Phase {
        Waiting,     // no module: asking every poll interval
        Working,     // reading, writing, reading back
        Pass,        // the last unit passed; waiting for it to be taken away
        Fail,        // the last unit failed; waiting for it to be taken away
        NeedAddress, // PerUnit: waiting for the address to be typed or scanned
        Paused,      // the records cannot be reached, or the port is not its bound adapter: nothing is written
        Ended,       // stopped for good: addresses exhausted, port problem, or the run stopped
    };
    int lane = 0; // 1-based
    QString port;
    QString devicePath;
    Phase phase = Phase::Waiting;
    StationReason reason = StationReason::None;
    QString reasonText;                  // in words, in the installed language
    std::optional<ModuleState> found;    // the module as read
    std::optional<ModuleState> planned;  // what the file makes of it
    std::optional<quint16> lastAddress;  // just written
    std::optional<quint16> nextAddress;  // to be written into the next unit
    std::optional<quint16> refusedAddress; // NeedAddress: the one just typed was used before
    std::optional<StationRecord> earlierUse; // the attempt the refused address went to, when known
};

// What the records held when the run started, told before the first address
// is taken: a new or empty store is named as such.
struct RecordsAtStart {
    QString location;      // as the person reads it
    QString addressSpace;  // empty: the store's own
    bool created = false;  // made by this start
    bool missing = false;  // refused: the file does not exist, and was not made
    int usedAddresses = 0; // in the address space
    QList<quint16> listEntriesUsed; // List: entries used before, passed over
    QList<quint16> interrupted;     // addresses of attempts an earlier run left Started, now Fail / Interrupted
    bool isNew() const { return created || missing || usedAddresses == 0; }
};

struct StationCounters {
    int passed = 0;
    int failed = 0;
    double yield() const { return passed + failed ? double(passed) / (passed + failed) : 0.0; }
    // Of this run; none until the figure means something (see rateOf).
    std::optional<double> unitsPerHour;

    // Units per hour over a run of elapsedMs: only after ten units or five
    // minutes, since three units in the first seconds would make thousands.
    static std::optional<double> rateOf(int units, qint64 elapsedMs);
};

// The module file a run applies.
struct StationFile {
    QString name;      // file name without folder
    QString shortHash; // first 12 hex digits of its SHA-256
    ModuleState parameters;
};

// Names a new or empty store and says the run starts at the first address.
QString newRecordsText(const RecordsAtStart& found);

// The first 12 hex digits of a file's SHA-256, as StationFile and the
// records have it; empty when the file cannot be read.
QString fileShortHash(const QString& path);

// A production station: one lane per port, each running in its own thread,
// repeating wait, read, check, take address, write, read back, record, wait
// for removal. Knows no widgets; the window and carrier-cli station drive it.
class Station : public QObject {
    Q_OBJECT
public:
    explicit Station(QObject* parent = nullptr);
    ~Station() override; // stops the run and joins the lanes

    // Checks the setup (file, ports, records) and starts the lanes; false with
    // a message when the run cannot start. Nothing is written then.
    bool start(const StationSetup& setup, QString* error);
    // What kept the last start() from starting.
    // NewRecords: the store is new or has no address used in the space, and
    // the setup does not accept that (acceptNewRecords); nothing was taken.
    // StationName: a running station holds the name on these records.
    enum class StartFailure { None, Setup, File, Port, Records, NewRecords, StationName };
    StartFailure startFailure() const { return startFailure_; }
    // Lanes end after their current step; stopped() follows.
    void stop();
    bool isRunning() const;

    const StationSetup& setup() const;
    const StationFile& file() const;
    const RecordsAtStart& recordsAtStart() const { return recordsAtStart_; }
    StationCounters counters() const;
    LaneView lane(int lane) const;
    int laneCount() const;

    // PerUnit policy: the address typed or scanned for the lane's next unit.
    void enterAddress(int lane, quint16 address);

signals:
    // From start(), before any lane runs.
    void recordsChecked(const RecordsAtStart& found);
    void laneChanged(const LaneView& view);
    void unitRecorded(const StationRecord& record); // PASS or FAIL, committed
    void countersChanged(const StationCounters& counters);
    void stopped();

private:
    struct RunningLane {
        StationLane* worker = nullptr;
        QThread* thread = nullptr;
        bool ended = false;
    };

    bool checkSetup(StationSetup& setup, QString* error);
    bool checkPorts(const StationSetup& setup, QString* error);
    bool prepareRecords(const StationSetup& setup, QString* error);
    // A missing SQLite file without acceptNewRecords: refused before anything is made.
    bool refusedAsNewFile(const StationSetup& setup, QString* error);
    void startLanes();
    void handleLaneView(const LaneView& view);
    void showSharedNextAddress(int sourceLane);
    void handleUnitRecorded(const StationRecord& record);
    void handleLaneEnded(int lane);
    void joinLanes();

    StationSetup setup_;
    // The pool's next address as the lane that last took one read it.
    std::optional<quint16> sharedNextAddress_;
    bool sharedNextKnown_ = false;
    StationFile file_;
    RecordsAtStart recordsAtStart_;
    StationCounters counters_;
    QList<LaneView> views_;
    QList<RunningLane> lanes_;
    QElapsedTimer runClock_;
    StartFailure startFailure_ = StartFailure::None;
    // The station name on the records, held while the lanes run.
    std::unique_ptr<StationIdentityHold> identity_;
    // With a journal: forwards it to the shared records while the lanes run.
    std::unique_ptr<JournalForwarder> forwarder_;
};
