/*
 * Runs a station from the command line, with two smaller commands beside it that export its
 * records and bind ports to adapters. The constructor connects the station, the quit signals and
 * the typed input to handlers; exec() starts the station and stays in an event loop until it has
 * stopped. The handlers share views_, the last view of each lane, which decides what is printed,
 * which lane gets a typed address and which exit code comes out. A signal, the unit limit and the
 * end of typed input all end the run through stopRun().
 */
#include "station_run.h"

#include "cli_output.h"
#include "records_query.h"
#include "records/record_store.h"
#include "records/records_csv.h"
#include "ini/whole_file.h"
#include "station/station_bindings.h"
#include "station_lines.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstdio>

namespace {

// The three failures about records share one exit code, and a failure not listed here counts as
// wrong usage.
ExitCode startFailureCode(Station::StartFailure failure)
{
    switch (failure) {
    case Station::StartFailure::File: return ExitCode::File;
    case Station::StartFailure::Port: return ExitCode::Port;
    case Station::StartFailure::Records: return ExitCode::Records;
    case Station::StartFailure::NewRecords: return ExitCode::Records;
    case Station::StartFailure::StationName: return ExitCode::Records;
    default: return ExitCode::Usage;
    }
}

} // namespace

// Only a reference to the request is kept, so the caller's object has to outlive this one.
// Connecting here rather than in exec() lets signals sent from inside station_.start() reach their
// handlers.
StationRun::StationRun(const StationRequest& request, bool json) : request_(request), json_(json)
{
    connect(&station_, &Station::unitRecorded, this, &StationRun::handleUnitRecorded);
    connect(&station_, &Station::laneChanged, this, &StationRun::handleLaneChanged);
    connect(&station_, &Station::recordsChecked, this, &StationRun::showRecordsAtStart);
    connect(&signals_, &QuitSignals::received, this, &StationRun::handleStopSignal);
    connect(&typedInput_, &TypedInput::lineTyped, this, &StationRun::handleLineTyped);
    connect(&typedInput_, &TypedInput::overlongLineTyped, this, &StationRun::refuseOverlongLine);
    connect(&typedInput_, &TypedInput::inputEnded, this, &StationRun::handleInputEnded);
}

void StationRun::print(const QByteArray& bytes) const
{
    printTo(stdout, bytes);
}

int StationRun::exec()
{
    QString error;
    if (!station_.start(request_.setup, &error)) {
        if (station_.startFailure() == Station::StartFailure::NewRecords)
            error = QStringLiteral("%1. If that is meant, run again with --new-records; else give --records "
                                   "with the records this line has been using")
                        .arg(error);
        if (station_.startFailure() == Station::StartFailure::StationName)
            error += QStringLiteral(" (--station-name)");
        return reportFailure(startFailureCode(station_.startFailure()), error, json_);
    }
    // Lane n sits at views_[n - 1]. Until this loop has run views_ is empty, and
    // handleLaneChanged() drops whatever a lane reports during start().
    for (int lane = 1; lane <= station_.laneCount(); ++lane)
        views_.append(station_.lane(lane));
    // Standard input is read only when addresses are typed per unit; under another policy it is
    // left alone.
    if (request_.setup.addresses.kind == AddressPolicy::Kind::PerUnit)
        typedInput_.start();
    if (!json_)
        print(QStringLiteral("station %1: %2 (%3), %4 lane(s), addresses %5\n")
                  .arg(station_.setup().stationName, station_.file().name, station_.file().shortHash)
                  .arg(station_.laneCount())
                  .arg(station_.setup().addresses.poolPolicy())
                  .toUtf8());

    QEventLoop loop;
    connect(&station_, &Station::stopped, &loop, &QEventLoop::quit);
    // If the station has already stopped, its signal came before the connection above and the loop
    // would never be left.
    if (station_.isRunning())
        loop.exec();

    bool portLost = false;
    bool exhausted = false;
    // views_ still holds each lane's last reason. A lost port outweighs the rest: with lane 1 out
    // of addresses and lane 2 without its port, the exit code is Port.
    for (const LaneView& view : views_) {
        portLost = portLost || view.reason == StationReason::PortLost;
        exhausted = exhausted || view.reason == StationReason::AddressesExhausted;
    }
    if (!json_) {
        const StationCounters counters = station_.counters();
        // No units, no yield: "0.0 %" would read as every unit failed.
        const bool any = counters.passed + counters.failed > 0;
        print(QStringLiteral("passed %1, failed %2, yield %3\n")
                  .arg(counters.passed)
                  .arg(counters.failed)
                  .arg(any ? QStringLiteral("%1%").arg(counters.yield() * 100.0, 0, 'f', 1) : QStringLiteral("—"))
                  .toUtf8());
    }
    if (portLost)
        return int(ExitCode::Port);
    // Running out of addresses has its own exit code only if no stop was asked for; after a signal
    // or once --units is reached, the run ends as Done.
    if (exhausted && !stopping_)
        return int(ExitCode::Exhausted);
    return int(ExitCode::Done);
}

// Said before any lane runs, so before the first address is taken.
void StationRun::showRecordsAtStart(const RecordsAtStart& found)
{
    const QString space = found.addressSpace.isEmpty() ? QStringLiteral("the store's own address space")
                                                       : QStringLiteral("address space \"%1\"").arg(found.addressSpace);
    // The JSON form is one object on one line and keeps empty lists as empty arrays, so the keys
    // are the same each time. The text form leaves empty lists out.
    if (json_) {
        QJsonObject o;
        o[QStringLiteral("event")] = QStringLiteral("records");
        o[QStringLiteral("location")] = found.location;
        o[QStringLiteral("address_space")] = found.addressSpace;
        o[QStringLiteral("new")] = found.isNew();
        o[QStringLiteral("created")] = found.created;
        o[QStringLiteral("used_addresses")] = found.usedAddresses;
        QJsonArray skipped;
        for (const quint16 address : found.listEntriesUsed)
            skipped.append(int(address));
        o[QStringLiteral("list_entries_used")] = skipped;
        QJsonArray interrupted;
        for (const quint16 address : found.interrupted)
            interrupted.append(int(address));
        o[QStringLiteral("interrupted")] = interrupted;
        print(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        return;
    }
    // A store can count as new without having been made just now: created tells NEW from EMPTY, a
    // store that was there but has no address used in this space.
    if (found.isNew())
        print(QStringLiteral("records: %1 is %2 (no address used in %3): the run starts at the first address\n")
                  .arg(found.location, found.created ? QStringLiteral("NEW") : QStringLiteral("EMPTY"), space)
                  .toUtf8());
    else
        print(QStringLiteral("records: %1, %2 address(es) used in %3, none is handed out again\n")
                  .arg(found.location)
                  .arg(found.usedAddresses)
                  .arg(space)
                  .toUtf8());
    if (!found.interrupted.isEmpty()) {
        QStringList addresses;
        for (const quint16 address : found.interrupted)
            addresses << QString::number(address);
        print(QStringLiteral("records: %1 unit(s) an earlier run of this station left unfinished are now FAIL "
                             "interrupted; their addresses stay used: %2\n")
                  .arg(found.interrupted.size())
                  .arg(addresses.join(QStringLiteral(", ")))
                  .toUtf8());
    }
    if (!found.listEntriesUsed.isEmpty()) {
        QStringList addresses;
        for (const quint16 address : found.listEntriesUsed)
            addresses << QString::number(address);
        print(QStringLiteral("address list: %1 of its addresses were used before and are passed over: %2\n")
                  .arg(found.listEntriesUsed.size())
                  .arg(addresses.join(QStringLiteral(", ")))
                  .toUtf8());
    }
}

// The unit that reaches the limit is printed before the stop, and units recorded after it still
// get their lines. A limit of 0 means none.
void StationRun::handleUnitRecorded(const StationRecord& record)
{
    print(unitLine(record, json_));
    ++recorded_;
    if (request_.units > 0 && recorded_ >= request_.units)
        stopRun();
}

void StationRun::handleLaneChanged(const LaneView& view)
{
    if (view.lane < 1 || view.lane > views_.size())
        return;
    LaneView& before = views_[view.lane - 1];
    QString event = laneEventName(before, view);
    // A lane without a module says once that it waits, so a quiet terminal is not taken for a hang.
    if (event.isEmpty() && view.phase == LaneView::Phase::Waiting && !announcedWaiting_.contains(view.lane))
        event = phaseName(view.phase);
    if (view.phase == LaneView::Phase::Waiting)
        announcedWaiting_.insert(view.lane);
    if (!event.isEmpty())
        print(laneEventLine(view, event, json_));
    // The event needs the old view, so this comes after it; handOutTypedAddresses() looks for
    // NeedAddress in views_, so this comes before that call.
    before = view;
    if (view.phase == LaneView::Phase::NeedAddress)
        handOutTypedAddresses();
}

void StationRun::refuseTypedLine(const QString& why)
{
    printTo(stderr, QStringLiteral("carrier-cli: %1; type it again (ADDRESS, or LANE:ADDRESS with lane 1 to %2)\n")
                        .arg(why)
                        .arg(station_.laneCount())
                        .toUtf8());
}

void StationRun::refuseOverlongLine()
{
    refuseTypedLine(QStringLiteral("a line of more than %1 characters is no address; none of it is taken")
                        .arg(TypedInput::longestLine));
}

void StationRun::handleLineTyped(const QString& line)
{
    if (line.isEmpty())
        return;
    // The lane is optional: "2:17" gives lane 2 and address 17, while "17" gives lane 0, no lane
    // in particular. Five digits at most cannot overflow toInt(); 70000 passes the pattern and is
    // refused by the range check.
    static const QRegularExpression entry(QStringLiteral("^(?:(\\d{1,5})\\s*:\\s*)?(\\d{1,5})$"));
    const QRegularExpressionMatch match = entry.match(line);
    const int lane = match.captured(1).isEmpty() ? 0 : match.captured(1).toInt();
    const int address = match.captured(2).toInt();
    if (!match.hasMatch() || address < 1 || address > 65535) {
        refuseTypedLine(QStringLiteral("\"%1\" is not an address 1 to 65535").arg(printableText(line)));
        return;
    }
    // The captured text is tested as well as the number, because "0:17" also yields lane 0 and
    // must be refused, not queued for whichever lane asks first.
    if (!match.captured(1).isEmpty() && (lane < 1 || lane > station_.laneCount())) {
        refuseTypedLine(QStringLiteral("there is no lane %1").arg(match.captured(1)));
        return;
    }
    if (lane > 0)
        station_.enterAddress(lane, quint16(address));
    else
        typedWaiting_.push_back(quint16(address));
    handOutTypedAddresses();
}

// Gives queued addresses to the lanes that need one, first typed first and lowest lane first. It
// is called whenever either side may have changed: a line was typed, a lane asked, or the input
// ended.
void StationRun::handOutTypedAddresses()
{
    for (LaneView& view : views_) {
        if (typedWaiting_.empty())
            break;
        if (view.phase != LaneView::Phase::NeedAddress)
            continue;
        // The phase set below keeps a later call from giving this lane a second address before the
        // station reports back.
        station_.enterAddress(view.lane, typedWaiting_.front());
        typedWaiting_.pop_front();
        // Taken: the lane says so with its next change.
        view.phase = LaneView::Phase::Working;
    }
    // No further address can come now, so a lane still needing one would wait for good. If three
    // lanes ask and two addresses were typed before the end, lanes 1 and 2 get them and lane 3
    // stops the run.
    if (inputEnded_ && typedWaiting_.empty()) {
        for (const LaneView& view : views_) {
            if (view.phase == LaneView::Phase::NeedAddress)
                stopRun();
        }
    }
}

// TypedInput posts its lines before the end of input, so the addresses typed last are already
// queued here.
void StationRun::handleInputEnded()
{
    inputEnded_ = true;
    handOutTypedAddresses();
}

void StationRun::handleStopSignal()
{
    if (!stopping_)
        printTo(stderr, QByteArray("carrier-cli: stopping: finishing the units under way… (again to end at once)\n"));
    stopRun();
}

void StationRun::stopRun()
{
    if (stopping_)
        return;
    // Set before stop(), so that a handler called from inside it returns above. exec() also reads
    // the flag when it picks the exit code.
    stopping_ = true;
    station_.stop();
}

int exportStationRecords(const StationRequest& request, bool json)
{
    RecordsRequest records;
    records.location = request.setup.records;
    records.csv = request.exportCsv;
    return queryRecords(records, json);
}

// Every port must be there: a file binding some of the ports asked for would
// leave the others running unchecked without anyone having chosen it.
int bindStationPorts(const StationRequest& request, bool json)
{
    const QString& path = request.setup.bindingsFile;
    const PortsToBind found = adaptersToBind(request.setup.ports);
    // Checked before anything is written, so a missing port leaves the bindings file as it was.
    if (!found.gone.isEmpty())
        return reportFailure(ExitCode::Port,
                             QStringLiteral("no single device on %1 (gone, or its COM number claimed twice); nothing "
                                            "written into %2")
                                 .arg(found.gone.join(QStringLiteral(", ")), path),
                             json);
    QString reason;
    if (!saveWholeFile(path, bindingsFileText(found.bound), &reason))
        return reportFailure(ExitCode::File, QStringLiteral("cannot write %1: %2").arg(path, reason), json);
    if (json) {
        QJsonArray bound;
        for (const PortAdapter& entry : found.bound) {
            QJsonObject o;
            o[QStringLiteral("port")] = entry.port;
            o[QStringLiteral("serial")] = entry.adapter.identity.serialNumber;
            o[QStringLiteral("position")] = entry.adapter.identity.position;
            bound.append(o);
        }
        QJsonObject o;
        o[QStringLiteral("bindings")] = path;
        o[QStringLiteral("bound")] = bound;
        // A port whose adapter cannot be identified is no failure: it is listed here, the others
        // are bound and the exit code is still Done.
        o[QStringLiteral("unknown")] = QJsonArray::fromStringList(found.unknown);
        printTo(stdout, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
        return int(ExitCode::Done);
    }
    for (const PortAdapter& entry : found.bound)
        printTo(stdout, QStringLiteral("%1  bound: serial %2, position %3\n")
                            .arg(printableText(entry.port), printableText(entry.adapter.identity.serialNumber),
                                 printableText(entry.adapter.identity.position))
                            .toUtf8());
    for (const QString& port : found.unknown)
        printTo(stdout, QStringLiteral("%1  unbound: the system tells neither a serial number nor a position of its "
                                       "adapter\n")
                            .arg(printableText(port))
                            .toUtf8());
    printTo(stdout, QStringLiteral("bindings: %1 port(s) written into %2\n").arg(found.bound.size()).arg(path).toUtf8());
    return int(ExitCode::Done);
}
