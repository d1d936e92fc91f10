/*
 * Holds the station's command line options as one table and builds Qt parser options from it. A
 * row joins an option's enum value to its name, value placeholder and help text. Building an
 * option first looks up its row, then adapts the help to the given context, so wording is changed
 * in the table alone.
 */
#include "station/station_command_options.h"

// The array size must follow the number of rows: too many do not compile, while too few leave
// zeroed entries with null names. A null value name marks a switch that takes no value, as typed
// does. Texts are read as Latin-1, so keep them within that set. Defaults named in the help are
// prose and are not handed to the parser.
const std::array<StationCommandOption, 15> stationCommandOptions{{
    {StationOption::File, "file", "FILE", "The module configuration file written into every unit (its address is replaced)."},
    {StationOption::Port, "port", "PORT",
     "A lane's port: COM1 to COM4, on Windows any COM port, or a device path; once per lane."},
    {StationOption::Start, "start", "N", "The first address of the sequence, 1 to 65535 (default 1)."},
    {StationOption::Step, "step", "N", "The step of the sequence, 1 to 65535 (default 1)."},
    {StationOption::AddressList, "address-list", "CSV",
     "The addresses in the order of a CSV file (first column) instead of the sequence."},
    {StationOption::Typed, "typed", nullptr,
     "An address typed or scanned for each unit (a barcode scanner ends with Enter): in the window into its "
     "lane's field; carrier-cli reads them one per line on standard input (\"ADDRESS\" for the next lane that "
     "needs one, or \"LANE:ADDRESS\")."},
    {StationOption::Hardware, "hardware", "LIST",
     "The hardware numbers the file may be written into, comma separated, e.g. 18,19 (default any)."},
    {StationOption::Software, "software", "LIST",
     "The software versions the file may be written into, comma separated (default any)."},
    {StationOption::Records, "records", "LOCATION",
     "The records: an SQLite file, or postgresql://user@host:port/dbname (the password from PGPASSWORD or "
     "~/.pgpass, on Windows %APPDATA%\\postgresql\\pgpass.conf; never on the command line). Default the "
     "station PC's /var/lib/carrier-config/station-records.sqlite (on Windows in ProgramData; "
     "CARRIER_STATION_RECORDS names another)."},
    {StationOption::AddressSpace, "address-space", "NAME",
     "Take addresses from this named address space of the records instead of the store's own (a separate "
     "range, chosen on purpose)."},
    {StationOption::StationName, "station-name", "NAME", "The station's name in the records (default the host name)."},
    {StationOption::Poll, "poll", "MS", "How often a waiting lane asks for a module, 1 to 60000 ms (default 300)."},
    {StationOption::ResponseTime, "timeout", "MS",
     "How long the module may take to begin its answer, beyond the time the frames take on the line; 1 to "
     "60000 ms, default 250."},
    {StationOption::Bindings, "bindings", "FILE",
     "The file of the adapter each lane's port is bound to (written by carrier-cli station --bind): a bound lane "
     "pauses, writing nothing, while its port is another adapter or the same at another position (adapter-changed). "
     "Ports it does not name, and every port without it, are unbound."},
    {StationOption::Lease, "lease", "N",
     "With postgresql:// records: how many addresses the station leases from the server at a time, 1 to 65535. "
     "Above 1 the lanes take addresses from the station's lease and record into its own journal beside the "
     "station PC's records, and go on while the server is away; the journal is forwarded when it is back. "
     "Default 1: every unit takes its address from the server."},
}};

// The reference points into the static table and stays valid while the program runs.
const StationCommandOption& stationCommandOption(StationOption option)
{
    for (const StationCommandOption& entry : stationCommandOptions) {
        if (entry.option == option)
            return entry;
    }
    // Reaching this is undefined behaviour, so a new enum value needs its row before anyone asks
    // for it.
    Q_UNREACHABLE();
}

QCommandLineOption stationCommandLineOption(StationOption option, const QString& context)
{
    const StationCommandOption& entry = stationCommandOption(option);
    QString help = QString::fromLatin1(entry.help);
    // The context becomes the start of the sentence, so the first help letter is lowered:
    // "Station: " and "The step" become "Station: the step". This needs a help text that is not
    // empty, and the context must bring its own trailing space.
    if (!context.isEmpty())
        help = context + help.at(0).toLower() + help.mid(1);
    // Qt treats an option without a value name as a plain flag; giving it one would make the
    // parser expect a value after it.
    if (!entry.valueName)
        return QCommandLineOption(QString::fromLatin1(entry.name), help);
    return QCommandLineOption(QString::fromLatin1(entry.name), help, QString::fromLatin1(entry.valueName));
}
