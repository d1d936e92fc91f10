/*
 * Declares the station window's options and reads them in two steps. parse checks the language at
 * once but keeps the setup options as typed, because their refusals have to wait until the
 * language is installed.
 */
#include "station_command_line.h"

#include "station/station_command_options.h"

namespace {

const char description[] =
    "Production station for power-line carrier modules: one lane per port, each\n"
    "waiting for a module, writing the module file's parameters with the next\n"
    "address, reading them back and recording the unit as PASS or FAIL.\n"
    "\n"
    "The options fill the window's setup; the run starts with its Start button.\n"
    "Every address is used once per records store; a new or empty store is\n"
    "named and must be confirmed.";

} // namespace

// Static, so that main can pass it on before a StationCommandLine exists. The constructor uses it
// too, which keeps the early help and the real parser on the same options.
void StationCommandLine::describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QString::fromLatin1(description));
    addHelpAndVersion(parser);
    parser.addOptions({
        {"lang", "Language of the window: zh (Simplified Chinese) or en. Default: English on an English system, else Chinese.", "zh|en"},
    });
    // The response time is the window's field; its command line leaves it out.
    for (const StationCommandOption& entry : stationCommandOptions) {
        if (entry.option != StationOption::ResponseTime)
            parser.addOption(stationCommandLineOption(entry.option));
    }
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
    // isSet tells an option left out from an empty one: without --lang the language stays empty
    // and parse goes on, while --lang with empty text is refused.
    if (parser_.isSet(QStringLiteral("lang"))) {
        language_ = parser_.value(QStringLiteral("lang"));
        if (language_ != QLatin1String("zh") && language_ != QLatin1String("en")) {
            error_ = QStringLiteral("--lang must be zh or en, not \"%1\"").arg(language_);
            return CommandLineOutcome::Error;
        }
    }
    // Reached only with an accepted language.
    setupOptions_ = StationOptionTexts::fromCommandLine(parser_);
    return CommandLineOutcome::Run;
}
