/*
 * Turns station records and lane states into output lines, each either a JSON object or plain
 * text. unitLine() words one recorded attempt. For lanes, laneEventName() compares two views and
 * decides whether there is something to say, and laneEventLine() words it, with the name handed in
 * as its event. The JSON form gives the texts whole and marks most absent values as null, while
 * the text form is shortened for a reader and leaves absent values out.
 */
#include "station_lines.h"

#include "cli_output.h"
#include "wire/parameter_options.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Compact JSON escapes line breaks inside strings, so each object stays on one line and a script
// can read the output line by line.
QByteArray jsonLine(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// No value becomes null, so the key stays in the object and 0 remains distinct from unknown.
QJsonValue optionalNumber(const std::optional<quint16>& value)
{
    return value ? QJsonValue(int(*value)) : QJsonValue();
}

QJsonObject parametersJson(const ModuleState& state)
{
    QJsonObject o;
    o[QStringLiteral("configured")] = state.configured;
    // The keys come from the shared table, so a parameter added there appears here without a
    // change.
    for (const ModuleParameterRow& row : moduleParameterRows)
        o[QLatin1String(row.codeKey)] = state[row.parameter];
    return o;
}

} // namespace

// These words go into the output as phase and event names, so scripts may depend on them; they are
// not translated.
QString phaseName(LaneView::Phase phase)
{
    switch (phase) {
    case LaneView::Phase::Waiting: return QStringLiteral("waiting");
    case LaneView::Phase::Working: return QStringLiteral("working");
    case LaneView::Phase::Pass: return QStringLiteral("pass");
    case LaneView::Phase::Fail: return QStringLiteral("fail");
    case LaneView::Phase::NeedAddress: return QStringLiteral("need_address");
    case LaneView::Phase::Paused: return QStringLiteral("paused");
    case LaneView::Phase::Ended: return QStringLiteral("ended");
    }
    return QString();
}

QByteArray unitLine(const StationRecord& record, bool json)
{
    const QString reason = reasonCode(record.reason);
    if (json) {
        QJsonObject o;
        o[QStringLiteral("event")] = QStringLiteral("unit");
        o[QStringLiteral("id")] = record.id;
        o[QStringLiteral("time")] = record.time.toString(Qt::ISODateWithMs);
        o[QStringLiteral("station")] = record.station;
        o[QStringLiteral("lane")] = record.lane;
        o[QStringLiteral("port")] = record.port;
        o[QStringLiteral("device")] = record.devicePath;
        o[QStringLiteral("adapter_serial")] = record.adapterSerial;
        o[QStringLiteral("baud")] = record.baudRate;
        o[QStringLiteral("address")] = optionalNumber(record.address);
        o[QStringLiteral("read_back")] = record.readBack ? QJsonValue(parametersJson(*record.readBack)) : QJsonValue();
        o[QStringLiteral("hardware_number")] = record.hardwareNumber ? QJsonValue(*record.hardwareNumber) : QJsonValue();
        o[QStringLiteral("software_version")] = record.softwareVersion ? QJsonValue(*record.softwareVersion) : QJsonValue();
        o[QStringLiteral("file")] = record.fileName;
        o[QStringLiteral("file_hash")] = record.fileHash;
        o[QStringLiteral("pool")] = record.pool;
        o[QStringLiteral("address_space")] = record.addressSpace;
        o[QStringLiteral("result")] = resultCode(record.result);
        o[QStringLiteral("reason")] = record.reason == StationReason::None ? QJsonValue() : QJsonValue(reason);
        o[QStringLiteral("duration_ms")] = record.durationMs;
        return jsonLine(o);
    }
    // Port and result go into one arg() call, which fills both places in a single pass. With two
    // calls, a port text containing %3 would be taken for a placeholder.
    QString line =
        QStringLiteral("lane %1  %2  %3").arg(record.lane).arg(printableText(record.port), resultCode(record.result));
    if (record.address)
        line += QStringLiteral("  address %1").arg(*record.address);
    if (record.hardwareNumber && record.softwareVersion)
        line += QStringLiteral("  hardware %1  software %2").arg(*record.hardwareNumber).arg(*record.softwareVersion);
    if (record.reason != StationReason::None)
        line += QStringLiteral("  ") + reason;
    line += QStringLiteral("  %1 ms\n").arg(record.durationMs);
    return line.toUtf8();
}

// Names the event to report between two views of a lane; an empty string means there is none. The
// tests go from special to general: working to pass says nothing, paused to working gives
// "resumed", and paused to ended gives "ended".
QString laneEventName(const LaneView& before, const LaneView& after)
{
    // A refused address is told even when the phase did not change, so a second one in a row is
    // not passed over in silence.
    if (after.refusedAddress)
        return phaseName(after.phase);
    // A pause that learns more (the records away, then found made again) is said again.
    if (before.phase == LaneView::Phase::Paused && after.phase == LaneView::Phase::Paused)
        return before.reason == after.reason ? QString() : phaseName(after.phase);
    if (before.phase == after.phase)
        return QString();
    // A lane stopped while paused ends without going on.
    if (before.phase == LaneView::Phase::Paused && after.phase != LaneView::Phase::Ended)
        return QStringLiteral("resumed");
    const bool event = after.phase == LaneView::Phase::Paused || after.phase == LaneView::Phase::Ended
        || after.phase == LaneView::Phase::NeedAddress;
    return event ? phaseName(after.phase) : QString();
}

QByteArray laneEventLine(const LaneView& view, const QString& event, bool json)
{
    const QString reason = view.reason == StationReason::None ? QString() : reasonCode(view.reason);
    if (json) {
        QJsonObject o;
        o[QStringLiteral("event")] = QStringLiteral("lane");
        o[QStringLiteral("lane")] = view.lane;
        o[QStringLiteral("port")] = view.port;
        o[QStringLiteral("device")] = view.devicePath;
        // This is the event handed in and not the view's phase, so it can be "resumed", which is
        // no phase.
        o[QStringLiteral("phase")] = event;
        o[QStringLiteral("reason")] = reason.isEmpty() ? QJsonValue() : QJsonValue(reason);
        // Whole here, line breaks included; the text form below shows just one line of it.
        o[QStringLiteral("message")] = view.reasonText;
        o[QStringLiteral("next_address")] = optionalNumber(view.nextAddress);
        o[QStringLiteral("refused_address")] = optionalNumber(view.refusedAddress);
        // Unlike the addresses above, this key is left out when there is nothing to tell.
        if (view.earlierUse) {
            QJsonObject earlier;
            earlier[QStringLiteral("id")] = view.earlierUse->id;
            earlier[QStringLiteral("time")] = view.earlierUse->time.toString(Qt::ISODateWithMs);
            earlier[QStringLiteral("station")] = view.earlierUse->station;
            earlier[QStringLiteral("lane")] = view.earlierUse->lane;
            earlier[QStringLiteral("result")] = resultCode(view.earlierUse->result);
            o[QStringLiteral("earlier_use")] = earlier;
        }
        return jsonLine(o);
    }
    const QString shownEvent = event == QLatin1String("waiting") ? QStringLiteral("waiting for a module") : event;
    QString line = QStringLiteral("lane %1  %2  %3").arg(view.lane).arg(printableText(view.port), shownEvent);
    if (!reason.isEmpty())
        line += QStringLiteral("  ") + reason;
    if (view.refusedAddress && view.earlierUse)
        line += QStringLiteral("  address %1 went into a unit on %2 (station %3, lane %4, record %5, %6): type another")
                    .arg(*view.refusedAddress)
                    .arg(view.earlierUse->time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), view.earlierUse->station)
                    .arg(view.earlierUse->lane)
                    .arg(view.earlierUse->id)
                    .arg(resultCode(view.earlierUse->result));
    else if (view.refusedAddress)
        line += QStringLiteral("  address %1 was used before: type another").arg(*view.refusedAddress);
    // The lane's words are in the installed language; what follows them is the
    // port's or the records' own message.
    const QString words = reasonText(view.reason);
    // The reason's own words are cut off the front, as its code already stands in the line: "port
    // lost: unplugged" with the words "port lost" leaves "unplugged". The pattern takes line
    // breaks as well, so a message that starts on the line after the words survives the cut to one
    // line below. A text that does not begin with the words loses nothing here.
    QString detail = view.reason == StationReason::None ? QString() : view.reasonText;
    if (!words.isEmpty() && detail.startsWith(words))
        detail = detail.mid(words.size()).remove(QRegularExpression(QStringLiteral("^[:\\s]+")));
    // One line of ours: a driver's message of several lines is cut to its
    // first (--trace has it whole).
    detail = detail.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!detail.isEmpty())
        line += QStringLiteral("  ") + printableText(detail);
    return (line + QLatin1Char('\n')).toUtf8();
}
