// Renders the production station's window in the middle of a run into a PNG
// file, without a screen or a serial adapter: four lanes on module fixtures
// of simulated modules, one unit passed, one refused, one lane waiting.
//
// Usage: QT_QPA_PLATFORM=offscreen render-station-screenshot <out.png> [--lang zh|en]
#include "desktop/application_font.h"
#include "module_sim/module_fixture.h"
#include "platform/silent_platform.h"
#include "station/station.h"
#include "station_window/lane_banner.h"
#include "station_window/setup_panel.h"
#include "station_window/station_language.h"
#include "station_window/station_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>

namespace {

// Says yes to the one question a run on new records asks.
class AcceptingPlatform : public SilentPlatform {
public:
    using SilentPlatform::SilentPlatform;
    bool askYesNo(const QString&, const QString&) override { return true; }
};


const QByteArray moduleFileText = "\xEF\xBB\xBF[传输类型]\r\n定字节长度=0\r\n定帧长度=64个字节\r\n[载波模块配置文件]\r\n"
                                  "线上波特率=200Bps\r\n串口波特率=9600Bps\r\n频　　　点=140.2KHz\r\n模块地址=1\r\n";

int fail(const char* message)
{
    std::fprintf(stderr, "render-station-screenshot: %s\n", message);
    return 1;
}

// A unit that stays on the bed for the picture.
FixtureUnit stayingUnit(quint8 hardwareNumber)
{
    FixtureUnit unit;
    unit.state[ModuleParameter::SerialBaud] = 0x04;
    unit.state.hardwareNumber = hardwareNumber;
    unit.placeAfterMs = 100;
    unit.lingerMs = 600000;
    unit.readsWithoutWrite = 0;
    return unit;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    const int langAt = arguments.indexOf(QStringLiteral("--lang"));
    const QString language = stationLanguage(langAt >= 0 ? arguments.value(langAt + 1) : QStringLiteral("zh"));
    QStringList outputs = arguments;
    if (langAt >= 0)
        outputs.remove(langAt, qMin(2, outputs.size() - langAt));
    if (outputs.size() != 1)
        return fail("usage: render-station-screenshot <out.png> [--lang zh|en]");
    useSimplifiedChineseGlyphs();
    installStationLanguage(language);

    // Pass, refused, waiting, pass.
    QTemporaryDir root;
    // The fields show the end of the paths; a long fixed tail keeps the
    // random part of the temporary name out of the picture.
    const QString folder = root.filePath(QStringLiteral("home/operator/production-line-3"));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("product-a.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(moduleFileText) != moduleFileText.size())
        return fail("cannot write the module file");
    file.close();
    std::vector<std::unique_ptr<ModuleFixture>> fixtures;
    fixtures.push_back(std::make_unique<ModuleFixture>(QList<FixtureUnit>{stayingUnit(0x12)}));
    fixtures.push_back(std::make_unique<ModuleFixture>(QList<FixtureUnit>{stayingUnit(0x30)}));
    fixtures.push_back(std::make_unique<ModuleFixture>(QList<FixtureUnit>{}));
    fixtures.push_back(std::make_unique<ModuleFixture>(QList<FixtureUnit>{stayingUnit(0x12)}));
    StationSetup setup;
    setup.moduleFilePath = file.fileName();
    setup.addresses.start = 1001;
    setup.allowedHardware = {0x12};
    setup.records = QDir(folder).filePath(QStringLiteral("records.sqlite"));
    for (auto& fixture : fixtures) {
        if (!fixture->createPseudoTerminal())
            return fail("cannot make a pseudo-terminal");
        setup.ports.append(fixture->devicePath());
    }

    // The records are the picture's own, new: started at the first address on purpose.
    AcceptingPlatform platform(folder);
    Station station;
    StationWindow window(station, platform);
    window.setupPanel().showSetup(setup);
    window.show();
    window.startRun();
    if (!station.isRunning())
        return fail(qPrintable(QStringLiteral("the run did not start: ") + platform.lastBoxText));
    const auto phaseOf = [&](int lane) { return station.lane(lane).phase; };
    if (!waitFor([&] { return phaseOf(1) == LaneView::Phase::Pass && phaseOf(2) == LaneView::Phase::Fail
                              && phaseOf(4) == LaneView::Phase::Pass; },
                 30000))
        return fail("the lanes did not reach PASS, FAIL, WAITING, PASS");
    QApplication::processEvents();

    const bool saved = window.grab().save(outputs.first(), "PNG");
    station.stop();
    waitFor([&] { return !station.isRunning(); }, 10000);
    return saved ? 0 : fail("cannot write the picture");
}
