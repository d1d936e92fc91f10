// One SQLite records file used as a line uses it, with real processes: a
// supervisor looks at the records while a station runs, a second station
// starts later on the file, a station stops and starts again while another
// runs on, and a station PC loses power (SIGKILL) and starts again. Every
// unit a station reported finished keeps its row in the file, no address
// goes into two modules (the simulated fixtures' write histories say so),
// and the write-ahead log each running station writes into is the one
// linked beside the file, never one another process has deleted.
#include "module_sim/module_fixture.h"
#include "support/cli_process.h"
#include "support/station_files.h"
#include "support/station_process.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fixture with its station, started again as often as a test likes.
struct Line {
    QString name;
    std::unique_ptr<ModuleFixture> fixture;
    std::unique_ptr<StationProcess> station;
    QList<QJsonObject> finishedUnits; // of every run so far, as the station reported them
    int unitsOfEarlierRuns = 0;
};

QString describe(const QList<quint16>& addresses)
{
    QStringList texts;
    for (const quint16 address : addresses)
        texts << QString::number(address);
    return texts.join(QLatin1Char(' '));
}

// Why the process writes into a write-ahead log that is not the one linked
// at the database's side, or nothing when it does not.
QString walOfProcessNotOnDisk(qint64 pid, const QString& database)
{
    const QByteArray wal = QFile::encodeName(database + QStringLiteral("-wal"));
    struct stat onDisk {};
    const bool linked = ::stat(wal.constData(), &onDisk) == 0;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& entry : QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QByteArray fd = QFile::encodeName(folder + QLatin1Char('/') + entry);
        char target[4096];
        const ssize_t size = ::readlink(fd.constData(), target, sizeof target - 1);
        if (size <= 0)
            continue;
        const QByteArray named(target, int(size));
        if (!named.startsWith(wal))
            continue;
        struct stat open {};
        if (named.endsWith(" (deleted)") || !linked || ::stat(fd.constData(), &open) != 0
            || open.st_ino != onDisk.st_ino || open.st_dev != onDisk.st_dev)
            return QStringLiteral("process %1 writes %2, which is not the log beside the file")
                .arg(pid)
                .arg(QString::fromLocal8Bit(named));
    }
    return {};
}

} // namespace

class SharedFileStationsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString moduleFile_;
    QString records_;
    int lines_ = 0;

    std::unique_ptr<Line> newLine(int units)
    {
        auto line = std::make_unique<Line>();
        line->name = QStringLiteral("line-%1").arg(++lines_);
        line->fixture = std::make_unique<ModuleFixture>(unitsWaitingForTheirWrite(units));
        return line;
    }

    void start(Line& line, bool newRecords = false)
    {
        QStringList arguments{"--file",         moduleFile_, "--port", line.fixture->devicePath(), "--records",
                              records_,         "--poll",    "30",     "--timeout",                "250",
                              "--station-name", line.name,   "--json"};
        if (newRecords)
            arguments << QStringLiteral("--new-records");
        line.station = std::make_unique<StationProcess>();
        line.station->start(arguments);
    }

    // Waits until the line's current run has finished count more units.
    bool waitForUnits(Line& line, int count)
    {
        const bool done = line.station->waitForUnits(count, 60000);
        if (!done)
            qWarning("%s: %s", qPrintable(line.name), line.station->err().constData());
        return done;
    }

    // What the run said it finished, kept once it has ended.
    void keepFinished(Line& line)
    {
        for (const QJsonObject& unit : line.station->unitLines()) {
            if (unit.value(QStringLiteral("result")).toString() == QLatin1String("PASS"))
                line.finishedUnits << unit;
        }
    }

    void stop(Line& line)
    {
        line.station->process().terminate();
        QVERIFY(line.station->waitForExit(30000));
        QCOMPARE(line.station->exitCode(), 0);
        keepFinished(line);
    }

    void killNow(Line& line)
    {
        line.station->killNow();
        keepFinished(line);
    }

    void checkLogsOnDisk(const QList<Line*>& running)
    {
        for (Line* line : running) {
            const QString wrong = walOfProcessNotOnDisk(line->station->process().processId(), records_);
            QVERIFY2(wrong.isEmpty(), qPrintable(line->name + QStringLiteral(": ") + wrong));
        }
    }

    // After every station has ended: no address in two modules, and every
    // finished unit's row in the file with the address it was given.
    void checkEveryUnitKept(const QList<Line*>& lines)
    {
        QList<quint16> written;
        for (Line* line : lines)
            written += addressesOf(line->fixture->writes());
        const QList<quint16> twice = writtenTwice(written);
        QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("written into two modules: ") + describe(twice)));

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(records_);
        QVERIFY(db.open());
        {
            QSqlQuery row(db);
            QVERIFY(row.prepare(QStringLiteral("SELECT address, result, station FROM attempts WHERE id = ?")));
            for (Line* line : lines) {
                for (const QJsonObject& unit : line->finishedUnits) {
                    row.addBindValue(unit.value(QStringLiteral("id")).toInteger());
                    QVERIFY(row.exec());
                    const QString which = QStringLiteral("%1's unit %2 (address %3)")
                                              .arg(line->name)
                                              .arg(unit.value(QStringLiteral("id")).toInteger())
                                              .arg(unit.value(QStringLiteral("address")).toInt());
                    QVERIFY2(row.next(), qPrintable(which + QStringLiteral(" has no row")));
                    QCOMPARE(row.value(0).toInt(), unit.value(QStringLiteral("address")).toInt());
                    QCOMPARE(row.value(1).toString(), QStringLiteral("PASS"));
                    QCOMPARE(row.value(2).toString(), line->name);
                    row.finish();
                }
            }
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(carrierCliPath()).isExecutable(), qPrintable(carrierCliPath() + " is missing"));
        moduleFile_ = dir_.filePath(QStringLiteral("product.ini"));
        QVERIFY(writeStationModuleFile(moduleFile_));
    }

    void init()
    {
        records_ = dir_.filePath(QStringLiteral("%1.sqlite").arg(QString::fromLatin1(QTest::currentTestFunction())));
    }

    // A supervisor's look while a station runs, then a power cut.
    void supervisorLooksThenPowerCut()
    {
        auto a = newLine(12);
        QVERIFY(a->fixture->createPseudoTerminal());
        start(*a, true);
        QVERIFY(waitForUnits(*a, 2));

        const CliRun look = runCli({"records", "--records", records_});
        QVERIFY2(look.exitCode == 0, look.err.constData());
        QVERIFY(waitForUnits(*a, 5));
        checkLogsOnDisk({a.get()});

        killNow(*a);
        start(*a);
        QVERIFY(waitForUnits(*a, 3));
        checkLogsOnDisk({a.get()});
        stop(*a);
        checkEveryUnitKept({a.get()});
    }

    // A second station starts on the file while the first runs.
    void secondStationStartsLater()
    {
        auto a = newLine(12);
        auto b = newLine(12);
        QVERIFY(a->fixture->createPseudoTerminal());
        QVERIFY(b->fixture->createPseudoTerminal());
        start(*a, true);
        QVERIFY(waitForUnits(*a, 2));
        start(*b);
        QVERIFY(waitForUnits(*b, 3));
        QVERIFY(waitForUnits(*a, 5));
        checkLogsOnDisk({a.get(), b.get()});

        killNow(*a);
        killNow(*b);
        start(*a);
        QVERIFY(waitForUnits(*a, 2));
        checkLogsOnDisk({a.get()});
        stop(*a);
        checkEveryUnitKept({a.get(), b.get()});
    }

    // A station ends its shift and starts again while another runs on.
    void stationRestartsWhileAnotherRuns()
    {
        auto a = newLine(14);
        auto b = newLine(14);
        QVERIFY(a->fixture->createPseudoTerminal());
        QVERIFY(b->fixture->createPseudoTerminal());
        start(*a, true);
        QVERIFY(waitForUnits(*a, 1));
        start(*b);
        QVERIFY(waitForUnits(*b, 2));
        stop(*a);
        start(*a);
        QVERIFY(waitForUnits(*a, 3));
        QVERIFY(waitForUnits(*b, 5));
        checkLogsOnDisk({a.get(), b.get()});

        killNow(*b);
        start(*b);
        QVERIFY(waitForUnits(*b, 2));
        checkLogsOnDisk({a.get(), b.get()});
        stop(*a);
        stop(*b);
        checkEveryUnitKept({a.get(), b.get()});
    }
};

QTEST_MAIN(SharedFileStationsTest)
#include "test_shared_file_stations.moc"
