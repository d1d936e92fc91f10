#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCommandLineParser;

// What a command line asks for, once read.
enum class CommandLineOutcome { Run, ShowHelp, ShowVersion, Error };

// The door every program's command line goes through: --help and --version
// answered the same way, and a usage error said the same way, with the same
// exit status, by carrier-config, carrier-station, carrier-cli and
// carrier-module-sim. The program's name is the application's name.

constexpr int usageExitStatus = 2;

// Adds --help and --version.
void addHelpAndVersion(QCommandLineParser& parser);

// Reads the arguments: an unknown option or a missing value is an Error, then
// --help and --version win, then more than positionalAllowed arguments
// without an option is an Error. The problem in words in *problem.
CommandLineOutcome parseCommandLine(QCommandLineParser& parser, const QStringList& arguments, QString* problem,
                                    int positionalAllowed = 0);

// "Unexpected argument 'x'.", in the words of the parser's own errors.
QString unexpectedArgumentText(const QString& argument);
// --poll must be a whole number from 1 to 60000, not "x"
QString rangeRefusalText(const QString& option, int lowest, int highest, const QString& given);

// The help on standard output; exit status 0.
int showHelp(const QString& helpText);
// "<program> <version>" on standard output; exit status 0.
int showVersion();
// "<program>: <problem>" and "Try '<program> --help'." on standard error;
// exit status 2.
int refuseUsage(const QString& problem);
// The answer for anything but Run, with its exit status; nothing for Run.
std::optional<int> answerCommandLine(CommandLineOutcome outcome, const QString& helpText, const QString& problem);

// A window program answers --help and --version before its toolkit starts,
// so without a display, and ends there; anything else waits for the toolkit,
// which takes its own options (-platform, -style...) first. describe adds
// the program's description and options to the parser.
void answerHelpAndVersionEarly(int& argc, char* argv[], const QString& programName, const QString& version,
                               const std::function<void(QCommandLineParser&)>& describe);
