/*
 * Starts the configuration window. Help and version get an early pass over the raw arguments; then
 * the application object takes its own options and the rest is parsed strictly. Glyphs,
 * translation and window follow only when that parse leaves nothing to answer. The event loop's
 * result is the exit code, but a window that does not load ends the run with 0.
 */
#include "ini/files_folder.h"
#include "desktop/application_font.h"
#include "config_window/frm_main.h"
#include "desktop/qt_own_texts.h"
#include "desktop/qt_platform.h"
#include "program/command_line_front.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTextStream>

namespace {

// Where each file lives, for --help.
QString filesDescription()
{
    const QString user = userConfigFolder();
    return QStringLiteral(
               "Configuration tool for power-line carrier modules.\n"
               "\n"
               "Files:\n"
               "  sys.ini            the current module configuration file; beside the program\n"
               "                     when its folder is writable, else in %1\n"
               "  Configuration.ini  default module configuration file, created at the first\n"
               "                     start in the same folder as sys.ini\n"
               "  ports.ini          which device each of COM1 to COM4 stands for; looked up\n"
               "                     beside the program, then in %1,\n"
               "                     then in /etc/carrier-config (without one: the serial\n"
               "                     devices found, USB and ACM adapters first)\n"
               "\n"
               "Environment:\n"
               "  CARRIER_CONFIG_UNATTENDED  when set, message boxes are written to standard\n"
               "                             error and answered at once")
        .arg(user);
}

// Handed to the early pass and called again by main(), so both parsers know the same options.
void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(filesDescription());
    addHelpAndVersion(parser);
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to stand before the QApplication, whose construction ends the process when no display
    // can be reached.
    answerHelpAndVersionEarly(argc, argv, Platform::applicationTitle(), QStringLiteral(CARRIER_VERSION), describeOptions);
    QApplication app(argc, argv);
    QApplication::setApplicationName(Platform::applicationTitle());
    QApplication::setApplicationVersion(QStringLiteral(CARRIER_VERSION));
    // Once the toolkit has taken its own options, anything left is a mistake:
    // said, with the way to the help, instead of starting as if nothing were wrong.
    QCommandLineParser parser;
    describeOptions(parser);
    QString problem;
    const CommandLineOutcome outcome = parseCommandLine(parser, QApplication::arguments(), &problem);
    // The optional is tested, not the number, so an exit code of 0 also ends the start here.
    if (const std::optional<int> answered = answerCommandLine(outcome, parser.helpText(), problem))
        return *answered;
    useSimplifiedChineseGlyphs();
    // The boxes' standard buttons read 确定, 是, 否 like the rest of the window.
    if (!installQtOwnTexts(QStringLiteral("zh_CN")))
        QTextStream(stderr) << Platform::applicationTitle()
                            << ": Qt's Chinese translation (qtbase_zh_CN.qm, package qt6-translations-l10n) is missing;"
                               " the boxes' buttons stay English"
                            << Qt::endl;

    // Declared before the window and so destroyed after it: the window holds on to it while it
    // lives.
    QtPlatform platform;
    FrmMain window(platform);
    if (!window.load())
        return 0;

    const QRect screen = window.screen()->availableGeometry();
    // With the screen's center at (960, 540), a 400 by 300 window has its own center at (199,
    // 149), and its corner goes to (761, 391).
    window.move(screen.center() - window.rect().center());
    window.show();
    return app.exec();
}
