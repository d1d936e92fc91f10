#include "main_window/application_font.h"
#include "platform/qt_platform.h"
#include "station/station.h"
#include "station_command_line.h"
#include "station_window/setup_panel.h"
#include "station_window/station_language.h"
#include "station_window/station_window.h"

#include <QApplication>
#include <QScreen>
#include <QTextStream>
#include <cstdio>

namespace {

const char programName[] = "carrier-station";

// What the command line asks of the window.
struct StartRequest {
    StationSetup setup;
    QString language;
};

// --help, --version and a wrong option answer without a display; the
// toolkit's own options (-platform, -style...) are kept for QApplication.
std::optional<StartRequest> readCommandLine(int argc, char* argv[], int* exitCode)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(programName));
    QCoreApplication::setApplicationVersion(QStringLiteral(CARRIER_VERSION));
    StationCommandLine commandLine;
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (commandLine.parse(QCoreApplication::arguments())) {
    case StationCommandLine::Outcome::Run:
        return StartRequest{commandLine.setup(), commandLine.language()};
    case StationCommandLine::Outcome::ShowHelp:
        out << commandLine.helpText();
        *exitCode = 0;
        break;
    case StationCommandLine::Outcome::ShowVersion:
        out << programName << ' ' << CARRIER_VERSION << Qt::endl;
        *exitCode = 0;
        break;
    case StationCommandLine::Outcome::Error:
        err << programName << ": " << commandLine.error() << Qt::endl
            << "Try '" << programName << " --help'." << Qt::endl;
        *exitCode = 2;
        break;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    int exitCode = 0;
    const std::optional<StartRequest> request = readCommandLine(argc, argv, &exitCode);
    if (!request)
        return exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(programName));
    QApplication::setApplicationVersion(QStringLiteral(CARRIER_VERSION));
    useSimplifiedChineseGlyphs();
    if (!installStationLanguage(stationLanguage(request->language)))
        QTextStream(stderr) << programName << ": the English translation is missing; the texts stay Chinese" << Qt::endl;

    QtPlatform platform;
    Station station;
    StationWindow window(station, platform);
    window.setupPanel().showSetup(request->setup);
    const QRect screen = window.screen()->availableGeometry();
    window.resize(window.size().boundedTo(screen.size()));
    window.move(screen.center() - window.rect().center());
    window.show();
    return app.exec();
}
