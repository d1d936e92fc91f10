/*
 * Turns a finished command report into terminal text, choosing the layout by the command name and
 * by which optional parts of the report are filled. The public entry point builds the text from
 * small helpers, each returning a finished piece that ends its own lines. Tables of module fields
 * walk replyFieldPlaces, so its order sets the row order. A field's value is worded in one shared
 * function, which the JSON report calls too, so both outputs show the same text.
 */
#include "human_report.h"

#include "wire/hex_text.h"
#include "text_table.h"

namespace {

const QString none = QStringLiteral("-");

bool isParameter(ReplyField field)
{
    return field != ReplyField::Hardware && field != ReplyField::Software;
}

QString portLine(const CommandReport& r)
{
    // The device is added only when it tells more than the port: COM1 on /dev/ttyUSB0 gives "COM1
    // (/dev/ttyUSB0)", while a device path given directly appears once.
    const QString port = r.device.isEmpty() || r.device == r.port ? r.port : QStringLiteral("%1 (%2)").arg(r.port, r.device);
    const int rate = r.module ? r.module->baud : r.baud;
    return QStringLiteral("%1, %2 Bps\n").arg(port).arg(rate);
}

QString moduleTable(const ModuleReading& reading)
{
    TextTable table;
    for (const ReplyFieldPlace& place : replyFieldPlaces)
        table.addRow({replyFieldCaption(place.field), shownFieldText(reading, place.field)});
    QString text = table.text();
    if (!reading.configured)
        text += QStringLiteral("模块参数未配置，以默认值运行 ！ (unconfigured: the module runs on its defaults)\n");
    return text;
}

// Needs both r.module and r.planned to be set, since it dereferences them unchecked; humanReport
// tests both before calling.
QString changeTable(const CommandReport& r)
{
    TextTable table;
    QStringList header{QString(), QStringLiteral("before"), QStringLiteral("after")};
    if (r.readBack)
        header << QStringLiteral("read back");
    table.addRow(header);
    for (const ReplyFieldPlace& place : replyFieldPlaces) {
        // Hardware and software numbers are left out, as the table compares only parameters.
        if (!isParameter(place.field))
            continue;
        QStringList row{replyFieldCaption(place.field), shownFieldText(*r.module, place.field),
                        replyFieldText(*r.planned, place.field)};
        // This cell must be added under the same condition as the "read back" heading, or rows and
        // header would differ in length.
        if (r.readBack)
            row << shownFieldText(*r.readBack, place.field) + (r.differences.contains(place.field) ? QStringLiteral("  ≠") : QString());
        table.addRow(row);
    }
    return table.text();
}

QString changeSummary(const CommandReport& r)
{
    if (!r.written)
        return QString();
    QString text = QStringLiteral("written; the module's echo confirms it");
    // A read-back that differs or is unconfigured adds nothing here; the ≠ marks in the table show
    // the differing fields.
    if (r.readBack && r.differences.isEmpty() && r.readBack->configured)
        text += QStringLiteral("; read back at %1 Bps: every field as written").arg(r.readBack->baud);
    else if (!r.readBack)
        text += QStringLiteral("; not read back");
    return text + QLatin1Char('\n');
}

QString outcomeText(ProbeOutcome outcome)
{
    // The same key goes unchanged into the JSON report, so only the spaces are made here.
    return probeOutcomeKey(outcome).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString scanTable(const CommandReport& r)
{
    TextTable table;
    for (const ScanAttempt& attempt : r.attempts)
        table.addRow({QStringLiteral("%1 Bps").arg(attempt.baud), outcomeText(attempt.outcome), QStringLiteral("%1 ms").arg(attempt.ms)});
    return table.text();
}

QString portsText(const CommandReport& r)
{
    TextTable ports;
    for (const PortEntry& port : r.ports)
        ports.addRow({port.name, port.device.isEmpty() ? none : port.device});
    TextTable devices;
    devices.addRow({QStringLiteral("device"), QStringLiteral("description"), QStringLiteral("maker"),
                    QStringLiteral("USB id"), QStringLiteral("serial number")});
    for (const PortEntry& d : r.devices) {
        devices.addRow({d.device, d.description.isEmpty() ? none : d.description,
                        d.manufacturer.isEmpty() ? none : d.manufacturer, d.usbId.isEmpty() ? none : d.usbId,
                        d.serialNumber.isEmpty() ? none : d.serialNumber});
    }
    QString text = ports.text() + QLatin1Char('\n');
    return r.devices.isEmpty() ? text + QStringLiteral("The system lists no serial devices.\n") : text + devices.text();
}

} // namespace

QString shownFieldText(const ModuleReading& reading, ReplyField field)
{
    // An unconfigured reply needs its own wording, so replyFieldText is used only for a configured
    // one.
    return reading.configured ? replyFieldText(reading.reply, field) : unconfiguredFieldText(reading.reply, field);
}

QString humanReport(const CommandReport& r)
{
    if (r.command == QLatin1String("ports"))
        return portsText(r);
    QString text;
    if (r.command == QLatin1String("scan"))
        text += scanTable(r);
    // Without a reading there is nothing more to show: a scan keeps its attempts table, other
    // commands give an empty text.
    if (!r.module)
        return text;
    text += portLine(r);
    if (r.planned) {
        if (r.command == QLatin1String("apply"))
            text += QStringLiteral("from %1\n").arg(r.file);
        return text + changeTable(r) + changeSummary(r);
    }
    text += moduleTable(*r.module);
    // A failed save still shows the reading but must not claim that the file was saved.
    if (r.command == QLatin1String("save") && !r.failed())
        text += QStringLiteral("saved to %1\n").arg(r.file);
    return text;
}
