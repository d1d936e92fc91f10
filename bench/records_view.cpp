// The station window's records view over a store of a million rows: how
// long the store takes to make, the view's first paint and each filter
// change, from the change to the table and charts painted. Each figure
// beside the database's own count of the same rows (a plain COUNT(*) with
// the same conditions) measured in the same run, as the reference.
//
// Usage: QT_QPA_PLATFORM=offscreen bench-records-view [--rows N] [--days D] [--runs R]
//            [--store sqlite|postgresql] --folder DIR
// postgresql: a PostgreSQL 15 server of the measurement's own, made and
// started in a temporary folder as the tests' is. Prints a Markdown table
// on standard output.
#include "median.h"
#include "platform/silent_platform.h"
#include "records/record_columns.h"
#include "records/record_store.h"
#include "sample_records.h"
#include "station_window/records_view.h"
#include "support/postgres_server.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <functional>
#include <memory>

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

// The database alone: COUNT(*) of the rows the view's filter selects, on a
// connection of its own (a store opened by the caller as "reference").
double referenceCount(bool postgres, const RecordFilter& filter)
{
    QStringList conditions;
    QVariantList values;
    if (filter.from) {
        conditions << (postgres ? QStringLiteral("time >= ?") : QStringLiteral("julianday(time) >= julianday(?)"));
        values << (postgres ? QVariant(*filter.from) : QVariant(recordTimeText(*filter.from)));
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
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("reference")));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM attempts")
                  + (conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next()) {
        std::fprintf(stderr, "bench-records-view: the reference count failed: %s\n", qPrintable(query.lastError().text()));
        std::exit(1);
    }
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
    parser.addOption({QStringLiteral("store"), QStringLiteral("sqlite or postgresql"), QStringLiteral("KIND"), QStringLiteral("sqlite")});
    parser.process(app);
    const bool postgres = parser.value(QStringLiteral("store")) == QLatin1String("postgresql");
    const int runs = parser.value(QStringLiteral("runs")).toInt();
    QString path = QDir(parser.value(QStringLiteral("folder"))).filePath(QStringLiteral("million.sqlite"));
    std::unique_ptr<PostgresServer> server;
    if (postgres) {
        server = std::make_unique<PostgresServer>();
        QString error;
        if (!server->create(&error)) {
            std::fprintf(stderr, "bench-records-view: no PostgreSQL server: %s\n", qPrintable(error));
            return 1;
        }
        usePostgresPassword(PostgresServer::password());
        path = server->location();
    }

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
    const std::unique_ptr<RecordStore> reference = createRecordStore(path, QStringLiteral("reference"));
    if (!reference->openForReading(&error)) {
        std::fprintf(stderr, "bench-records-view: %s\n", qPrintable(error));
        return 1;
    }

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
            referenceMs[n] << referenceCount(postgres, view.filter());
        }
        std::fprintf(stderr, "bench:   run %d of %d\n", run + 1, runs);
    }
    std::printf("Store: %s, %lld rows over %d days, written in %.0f ms (one transaction, prepared inserts of 400 rows).\n\n",
                postgres ? "PostgreSQL 15 (a server of its own, fsync off)" : "SQLite file", plan.rows, plan.days, makeMs);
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
