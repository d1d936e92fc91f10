// Renders the station window's records view over a store of realistic size
// (thousands of units, several stations and lanes, a few failure reasons)
// into a PNG file, without a screen; with --report also writes the shift
// report of the same records.
//
// Usage: QT_QPA_PLATFORM=offscreen render-records-screenshot <out.png> [--lang zh|en]
//            [--rows N] [--report FILE.html|FILE.pdf]...
#include "desktop/application_font.h"
#include "platform/silent_platform.h"
#include "records/records_reader.h"
#include "sample_records.h"
#include "shift_report.h"
#include "station/station.h"
#include "station_window/records_view.h"
#include "station_window/setup_panel.h"
#include "station_window/station_language.h"
#include "station_window/station_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "render-records-screenshot: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("out.png"), QStringLiteral("the picture"));
    parser.addOption({QStringLiteral("lang"), QStringLiteral("zh or en"), QStringLiteral("LANG"), QStringLiteral("zh")});
    parser.addOption({QStringLiteral("rows"), QStringLiteral("attempts in the store"), QStringLiteral("N"), QStringLiteral("6000")});
    parser.addOption({QStringLiteral("report"), QStringLiteral("also write the shift report"), QStringLiteral("FILE")});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("usage: render-records-screenshot <out.png> [--lang zh|en] [--rows N] [--report FILE]..."));
    useSimplifiedChineseGlyphs();
    installStationLanguage(stationLanguage(parser.value(QStringLiteral("lang"))));

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("home/supervisor/production-line"));
    QDir().mkpath(folder);
    const QString records = QDir(folder).filePath(QStringLiteral("records.sqlite"));
    SampleRecordsPlan plan;
    plan.rows = parser.value(QStringLiteral("rows")).toLongLong();
    plan.days = 2;
    QString error;
    if (!writeSampleRecords(records, plan, &error))
        return fail(error);

    SilentPlatform platform(folder);
    Station station;
    StationWindow window(station, platform);
    StationSetup setup;
    setup.records = records;
    window.setupPanel().showSetup(setup);
    window.resize(1280, 800);
    RecordsView& view = window.recordsView();
    // A whole day: the working hours and the breaks between them.
    view.findChild<QComboBox*>(QStringLiteral("recordsRange"))->setCurrentIndex(2);
    window.showRecords(true);
    window.show();
    QElapsedTimer clock;
    clock.start();
    const int before = view.answeredCount();
    while (view.answeredCount() <= before || view.figures().units() == 0) {
        if (clock.elapsed() > 30000)
            return fail(QStringLiteral("the records were not shown: ") + view.problem());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // The charts' animations are off; one more turn lays everything out.
    QCoreApplication::processEvents();
    if (!window.grab().save(parser.positionalArguments().first(), "PNG"))
        return fail(QStringLiteral("cannot write the picture"));

    for (const QString& path : parser.values(QStringLiteral("report"))) {
        RecordsReader reader(records, QStringLiteral("screenshot-report"));
        std::optional<ShiftReport> report;
        if (!reader.open(&error) || !(report = readShiftReport(reader, view.filter(), &error)))
            return fail(error);
        // The sample's own file name, not the temporary folder's.
        report->location = QStringLiteral("/var/lib/carrier-config/station-records.sqlite");
        if (!writeShiftReport(*report, path, &error))
            return fail(error);
    }
    return 0;
}
