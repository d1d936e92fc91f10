#include "station_command_line.h"

namespace {

const char description[] =
    "Production station for power-line carrier modules: one lane per port, each\n"
    "waiting for a module, writing the module file's parameters with the next\n"
    "address, reading them back and recording the unit as PASS or FAIL.\n"
    "\n"
    "The options fill the window's setup; the run starts with its Start button.\n"
    "Records: by default the station PC's SQLite database\n"
    "/var/lib/carrier-config/station-records.sqlite (on Windows in ProgramData;\n"
    "CARRIER_STATION_RECORDS names another); --records takes another file or\n"
    "postgresql://user@host:port/dbname (the password only from PGPASSWORD or\n"
    "~/.pgpass, on Windows %APPDATA%\\postgresql\\pgpass.conf; never on the\n"
    "command line). Every address is used once per\n"
    "records store; a new or empty store is named and must be confirmed.";

} // namespace

void StationCommandLine::describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QString::fromLatin1(description));
    addHelpAndVersion(parser);
    parser.addOptions({
        {"lang", "Language of the window: zh (Simplified Chinese) or en. Default: English on an English system, else Chinese.", "zh|en"},
        {"file", "The module configuration file written into every unit.", "FILE"},
        {"port", "A lane's port: COM1 to COM4, on Windows any COM port, or a device path; repeat for more lanes.", "PORT"},
        {"start", "Addresses from START on (default 1).", "START"},
        {"step", "Step between addresses (default 1).", "STEP"},
        {"address-list", "Addresses taken in order from a CSV file instead of START and STEP.", "CSV"},
        {"typed", "Each unit's address typed or scanned into its lane's field (a barcode scanner ends with Enter)."},
        {"hardware", "Hardware numbers the file may be applied to, e.g. 18,19 (default: any).", "LIST"},
        {"software", "Software versions the file may be applied to (default: any).", "LIST"},
        {"records", "Where the records go: an SQLite file or postgresql://user@host:port/dbname.", "LOCATION"},
        {"address-space", "A named address space of the records: a separate range of its own (default: the store's).", "NAME"},
        {"station-name", "The station's name in the records (default: the host name).", "NAME"},
        {"poll", "How often a waiting lane asks for a module, 1 to 60000 ms (default 300).", "MS"},
    });
}

StationCommandLine::StationCommandLine()
{
    describe(parser_);
}

CommandLineOutcome StationCommandLine::parse(const QStringList& arguments)
{
    const CommandLineOutcome outcome = parseCommandLine(parser_, arguments, &error_);
    if (outcome != CommandLineOutcome::Run)
        return outcome;
    if (parser_.isSet(QStringLiteral("lang"))) {
        language_ = parser_.value(QStringLiteral("lang"));
        if (language_ != QLatin1String("zh") && language_ != QLatin1String("en")) {
            error_ = QStringLiteral("--lang must be zh or en, not \"%1\"").arg(language_);
            return CommandLineOutcome::Error;
        }
    }
    setupOptions_ = StationOptionTexts::fromCommandLine(parser_);
    return CommandLineOutcome::Run;
}
