/*
 * Builds the machine-readable form of a command report: one compact JSON object ended by a
 * newline. The ports command gets its own short form and returns early; other commands share the
 * port keys and a module reading, and write and apply add the plan, the read-back and the
 * comparison. Unknown values are mostly written as null rather than dropped, so a script finds the
 * same keys whatever the outcome. Parameter keys and values come from moduleParameterRows, which
 * keeps readings and plans alike.
 */
#include "json_report.h"

#include "wire/hex_text.h"
#include "human_report.h"
#include "wire/module_frames.h"
#include "wire/parameter_options.h"
#include "wire/reply_check.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString fieldKey(ReplyField field)
{
    for (const ModuleParameterRow& row : moduleParameterRows) {
        if (row.field == field)
            return QLatin1String(row.textKey);
    }
    // Only Hardware and Software may lack a row in moduleParameterRows: a further field without
    // one would get the software key and overwrite that entry in "texts".
    return field == ReplyField::Hardware ? QStringLiteral("hardware_number") : QStringLiteral("software_version");
}

// The parameters of a write request or read reply as numbers and words.
void putParameters(QJsonObject& o, const QByteArray& frame)
{
    // The frame is decoded once, then each row picks its own value from the result. Adding a row
    // therefore adds its key to readings and plans together.
    const ModuleState p = parametersOfFrame(frame);
    for (const ModuleParameterRow& row : moduleParameterRows)
        o[QLatin1String(row.reportKey)] = row.reportValue(p);
}

QJsonObject readingJson(const ModuleReading& reading)
{
    QJsonObject o;
    o[QStringLiteral("configured")] = reading.configured;
    if (reading.configured) {
        putParameters(o, reading.reply);
    } else {
        // The parameters of an unconfigured module are not reported as values, but their keys
        // stay, set to null. The wording a person would see is still given under "texts".
        for (const ModuleParameterRow& row : moduleParameterRows)
            o[QLatin1String(row.reportKey)] = QJsonValue();
    }
    // These two are read from the reply whether or not the module is configured.
    o[QStringLiteral("hardware_number")] = replyFieldValue(reading.reply, ReplyField::Hardware);
    o[QStringLiteral("software_version")] = replyFieldValue(reading.reply, ReplyField::Software);
    o[QStringLiteral("baud")] = reading.baud;
    QJsonObject texts;
    for (const ReplyFieldPlace& place : replyFieldPlaces)
        texts[fieldKey(place.field)] = shownFieldText(reading, place.field);
    o[QStringLiteral("texts")] = texts;
    o[QStringLiteral("reply_hex")] = bytesToHex(reading.reply);
    // Information for a diagnosis only: the last byte is not interpreted.
    o[QStringLiteral("last_byte_is_sum")] = lastByteIsSum(reading.reply);
    return o;
}

QJsonObject plannedJson(const QByteArray& request)
{
    QJsonObject o;
    putParameters(o, request);
    QJsonObject texts;
    // Only parameter rows are walked, so a plan has no hardware or software text, unlike a
    // reading.
    for (const ModuleParameterRow& row : moduleParameterRows)
        texts[fieldKey(row.field)] = replyFieldText(request, row.field);
    o[QStringLiteral("texts")] = texts;
    o[QStringLiteral("request_hex")] = bytesToHex(request);
    return o;
}

QJsonObject portJson(const PortEntry& entry)
{
    auto orNull = [](const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); };
    QJsonObject o;
    // A filled name marks one of the COM1..COM4 entries, which carries just its assignment; a null
    // device means nothing is assigned. Listed devices have an empty name and go on to the full
    // description.
    if (!entry.name.isEmpty()) {
        o[QStringLiteral("name")] = entry.name;
        o[QStringLiteral("device")] = orNull(entry.device);
        return o;
    }
    o[QStringLiteral("device")] = entry.device;
    o[QStringLiteral("description")] = orNull(entry.description);
    o[QStringLiteral("manufacturer")] = orNull(entry.manufacturer);
    o[QStringLiteral("usb_id")] = orNull(entry.usbId);
    o[QStringLiteral("serial_number")] = orNull(entry.serialNumber);
    return o;
}

} // namespace

QByteArray jsonReport(const CommandReport& r)
{
    QJsonObject o;
    o[QStringLiteral("command")] = r.command;
    o[QStringLiteral("ok")] = !r.failed();
    o[QStringLiteral("exit_code")] = int(r.exitCode);
    // Null on success, even if r.error holds text, so "error" and "ok" cannot contradict each
    // other.
    o[QStringLiteral("error")] = r.failed() ? QJsonValue(r.error) : QJsonValue();
    if (r.command == QLatin1String("ports")) {
        QJsonArray ports, devices;
        for (const PortEntry& port : r.ports)
            ports.append(portJson(port));
        for (const PortEntry& device : r.devices)
            devices.append(portJson(device));
        o[QStringLiteral("ports")] = ports;
        o[QStringLiteral("devices")] = devices;
        return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    }
    o[QStringLiteral("port")] = r.port;
    o[QStringLiteral("device")] = r.device.isEmpty() ? QJsonValue() : QJsonValue(r.device);
    // A rate of 0 means none is known and becomes null.
    o[QStringLiteral("baud")] = r.baud ? QJsonValue(r.baud) : QJsonValue();
    // Unlike its neighbours, this key is left out altogether when there is no file.
    if (!r.file.isEmpty())
        o[QStringLiteral("file")] = r.file;
    if (r.command == QLatin1String("scan")) {
        QJsonArray attempts;
        for (const ScanAttempt& a : r.attempts)
            attempts.append(QJsonObject{{"baud", a.baud}, {"result", probeOutcomeKey(a.outcome)}, {"ms", a.ms}});
        o[QStringLiteral("attempts")] = attempts;
    }
    const bool changes = r.command == QLatin1String("write") || r.command == QLatin1String("apply");
    // For a change the reading was taken before the write, and the key says so to set it apart
    // from "read_back".
    const QString moduleKey = changes ? QStringLiteral("before") : QStringLiteral("module");
    o[moduleKey] = r.module ? QJsonValue(readingJson(*r.module)) : QJsonValue();
    if (changes) {
        o[QStringLiteral("planned")] = r.planned ? QJsonValue(plannedJson(*r.planned)) : QJsonValue();
        o[QStringLiteral("written")] = r.written;
        o[QStringLiteral("read_back")] = r.readBack ? QJsonValue(readingJson(*r.readBack)) : QJsonValue();
        // Three states: null when nothing was read back, true when no field differs and the module
        // is configured, otherwise false. For example, a confirmed write whose read-back differs
        // in one field gives written true, verified false and one entry in "differences".
        o[QStringLiteral("verified")] = r.readBack ? QJsonValue(r.differences.isEmpty() && r.readBack->configured) : QJsonValue();
        QJsonArray differences;
        // Uses the same keys as "texts", so a script can look up the planned and read-back wording
        // of each differing field.
        for (const ReplyField field : r.differences)
            differences.append(fieldKey(field));
        o[QStringLiteral("differences")] = differences;
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}
