#pragma once

#include "cli_request.h"

#include <QCommandLineParser>
#include <QStringList>

// carrier-cli's command line: a subcommand, its file, the common options and
// the parameter options of write. Every value is checked here, before any
// port is opened.
class CliCommandLine {
public:
    enum class Outcome { Run, ShowHelp, ShowVersion, Error };

    CliCommandLine();
    Outcome parse(const QStringList& arguments);
    QString helpText() const;
    QString versionText() const;
    QString errorText() const { return error_; }
    const CliRequest& request() const { return request_; }
    // Whether --json was among the arguments, even when they did not parse.
    bool wantsJson() const { return wantsJson_; }

private:
    bool readCommand();
    bool readCommonOptions();
    bool readParameterOptions();
    bool readStationOptions();
    bool readRecordsOptions();
    bool readAddressPolicy(AddressPolicy& policy);
    std::optional<int> wholeNumberOption(const QString& name, int minimum, int maximum);
    bool refuseOptionsNotFor(const QStringList& options, const QString& commandName);
    bool fail(const QString& text);

    QCommandLineParser parser_;
    CliRequest request_;
    QString error_;
    bool wantsJson_ = false;
};
