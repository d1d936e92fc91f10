/*
 * Defines the module's command-line options and turns them into two results: StateOverrides for
 * what the module holds and SimulatorOptions for how it behaves. addModuleOptions() must have been
 * called on the parser before it parses, and readModuleOptions() then picks the values out.
 * applyOverrides() is a separate step that lays the overrides over a state the caller already has.
 * Readers stop at the first bad value and leave its message in error.
 */
#include "module_sim/module_options.h"

#include "program/command_line_front.h"
#include "text/whole_number.h"
#include "wire/parameter_options.h"

#include <QRegularExpression>
#include <functional>

namespace {

// The parameters are driven by moduleParameterRows, the same table addModuleOptions() uses, so a
// new row is both offered and read without a change here.
bool readParameters(const QCommandLineParser& parser, StateOverrides& o, QString* error)
{
    auto given = [&parser](const char* name) { return parser.isSet(QLatin1String(name)); };
    auto value = [&parser](const char* name) { return parser.value(QLatin1String(name)); };
    for (const ModuleParameterRow& row : moduleParameterRows) {
        // The assignment inside the condition is meant: the value read is stored under its
        // parameter, and an empty result means that the text was refused.
        if (given(row.option) && !(o.parameters[row.parameter] = row.readOption(value(row.option), OptionUse::Held, error)))
            return false;
    }
    const struct {
        const char* name;
        int maximum;
        std::function<void(int)> store;
    } plainNumbers[] = {
        {"hardware", 255, [&o](int v) { o.hardwareNumber = quint8(v); }},
        {"software", 255, [&o](int v) { o.softwareVersion = quint8(v); }},
    };
    for (const auto& entry : plainNumbers) {
        if (!given(entry.name))
            continue;
        // The range is checked before the store, so the narrowing to quint8 cannot lose anything.
        const auto number = optionNumber(parser, QLatin1String(entry.name), 0, entry.maximum, error);
        if (!number)
            return false;
        entry.store(*number);
    }
    o.unconfigured = given("unconfigured");
    return true;
}

bool readLastByte(const QCommandLineParser& parser, LastReplyByte& last, QString* error)
{
    // The seed is read first and on its own, because the function returns early without
    // --last-byte. It is kept whichever kind is chosen.
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // toUInt reports failure for negative numbers, for other text and for anything above 32
        // bits, which gives the range named in the message.
        last.seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok) {
            *error = QStringLiteral("--seed must be a whole number from 0 to 4294967295");
            return false;
        }
    }
    if (!parser.isSet(QStringLiteral("last-byte")))
        return true;
    // Lower case lets FF and ff, or Sum and sum, mean the same; the refusal quotes the text as it
    // was typed.
    const QString value = parser.value(QStringLiteral("last-byte")).toLower();
    static const QRegularExpression twoHexDigits(QStringLiteral("^[0-9a-f]{2}$"));
    // The pattern alone is not enough: $ also matches before a closing line break, so the size is
    // compared as well below.
    const bool hex = twoHexDigits.match(value).hasMatch();
    if (value == QLatin1String("sum")) {
        last.kind = LastReplyByte::Kind::Sum;
    } else if (value == QLatin1String("random")) {
        last.kind = LastReplyByte::Kind::Random;
    } else if (hex && value.size() == 2) {
        last.kind = LastReplyByte::Kind::Fixed;
        last.fixed = quint8(value.toUInt(nullptr, 16));
    } else {
        *error = QStringLiteral("--last-byte must be sum, random or two hex digits such as 00 or 16, not \"%1\"")
                     .arg(parser.value(QStringLiteral("last-byte")));
        return false;
    }
    return true;
}

// The three switches are written in any case, so one that is absent becomes false. The numbers are
// stored only when given and otherwise keep what the caller passed in.
bool readBehaviour(const QCommandLineParser& parser, SimulatorOptions& s, QString* error)
{
    FaultOptions& f = s.faults;
    s.garbageOnWrongRate = parser.isSet(QStringLiteral("garbage-on-wrong-rate"));
    f.wrongEcho = parser.isSet(QStringLiteral("wrong-echo"));
    f.silent = parser.isSet(QStringLiteral("silent"));
    // The minimum sets the two sorts of number apart: times may be 0, while counts and byte
    // positions start at 1. All share the upper limit of 1000000.
    const struct {
        const char* name;
        int minimum;
        int* target;
    } numbers[] = {
        {"delay", 0, &s.responseDelayMs},      {"fragment", 1, &f.fragmentSize},
        {"fragment-gap", 0, &f.fragmentGapMs}, {"drop-every", 1, &f.dropEvery},
        {"corrupt-byte", 1, &f.corruptByte},   {"corrupt-read-byte", 1, &f.corruptReadByte},
        {"garbage-before", 1, &f.garbageBefore}, {"hang-up-after", 1, &f.hangUpAfter},
    };
    for (const auto& entry : numbers) {
        if (!parser.isSet(QLatin1String(entry.name)))
            continue;
        const auto number = optionNumber(parser, QLatin1String(entry.name), entry.minimum, 1000000, error);
        if (!number)
            return false;
        *entry.target = *number;
    }
    return readLastByte(parser, f.lastByte, error);
}

} // namespace

// True once at least one module parameter was given. The hardware number and software version do
// not count, so --hardware 3 alone does not make an unconfigured module a configured one.
bool StateOverrides::setsParameters() const
{
    return parameters.any();
}

bool applyOverrides(ModuleState& state, const StateOverrides& o, QString* error)
{
    if (!putChoice(state, o.parameters, error))
        return false;
    // A value that was not given falls back to the one the state already holds.
    state.hardwareNumber = o.hardwareNumber.value_or(state.hardwareNumber);
    state.softwareVersion = o.softwareVersion.value_or(state.softwareVersion);
    // --unconfigured wins over given parameters: with both, the parameters are put into the state
    // but configured ends up false. With neither, the flag stays as it was.
    if (o.unconfigured)
        state.configured = false;
    else if (o.setsParameters())
        state.configured = true;
    return true;
}

void addModuleOptions(QCommandLineParser& parser)
{
    for (const ModuleParameterRow& row : moduleParameterRows)
        parser.addOption({QString::fromLatin1(row.option), QString::fromLatin1(row.optionHelp),
                          QString::fromLatin1(row.optionValueName)});
    // These names are looked up again as plain strings in the readers above, so a renamed option
    // has to change in both places.
    parser.addOptions({
        {"hardware", "Hardware number, 0 to 255.", "N"},
        {"software", "Software version, 0 to 255.", "N"},
        {"unconfigured", "Act as a module that was never configured (its reply is all FF but the last three bytes)."},
        {"delay", "Response delay before the first byte of an answer, default 20.", "MS"},
        {"garbage-on-wrong-rate", "Answer a frame sent at another baud rate with 3 garbage bytes instead of ignoring it."},
        {"fragment", "Send every reply in pieces of N bytes.", "N"},
        {"fragment-gap", "Pause between the pieces of --fragment, default 50.", "MS"},
        {"drop-every", "Leave out every K-th reply (a write is still taken over).", "K"},
        {"corrupt-byte", "Invert byte INDEX (counted from 1) of every reply.", "INDEX"},
        {"corrupt-read-byte", "Invert byte INDEX (counted from 1) of every read reply; echoes stay whole.", "INDEX"},
        {"last-byte", "What the last byte of a read reply holds: sum (of the others, the default), random, "
                      "or two hex digits such as 00 or 16.", "WHAT"},
        {"seed", "Seed of --last-byte random, default 1.", "N"},
        {"wrong-echo", "Echo write requests with the address changed by one (checksum to match); the parameters sent are taken over."},
        {"garbage-before", "Send N garbage bytes before every reply.", "N"},
        {"silent", "Answer nothing and take nothing over."},
        {"hang-up-after", "Drop the line and end once N requests have been answered.", "N"},
    });
}

bool readModuleOptions(const QCommandLineParser& parser, StateOverrides& overrides, SimulatorOptions& options,
                       QString* error)
{
    // Parameters come first, and a failure there leaves the behaviour unread. After false both
    // results may be partly filled and should be dropped.
    return readParameters(parser, overrides, error) && readBehaviour(parser, options, error);
}

// Reads one whole number with both limits included. Callers check isSet first, since an option
// that was not given would be judged by its empty or default text.
std::optional<int> optionNumber(const QCommandLineParser& parser, const QString& option, int minimum, int maximum,
                                QString* error)
{
    const QString text = parser.value(option);
    // An empty result means refused, and 0 is a proper value, so callers test the optional itself
    // and not the number in it.
    const std::optional<int> value = wholeNumberIn(text, minimum, maximum);
    if (!value)
        *error = rangeRefusalText(option, minimum, maximum, text);
    return value;
}
