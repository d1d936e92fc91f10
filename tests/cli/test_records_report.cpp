#include "records/sqlite_record_store.h"
#include "support/cli_process.h"
#include "support/full_device.h"
#include "support/records_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

// carrier-cli records --report, run as cron would run it: no display, no
// platform chosen, nothing but the records file.
class TestRecordsReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reportIsWrittenWithoutDisplay_data();
    void reportIsWrittenWithoutDisplay();
    void badReportRequestsAreRefused_data();
    void badReportRequestsAreRefused();
    void fullDiskIsSaid_data();
    void fullDiskIsSaid();
    void csvOntoFullStandardOutputIsSaid();
    void reportProgramMissingOrFailingIsSaid_data();
    void reportProgramMissingOrFailingIsSaid();
    void chineseReportTakesTheWindowsFace();

private:
    // carrier-cli (or a copy of it) without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM.
    CliRun runWithoutDisplay(const QStringList& arguments, const QString& program = carrierCliPath());

    QTemporaryDir folder_;
    QString records_;
};

void TestRecordsReport::initTestCase()
{
    QVERIFY(folder_.isValid());
    records_ = folder_.filePath(QStringLiteral("records.sqlite"));
    SqliteRecordStore store(records_, QStringLiteral("report-fixture"));
    QString error;
    QVERIFY2(store.open(&error) && RecordsFixture::insertInto(store, &error), qPrintable(error));
}

CliRun TestRecordsReport::runWithoutDisplay(const QStringList& arguments, const QString& program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    CliRun run;
    run.finished = process.waitForFinished(60000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

void TestRecordsReport::reportIsWrittenWithoutDisplay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected"); // in the HTML; the PDF is checked for its form
    const QStringList englishHtml{QStringLiteral("Shift report"), QStringLiteral("<svg"), QStringLiteral("The module stopped answering"),
                                  QStringLiteral("9f86d081884c"), QStringLiteral("line-b")};
    QTest::newRow("html, English") << QStringLiteral("shift.html") << QString() << englishHtml;
    QTest::newRow("html, Chinese") << QStringLiteral("shift-zh.html") << QStringLiteral("zh")
                                   << QStringList{QStringLiteral("班次报告"), QStringLiteral("<svg"), QStringLiteral("合格率")};
    QTest::newRow("pdf, English") << QStringLiteral("shift.pdf") << QString() << QStringList();
    QTest::newRow("pdf, Chinese") << QStringLiteral("shift-zh.PDF") << QStringLiteral("zh") << QStringList();
}

void TestRecordsReport::reportIsWrittenWithoutDisplay()
{
    QFETCH(QString, name);
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    const QString path = folder_.filePath(name);
    QStringList arguments{QStringLiteral("records"), QStringLiteral("--records"), records_, QStringLiteral("--from"),
                          RecordsFixture::rangeFrom().toString(Qt::ISODate), QStringLiteral("--to"),
                          RecordsFixture::rangeTo().toString(Qt::ISODate), QStringLiteral("--report"), path};
    if (!language.isEmpty())
        arguments << QStringLiteral("--lang") << language;
    const CliRun run = runWithoutDisplay(arguments);
    QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.errText()));
    QVERIFY2(run.outText().contains(QStringLiteral("report of 9 units")), qPrintable(run.outText()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (name.endsWith(QLatin1String(".html"))) {
        const QString html = QString::fromUtf8(bytes);
        for (const QString& text : expected)
            QVERIFY2(html.contains(text), qPrintable(text));
        // The counts of the hand-counted fixture: 9 units, 5 passed, 4 failed.
        QVERIFY(html.contains(QStringLiteral("<td class=\"n\">9</td><td class=\"n\">5</td><td class=\"n\">4</td>")));
    } else {
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        QVERIFY(bytes.size() > 10000); // the charts are in it
    }
}

void TestRecordsReport::badReportRequestsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    const QString missing = QStringLiteral("/nonexistent-folder/records.sqlite");
    QTest::newRow("suffix") << QStringList{QStringLiteral("--report"), QStringLiteral("shift.txt")} << 2
                            << QStringLiteral(".pdf or .html");
    QTest::newRow("language") << QStringList{QStringLiteral("--report"), QStringLiteral("a.html"), QStringLiteral("--lang"),
                                             QStringLiteral("fr")}
                              << 2 << QStringLiteral("en or zh");
    QTest::newRow("with csv") << QStringList{QStringLiteral("--report"), QStringLiteral("a.html"), QStringLiteral("--csv"),
                                             QStringLiteral("-")}
                              << 2 << QStringLiteral("--csv");
    QTest::newRow("empty file name") << QStringList{QStringLiteral("--report"), QString()} << 2
                                     << QStringLiteral("--report takes a file ending in .pdf or .html");
    QTest::newRow("empty CSV file name") << QStringList{QStringLiteral("--csv"), QString()} << 2
                                         << QStringLiteral("--csv takes a file");
    QTest::newRow("unwritable") << QStringList{QStringLiteral("--report"), QStringLiteral("/nonexistent-folder/a.html")} << 5
                                << QStringLiteral("/nonexistent-folder/a.html");
    QTest::newRow("no records") << QStringList{QStringLiteral("--records"), missing, QStringLiteral("--report"),
                                               QStringLiteral("a.html")}
                                << 6 << missing;
}

void TestRecordsReport::badReportRequestsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QStringList all{QStringLiteral("records")};
    if (!arguments.contains(QStringLiteral("--records")))
        all << QStringLiteral("--records") << records_;
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder_.path());
    const CliRun run = runWithoutDisplay(all + arguments);
    QDir::setCurrent(before);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errText().contains(said), qPrintable(run.errText()));
}

// A report or export onto a full disk (here a link to a device that is
// always full) is said with exit status 5, and nothing is left in its place.
void TestRecordsReport::fullDiskIsSaid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("html") << QStringLiteral("full.html") << QStringList{QStringLiteral("--report")};
    QTest::newRow("pdf") << QStringLiteral("full.pdf") << QStringList{QStringLiteral("--report")};
    QTest::newRow("csv") << QStringLiteral("full.csv") << QStringList{QStringLiteral("--csv")};
}

void TestRecordsReport::fullDiskIsSaid()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QTemporaryDir folder;
    const QString device = fullDevicePath(folder.path());
    if (device.isEmpty())
        QSKIP("no full device to be had here");
    const QString link = folder.filePath(name);
    QVERIFY(QFile::link(device, link));
    const CliRun run = runWithoutDisplay(QStringList{QStringLiteral("records"), QStringLiteral("--records"), records_}
                                         << options << link);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 5);
    QVERIFY2(run.errText().contains(link) && run.errText().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
             qPrintable(run.errText()));
    QVERIFY(run.outText().isEmpty());
    QVERIFY(isCharacterDevice(device));
    QVERIFY(isCharacterDevice(link));
}

// --csv - into a redirection to a full disk: said, as for a file.
void TestRecordsReport::csvOntoFullStandardOutputIsSaid()
{
    QTemporaryDir folder;
    const QString device = fullDevicePath(folder.path());
    if (device.isEmpty())
        QSKIP("no full device to be had here");
    QProcess process;
    process.setStandardOutputFile(device);
    process.start(carrierCliPath(), {QStringLiteral("records"), QStringLiteral("--records"), records_, QStringLiteral("--csv"),
                                     QStringLiteral("-")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 5);
    const QString said = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("standard output")) && said.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
             qPrintable(said));
}

// Without its report program, or with one that fails, carrier-cli says so
// with exit status 5 and writes nothing; everything else works as ever.
void TestRecordsReport::reportProgramMissingOrFailingIsSaid_data()
{
    QTest::addColumn<QByteArray>("program"); // carrier-report beside the copy; none when empty
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("missing") << QByteArray() << true
                             << QStringList{QStringLiteral("carrier-report, which is missing"), QStringLiteral("looked for")};
    QTest::newRow("not executable") << QByteArray("#!/bin/sh\nexit 0\n") << false
                                    << QStringList{QStringLiteral("cannot be started")};
    QTest::newRow("fails") << QByteArray("#!/bin/sh\necho 'no fonts at all' >&2\nexit 3\n") << true
                           << QStringList{QStringLiteral("ended with exit status 3"), QStringLiteral("no fonts at all")};
    QTest::newRow("crashes") << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << true
                             << QStringList{QStringLiteral("ended abnormally")};
    QTest::newRow("answers nonsense") << QByteArray("#!/bin/sh\ncat >/dev/null\necho nonsense\n") << true
                                      << QStringList{QStringLiteral("gave no report"), QStringLiteral("not a JSON object")};
    QTest::newRow("answer cut short")
        << QByteArray("#!/bin/sh\ncat >/dev/null\n"
                      "printf '{\"exchange\":1,\"problem\":\"none\",\"units\":9,\"size\":5000}\\n<html>'\n")
        << true << QStringList{QStringLiteral("gave no report"), QStringLiteral("cut short")};
    QTest::newRow("another version")
        << QByteArray("#!/bin/sh\ncat >/dev/null\nprintf '{\"exchange\":99}\\n'\n") << true
        << QStringList{QStringLiteral("gave no report"), QStringLiteral("another version")};
}

void TestRecordsReport::reportProgramMissingOrFailingIsSaid()
{
    QFETCH(QByteArray, program);
    QFETCH(bool, executable);
    QFETCH(QStringList, said);
    QTemporaryDir folder;
    const QString cli = folder.filePath(QStringLiteral("carrier-cli"));
    QVERIFY(QFile::copy(carrierCliPath(), cli));
    if (!program.isEmpty()) {
        QFile file(folder.filePath(QStringLiteral("carrier-report")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(program) == program.size());
        file.close();
        QVERIFY(file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                               : QFile::ReadOwner | QFile::WriteOwner));
    }
    const QString report = folder.filePath(QStringLiteral("shift.html"));
    const CliRun run = runWithoutDisplay(
        {QStringLiteral("records"), QStringLiteral("--records"), records_, QStringLiteral("--report"), report}, cli);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 5);
    for (const QString& words : said)
        QVERIFY2(run.errText().contains(words), qPrintable(run.errText()));
    QVERIFY(!QFile::exists(report));

    // The rest of carrier-cli does not need it.
    const CliRun table = runWithoutDisplay({QStringLiteral("records"), QStringLiteral("--records"), records_}, cli);
    QVERIFY2(table.finished && table.exitCode == 0, qPrintable(table.errText()));
    QVERIFY2(table.outText().endsWith(QStringLiteral(" records\n")), qPrintable(table.outText()));
}

// The Chinese report in the windows' Simplified Chinese face: not the Kai
// (brush) face the system falls back to, nor the Japanese shapes of the
// same font file.
void TestRecordsReport::chineseReportTakesTheWindowsFace()
{
    QProcess fonts;
    fonts.start(QStringLiteral("fc-list"), {QStringLiteral(":family=Noto Sans CJK SC"), QStringLiteral("family")});
    if (!fonts.waitForFinished(10000) || fonts.readAllStandardOutput().trimmed().isEmpty())
        QSKIP("Noto Sans CJK SC (fonts-noto-cjk) is not installed");
    QHash<QString, QByteArray> written;
    for (const char* name : {"face.pdf", "face.html"}) {
        const QString path = folder_.filePath(QLatin1String(name));
        const CliRun run = runWithoutDisplay({QStringLiteral("records"), QStringLiteral("--records"), records_,
                                              QStringLiteral("--report"), path, QStringLiteral("--lang"), QStringLiteral("zh")});
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.errText()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        written.insert(QLatin1String(name), file.readAll());
    }
    // The PDF names the fonts it embeds.
    const QByteArray& pdf = written.value(QStringLiteral("face.pdf"));
    QVERIFY(pdf.contains("NotoSansCJKsc"));
    QVERIFY(!pdf.contains("UKai"));
    QVERIFY(!pdf.contains("NotoSansCJKjp"));
    // A browser is told the language and the families.
    const QString html = QString::fromUtf8(written.value(QStringLiteral("face.html")));
    QVERIFY(html.contains(QStringLiteral("<html lang=\"zh-CN\">")));
    QVERIFY(html.contains(QStringLiteral("font-family:'Noto Sans CJK SC'")));
    QVERIFY(html.contains(QStringLiteral("font-family=\"'Noto Sans CJK SC'")));
}

QTEST_GUILESS_MAIN(TestRecordsReport)
#include "test_records_report.moc"
