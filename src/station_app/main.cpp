/*
 * Starts the station program: it answers help and version, reads the options, installs the
 * language, then shows the window with the setup filled in and runs the event loop. The order
 * matters, since the option refusals and the window's texts depend on the language installed
 * before them.
 */
#include "desktop/application_font.h"
#include "system/operating_system.h"
#include "station_window/station_platform.h"
#include "station/station.h"
#include "station_command_line.h"
#include "station_window/setup_panel.h"
#include "station_window/station_language.h"
#include "station_window/station_window.h"

#include <QApplication>
#include <QScreen>
#include <QTextStream>

namespace {

const char programName[] = "carrier-station";

int runStation(int argc, char* argv[])
{
    const QString name = QString::fromLatin1(programName);
    const QString version = QStringLiteral(CARRIER_VERSION);
    // Comes before QApplication, which cannot start without a display.
    answerHelpAndVersionEarly(argc, argv, name, version, StationCommandLine::describe);
    QApplication app(argc, argv);
    QApplication::setApplicationName(name);
    QApplication::setApplicationVersion(version);
    StationCommandLine commandLine;
    const CommandLineOutcome outcome = commandLine.parse(QApplication::arguments());
    if (const std::optional<int> answered = answerCommandLine(outcome, commandLine.helpText(), commandLine.error()))
        return *answered;
    useSimplifiedChineseGlyphs();
    if (!installStationLanguage(stationLanguage(commandLine.language())))
        QTextStream(stderr) << programName << ": the English translation is missing; the texts stay Chinese" << Qt::endl;
    // Read in the station's language: a refusal is said in it.
    const StationOptionsReading options = readStationOptions(commandLine.setupOptions(), StationSetupUse::FillWindow);
    if (options.refusal)
        return refuseUsage(refusalText(*options.refusal, StationOptionNaming::CommandLine));

    StationPlatform platform;
    // The window is given the station and the platform, so it is declared after them and destroyed
    // before them.
    Station station;
    StationWindow window(station, platform);
    window.setupPanel().showSetup(options.setup);
    const QRect screen = window.screen()->availableGeometry();
    // Each side is cut to the screen's free area: 1200 x 900 becomes 1024 x 768 where only that is
    // free. Centring uses the new size, so it comes second.
    window.resize(window.size().boundedTo(screen.size()));
    window.move(screen.center() - window.rect().center());
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    return endProcess(runStation(argc, argv));
}
