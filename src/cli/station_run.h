#pragma once

#include "cli_request.h"
#include "exit_code.h"
#include "station/station.h"
#include "program/quit_signals.h"
#include "typed_input.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <deque>

// carrier-cli station: drives a Station from the terminal. Prints each unit
// and each lane event as it comes, ends the run on SIGINT/SIGTERM or after
// --units, feeds typed addresses to the lanes, and says how it ended.
class StationRun : public QObject {
    Q_OBJECT
public:
    StationRun(const StationRequest& request, bool json);
    // Runs until the station has stopped; the exit status.
    int exec();

private:
    void showRecordsAtStart(const RecordsAtStart& found);
    void handleUnitRecorded(const StationRecord& record);
    void handleLaneChanged(const LaneView& view);
    void handleLineTyped(const QString& line);
    void refuseOverlongLine();
    void handleInputEnded();
    void handleStopSignal();
    void handOutTypedAddresses();
    void stopRun();
    void refuseTypedLine(const QString& why);
    int failWith(ExitCode code, const QString& message);
    void print(const QByteArray& bytes) const;

    const StationRequest& request_;
    const bool json_;
    Station station_;
    QuitSignals signals_;
    TypedInput typedInput_;
    QList<LaneView> views_;
    QSet<int> announcedWaiting_; // lanes that said they wait for a module
    std::deque<quint16> typedWaiting_; // typed for no lane in particular, not yet handed out
    bool inputEnded_ = false;
    int recorded_ = 0;
    bool stopping_ = false;
};

// carrier-cli station --export-csv: the records as CSV.
int exportStationRecords(const StationRequest& request, bool json);

// carrier-cli station --bind: the adapters now on the ports into the bindings file.
int bindStationPorts(const StationRequest& request, bool json);
