/*
 * Turns the texts an operator typed into a StationSetup, or into the first reason not to use them.
 * fromCommandLine gathers the texts, readStationOptions converts them one group at a time, and
 * checkStationSetup then judges the finished values. Once a refusal is set the later conversions
 * are skipped, so their order decides which problem is reported. Ranges are tested both on the
 * texts and on the setup, because a setup can also reach checkStationSetup without having been
 * typed.
 */
#include "station/station_options.h"

#include "serial/port_map.h"
#include "station/station_bindings.h"
#include "station/station_command_options.h"
#include "text/printable_text.h"
#include "text/whole_number.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr int highestAddress = 65535;
constexpr int longestWaitMs = 60000;

// An option may be repeated and each text may name several ports: "COM1, COM2" and "COM3" come out
// as COM1, COM2, COM3. Empty parts are dropped, so a trailing comma is ignored, and a name
// containing a blank is split in two.
QStringList portsOf(const QStringList& texts)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QStringList ports;
    for (const QString& text : texts)
        ports += text.split(separators, Qt::SkipEmptyParts);
    return ports;
}

std::optional<StationOptionRefusal> readAddressPolicy(const StationOptionTexts& texts, AddressPolicy& policy)
{
    const bool sequence = texts.start || texts.step;
    const bool list = bool(texts.addressList);
    // Start and step belong to one policy and count once: start with step adds up to 1 and passes,
    // start with typed adds up to 2. The refusal names Start whichever options clash.
    if (int(sequence) + int(list) + int(texts.typed) > 1)
        return refusalOf(StationOption::Start, StationOptionProblem::PoliciesTogether);
    if (texts.typed) {
        policy.kind = AddressPolicy::Kind::PerUnit;
        return std::nullopt;
    }
    if (list) {
        policy.kind = AddressPolicy::Kind::List;
        policy.listPath = texts.addressList->trimmed();
        if (policy.listPath.isEmpty())
            return refusalOf(StationOption::AddressList, StationOptionProblem::Missing);
        // Built before the file is read so that readAddressList has the refusal's detail to write
        // its reason into; it is returned only when the list comes back empty.
        StationOptionRefusal unusable =
            refusalOf(StationOption::AddressList, StationOptionProblem::UnusableAddressList, policy.listPath);
        policy.list = readAddressList(policy.listPath, &unusable.detail);
        if (policy.list.isEmpty())
            return unusable;
        return std::nullopt;
    }
    // Also reached when no address option was given; whatever is not typed keeps the value
    // AddressPolicy starts with.
    policy.kind = AddressPolicy::Kind::Sequence;
    if (texts.start) {
        const std::optional<int> start = wholeNumberIn(*texts.start, 1, highestAddress);
        if (!start)
            return outOfRangeRefusal(StationOption::Start, *texts.start, 1, highestAddress);
        policy.start = quint16(*start);
    }
    if (texts.step) {
        const std::optional<int> step = wholeNumberIn(*texts.step, 1, highestAddress);
        if (!step)
            return outOfRangeRefusal(StationOption::Step, *texts.step, 1, highestAddress);
        policy.step = *step;
    }
    return std::nullopt;
}

// numbers is written only on success; a refused text leaves the caller's list as it was.
std::optional<StationOptionRefusal> readAllowedNumbers(StationOption option, const QString& text, QList<quint8>& numbers)
{
    StationOptionRefusal refused = refusalOf(option, StationOptionProblem::NotNumberList, text);
    const std::optional<QList<quint8>> read = parseNumberList(text, &refused.detail);
    if (!read)
        return refused;
    numbers = *read;
    return std::nullopt;
}

std::optional<StationOptionRefusal> checkPorts(QStringList& ports, StationSetupUse use)
{
    // Binding needs ports as much as a run does; only the window may start without.
    if (ports.isEmpty() && use != StationSetupUse::FillWindow)
        return refusalOf(StationOption::Port, StationOptionProblem::Missing);
    QSet<QString> seen;
    // By reference: the name portNameOf returns replaces the typed one in the caller's setup, and
    // the tests below and the duplicate search work on that form.
    for (QString& port : ports) {
        port = portNameOf(port);
        // Anything starting with COM, in capitals or not, has to be a proper COM name; other names
        // pass as device paths without a look at whether the device exists.
        if (port.trimmed().isEmpty() || (port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) && !isComPortName(port)))
            return refusalOf(StationOption::Port, StationOptionProblem::NotAPort, port);
        if (hasControlCharacters(port))
            return refusalOf(StationOption::Port, StationOptionProblem::ControlCharacters, port);
        if (seen.contains(port))
            return refusalOf(StationOption::Port, StationOptionProblem::PortTwice, port);
        seen.insert(port);
    }
    return std::nullopt;
}

std::optional<StationOptionRefusal> checkAddressPolicy(const AddressPolicy& policy, StationSetupUse use)
{
    // Modules take addresses 1 to 65535: a sequence from 0 would hand out 0.
    if (policy.kind == AddressPolicy::Kind::Sequence && policy.start < 1)
        return outOfRangeRefusal(StationOption::Start, QString::number(policy.start), 1, highestAddress);
    if (policy.kind == AddressPolicy::Kind::Sequence && (policy.step < 1 || policy.step > highestAddress))
        return outOfRangeRefusal(StationOption::Step, QString::number(policy.step), 1, highestAddress);
    if (policy.kind == AddressPolicy::Kind::List && policy.list.isEmpty() && use == StationSetupUse::Run)
        return refusalOf(StationOption::AddressList, StationOptionProblem::Missing, policy.listPath);
    return std::nullopt;
}

} // namespace

StationOptionTexts StationOptionTexts::fromCommandLine(const QCommandLineParser& parser)
{
    auto nameOf = [](StationOption option) { return QLatin1String(stationCommandOption(option).name); };
    auto value = [&](StationOption option) { return parser.value(nameOf(option)); };
    // An option left out stays empty as an optional, while one given with an empty value arrives
    // as an empty text. The readers need the difference: the first keeps the default, the second
    // goes through the checks.
    auto given = [&](StationOption option) {
        return parser.isSet(nameOf(option)) ? std::optional<QString>(value(option)) : std::nullopt;
    };
    StationOptionTexts texts;
    texts.file = value(StationOption::File);
    texts.ports = parser.values(nameOf(StationOption::Port));
    texts.start = given(StationOption::Start);
    texts.step = given(StationOption::Step);
    texts.addressList = given(StationOption::AddressList);
    texts.typed = parser.isSet(nameOf(StationOption::Typed));
    texts.hardware = value(StationOption::Hardware);
    texts.software = value(StationOption::Software);
    texts.records = value(StationOption::Records);
    texts.addressSpace = value(StationOption::AddressSpace);
    texts.stationName = value(StationOption::StationName);
    texts.poll = given(StationOption::Poll);
    texts.bindings = value(StationOption::Bindings);
    texts.lease = given(StationOption::Lease);
    return texts;
}

StationOptionsReading readStationOptions(const StationOptionTexts& texts, StationSetupUse use)
{
    StationOptionsReading reading;
    StationSetup& setup = reading.setup;
    setup.moduleFilePath = texts.file;
    setup.ports = portsOf(texts.ports);
    setup.records = texts.records;
    setup.addressSpace = texts.addressSpace;
    setup.stationName = texts.stationName;
    reading.refusal = readAddressPolicy(texts, setup.addresses);
    if (!reading.refusal)
        reading.refusal = readAllowedNumbers(StationOption::Hardware, texts.hardware, setup.allowedHardware);
    if (!reading.refusal)
        reading.refusal = readAllowedNumbers(StationOption::Software, texts.software, setup.allowedSoftware);
    if (!reading.refusal && texts.poll) {
        const std::optional<int> poll = wholeNumberIn(*texts.poll, 1, longestWaitMs);
        if (poll)
            setup.pollIntervalMs = *poll;
        else
            reading.refusal = outOfRangeRefusal(StationOption::Poll, *texts.poll, 1, longestWaitMs);
    }
    setup.bindingsFile = texts.bindings.trimmed();
    // Binding writes the file; a name with a control character is refused below, unread.
    if (!reading.refusal && !setup.bindingsFile.isEmpty() && use != StationSetupUse::Bind
        && !hasControlCharacters(setup.bindingsFile)) {
        StationOptionRefusal unusable =
            refusalOf(StationOption::Bindings, StationOptionProblem::UnusableBindings, setup.bindingsFile);
        // No value means the read failed and becomes the refusal; a list without entries is still
        // a result and is taken.
        if (const std::optional<QList<PortAdapter>> bindings = readBindingsFile(setup.bindingsFile, &unusable.detail))
            setup.bindings = *bindings;
        else
            reading.refusal = unusable;
    }
    if (!reading.refusal && texts.lease) {
        const std::optional<int> lease = wholeNumberIn(*texts.lease, 1, highestAddress);
        if (lease)
            setup.leaseSize = *lease;
        else
            reading.refusal = outOfRangeRefusal(StationOption::Lease, *texts.lease, 1, highestAddress);
    }
    // Runs last because it needs the finished values. It may rewrite the port names; after an
    // earlier refusal they stay as typed.
    if (!reading.refusal)
        reading.refusal = checkStationSetup(setup, use);
    return reading;
}

// Returns at the first failing check. setup is not const because checkPorts rewrites the port
// names in it, so a caller goes on with the changed setup.
std::optional<StationOptionRefusal> checkStationSetup(StationSetup& setup, StationSetupUse use)
{
    if (setup.moduleFilePath.trimmed().isEmpty() && use == StationSetupUse::Run)
        return refusalOf(StationOption::File, StationOptionProblem::Missing);
    // Only the last part of the path is tested, not its folders; an empty path, allowed outside a
    // run, passes.
    if (hasControlCharacters(QFileInfo(setup.moduleFilePath).fileName()))
        return refusalOf(StationOption::File, StationOptionProblem::ControlCharacters, setup.moduleFilePath);
    if (auto refused = checkPorts(setup.ports, use))
        return refused;
    if (auto refused = checkAddressPolicy(setup.addresses, use))
        return refused;
    if (auto refused = checkRecordsLocation(setup.records))
        return refused;
    if (!isValidAddressSpace(setup.addressSpace, nullptr))
        return refusalOf(StationOption::AddressSpace, StationOptionProblem::NotAnAddressSpace, setup.addressSpace);
    if (hasControlCharacters(setup.stationName))
        return refusalOf(StationOption::StationName, StationOptionProblem::ControlCharacters, setup.stationName);
    if (setup.bindingsFile.isEmpty() && use == StationSetupUse::Bind)
        return refusalOf(StationOption::Bindings, StationOptionProblem::Missing);
    // readStationOptions leaves such a file unread and sets no refusal itself, so this test is the
    // one that reports it.
    if (hasControlCharacters(setup.bindingsFile))
        return refusalOf(StationOption::Bindings, StationOptionProblem::ControlCharacters, setup.bindingsFile);
    if (setup.pollIntervalMs < 1 || setup.pollIntervalMs > longestWaitMs)
        return outOfRangeRefusal(StationOption::Poll, QString::number(setup.pollIntervalMs), 1, longestWaitMs);
    // No typed text sets this value: readStationOptions leaves the setup's default, 250, which
    // passes.
    if (setup.responseAllowanceMs < 1 || setup.responseAllowanceMs > longestWaitMs)
        return outOfRangeRefusal(StationOption::ResponseTime, QString::number(setup.responseAllowanceMs), 1, longestWaitMs);
    if (setup.leaseSize < 1 || setup.leaseSize > highestAddress)
        return outOfRangeRefusal(StationOption::Lease, QString::number(setup.leaseSize), 1, highestAddress);
    return std::nullopt;
}

// Any location written as a URL, not only postgresql://: a mistyped scheme
// is still no place for a password.
std::optional<StationOptionRefusal> checkRecordsLocation(const QString& location)
{
    if (!location.contains(QLatin1String("://")))
        return std::nullopt;
    const QUrl url(location);
    // Two places are searched: the part before the host, as in user:secret@host, and a password
    // item in the query, which counts even when its value is empty.
    if (url.password().isEmpty() && !QUrlQuery(url).hasQueryItem(QStringLiteral("password")))
        return std::nullopt;
    // The refusal is given no text, so the location and the password in it are not passed on to a
    // message.
    return refusalOf(StationOption::Records, StationOptionProblem::PasswordInRecords);
}
