/*
 * Turns the arguments into one request, or into an error text with an exit code. The constructor
 * declares the options of all commands on a single parser; parse() runs it, settles the command,
 * refuses options foreign to that command, and then reads the shared options and those of the
 * command. The readers fill request_ and stop at the first mistake, which fail() records. Their
 * order matters, because later ones rely on the command, timeout and trace setting stored by
 * earlier ones.
 */
#include "cli_command_line.h"

#include "exit_code.h"
#include "report_file.h"
#include "serial/port_map.h"
#include "station/station_command_options.h"
#include "station/station_options.h"
#include "text/whole_number.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>

namespace {

// Holds Chinese text, so the constructor reads it as UTF-8. The empty line at the end sets it
// apart from the exit codes appended there.
const char description[] =
    "Reads, writes and finds power-line carrier modules on a serial port.\n"
    "\n"
    "Commands:\n"
    "  ports        the ports COM1 to COM4 and the devices they stand for, and\n"
    "               every serial device the system lists\n"
    "  read         the module's parameters\n"
    "  write        changes the parameters given (--type, --length, --line-baud,\n"
    "               --serial-baud, --frequency, --address); the others keep the\n"
    "               module's values. Shows the change, writes, waits for the\n"
    "               echo and reads the module back (at its new serial baud rate)\n"
    "  scan         finds the module's serial baud rate\n"
    "  apply FILE   writes the parameters of a module configuration file, as\n"
    "               write does (--address overrides the file's address)\n"
    "  save FILE    reads the module and saves its parameters into a module\n"
    "               configuration file, as the window's \"保存设置\" does\n"
    "  station      the production station: on every --port a lane waits for a\n"
    "               module, reads it, refuses one outside --hardware/--software,\n"
    "               takes the next address for good, writes the --file with it,\n"
    "               reads it back, records PASS or FAIL and waits until the\n"
    "               module is taken away. One line per unit (--json: one JSON\n"
    "               object per unit and per lane event). Ctrl+C ends the run\n"
    "               once the units under way are recorded. --export-csv FILE\n"
    "               writes the records as CSV instead. Every address is used once\n"
    "               per records store, whatever the policy, file or station;\n"
    "               a new or empty store needs --new-records\n"
    "  records      lists the station's records, of one --address, --station or\n"
    "               time (--from, --to), as a table, --json or --csv FILE; with\n"
    "               --duplicates every address that went into more than one unit\n"
    "\n"
    "Every value is checked before anything is sent: bad input never changes a\n"
    "module. With --baud auto (the default) the rates are tried 1200, 9600,\n"
    "4800, 2400 Bps, each only as long as a reply can take.\n"
    "\n";

// Names match exactly, case included, so "Read" is an unknown command. commandList spells out the
// same names for messages and has to be kept in step by hand.
const QMap<QString, CliRequest::Command> commands{
    {QStringLiteral("ports"), CliRequest::Command::Ports}, {QStringLiteral("read"), CliRequest::Command::Read},
    {QStringLiteral("write"), CliRequest::Command::Write}, {QStringLiteral("scan"), CliRequest::Command::Scan},
    {QStringLiteral("apply"), CliRequest::Command::Apply}, {QStringLiteral("save"), CliRequest::Command::Save},
    {QStringLiteral("station"), CliRequest::Command::Station},
    {QStringLiteral("records"), CliRequest::Command::Records},
};

// Options of the station alone: its own less the port and the response
// time, which every command takes, and carrier-cli's own run options.
QStringList stationOnlyOptions()
{
    // These four have no row in stationCommandOptions, so the loop below cannot find them.
    QStringList names{QStringLiteral("units"), QStringLiteral("export-csv"), QStringLiteral("new-records"),
                      QStringLiteral("bind")};
    for (const StationCommandOption& entry : stationCommandOptions) {
        if (entry.option != StationOption::Port && entry.option != StationOption::ResponseTime)
            names << QLatin1String(entry.name);
    }
    return names;
}

// Used in two ways: readCommand() refuses these for other commands, and readStationOptions() walks
// them to find what may not stand beside --export-csv or --bind.
const QStringList stationOptions = stationOnlyOptions();

// Refused for every command but records. --records, --address-space and --address are not listed,
// because records shares them with other commands and readCommand() treats them separately.
// "station" is the option --station here, not the command.
const QStringList recordsOptions{QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("station"),
                                 QStringLiteral("csv"), QStringLiteral("duplicates"), QStringLiteral("report"),
                                 QStringLiteral("lang")};

const QString commandList = QStringLiteral("ports, read, write, scan, apply FILE, save FILE, station or records");

// An ISO date or date and time; a time without offset is local. A date
// alone stands for the start of its day, or (end) for the start of the next.
// Read strictly, every part in its range: Qt's own ISO reading takes a date
// from the front of a longer text and lets impossible offsets through.
std::optional<QDateTime> dateTimeOf(const QString& text, bool end)
{
    // Groups 1 to 3 are the date, 4 to 6 the hour, minute and second, 7 the fraction, 8 a Z, and 9
    // to 11 the sign, hours and minutes of an offset. All that follows the date is one optional
    // group, so an offset needs a time before it, and a fraction needs seconds.
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?"
        "(?:(Z)|([+-])(\\d{2}):(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // A group that took no part captures an empty text, which toInt() turns into 0: 08:00 gets
    // second 0.
    auto part = [&m](int n) { return m.captured(n).toInt(); };
    const QDate date(part(1), part(2), part(3));
    // The pattern only counts digits; 2026-02-30 gets past it and is refused here.
    if (!date.isValid())
        return std::nullopt;
    // As an end, 2026-03-01 becomes 2026-03-02 at 00:00 local time, so an upper bound that is
    // itself left out still takes in the whole first of March. As a start it stays at 00:00 of the
    // same day.
    if (m.captured(4).isEmpty())
        return QDateTime(end ? date.addDays(1) : date, QTime(0, 0));
    // The fraction is padded on the right, since .5 means 500 milliseconds and not 5: "5" becomes
    // "500", "25" becomes "250", and a missing one "000".
    const QTime time(part(4), part(5), part(6), m.captured(7).leftJustified(3, QLatin1Char('0')).toInt());
    // Catches hours, minutes and seconds that are two digits but out of range, such as 25:00 or
    // 08:60.
    if (!time.isValid())
        return std::nullopt;
    if (!m.captured(8).isEmpty())
        return QDateTime(date, time, Qt::UTC);
    if (m.captured(9).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    // Offsets in use run from -12:00 to +14:00.
    const int offsetMinutes = part(10) * 60 + part(11);
    // The minutes need a test of their own: +05:75 comes to 375 minutes, far below the limit of
    // 840, and would otherwise pass as +06:15.
    if (part(11) >= 60 || offsetMinutes > 14 * 60)
        return std::nullopt;
    // Qt wants the offset in seconds east of UTC: -03:30 is 210 minutes, times -60 gives -12600.
    return QDateTime(date, time, Qt::OffsetFromUTC, (m.captured(9) == QLatin1String("-") ? -60 : 60) * offsetMinutes);
}

} // namespace

// Since every option is declared whatever the command, a misplaced one still parses, and
// readCommand() can say which command it does not go with. The help lists options in the order
// they are added here.
CliCommandLine::CliCommandLine()
{
    parser_.setApplicationDescription(QString::fromUtf8(description) + QLatin1String(exitCodeHelp));
    parser_.addPositionalArgument(QStringLiteral("command"), commandList + QLatin1Char('.'),
                                  QStringLiteral("command [FILE]"));
    addHelpAndVersion(parser_);
    parser_.addOption(stationCommandLineOption(
        StationOption::Port, QStringLiteral("COM1 to COM4, on Windows any COM port (see \"ports\"), or a device path "
                                            "such as /dev/ttyUSB0; default COM1. station: ")));
    parser_.addOption({"baud", "The module's serial baud rate: 1200, 2400, 4800, 9600, or auto to find it (default).",
                       "1200|2400|4800|9600|auto"});
    parser_.addOption(stationCommandLineOption(StationOption::ResponseTime));
    parser_.addOptions({
        {"json", "One JSON object on standard output instead of tables (keys in docs/cli.md)."},
        {"trace", "Every frame on standard error: time, direction, bytes in hex and their meaning."},
        {"no-verify", "write, apply: do not read the module back after the echo."},
    });
    // The port and the response time were added above, and the parser refuses a name it already
    // has, so the loop passes over them.
    for (const StationCommandOption& entry : stationCommandOptions) {
        if (entry.option == StationOption::Port || entry.option == StationOption::ResponseTime)
            continue;
        QCommandLineOption option = stationCommandLineOption(
            entry.option, QLatin1String(entry.option == StationOption::Records ? "station, records: " : "station: "));
        // For records this option is a filter, so a sentence of its own is added instead of a
        // second command in the prefix. It has to happen before addOption(), which stores a copy.
        if (entry.option == StationOption::AddressSpace)
            option.setDescription(option.description() + QStringLiteral(" records: only this space's records."));
        parser_.addOption(option);
    }
    // A name added here also belongs in stationOnlyOptions() or recordsOptions, depending on its
    // command. Otherwise readCommand() would not refuse it elsewhere, and it would be ignored
    // without a word.
    parser_.addOptions({
        {"new-records", "station: start although the records are new or hold no address used yet (the run then "
                        "starts at the first address)."},
        {"units", "station: end once N units are recorded in all (units under way are finished).", "N"},
        {"export-csv", "station: write the records as CSV (UTF-8 with BOM) into FILE and end.", "FILE"},
        {"bind", "station: bind each --port to the adapter now plugged into it (USB serial number and position), "
                 "written into the --bindings FILE (made anew), and end."},
        {"duplicates", "records: every address that went into more than one unit, with each unit."},
        {"from", "records: from this date or time on (ISO: 2026-03-01 or 2026-03-01T08:00, local unless an offset follows).", "WHEN"},
        {"to", "records: before this time; a date alone takes in that whole day.", "WHEN"},
        {"station", "records: of this station only (its name in the records).", "NAME"},
        {"csv", "records: write them as CSV (UTF-8 with BOM) into FILE, - for standard output.", "FILE"},
        {"report", "records: write a shift report of the records selected (--from, --to, --station, --address) "
                   "into FILE.pdf or FILE.html: counts, yield, units per hour, charts, failure reasons, files, "
                   "stations and lanes.", "FILE"},
        {"lang", "records --report: the report's language, en (default) or zh.", "LANG"},
    });
    // The same table drives the refusals in readCommand() and the reading in
    // readParameterOptions(), so a new row brings its option to all three places.
    for (const ModuleParameterRow& row : moduleParameterRows) {
        QString text = QStringLiteral("write: ") + QString::fromLatin1(row.optionHelp);
        if (row.parameter == ModuleParameter::Address)
            text += QStringLiteral(" apply: overrides the file's address. records: the records of this address.");
        parser_.addOption({QString::fromLatin1(row.option), text, QString::fromLatin1(row.optionValueName)});
    }
}

QString CliCommandLine::helpText() const
{
    return parser_.helpText();
}

// Returns false so that a reader can end with "return fail(...)". A caller has to return at once,
// because a second call would replace the first reason.
bool CliCommandLine::fail(const QString& text, ExitCode code)
{
    error_ = text;
    errorCode_ = code;
    return false;
}

CommandLineOutcome CliCommandLine::parse(const QStringList& arguments)
{
    // Looked up in the raw list before parsing, so the choice is known even when the parse itself
    // ends in an error.
    wantsJson_ = arguments.contains(QStringLiteral("--json"));
    // The command and its FILE; readCommand() says which takes what.
    const int positionalAllowed = 2;
    // Any outcome but Run goes straight back to the caller, with the command and its options still
    // unread.
    const CommandLineOutcome outcome = parseCommandLine(parser_, arguments, &error_, positionalAllowed);
    if (outcome != CommandLineOutcome::Run)
        return outcome;
    // readCommand() has to come first: readCommonOptions() needs the command to decide whether
    // --port may be repeated. The short circuit also keeps the second reader from replacing the
    // first one's error.
    if (!readCommand() || !readCommonOptions())
        return CommandLineOutcome::Error;
    bool read = false;
    if (request_.command == CliRequest::Command::Station)
        read = readStationOptions();
    else if (request_.command == CliRequest::Command::Records)
        read = readRecordsOptions();
    else
        read = readParameterOptions();
    return read ? CommandLineOutcome::Run : CommandLineOutcome::Error;
}

// Settles the command and its FILE, then gathers the options that mean nothing to it, so that a
// misplaced option ends the run instead of being ignored.
bool CliCommandLine::readCommand()
{
    const QStringList positional = parser_.positionalArguments();
    if (positional.isEmpty())
        return fail(QStringLiteral("no command given: ") + commandList);
    const QString name = positional.first();
    if (!commands.contains(name))
        return fail(QStringLiteral("unknown command \"%1\": ").arg(name) + commandList);
    request_.command = commands.value(name);
    const bool takesFile = request_.command == CliRequest::Command::Apply || request_.command == CliRequest::Command::Save;
    if (takesFile && positional.size() < 2)
        return fail(QStringLiteral("%1 needs a FILE").arg(name));
    // For apply and save the second argument is the FILE; for the others it is one too many, so
    // "read x" is refused with x named.
    if (positional.size() > (takesFile ? 2 : 1))
        return fail(unexpectedArgumentText(positional.last()));
    if (takesFile)
        request_.file = positional.at(1);

    // Every option that the chosen command does not read should end up in this list. The order
    // matters a little: when several are misplaced, the one listed first is named.
    QStringList notForThisCommand;
    if (request_.command != CliRequest::Command::Write && request_.command != CliRequest::Command::Apply)
        notForThisCommand << QStringLiteral("no-verify");
    // Only write sets parameters; apply and records take the address too.
    const ModuleParameterRow& address = rowOf(ModuleParameter::Address);
    // The address is left out of this loop and tested by itself below, because three commands take
    // it: write sets it, apply overrides the file's and records filters by it.
    for (const ModuleParameterRow& row : moduleParameterRows) {
        if (request_.command != CliRequest::Command::Write && row.parameter != address.parameter)
            notForThisCommand << QLatin1String(row.option);
    }
    // The station refuses --address too, since it hands out the next address by itself.
    if (request_.command != CliRequest::Command::Write && request_.command != CliRequest::Command::Apply
        && request_.command != CliRequest::Command::Records)
        notForThisCommand << QLatin1String(address.option);
    // Finding the rate is the very purpose of scan, and ports lists devices without asking a
    // module anything.
    if (request_.command == CliRequest::Command::Scan || request_.command == CliRequest::Command::Ports)
        notForThisCommand << QStringLiteral("baud");
    if (request_.command == CliRequest::Command::Ports)
        notForThisCommand << QStringLiteral("port") << QStringLiteral("timeout") << QStringLiteral("trace");
    if (request_.command == CliRequest::Command::Station)
        notForThisCommand << QStringLiteral("baud");
    else if (request_.command == CliRequest::Command::Records) {
        // records shares two of the station's options, the place of the records and the address
        // space. They are taken off a copy, so the shared list stays whole for the other uses.
        QStringList notRecords = stationOptions;
        notRecords.removeAll(QStringLiteral("records"));
        notRecords.removeAll(QStringLiteral("address-space"));
        notForThisCommand << QStringLiteral("port") << QStringLiteral("baud") << QStringLiteral("timeout")
                          << QStringLiteral("trace") << notRecords;
    } else
        notForThisCommand << stationOptions;
    if (request_.command != CliRequest::Command::Records)
        notForThisCommand << recordsOptions;
    return refuseOptionsNotFor(notForThisCommand, name);
}

// Stops at the first option that is set. Names in the list must be declared in the constructor,
// since isSet() answers false, with a warning, for one the parser does not know.
bool CliCommandLine::refuseOptionsNotFor(const QStringList& options, const QString& commandName)
{
    for (const QString& option : options) {
        if (parser_.isSet(option))
            return fail(QStringLiteral("--%1 does not go with %2").arg(option, commandName));
    }
    return true;
}

// Reads what several commands share. Whether an option fits the command is already settled, so
// only the values are checked here.
bool CliCommandLine::readCommonOptions()
{
    request_.json = wantsJson_;
    request_.trace = parser_.isSet(QStringLiteral("trace"));
    request_.verify = !parser_.isSet(QStringLiteral("no-verify"));
    const QStringList ports = parser_.values(QStringLiteral("port"));
    // Without this, "--port COM1 --port COM2" would quietly end with COM2, as the loop below
    // overwrites the port each time.
    if (ports.size() > 1 && request_.command != CliRequest::Command::Station)
        return fail(QStringLiteral("--port is given once, except for station"));
    // The station's ports are read with the rest of its options.
    const bool station = request_.command == CliRequest::Command::Station;
    for (const QString& given : station ? QStringList() : ports) {
        const QString port = portNameOf(given);
        // A name that begins with COM, in any case, must be a proper COM port name; a mistyped one
        // is not taken for a device path.
        if (port.isEmpty() || (port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) && !isComPortName(port)))
            return fail(QStringLiteral("--port must be COM1, COM2, COM3, COM4 or a device path, not \"%1\"").arg(given));
        request_.port = port;
    }
    if (parser_.isSet(QStringLiteral("baud"))) {
        const QString baud = parser_.value(QStringLiteral("baud"));
        const int rate = baud.toInt();
        // toInt() gives 0 for text that is no number, and a code of 0 marks a rate the module does
        // not have, so both kinds of mistake end here.
        if (baud != QLatin1String("auto") && serialBaudCodeOfRate(rate) == 0)
            return fail(QStringLiteral("--baud must be 1200, 2400, 4800, 9600 or auto, not \"%1\"").arg(baud));
        // In the request 0 stands for auto, the rate still to be found.
        request_.baud = baud == QLatin1String("auto") ? 0 : rate;
    }
    if (parser_.isSet(QStringLiteral("timeout"))) {
        // From one millisecond to one minute. Without --timeout the request keeps the value it
        // started with.
        const std::optional<int> ms = wholeNumberOption(QStringLiteral("timeout"), 1, 60000);
        if (!ms)
            return false;
        request_.timeoutMs = *ms;
    }
    return true;
}

// Serves every command but station and records. For ports, read, scan and save the parameter
// options were refused before, so the loop finds nothing and the method succeeds.
bool CliCommandLine::readParameterOptions()
{
    ParameterChoice& c = request_.choice;
    QString refusal;
    auto value = [this](const char* name) { return parser_.value(QLatin1String(name)); };
    auto given = [this](const char* name) { return parser_.isSet(QLatin1String(name)); };
    for (const ModuleParameterRow& row : moduleParameterRows) {
        // Stores and tests in one step: an empty optional means that readOption() turned the text
        // down and left the reason in refusal. A value of 0 counts as given, since the optional is
        // tested and not the number.
        if (given(row.option) && !(c[row.parameter] = row.readOption(value(row.option), OptionUse::Written, &refusal)))
            return fail(refusal);
    }
    const std::optional<int>& type = c[ModuleParameter::Type];
    const std::optional<int>& length = c[ModuleParameter::Length];
    // Only a type and a length given together can be compared here. When one is missing, its value
    // comes from the module or the file, which are not read yet. A code of 0 means the type has no
    // such length.
    if (type && length && lengthCodeOf(quint8(*type), *length) == 0)
        return fail(QStringLiteral("--length %1 does not exist under --type %2 (%3)")
                        .arg(*length)
                        .arg(value(rowOf(ModuleParameter::Type).option), lengthsAllowed(quint8(*type))));
    // apply may go without any of them, because its parameters come from the file.
    if (request_.command == CliRequest::Command::Write && !c.any())
        return fail(QStringLiteral("write needs at least one of %1").arg(parameterOptionList()));
    return true;
}

// When the text is refused, fail() has already been called with the allowed range, so callers just
// return false. They test the optional, because 0 can be a good value, as it is for --address.
std::optional<int> CliCommandLine::wholeNumberOption(const QString& name, int minimum, int maximum)
{
    const QString text = parser_.value(name);
    const std::optional<int> value = wholeNumberIn(text, minimum, maximum);
    if (!value)
        fail(rangeRefusalText(name, minimum, maximum, text));
    return value;
}

// Has three ways through: --export-csv needs only the records and returns early, --bind allows
// just the ports and the bindings, and otherwise the setup of a full run is read.
bool CliCommandLine::readStationOptions()
{
    StationRequest& station = request_.station;
    // Stands before the export branch, which returns without reaching the general reading below
    // and would otherwise take the location unchecked.
    if (const std::optional<StationOptionRefusal> refused = checkRecordsLocation(parser_.value(QStringLiteral("records"))))
        return fail(refusalText(*refused, StationOptionNaming::CommandLine));
    if (parser_.isSet(QStringLiteral("export-csv"))) {
        station.setup.records = parser_.value(QStringLiteral("records"));
        station.exportCsv = parser_.value(QStringLiteral("export-csv"));
        if (station.exportCsv.isEmpty())
            return fail(QStringLiteral("--export-csv takes a file, not \"\""));
        // The port is added by hand because stationOptions leaves it out. --bind is in that list,
        // so it cannot be combined with an export.
        for (const QString& option : stationOptions + QStringList{QStringLiteral("port")}) {
            if (option != QLatin1String("export-csv") && option != QLatin1String("records") && parser_.isSet(option))
                return fail(QStringLiteral("--export-csv goes with --records only, not with --%1").arg(option));
        }
        return true;
    }
    station.bind = parser_.isSet(QStringLiteral("bind"));
    if (station.bind) {
        // The timeout and the trace are not in stationOptions and have to be added to be refused.
        // The port is missing from it as well, which is what lets --port through.
        for (const QString& option : stationOptions + QStringList{QStringLiteral("timeout"), QStringLiteral("trace")}) {
            if (option != QLatin1String("bind") && option != QLatin1String("bindings") && parser_.isSet(option))
                return fail(QStringLiteral("--bind goes with --port and --bindings only, not with --%1").arg(option));
        }
    }
    // The leading :: picks the free function; without it the name would mean this method, which
    // takes no arguments.
    const StationOptionsReading reading = ::readStationOptions(StationOptionTexts::fromCommandLine(parser_),
                                                               station.bind ? StationSetupUse::Bind : StationSetupUse::Run);
    if (reading.refusal) {
        // An address list or bindings file that cannot be used gets the exit code for files, so a
        // script can tell it from a mistake in the options.
        const bool fileProblem = reading.refusal->problem == StationOptionProblem::UnusableAddressList
            || reading.refusal->problem == StationOptionProblem::UnusableBindings;
        return fail(refusalText(*reading.refusal, StationOptionNaming::CommandLine),
                    fileProblem ? ExitCode::File : ExitCode::Usage);
    }
    // Replaces the whole setup, so the fields filled in below have to come after it or they would
    // be lost.
    station.setup = reading.setup;
    station.setup.acceptNewRecords = parser_.isSet(QStringLiteral("new-records"));
    station.setup.responseAllowanceMs = request_.timeoutMs;
    station.setup.trace = request_.trace;
    if (parser_.isSet(QStringLiteral("units"))) {
        const std::optional<int> units = wholeNumberOption(QStringLiteral("units"), 1, 1000000);
        if (!units)
            return false;
        station.units = *units;
    }
    return true;
}

// Fills the query from the filters given. The address, the address space and the two times are
// optionals that stay unset without their option.
bool CliCommandLine::readRecordsOptions()
{
    RecordsRequest& records = request_.records;
    records.location = parser_.value(QStringLiteral("records"));
    records.csv = parser_.value(QStringLiteral("csv"));
    // Without the option the text is empty too, so isSet() is needed to tell --csv "" from no
    // --csv at all.
    if (parser_.isSet(QStringLiteral("csv")) && records.csv.isEmpty())
        return fail(QStringLiteral("--csv takes a file, or - for standard output, not \"\""));
    records.query.station = parser_.value(QStringLiteral("station"));
    records.duplicates = parser_.isSet(QStringLiteral("duplicates"));
    if (parser_.isSet(QStringLiteral("address-space"))) {
        records.query.addressSpace = parser_.value(QStringLiteral("address-space"));
        if (!isValidAddressSpace(*records.query.addressSpace, nullptr))
            return fail(QStringLiteral("--address-space: only letters, digits, '.', '_' and '-', up to 64"));
    }
    if (parser_.isSet(QStringLiteral("address"))) {
        // Read here because readParameterOptions() does not run for records. The upper limit of
        // 65535 is the largest quint16, so the cast below loses nothing.
        const std::optional<int> address = wholeNumberOption(QStringLiteral("address"), 0, 65535);
        if (!address)
            return false;
        records.query.address = quint16(*address);
    }
    for (const char* name : {"from", "to"}) {
        if (!parser_.isSet(QLatin1String(name)))
            continue;
        // Only "to" asks for the end of a bare date; a text with a time means the same moment for
        // either bound.
        const std::optional<QDateTime> time = dateTimeOf(parser_.value(QLatin1String(name)), QLatin1String(name) == QLatin1String("to"));
        if (!time)
            return fail(QStringLiteral("--%1 must be an ISO date or time such as 2026-03-01 or 2026-03-01T08:00, not \"%2\"")
                            .arg(QLatin1String(name), parser_.value(QLatin1String(name))));
        (QLatin1String(name) == QLatin1String("from") ? records.query.from : records.query.to) = *time;
    }
    // Equal bounds are refused as well, since nothing lies between them. The same bare date twice
    // passes: 2026-03-01 for both runs from that midnight to the next.
    if (records.query.from && records.query.to && *records.query.to <= *records.query.from)
        return fail(QStringLiteral("--to must come after --from"));
    return readReportOptions();
}

// Checks the report's options after all filters are read. The language gets its value even without
// a report, so later code finds either en or zh.
bool CliCommandLine::readReportOptions()
{
    RecordsRequest& records = request_.records;
    records.report = parser_.value(QStringLiteral("report"));
    records.language = parser_.isSet(QStringLiteral("lang")) ? parser_.value(QStringLiteral("lang")) : QStringLiteral("en");
    if (records.language != QLatin1String("en") && records.language != QLatin1String("zh"))
        return fail(QStringLiteral("--lang must be en or zh, not \"%1\"").arg(records.language));
    // Asks isSet() and not whether the path is empty, so --report "" goes on to the path check
    // instead of passing for no report.
    if (!parser_.isSet(QStringLiteral("report"))) {
        // The default is already filled in above, so only isSet() can tell that --lang was given
        // without a report to apply it to.
        if (parser_.isSet(QStringLiteral("lang")))
            return fail(QStringLiteral("--lang goes with --report"));
        return true;
    }
    if (!isShiftReportPath(records.report))
        return fail(QStringLiteral("--report takes a file ending in .pdf or .html, not \"%1\"").arg(records.report));
    // The time, station and address filters stay allowed, since they select what the report
    // covers; --csv and --duplicates ask for a different output.
    for (const char* other : {"csv", "duplicates", "address-space"}) {
        if (parser_.isSet(QLatin1String(other)))
            return fail(QStringLiteral("--report does not go with --%1").arg(QLatin1String(other)));
    }
    return true;
}
