// Renders the main window, menu bar included, into a PNG file without a
// screen or a serial adapter: the window runs against a throw-away program
// folder whose ports.ini maps COM1 to a pseudo-terminal.
//
// Usage: QT_QPA_PLATFORM=offscreen render-screenshot <out.png> [--closed]
//   --closed  keep the port closed (default: open it, showing the open layout)
#include "config_window/frm_main.h"
#include "platform/silent_platform.h"
#include "terminal/pseudo_terminal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool writePortsIni(const QString& folder, const PseudoTerminal& line)
{
    QFile file(QDir(folder).filePath(QStringLiteral("ports.ini")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("[ports]\r\nCOM1=" + line.devicePath().toUtf8() + "\r\n");
    return true;
}

int fail(const char* message)
{
    std::fprintf(stderr, "render-screenshot: %s\n", message);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    const bool keepClosed = arguments.contains(QStringLiteral("--closed"));
    const QStringList outputs = arguments.filter(QRegularExpression(QStringLiteral("^[^-]")));
    if (outputs.size() != 1)
        return fail("usage: render-screenshot <out.png> [--closed]");

    // The window shows the end of the folder's path; a fixed tail keeps the
    // random part of the temporary name out of the picture.
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("opt/carrier-config"));
    PseudoTerminal line;
    if (!root.isValid() || !QDir().mkpath(folder) || !line.isValid() || !writePortsIni(folder, line))
        return fail("cannot prepare the program folder and the pseudo-terminal");

    SilentPlatform platform(folder);
    FrmMain window(platform);
    if (!window.load())
        return fail("the window found no port");
    if (!keepClosed)
        window.Command7_Click();
    // The port button keeps the focus, as after the operator's click; a list
    // left by the focus would run its click handler.
    window.findChild<QPushButton*>(QStringLiteral("Command7"))->setFocus();
    window.show();
    QApplication::processEvents();

    if (!window.grab().save(outputs.first(), "PNG"))
        return fail("cannot write the picture");
    return 0;
}
