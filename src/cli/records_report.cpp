/*
 * Has a separate program draw the shift report and saves the document it returns.
 * writeRecordsReport() turns the options into a request; askReportProgram() finds and runs the
 * program, sends the request through its standard input and decodes the answer from its standard
 * output. The target file is saved from here, and not before an answer without a problem has
 * arrived. Each failure ends in reportFailure() with a text and an exit code.
 */
#include "records_report.h"

#include "cli_output.h"
#include "report_exchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Where the report program may be: where the package installs it (its
// folder relative to carrier-cli's, fixed when built), then beside
// carrier-cli (the build folder, Windows, a copied folder). Never found
// through PATH or anything the user gives.
QStringList reportProgramPlaces()
{
    const QDir folder(QCoreApplication::applicationDirPath());
    QString file = QLatin1String(reportProgramName);
#ifdef Q_OS_WIN
    file += QLatin1String(".exe");
#endif
    QStringList places;
#ifdef CARRIER_REPORT_INSTALLED_FOLDER
    // The built-in folder may climb with "..": from /usr/bin, "../libexec" gives /usr/libexec once
    // cleanPath() has folded it. This place is listed first, so an installed program wins over one
    // beside carrier-cli.
    places << QDir::cleanPath(folder.filePath(QStringLiteral(CARRIER_REPORT_INSTALLED_FOLDER "/") + file));
#endif
    places << folder.filePath(file);
    return places;
}

// The last line the program said on standard error, for a message.
QString lastWords(QProcess& process)
{
    // Splitting an empty text still gives one empty element, so last() is valid even when the
    // program said nothing.
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().split(QLatin1Char('\n'));
    return printableText(lines.last().trimmed());
}

// The report program's answer, or why there is none.
std::optional<ShiftReportAnswer> askReportProgram(const ShiftReportRequest& request, QString* error)
{
    const QStringList places = reportProgramPlaces();
    QString program;
    for (const QString& place : places) {
        if (QFileInfo(place).isFile()) {
            program = place;
            break;
        }
    }
    QStringList shownPlaces;
    for (const QString& place : places)
        shownPlaces << QDir::toNativeSeparators(place);
    if (program.isEmpty()) {
        *error = QStringLiteral("the shift report is drawn by %1, which is missing (looked for %2); "
                                "install the whole program again (everything else of carrier-cli works without it)")
                     .arg(QLatin1String(reportProgramName), shownPlaces.join(QStringLiteral(" and ")));
        return std::nullopt;
    }
    const QString shown = QDir::toNativeSeparators(program);
    QProcess process;
    // The path and the argument go to the process as they are, without a shell, so spaces in the
    // path need no quoting.
    process.start(program, {QLatin1String(reportProgramArgument)});
    if (!process.waitForStarted(-1)) {
        *error = QStringLiteral("the report program %1 cannot be started: %2").arg(shown, process.errorString());
        return std::nullopt;
    }
    process.write(encodeShiftReportRequest(request));
    // Closing the channel tells the program that the request is complete; one that reads to the
    // end of its input would wait forever without it, and so would the unlimited wait below.
    // QProcess buffers the output meanwhile, so a large document cannot block the program.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    // The exit code means something after a normal exit alone, so the kind of ending is looked at
    // first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString how = process.exitStatus() != QProcess::NormalExit
                                ? QStringLiteral("ended abnormally")
                                : QStringLiteral("ended with exit status %1").arg(process.exitCode());
        const QString said = lastWords(process);
        *error = QStringLiteral("the report program %1 %2%3").arg(shown, how, said.isEmpty() ? QString() : QStringLiteral(": ") + said);
        return std::nullopt;
    }
    QString reason;
    std::optional<ShiftReportAnswer> answer = decodeShiftReportAnswer(process.readAllStandardOutput(), &reason);
    if (!answer)
        *error = QStringLiteral("the report program %1 gave no report: %2").arg(shown, reason);
    return answer;
}

} // namespace

int writeRecordsReport(const RecordsRequest& request, bool json)
{
    ShiftReportRequest ask;
    ask.location = request.location;
    ask.filter.from = request.query.from;
    ask.filter.to = request.query.to;
    ask.filter.station = request.query.station;
    ask.filter.address = request.query.address;
    // The format comes from the file name, with HTML where none is recognised.
    ask.format = shiftReportFormatOf(request.report).value_or(ShiftReportFormat::Html);
    ask.language = request.language;
    QString error;
    const std::optional<ShiftReportAnswer> answer = askReportProgram(ask, &error);
    if (!answer)
        return reportFailure(ExitCode::File, error, json);
    // Trouble with the records keeps its own exit code, as in queryRecords(); whatever else went
    // wrong counts as a file problem.
    if (answer->problem == ShiftReportAnswer::Problem::Records)
        return reportFailure(ExitCode::Records, answer->error, json);
    if (answer->problem != ShiftReportAnswer::Problem::None)
        return reportFailure(ExitCode::File, answer->error, json);
    if (!saveShiftReport(answer->document, request.report, &error))
        return reportFailure(ExitCode::File, error, json);
    if (json) {
        QJsonObject o;
        o[QStringLiteral("event")] = QStringLiteral("report");
        o[QStringLiteral("file")] = request.report;
        o[QStringLiteral("units")] = answer->units;
        o[QStringLiteral("passed")] = answer->passed;
        o[QStringLiteral("failed")] = answer->failed;
        printTo(stdout, QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    } else {
        printTo(stdout, QStringLiteral("report of %1 units written to %2\n")
                            .arg(answer->units)
                            .arg(QDir::toNativeSeparators(request.report))
                            .toUtf8());
    }
    return int(ExitCode::Done);
}
