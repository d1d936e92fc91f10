#include "records/sqlite_record_store.h"
#include "support/cli_process.h"
#include "support/records_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    void chineseReportTakesTheWindowsFace();

private:
    // carrier-cli without DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM.
    CliRun runWithoutDisplay(const QStringList& arguments);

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

CliRun TestRecordsReport::runWithoutDisplay(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(carrierCliPath(), arguments);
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
