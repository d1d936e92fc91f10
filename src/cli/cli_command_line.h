#pragma once

#include "cli_request.h"
#include "exit_code.h"
#include "program/command_line_front.h"

#include <QCommandLineParser>
#include <QStringList>

// carrier-cli's command line: a subcommand, its file, the common options and
// the parameter options of write. Every value is checked here, before any
// port is opened.
class CliCommandLine {
public:
    CliCommandLine();
    CommandLineOutcome parse(const QStringList& arguments);
    QString helpText() const;
    QString errorText() const { return error_; }
    // Usage, or File for an address list that cannot be used.
    ExitCode errorCode() const { return errorCode_; }
    const CliRequest& request() const { return request_; }
    // Whether --json was among the arguments, even when they did not parse.
    bool wantsJson() const { return wantsJson_; }

private:
    bool readCommand();
    bool readCommonOptions();
    bool readParameterOptions();
    bool readStationOptions();
    bool readRecordsOptions();
    bool readReportOptions();
    std::optional<int> wholeNumberOption(const QString& name, int minimum, int maximum);
    bool refuseOptionsNotFor(const QStringList& options, const QString& commandName);
    bool fail(const QString& text, ExitCode code = ExitCode::Usage);

    QCommandLineParser parser_;
    CliRequest request_;
    QString error_;
    ExitCode errorCode_ = ExitCode::Usage;
    bool wantsJson_ = false;
};
