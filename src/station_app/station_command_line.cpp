#include "station_command_line.h"


#include <QRegularExpression>
#include <QUrl>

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
    "~/.pgpass, never on the command line). Every address is used once per\n"
    "records store; a new or empty store is named and must be confirmed.";

std::optional<int> numberIn(const QString& text, int lowest, int highest)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

} // namespace

StationCommandLine::StationCommandLine()
{
    parser_.setApplicationDescription(QString::fromLatin1(description));
    parser_.addHelpOption();
    parser_.addVersionOption();
    parser_.addOptions({
        {"lang", "Language of the window: zh (Simplified Chinese) or en. Default: English on an English system, else Chinese.", "zh|en"},
        {"file", "The module configuration file written into every unit.", "FILE"},
        {"port", "A lane's port: COM1 to COM4 or a device path; repeat for more lanes.", "PORT"},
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

bool StationCommandLine::fail(const QString& text)
{
    error_ = text;
    return false;
}

StationCommandLine::Outcome StationCommandLine::parse(const QStringList& arguments)
{
    if (!parser_.parse(arguments)) {
        error_ = parser_.errorText();
        return Outcome::Error;
    }
    if (parser_.isSet(QStringLiteral("help")))
        return Outcome::ShowHelp;
    if (parser_.isSet(QStringLiteral("version")))
        return Outcome::ShowVersion;
    if (!parser_.positionalArguments().isEmpty()) {
        error_ = QStringLiteral("unexpected argument \"%1\"").arg(parser_.positionalArguments().first());
        return Outcome::Error;
    }
    if (parser_.isSet(QStringLiteral("lang"))) {
        language_ = parser_.value(QStringLiteral("lang"));
        if (language_ != QLatin1String("zh") && language_ != QLatin1String("en")) {
            error_ = QStringLiteral("--lang must be zh or en, not \"%1\"").arg(language_);
            return Outcome::Error;
        }
    }
    setup_.moduleFilePath = parser_.value(QStringLiteral("file"));
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (const QString& value : parser_.values(QStringLiteral("port")))
        setup_.ports += value.split(separators, Qt::SkipEmptyParts);
    setup_.stationName = parser_.value(QStringLiteral("station-name"));
    if (parser_.isSet(QStringLiteral("poll"))) {
        const auto poll = numberIn(parser_.value(QStringLiteral("poll")), 1, 60000);
        if (!poll) {
            error_ = QStringLiteral("--poll must be from 1 to 60000 ms");
            return Outcome::Error;
        }
        setup_.pollIntervalMs = *poll;
    }
    return readAddressPolicy() && readAllowedLists() && readRecords() ? Outcome::Run : Outcome::Error;
}

bool StationCommandLine::readAddressPolicy()
{
    AddressPolicy& policy = setup_.addresses;
    const bool list = parser_.isSet(QStringLiteral("address-list"));
    const bool typed = parser_.isSet(QStringLiteral("typed"));
    const bool sequence = parser_.isSet(QStringLiteral("start")) || parser_.isSet(QStringLiteral("step"));
    if (int(list) + int(typed) + int(sequence) > 1)
        return fail(QStringLiteral("choose one address policy: --start/--step, --address-list or --typed"));
    if (list) {
        policy.kind = AddressPolicy::Kind::List;
        policy.listPath = parser_.value(QStringLiteral("address-list"));
    } else if (typed) {
        policy.kind = AddressPolicy::Kind::PerUnit;
    }
    if (parser_.isSet(QStringLiteral("start"))) {
        const auto start = numberIn(parser_.value(QStringLiteral("start")), 1, 65535);
        if (!start)
            return fail(QStringLiteral("--start must be an address from 1 to 65535"));
        policy.start = quint16(*start);
    }
    if (parser_.isSet(QStringLiteral("step"))) {
        const auto step = numberIn(parser_.value(QStringLiteral("step")), 1, 65535);
        if (!step)
            return fail(QStringLiteral("--step must be from 1 to 65535"));
        policy.step = *step;
    }
    return true;
}

bool StationCommandLine::readAllowedLists()
{
    for (const char* name : {"hardware", "software"}) {
        QString problem;
        const std::optional<QList<quint8>> numbers = parseNumberList(parser_.value(QLatin1String(name)), &problem);
        if (!numbers)
            return fail(QStringLiteral("--%1: %2").arg(QLatin1String(name), problem));
        (QLatin1String(name) == QLatin1String("hardware") ? setup_.allowedHardware : setup_.allowedSoftware) = *numbers;
    }
    return true;
}

// A password on a command line shows in every process listing and shell
// history: refused, with where it belongs.
bool StationCommandLine::readRecords()
{
    setup_.records = parser_.value(QStringLiteral("records"));
    if (setup_.records.contains(QLatin1String("://")) && !QUrl(setup_.records).password().isEmpty())
        return fail(QStringLiteral("--records must not hold a password: put it in PGPASSWORD or ~/.pgpass"));
    setup_.addressSpace = parser_.value(QStringLiteral("address-space"));
    if (!isValidAddressSpace(setup_.addressSpace, nullptr))
        return fail(QStringLiteral("--address-space: only letters, digits, '.', '_' and '-', up to 64"));
    return true;
}
