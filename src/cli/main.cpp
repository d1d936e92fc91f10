// carrier-cli: reads, writes and finds power-line carrier modules from a terminal or a script.
#include "cli_command_line.h"
#include "human_report.h"
#include "json_report.h"
#include "module_commands.h"
#include "port_listing.h"
#include "records_query.h"
#include "serial/port_map.h"
#include "station_run.h"
#include "station/station_translation.h"
#include "link/trace_sink.h"
#include "system/operating_system.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cstdio>

namespace {

void print(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int finish(const CommandReport& report, bool json)
{
    if (json)
        print(stdout, jsonReport(report));
    else
        print(stdout, humanReport(report).toUtf8());
    if (report.failed() && !json)
        print(stderr, (QStringLiteral("carrier-cli: ") + report.error + QLatin1Char('\n')).toUtf8());
    return int(report.exitCode);
}

// A usage error in the words and with the exit status of every program; a
// file the options name that cannot be used, as the commands' file problems.
int refuseCommandLine(const CliCommandLine& commandLine)
{
    CommandReport report;
    report.exitCode = commandLine.errorCode();
    report.error = commandLine.errorText();
    if (commandLine.wantsJson())
        return finish(report, true);
    if (report.exitCode == ExitCode::Usage)
        return refuseUsage(report.error);
    print(stderr, (QStringLiteral("carrier-cli: ") + report.error + QLatin1Char('\n')).toUtf8());
    return int(report.exitCode);
}

int runCli(int argc, char* argv[])
{
    // Qt Core only: the shift report is drawn by a program of its own
    // (records_report.cpp), so no command pays for Qt Gui's start.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("carrier-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CARRIER_VERSION));
    // The core's station texts (record store messages, reasons) are written
    // in Chinese for the window; this tool speaks English.
    QTranslator englishTexts;
    if (loadEnglishStationTexts(englishTexts))
        QCoreApplication::installTranslator(&englishTexts);
    else
        print(stderr, QByteArrayLiteral("carrier-cli: the English station texts are missing from this build\n"));

    CliCommandLine commandLine;
    const CommandLineOutcome outcome = commandLine.parse(QCoreApplication::arguments());
    if (outcome == CommandLineOutcome::Error)
        return refuseCommandLine(commandLine);
    if (const std::optional<int> answered = answerCommandLine(outcome, commandLine.helpText(), QString()))
        return *answered;

    const CliRequest& request = commandLine.request();
    // The report in the station's own language when asked.
    if (request.records.language == QLatin1String("zh"))
        QCoreApplication::removeTranslator(&englishTexts);
    if (request.command == CliRequest::Command::Records)
        return queryRecords(request.records, request.json);
    if (request.command == CliRequest::Command::Station) {
        if (!request.station.exportCsv.isEmpty())
            return exportStationRecords(request.station, request.json);
        if (request.station.bind)
            return bindStationPorts(request.station, request.json);
        StationRun run(request.station, request.json);
        return run.exec();
    }
    // The same ports as the window: ports.ini beside the program, else the
    // system's devices. A device path needs no map (listing the system's
    // devices takes a while).
    const bool needsMap = request.command == CliRequest::Command::Ports || request.port.startsWith(QLatin1String("COM"));
    const PortMap map = needsMap ? PortMap::fromProgramFolder(QCoreApplication::applicationDirPath()) : PortMap();
    if (request.command == CliRequest::Command::Ports)
        return finish(listPorts(map), request.json);
    TraceSink trace(request.trace);
    ModuleCommands commands(request, map, trace);
    return finish(commands.run(), request.json);
}

} // namespace

int main(int argc, char* argv[])
{
    return endProcess(runCli(argc, argv));
}
