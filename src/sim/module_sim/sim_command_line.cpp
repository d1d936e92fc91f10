#include "module_sim/sim_command_line.h"

#include "protocol/parameter_options.h"

#include <functional>

namespace {

const char help[] =
    "Plays a power-line carrier module on a serial line, so that carrier-config\n"
    "can be tried and tested without hardware. Without --device it creates a\n"
    "pseudo-terminal and prints its device path on standard output; open that\n"
    "path as the serial port.\n"
    "\n"
    "The module answers read requests with its parameters and echoes write\n"
    "requests, taking their parameters over once the echo has gone out. It hears\n"
    "only frames sent at its own serial baud rate: on a pseudo-terminal, the rate\n"
    "the program has set on the line. Frames with a bad checksum get no answer.\n"
    "Every byte takes the time of 10 bits at the module's serial baud rate.\n"
    "\n"
    "With --state the module keeps its parameters in FILE across runs; parameter\n"
    "options override the file and are written to it. Any parameter option makes\n"
    "the module configured unless --unconfigured is given as well. Defaults: fixed\n"
    "frame length, 32 bytes, line 300 Bps, serial 1200 Bps, 113.2 kHz, address 1,\n"
    "hardware 18, software 10.\n"
    "\n"
    "Every frame in and out is logged on standard error. SIGINT or SIGTERM ends\n"
    "the simulator and removes the link.";

} // namespace

bool StateOverrides::setsParameters() const
{
    return typeCode || lengthBytes || lineBaudCode || serialBaudCode || frequencyCode || address;
}

bool applyOverrides(ModuleState& state, const StateOverrides& o, QString* error)
{
    if (o.typeCode)
        state.typeCode = *o.typeCode;
    if (o.lengthBytes) {
        const int code = lengthCodeOf(state.typeCode, *o.lengthBytes);
        if (code == 0) {
            *error = QStringLiteral("--length %1 does not exist under --type %2 (%3)")
                         .arg(*o.lengthBytes)
                         .arg(state.typeCode == 1 ? QStringLiteral("byte") : QStringLiteral("frame"),
                              lengthsAllowed(state.typeCode));
            return false;
        }
        state.lengthCode = quint8(code);
    }
    state.lineBaudCode = o.lineBaudCode.value_or(state.lineBaudCode);
    state.serialBaudCode = o.serialBaudCode.value_or(state.serialBaudCode);
    state.frequencyCode = o.frequencyCode.value_or(state.frequencyCode);
    state.address = o.address.value_or(state.address);
    state.hardwareNumber = o.hardwareNumber.value_or(state.hardwareNumber);
    state.softwareVersion = o.softwareVersion.value_or(state.softwareVersion);
    if (o.unconfigured)
        state.configured = false;
    else if (o.setsParameters())
        state.configured = true;
    return true;
}

SimulatorCommandLine::SimulatorCommandLine()
{
    parser_.setApplicationDescription(QString::fromLatin1(help));
    parser_.addHelpOption();
    parser_.addVersionOption();
    parser_.addOptions({
        {"device", "Attach to the serial device PATH instead of creating a pseudo-terminal.", "PATH"},
        {"link", "Keep a symbolic link PATH to the pseudo-terminal while running (replaces an old link, never a file).", "PATH"},
        {"state", "Keep the module's state in FILE between runs.", "FILE"},
    });
    for (const ParameterOptionHelp& option : parameterOptionHelp) {
        const bool address = QLatin1String(option.name) == QLatin1String("address");
        parser_.addOption({QString::fromLatin1(option.name),
                           address ? QStringLiteral("Module address, 0 to 65535.") : QString::fromLatin1(option.description),
                           QString::fromLatin1(option.valueName)});
    }
    parser_.addOptions({
        {"hardware", "Hardware number, 0 to 255.", "N"},
        {"software", "Software version, 0 to 255.", "N"},
        {"unconfigured", "Act as a module that was never configured (its reply is all FF but the last three bytes)."},
        {"delay", "Response delay before the first byte of an answer, default 20.", "MS"},
        {"garbage-on-wrong-rate", "Answer a frame sent at another baud rate with 3 garbage bytes instead of ignoring it."},
        {"fragment", "Send every reply in pieces of N bytes.", "N"},
        {"fragment-gap", "Pause between the pieces of --fragment, default 50.", "MS"},
        {"drop-every", "Leave out every K-th reply (a write is still taken over).", "K"},
        {"corrupt-byte", "Invert byte INDEX (counted from 1) of every reply.", "INDEX"},
        {"wrong-echo", "Echo write requests with the address changed by one (checksum to match); the parameters sent are taken over."},
        {"garbage-before", "Send N garbage bytes before every reply.", "N"},
        {"silent", "Answer nothing and take nothing over."},
        {"hang-up-after", "Drop the line and end once N requests have been answered.", "N"},
        {"quiet", "Log nothing on standard error."},
    });
}

SimulatorCommandLine::Outcome SimulatorCommandLine::parse(const QStringList& arguments)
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
        error_ = QStringLiteral("unexpected argument: %1").arg(parser_.positionalArguments().first());
        return Outcome::Error;
    }
    setup_.devicePath = parser_.value(QStringLiteral("device"));
    setup_.linkPath = parser_.value(QStringLiteral("link"));
    if (!setup_.devicePath.isEmpty() && !setup_.linkPath.isEmpty()) {
        error_ = QStringLiteral("--link goes with a pseudo-terminal, not with --device");
        return Outcome::Error;
    }
    setup_.options.statePath = parser_.value(QStringLiteral("state"));
    setup_.quiet = parser_.isSet(QStringLiteral("quiet"));
    return readParameters() && readBehaviour() ? Outcome::Run : Outcome::Error;
}

bool SimulatorCommandLine::readParameters()
{
    StateOverrides& o = setup_.overrides;
    auto given = [this](const char* name) { return parser_.isSet(QLatin1String(name)); };
    auto value = [this](const char* name) { return parser_.value(QLatin1String(name)); };
    if (given("type") && !(o.typeCode = transferTypeCodeOf(value("type"), &error_)))
        return false;
    if (given("length") && !(o.lengthBytes = lengthBytesOf(value("length"), &error_)))
        return false;
    if (given("line-baud") && !(o.lineBaudCode = lineBaudCodeOf(value("line-baud"), &error_)))
        return false;
    if (given("serial-baud") && !(o.serialBaudCode = serialBaudCodeOf(value("serial-baud"), &error_)))
        return false;
    if (given("frequency") && !(o.frequencyCode = frequencyCodeOf(value("frequency"), &error_)))
        return false;
    const struct {
        const char* name;
        int maximum;
        std::function<void(int)> store;
    } plainNumbers[] = {
        {"address", 65535, [&o](int v) { o.address = quint16(v); }},
        {"hardware", 255, [&o](int v) { o.hardwareNumber = quint8(v); }},
        {"software", 255, [&o](int v) { o.softwareVersion = quint8(v); }},
    };
    for (const auto& entry : plainNumbers) {
        if (!parser_.isSet(QLatin1String(entry.name)))
            continue;
        const auto value = number(QLatin1String(entry.name), 0, entry.maximum);
        if (!value)
            return false;
        entry.store(*value);
    }
    o.unconfigured = parser_.isSet(QStringLiteral("unconfigured"));
    return true;
}

bool SimulatorCommandLine::readBehaviour()
{
    SimulatorOptions& s = setup_.options;
    FaultOptions& f = s.faults;
    s.garbageOnWrongRate = parser_.isSet(QStringLiteral("garbage-on-wrong-rate"));
    f.wrongEcho = parser_.isSet(QStringLiteral("wrong-echo"));
    f.silent = parser_.isSet(QStringLiteral("silent"));
    const struct {
        const char* name;
        int minimum;
        int* target;
    } numbers[] = {
        {"delay", 0, &s.responseDelayMs},      {"fragment", 1, &f.fragmentSize},
        {"fragment-gap", 0, &f.fragmentGapMs}, {"drop-every", 1, &f.dropEvery},
        {"corrupt-byte", 1, &f.corruptByte},   {"garbage-before", 1, &f.garbageBefore},
        {"hang-up-after", 1, &f.hangUpAfter},
    };
    for (const auto& entry : numbers) {
        if (!parser_.isSet(QLatin1String(entry.name)))
            continue;
        const auto value = number(QLatin1String(entry.name), entry.minimum, 1000000);
        if (!value)
            return false;
        *entry.target = *value;
    }
    return true;
}

std::optional<int> SimulatorCommandLine::number(const QString& option, int minimum, int maximum)
{
    bool ok = false;
    const int value = parser_.value(option).toInt(&ok);
    if (ok && value >= minimum && value <= maximum)
        return value;
    error_ = QStringLiteral("--%1 must be a whole number from %2 to %3").arg(option).arg(minimum).arg(maximum);
    return std::nullopt;
}
