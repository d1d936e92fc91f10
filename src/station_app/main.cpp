#include "config_window/application_font.h"
#include "station_window/station_platform.h"
#include "station/station.h"
#include "station_command_line.h"
#include "station_window/setup_panel.h"
#include "station_window/station_language.h"
#include "station_window/station_window.h"

#include <QApplication>
#include <QScreen>
#include <QTextStream>
#include <cstdlib>

namespace {

const char programName[] = "carrier-station";

// --help and --version answer without a display; anything else waits for
// the toolkit, which takes its own options (-platform, -style...) first.
void answerHelpAndVersion(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(programName));
    StationCommandLine commandLine;
    const StationCommandLine::Outcome outcome = commandLine.parse(QCoreApplication::arguments());
    if (outcome == StationCommandLine::Outcome::ShowHelp) {
        QTextStream(stdout) << commandLine.helpText();
        std::exit(0);
    }
    if (outcome == StationCommandLine::Outcome::ShowVersion) {
        QTextStream(stdout) << programName << ' ' << CARRIER_VERSION << Qt::endl;
        std::exit(0);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    answerHelpAndVersion(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(programName));
    QApplication::setApplicationVersion(QStringLiteral(CARRIER_VERSION));
    StationCommandLine commandLine;
    if (commandLine.parse(QApplication::arguments()) != StationCommandLine::Outcome::Run) {
        QTextStream(stderr) << programName << ": " << commandLine.error() << Qt::endl
                            << "Try '" << programName << " --help'." << Qt::endl;
        return 2;
    }
    useSimplifiedChineseGlyphs();
    if (!installStationLanguage(stationLanguage(commandLine.language())))
        QTextStream(stderr) << programName << ": the English translation is missing; the texts stay Chinese" << Qt::endl;

    StationPlatform platform;
    Station station;
    StationWindow window(station, platform);
    window.setupPanel().showSetup(commandLine.setup());
    const QRect screen = window.screen()->availableGeometry();
    window.resize(window.size().boundedTo(screen.size()));
    window.move(screen.center() - window.rect().center());
    window.show();
    return app.exec();
}
