// The station window's records view over a store of a million rows: how
// long the store takes to make, the view's first paint and each filter
// change, from the change to the table and charts painted. Each figure
// beside the database's own count of the same rows (a plain COUNT(*) with
// the same conditions) measured in the same run, as the reference.
//
// Usage: QT_QPA_PLATFORM=offscreen bench-records-view [--rows N] [--days D] [--runs R] --folder DIR
// Prints a Markdown table on standard output.
#include "median.h"
#include "platform/silent_platform.h"
#include "records/record_columns.h"
#include "sample_records.h"
#include "station_window/records_view.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <functional>

namespace {

// Waits for the view's next answer, then paints it; the milliseconds since start.
double untilPainted(RecordsView& view, int answeredBefore, const QElapsedTimer& clock)
{
    while (view.answeredCount() <= answeredBefore) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (clock.elapsed() > 60000) {
            std::fprintf(stderr, "bench-records-view: no answer within a minute: %s\n", qPrintable(view.problem()));
            std::exit(1);
        }
    }
    view.window()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

// The database alone: COUNT(*) of the rows the view's filter selects.
double referenceCount(const QString& path, const RecordFilter& filter)
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("reference"));
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
    }
    QStringList conditions;
    QVariantList values;
    if (filter.from) {
        conditions << QStringLiteral("julianday(time) >= julianday(?)");
        values << recordTimeText(*filter.from);
    }
    if (!filter.station.isEmpty()) {
        conditions << QStringLiteral("station = ?");
        values << filter.station;
    }
    if (filter.lane) {
        conditions << QStringLiteral("lane = ?");
        values << *filter.lane;
    }
    if (filter.result) {
        conditions << QStringLiteral("result = ?");
        values << resultCode(*filter.result);
    }
    QElapsedTimer clock;
    clock.start();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM attempts")
                  + (conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))));
    for (const QVariant& value : values)
        query.addBindValue(value);
    query.exec();
    query.next();
    return clock.nsecsElapsed() / 1e6;
}

struct Step {
    const char* what;
    std::function<void(RecordsView&)> change;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("rows"), QStringLiteral("rows"), QStringLiteral("N"), QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("days"), QStringLiteral("days"), QStringLiteral("D"), QStringLiteral("365")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs"), QStringLiteral("R"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("folder"), QStringLiteral("folder"), QStringLiteral("DIR")});
    parser.process(app);
    const QString path = QDir(parser.value(QStringLiteral("folder"))).filePath(QStringLiteral("million.sqlite"));
    const int runs = parser.value(QStringLiteral("runs")).toInt();

    SampleRecordsPlan plan;
    plan.rows = parser.value(QStringLiteral("rows")).toLongLong();
    plan.days = parser.value(QStringLiteral("days")).toInt();
    QElapsedTimer made;
    made.start();
    QString error;
    if (!writeSampleRecords(path, plan, &error)) {
        std::fprintf(stderr, "bench-records-view: %s\n", qPrintable(error));
        return 1;
    }
    const double makeMs = made.elapsed();
    std::fprintf(stderr, "bench: %lld rows written in %.0f ms\n", plan.rows, makeMs);

    SilentPlatform platform(parser.value(QStringLiteral("folder")));
    const auto range = [](RecordsView& view, int index) {
        view.findChild<QComboBox*>(QStringLiteral("recordsRange"))->setCurrentIndex(index);
    };
    // Each step changes one control as a supervisor would, from the one before.
    const QList<Step> steps{
        {"first paint (last 8 hours)", nullptr},
        {"range: last 7 days", [&](RecordsView& v) { range(v, 3); }},
        {"range: everything (all rows)", [&](RecordsView& v) { range(v, 4); }},
        {"station line-2-pc, everything", [&](RecordsView& v) {
             v.findChild<QLineEdit*>(QStringLiteral("recordsStation"))->setText(QStringLiteral("line-2-pc"));
             v.showFilteredRecords(); // without the pause that typing gets
         }},
        {"lane 3, everything", [&](RecordsView& v) { v.findChild<QSpinBox*>(QStringLiteral("recordsLane"))->setValue(3); }},
        {"failed only, everything", [&](RecordsView& v) { v.findChild<QComboBox*>(QStringLiteral("recordsResult"))->setCurrentIndex(2); }},
        {"range: last 24 hours", [&](RecordsView& v) { range(v, 2); }},
    };
    QList<QList<double>> viewMs(steps.size());
    QList<QList<double>> referenceMs(steps.size());
    RecordFilter lastFilter;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        RecordsView view(platform, [&] { return path; });
        view.resize(1280, 760);
        int before = view.answeredCount();
        view.show();
        for (int n = 0; n < steps.size(); ++n) {
            if (n > 0) {
                before = view.answeredCount();
                clock.restart();
                steps.at(n).change(view);
            }
            viewMs[n] << untilPainted(view, before, clock);
            referenceMs[n] << referenceCount(path, view.filter());
        }
        std::fprintf(stderr, "bench:   run %d of %d\n", run + 1, runs);
    }
    std::printf("Store: %lld rows over %d days, written in %.0f ms (one transaction, one prepared insert).\n\n", plan.rows,
                plan.days, makeMs);
    std::printf("| Step | Runs | View: change → table and charts painted, median (ms) | min–max (ms) | Reference: COUNT(*) of the same rows, median (ms) | Ratio view ÷ reference | Aim |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    for (int n = 0; n < steps.size(); ++n) {
        const double viewMedian = median(viewMs[n]);
        const double referenceMedian = median(referenceMs[n]);
        std::printf("| %s | %d | %.1f | %.1f–%.1f | %.1f | %.2f | ≤ 1000 ms |\n", steps.at(n).what, runs, viewMedian,
                    *std::min_element(viewMs[n].begin(), viewMs[n].end()), *std::max_element(viewMs[n].begin(), viewMs[n].end()),
                    referenceMedian, viewMedian / qMax(0.001, referenceMedian));
    }
    return 0;
}
