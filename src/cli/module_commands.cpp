/*
 * Runs one module command and gathers its outcome in report_, which run() returns. Most commands
 * go through reachModule(): the port is opened, the module is read at the given rate or found by a
 * scan, and its reading lands in report_.module. write() and apply() then plan a state for
 * changeModule(), which sends it, checks the echo and reads the module back. The helpers return
 * false once fail() has put an exit code and a message in the report, so a command stops at the
 * first false.
 */
#include "module_commands.h"

#include "wire/hex_text.h"
#include "wire/module_file.h"
#include "wire/frame_text.h"
#include "serial/line_timing.h"
#include "wire/module_frames.h"
#include "wire/reply_fields.h"
#include "link/trace_sink.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// Ends the messages of a write that got no proper echo, since the module may or may not hold the
// new values then.
const QString readBackAdvice = QStringLiteral("read the module to see what it holds");

// The port's failure, with this tool's way to find the right port where the
// device is missing.
QString portFailureText(const CommFailure& failure)
{
    // The advice for Unassigned starts with its own full stop and the one for Gone does not, so
    // the two descriptions have to end differently for the joined text to read well.
    switch (failure.diagnosis.kind) {
    case PortDiagnosis::Kind::Unassigned:
        return failure.description
            + QStringLiteral(". Plug the adapter in, name the device with --port DEVICE_PATH, or list the ports with "
                             "\"carrier-cli ports\".");
    case PortDiagnosis::Kind::Gone:
        return failure.description + QStringLiteral(" List the ports with \"carrier-cli ports\".");
    default:
        return failure.description;
    }
}

QString commandName(CliRequest::Command command)
{
    switch (command) {
    case CliRequest::Command::Ports: return QStringLiteral("ports");
    case CliRequest::Command::Read: return QStringLiteral("read");
    case CliRequest::Command::Write: return QStringLiteral("write");
    case CliRequest::Command::Scan: return QStringLiteral("scan");
    case CliRequest::Command::Apply: return QStringLiteral("apply");
    case CliRequest::Command::Save: return QStringLiteral("save");
    case CliRequest::Command::Station: return QStringLiteral("station");
    case CliRequest::Command::Records: return QStringLiteral("records");
    }
    return QString();
}

// The parameter fields of a reply that differ from those of the request.
QList<ReplyField> differingFields(const QByteArray& request, const QByteArray& reply)
{
    QList<ReplyField> fields;
    for (const ReplyFieldPlace& place : replyFieldPlaces) {
        // These two are left out, so a module's own hardware and software numbers cannot make a
        // verified write look wrong.
        if (place.field == ReplyField::Hardware || place.field == ReplyField::Software)
            continue;
        if (replyFieldBytes(request, place.field) != replyFieldBytes(reply, place.field))
            fields.append(place.field);
    }
    return fields;
}

// Joins the rates for a sentence: 1200, 2400 and 9600 become "1200, 2400 or 9600". The list must
// not be empty, because takeLast() needs an element.
QString ratesText(const QList<int>& rates)
{
    QStringList texts;
    for (const int rate : rates)
        texts.append(QString::number(rate));
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

} // namespace

// The request, the map and the trace are kept by reference and must outlive this object. The
// report is started here and not reset by run(), so one object serves one command.
ModuleCommands::ModuleCommands(const CliRequest& request, const PortMap& map, TraceSink& trace)
    : request_(request), map_(map), trace_(trace), link_(trace, request.timeoutMs)
{
    report_.command = commandName(request.command);
    report_.port = request.port;
    report_.file = request.file;
}

CommandReport ModuleCommands::run()
{
    switch (request_.command) {
    case CliRequest::Command::Read: read(); break;
    case CliRequest::Command::Write: write(); break;
    case CliRequest::Command::Scan: scan(); break;
    case CliRequest::Command::Apply: apply(); break;
    case CliRequest::Command::Save: save(); break;
    case CliRequest::Command::Ports:
    case CliRequest::Command::Station:
    case CliRequest::Command::Records: break; // not module commands
    }
    return report_;
}

// Returns false every time, so a caller can record a failure and stop in one statement. A later
// call replaces the code and message of an earlier one.
bool ModuleCommands::fail(ExitCode code, const QString& message)
{
    report_.exitCode = code;
    report_.error = message;
    return false;
}

bool ModuleCommands::openPort()
{
    // A baud of 0 stands for a rate yet to be found, so the port opens at the first rate of the
    // scan.
    const int firstRate = request_.baud ? request_.baud : scanOrder().first();
    const std::optional<CommFailure> problem = link_.open(request_.port, map_, firstRate);
    report_.device = link_.devicePath();
    return problem ? fail(ExitCode::Port, portFailureText(*problem)) : true;
}

// A lost port also looks like silence, so callers ask this before they blame the module for a
// missing answer.
bool ModuleCommands::portStillThere()
{
    if (!link_.lost())
        return true;
    return fail(ExitCode::Port, *link_.lost() + QStringLiteral(". Check the cable and the adapter and try again."));
}

// A port problem is recorded through fail(), while silence or a bad reply shows just in outcome.
// An empty result thus has two meanings, and the caller looks at report_.failed() to tell them
// apart.
std::optional<ModuleReading> ModuleCommands::attempt(int rate, ScanAttempt& outcome)
{
    ProbeResult probe = probeAt(link_, rate);
    outcome = probe.attempt;
    if (probe.problem)
        fail(ExitCode::Port, probe.problem->description);
    return probe.reading;
}

bool ModuleCommands::readAtFixedRate(int rate, std::optional<ModuleReading>& reading)
{
    ScanAttempt outcome;
    reading = attempt(rate, outcome);
    // failed() looks at the whole report, so no earlier failure may be left in it when this method
    // is called. Port trouble is checked first, so a reading does not count if the port was lost.
    if (report_.failed() || !portStillThere())
        return false;
    if (reading)
        return true;
    if (outcome.outcome == ProbeOutcome::NoAnswer)
        return fail(ExitCode::NoAnswer, QStringLiteral("no answer at %1 Bps within %2 ms. Check the module's power and "
                                                       "cable, or let carrier-cli find the rate (--baud auto).")
                                            .arg(rate)
                                            .arg(outcome.ms));
    if (outcome.outcome == ProbeOutcome::Incomplete)
        return fail(ExitCode::Failed, QStringLiteral("the reply at %1 Bps broke off before its %2 bytes were in")
                                          .arg(rate)
                                          .arg(readReplySize));
    return fail(ExitCode::Failed, QStringLiteral("the bytes that came at %1 Bps are not a reply (does the module run "
                                                 "at another rate? try --baud auto)")
                                      .arg(rate));
}

bool ModuleCommands::scanRates()
{
    // The leading colons pick the free function; without them the name would mean this member.
    const ScanResult scan = ::scanRates(link_);
    // Kept before any check, so a scan that fails still reports the rates it tried.
    report_.attempts = scan.attempts;
    if (scan.problem)
        return fail(ExitCode::Port, scan.problem->description);
    if (!portStillThere())
        return false;
    if (scan.reading) {
        report_.module = scan.reading;
        report_.baud = scan.reading->baud;
        return true;
    }
    // A partly received reply shows that something is there, so it ends as Failed and not as
    // NoAnswer.
    if (scan.brokenReply())
        return fail(ExitCode::Failed, QStringLiteral("a module began to answer, but no reply came whole (a noisy line?)"));
    return fail(ExitCode::NoAnswer, QStringLiteral("no module answered at %1 Bps. Check the module's power and "
                                                   "cable and the port (--port).")
                                        .arg(ratesText(scanOrder())));
}

bool ModuleCommands::reachModule()
{
    if (!openPort())
        return false;
    // Either way report_.module holds a value on success, and write() and save() rely on that when
    // they dereference it.
    if (request_.baud == 0)
        return scanRates();
    std::optional<ModuleReading> reading;
    if (!readAtFixedRate(request_.baud, reading))
        return false;
    report_.module = reading;
    report_.baud = request_.baud;
    return true;
}

void ModuleCommands::read()
{
    // The result needs no check: the report holds either the reading or the failure.
    reachModule();
}

void ModuleCommands::scan()
{
    // Goes past reachModule(), so the rates are scanned even if the request names one.
    if (openPort())
        scanRates();
}

void ModuleCommands::write()
{
    if (!reachModule())
        return;
    // This refers into report_.module, which changeModule() leaves alone: what is read back goes
    // to report_.readBack.
    const ModuleReading& before = *report_.module;
    if (!before.configured && !request_.choice.all()) {
        fail(ExitCode::Failed, QStringLiteral("the module is unconfigured, so it has no values to keep: give every "
                                              "parameter (--type, --length, --line-baud, --serial-baud, --frequency, "
                                              "--address)"));
        return;
    }
    QString refusal;
    // Options that were not given keep the module's present values, taken from the reply just
    // read. A refused choice ends here, before anything is written.
    const std::optional<ModuleState> planned = withChoice(parametersOfFrame(before.reply), request_.choice, &refusal);
    if (!planned) {
        fail(ExitCode::Usage, refusal);
        return;
    }
    changeModule(*planned);
}

void ModuleCommands::apply()
{
    // The file is read first, so a bad one is reported without the port being opened.
    const std::optional<ModuleState> fromFile = moduleFileParameters();
    if (!fromFile || !reachModule())
        return;
    // The options apply takes (the address) override the file's values.
    ModuleState planned = *fromFile;
    QString refusal;
    if (!putChoice(planned, request_.choice, &refusal)) {
        fail(ExitCode::Usage, refusal);
        return;
    }
    changeModule(planned);
}

void ModuleCommands::save()
{
    // Both path checks come before the port is opened, so a mistyped folder costs no wait for the
    // module. A target that does not exist yet passes, an existing folder does not.
    const QFileInfo target(request_.file);
    if (!target.absoluteDir().exists()) {
        fail(ExitCode::File, QStringLiteral("%1: the folder does not exist").arg(request_.file));
        return;
    }
    if (target.exists() && !target.isFile()) {
        fail(ExitCode::File, QStringLiteral("%1 is not a file").arg(request_.file));
        return;
    }
    if (!reachModule())
        return;
    if (!report_.module->configured) {
        fail(ExitCode::Failed, QStringLiteral("the module is unconfigured: it holds no parameters to save"));
        return;
    }
    const std::optional<ModuleFileTexts> texts = moduleFileTextsOfReply(report_.module->reply);
    if (!texts) {
        fail(ExitCode::Failed, QStringLiteral("the module's transfer type is unknown: its parameters cannot be saved"));
        return;
    }
    if (!writeProfileEntries(moduleFileEntries(*texts), request_.file))
        fail(ExitCode::File, QStringLiteral("%1 could not be written (a read-only file or folder?)").arg(request_.file));
}

std::optional<ModuleState> ModuleCommands::moduleFileParameters()
{
    const ModuleFileReading reading = readModuleFileParameters(request_.file);
    if (!reading.parameters)
        fail(ExitCode::File, reading.problem);
    return reading.parameters;
}

bool ModuleCommands::changeModule(const ModuleState& planned)
{
    const QByteArray request = writeRequestFrame(planned);
    // Stored before sending, so the report shows what was tried even when the write fails.
    report_.planned = request;
    const ModuleLink::Answer echo = link_.write(request);
    if (!portStillThere())
        return false;
    if (echo.silent())
        return fail(ExitCode::NoAnswer, QStringLiteral("no echo to the write request within %1 ms: whether the module "
                                                       "took the new values is unknown; %2")
                                            .arg(echo.elapsedMs)
                                            .arg(readBackAdvice));
    if (echo.verdict == ReplyVerdict::WrongEcho)
        return fail(ExitCode::Failed, QStringLiteral("the module's echo differs from the write request (%1); %2")
                                          .arg(describeParameters(echo.bytes), readBackAdvice));
    if (echo.verdict == ReplyVerdict::Incomplete)
        return fail(ExitCode::Failed, QStringLiteral("the echo broke off after %1 of %2 bytes; %3")
                                          .arg(echo.bytes.size())
                                          .arg(request.size())
                                          .arg(readBackAdvice));
    // Catches whatever the tests above did not name, so written is set for an exact echo alone.
    if (echo.verdict != ReplyVerdict::Echo)
        return fail(ExitCode::Failed, QStringLiteral("the answer to the write request is not its echo; %1").arg(readBackAdvice));
    report_.written = true;
    // From here on the module is expected at its new serial rate: one reached at 9600 and set to
    // 19200 is read back at 19200.
    report_.baud = planned.serialBaudRate();
    if (!request_.verify)
        return true;

    std::optional<ModuleReading> readBack;
    // A failure here leaves report_.written true: the echo did confirm the write, and just the
    // check after it failed.
    if (!readAtFixedRate(planned.serialBaudRate(), readBack))
        return false;
    report_.readBack = readBack;
    // Worked out before the two tests, so the report lists the differences whichever message
    // follows.
    report_.differences = differingFields(request, readBack->reply);
    if (!readBack->configured)
        return fail(ExitCode::Failed, QStringLiteral("the module confirmed the write but reads back unconfigured"));
    if (!report_.differences.isEmpty())
        return fail(ExitCode::Failed, QStringLiteral("the module confirmed the write but reads back other values"));
    return true;
}
