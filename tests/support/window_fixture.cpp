#include "support/window_fixture.h"

#include "support/wait_for.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThread>

WindowFixture::WindowFixture(QList<int> ports, const QString& programFolderName)
    : programFolder_(programFolderName.isEmpty() ? folder_.path() : folder_.filePath(programFolderName))
{
    QDir().mkpath(programFolder_);
    platform.setProgramFolder(programFolder_);
    for (int n : ports) {
        lines_.insert(n, std::make_shared<PseudoTerminal>());
        QFile::link(lines_[n]->devicePath(), linkPath(n));
    }
    writePortsIni();
}

WindowFixture::~WindowFixture()
{
    window_.reset();
}

QString WindowFixture::filePath(const QString& name) const
{
    return QDir(programFolder_).filePath(name);
}

QString WindowFixture::linkPath(int n) const
{
    return filePath(QStringLiteral("com%1").arg(n));
}

// ports.ini names each port by a link in the program folder, so a replugged
// device can take the place of the old one.
void WindowFixture::writePortsIni()
{
    QByteArray text = "[ports]\r\n";
    for (auto it = lines_.cbegin(); it != lines_.cend(); ++it)
        text += QStringLiteral("COM%1=%2\r\n").arg(it.key()).arg(linkPath(it.key())).toUtf8();
    QFile file(filePath(QStringLiteral("ports.ini")));
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

PseudoTerminal& WindowFixture::replugLine(int n)
{
    lines_[n] = std::make_shared<PseudoTerminal>();
    QFile::remove(linkPath(n));
    QFile::link(lines_[n]->devicePath(), linkPath(n));
    return *lines_[n];
}

void WindowFixture::useDevice(int n, const QString& devicePath)
{
    lines_.remove(n);
    QFile::remove(linkPath(n));
    QFile::link(devicePath, linkPath(n));
}

bool WindowFixture::start()
{
    window_ = std::make_unique<FrmMain>(platform);
    return window_->load();
}

void WindowFixture::openPort()
{
    if (!window_->serialPort().portOpen())
        ui(*window_).Command7->click();
}

void WindowFixture::pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

bool WindowFixture::waitFor(const std::function<bool()>& pred, int timeoutMs)
{
    return ::waitFor(pred, timeoutMs);
}
