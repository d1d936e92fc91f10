/*
 * Brings up a window with its port open for the benchmarks. The port file is closed before the
 * window is built and loaded, and the rate is set after the click on Command7. The port is checked
 * last, once events have run.
 */
#include "bench/bench_window.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

// folder_ is declared before platform_, so its path exists here.
BenchWindow::BenchWindow() : platform_(folder_.path()) {}

bool BenchWindow::start(const QString& devicePath, int baudRate)
{
    QFile ports(folder_.filePath(QStringLiteral("ports.ini")));
    if (!ports.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ports.fileName()));
        return false;
    }
    ports.write(QStringLiteral("[ports]\r\nCOM1=%1\r\n").arg(devicePath).toUtf8());
    ports.close();

    window_ = std::make_unique<FrmMain>(platform_);
    if (!window_->load()) {
        std::fprintf(stderr, "the window did not come up\n");
        return false;
    }
    window_->show();
    window_->controls().Command7->click();
    window_->setListText(window_->controls().Combo1, QString::number(baudRate));
    runEventsFor(300); // mapped and painted before anything is timed
    if (!window_->serialPort().portOpen()) {
        std::fprintf(stderr, "the port %s did not open\n", qPrintable(devicePath));
        return false;
    }
    return true;
}

void runEventsFor(int ms)
{
    QEventLoop loop;
    // A coarse timer may be off by about 5 %.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
