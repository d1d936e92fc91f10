#include "main_window/frm_main.h"
#include "platform/qt_platform.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Platform::applicationTitle());

    QtPlatform platform;
    FrmMain window(platform);
    if (!window.load())
        return 0;

    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
    window.show();
    return app.exec();
}
