/*
 * Reads a command line, sorts it into an outcome and answers everything but a normal run with text
 * and an exit status. parseCommandLine() only decides and prints nothing; answerCommandLine()
 * turns its outcome into output. Window programs do both early, through
 * answerHelpAndVersionEarly(), under a temporary application object.
 */
#include "program/command_line_front.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void addHelpAndVersion(QCommandLineParser& parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
}

CommandLineOutcome parseCommandLine(QCommandLineParser& parser, const QStringList& arguments, QString* problem,
                                    int positionalAllowed)
{
    // parse() reports errors back, where QCommandLineParser::process() would print and end the
    // program itself. *problem is written only on an Error.
    if (!parser.parse(arguments)) {
        *problem = parser.errorText();
        return CommandLineOutcome::Error;
    }
    if (parser.isSet(QStringLiteral("help")))
        return CommandLineOutcome::ShowHelp;
    if (parser.isSet(QStringLiteral("version")))
        return CommandLineOutcome::ShowVersion;
    const QStringList positional = parser.positionalArguments();
    // Names the first surplus argument: with 1 allowed and "a b c" given, at(1) is "b".
    if (positional.size() > positionalAllowed) {
        *problem = unexpectedArgumentText(positional.at(positionalAllowed));
        return CommandLineOutcome::Error;
    }
    return CommandLineOutcome::Run;
}

QString unexpectedArgumentText(const QString& argument)
{
    return QStringLiteral("Unexpected argument '%1'.").arg(argument);
}

QString rangeRefusalText(const QString& option, int lowest, int highest, const QString& given)
{
    // The user's text goes in last, so a "%1" typed there is not taken for a placeholder.
    return QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"").arg(option).arg(lowest).arg(highest).arg(given);
}

int showHelp(const QString& helpText)
{
    print(stdout, helpText);
    return 0;
}

int showVersion()
{
    print(stdout, QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                      + QLatin1Char('\n'));
    return 0;
}

int refuseUsage(const QString& problem)
{
    const QString name = QCoreApplication::applicationName();
    // The two-argument arg() fills both places in one pass, so a "%1" inside problem stays as it
    // is.
    print(stderr, QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(name, problem));
    return usageExitStatus;
}

// Test whether a value is present, not the value itself: help and version give 0, which is an
// answer too.
std::optional<int> answerCommandLine(CommandLineOutcome outcome, const QString& helpText, const QString& problem)
{
    switch (outcome) {
    case CommandLineOutcome::ShowHelp: return showHelp(helpText);
    case CommandLineOutcome::ShowVersion: return showVersion();
    case CommandLineOutcome::Error: return refuseUsage(problem);
    case CommandLineOutcome::Run: break;
    }
    return std::nullopt;
}

void answerHelpAndVersionEarly(int& argc, char* argv[], const QString& programName, const QString& version,
                               const std::function<void(QCommandLineParser&)>& describe)
{
    // Qt allows one application object at a time; this one is destroyed on return, before the
    // caller creates the real one.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(version);
    QCommandLineParser parser;
    describe(parser);
    QString problem;
    const CommandLineOutcome outcome = parseCommandLine(parser, QCoreApplication::arguments(), &problem);
    // An Error is passed over here, because an option unknown to this parser may belong to the
    // toolkit. Dereferencing is sound since both outcomes tested yield a status.
    if (outcome == CommandLineOutcome::ShowHelp || outcome == CommandLineOutcome::ShowVersion)
        std::exit(*answerCommandLine(outcome, parser.helpText(), problem));
}
