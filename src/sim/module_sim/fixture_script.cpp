/*
 * Turns the text of a script into a list of units, all or nothing: the first bad line ends the
 * reading. Each line is parsed like a command line of its own, with the module options and three
 * timing options, so settings never carry over from one unit to the next. Values pass through
 * StateOverrides and SimulatorOptions before they reach the FixtureUnit.
 */
#include "module_sim/fixture_script.h"
#include "module_sim/module_options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QProcess>

namespace {

// One hour, the upper limit for both --place-after and --linger.
constexpr int longestMs = 3600 * 1000;

// An option that is not given leaves its target alone, so the defaults of FixtureUnit stay in
// force.
bool readTiming(const QCommandLineParser& parser, FixtureUnit& unit, QString* error)
{
    const struct {
        const char* name;
        int maximum;
        int* target;
    } numbers[] = {
        {"place-after", longestMs, &unit.placeAfterMs},
        {"linger", longestMs, &unit.lingerMs},
        {"reads-without-write", 1000000, &unit.readsWithoutWrite},
    };
    for (const auto& entry : numbers) {
        if (!parser.isSet(QLatin1String(entry.name)))
            continue;
        const auto number = optionNumber(parser, QLatin1String(entry.name), 0, entry.maximum, error);
        if (!number)
            return false;
        *entry.target = *number;
    }
    return true;
}

std::optional<FixtureUnit> parseUnit(const QString& line, QString* error)
{
    QCommandLineParser parser;
    addModuleOptions(parser);
    parser.addOptions({
        {"place-after", "The line stays empty this long before the unit is placed.", "MS"},
        {"linger", "Taken away this long after answering a read that followed a write.", "MS"},
        {"reads-without-write", "Taken away after this many reads and no write.", "N"},
    });
    // The parser takes the first word as the program name and skips it. Without the "unit" put in
    // front, the first option of the line would be lost.
    if (!parser.parse(QStringList{QStringLiteral("unit")} + QProcess::splitCommand(line))) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected word: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    StateOverrides overrides;
    SimulatorOptions options;
    FixtureUnit unit;
    // The order matters: the overrides must be read before they can be applied to the state. The
    // first step that fails ends the chain, and its error is the one reported.
    if (!readModuleOptions(parser, overrides, options, error) || !applyOverrides(unit.state, overrides, error)
        || !readTiming(parser, unit, error))
        return std::nullopt;
    // The units share one line, so a hang-up by one of them would leave the later ones without
    // any.
    if (options.faults.hangUpAfter > 0) {
        *error = QStringLiteral("--hang-up-after would close the fixture's line for every unit after it");
        return std::nullopt;
    }
    unit.faults = options.faults;
    unit.responseDelayMs = options.responseDelayMs;
    unit.garbageOnWrongRate = options.garbageOnWrongRate;
    return unit;
}

} // namespace

std::optional<QList<FixtureUnit>> parseFixtureScript(const QString& text, const QString& name, QString* error)
{
    QList<FixtureUnit> units;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString reason;
        const std::optional<FixtureUnit> unit = parseUnit(line, &reason);
        if (!unit) {
            *error = QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(reason);
            return std::nullopt;
        }
        units.append(*unit);
    }
    // A script of nothing but comments is refused, so a returned list holds at least one unit.
    if (units.isEmpty()) {
        *error = QStringLiteral("%1: no units: write one line of module options per unit").arg(name);
        return std::nullopt;
    }
    return units;
}

std::optional<QList<FixtureUnit>> readFixtureScript(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read the fixture script %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return parseFixtureScript(QString::fromUtf8(file.readAll()), path, error);
}
