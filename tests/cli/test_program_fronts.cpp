// The programs' common front, run as a user runs them: --help, --version and
// usage errors alike in all four; a bad station option refused alike by
// carrier-cli station and carrier-station, each in its language.
#include "station/station_options.h"
#include "station/station_translation.h"

#include <QCommandLineParser>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

QString programPath(const QString& name)
{
    return qEnvironmentVariable("CARRIER_TOOLS_DIR") + QLatin1Char('/') + name;
}

ProgramRun run(const QString& program, const QStringList& arguments)
{
    // The windows' toolkit says where its runtime folder is missing: given one,
    // standard error holds the program's words alone.
    static const QTemporaryDir runtimeFolder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(programPath(program), arguments);
    ProgramRun result;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("(still running: it started as if nothing were wrong)");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString usageError(const QString& program, const QString& problem)
{
    return QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program, problem);
}

// The station options as both programs declare them, to read a case's
// arguments the way the programs do.
StationOptionTexts stationOptionTexts(const QStringList& arguments)
{
    QCommandLineParser parser;
    for (const char* name : {"file", "port", "start", "step", "address-list", "hardware", "software", "records",
                             "address-space", "station-name", "poll"})
        parser.addOption({QLatin1String(name), QString(), QStringLiteral("value")});
    parser.addOption({QStringLiteral("typed"), QString()});
    if (!parser.parse(QStringList{QStringLiteral("program")} + arguments))
        qFatal("the case's arguments do not parse: %s", qPrintable(parser.errorText()));
    return StationOptionTexts::fromCommandLine(parser);
}

} // namespace

class ProgramFrontsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void helpAndVersion_data();
    void helpAndVersion();
    void usageErrorsSaidAlike_data();
    void usageErrorsSaidAlike();
    void stationOptionRefusedAlike_data();
    void stationOptionRefusedAlike();
};

void ProgramFrontsTest::helpAndVersion_data()
{
    QTest::addColumn<QString>("program");
    for (const char* program : {"carrier-config", "carrier-station", "carrier-cli", "carrier-module-sim"})
        QTest::newRow(program) << QString::fromLatin1(program);
}

void ProgramFrontsTest::helpAndVersion()
{
    QFETCH(QString, program);
    const ProgramRun version = run(program, {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(QRegularExpression(QStringLiteral("^%1 \\d+\\.\\d+(\\.\\d+)?\\n$").arg(program)).match(version.out).hasMatch(),
             qPrintable(version.out));
    QCOMPARE(version.err, QString());
    // Answered first, whatever else the line holds.
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"--help", "stray"}}) {
        const ProgramRun help = run(program, arguments);
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("Usage: ")) && help.out.contains(QLatin1String("--version")),
                 qPrintable(help.out));
        QCOMPARE(help.err, QString());
    }
}

void ProgramFrontsTest::usageErrorsSaidAlike_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    for (const char* name : {"carrier-config", "carrier-station", "carrier-cli", "carrier-module-sim"}) {
        const QString program = QString::fromLatin1(name);
        const QStringList command = program == QLatin1String("carrier-cli") ? QStringList{"read"} : QStringList{};
        QTest::addRow("%s, unknown option", name) << program << (command + QStringList{"--bogus"})
                                                  << "Unknown option 'bogus'.";
        QTest::addRow("%s, stray argument", name) << program << (command + QStringList{"stray"})
                                                  << "Unexpected argument 'stray'.";
    }
    QTest::newRow("carrier-cli, number out of range")
        << "carrier-cli" << QStringList{"read", "--timeout", "0"}
        << "--timeout must be a whole number from 1 to 60000, not \"0\"";
    QTest::newRow("carrier-module-sim, number out of range")
        << "carrier-module-sim" << QStringList{"--delay", "1000001"}
        << "--delay must be a whole number from 0 to 1000000, not \"1000001\"";
    QTest::newRow("carrier-station, number out of range")
        << "carrier-station" << QStringList{"--lang", "en", "--poll", "0"}
        << "--poll must be a whole number from 1 to 60000, not \"0\"";
}

void ProgramFrontsTest::usageErrorsSaidAlike()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    const ProgramRun refused = run(program, arguments);
    QCOMPARE(refused.err, usageError(program, problem));
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(refused.out, QString());
}

void ProgramFrontsTest::stationOptionRefusedAlike_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("english"); // the words carrier-cli and the English window say
    QTest::addColumn<int>("cliExitCode");
    QTest::newRow("start 0") << QStringList{"--start", "0"}
                             << "--start must be a whole number from 1 to 65535, not \"0\"" << 2;
    QTest::newRow("step a word") << QStringList{"--step", "two"}
                                 << "--step must be a whole number from 1 to 65535, not \"two\"" << 2;
    QTest::newRow("poll too long") << QStringList{"--poll", "60001"}
                                   << "--poll must be a whole number from 1 to 60000, not \"60001\"" << 2;
    QTest::newRow("two policies") << QStringList{"--start", "5", "--typed"}
                                  << "choose one address policy: --start/--step, --address-list or --typed" << 2;
    QTest::newRow("hardware not a number")
        << QStringList{"--hardware", "18,x"}
        << "--hardware must be numbers from 0 to 255 separated by commas: \"x\" is not a number from 0 to 255" << 2;
    QTest::newRow("password in the records location")
        << QStringList{"--records", "postgresql://line:s3cret@db.example:5432/records"}
        << "--records must not hold a password: put it in the PGPASSWORD environment variable or in ~/.pgpass" << 2;
    QTest::newRow("password as a setting")
        << QStringList{"--records", "postgresql://line@db.example/records?password=s3cret"}
        << "--records must not hold a password: put it in the PGPASSWORD environment variable or in ~/.pgpass" << 2;
    QTest::newRow("address space with a blank")
        << QStringList{"--address-space", "product a"}
        << "--address-space \"product a\" is not valid: up to 64 letters, digits, '.', '_' or '-'" << 2;
    QTest::newRow("station name with a line break")
        << QStringList{"--station-name", "line-1\nlane 1  /dev/x  PASS"}
        << "--station-name must not hold control characters (line breaks, tabs, escapes and the like)" << 2;
    QTest::newRow("COM5") << QStringList{"--port", "COM5"}
                          << "--port must be COM1, COM2, COM3, COM4 or a device path, not \"COM5\"" << 2;
    QTest::newRow("one port twice, commas")
        << QStringList{"--port", "/dev/ttyUSB-a,/dev/ttyUSB-a"}
        << "--port \"/dev/ttyUSB-a\" is given twice: every lane needs a port of its own" << 2;
    QTest::newRow("one port twice, repeated, in two cases")
        << QStringList{"--port", "com2", "--port", "COM2"}
        << "--port \"COM2\" is given twice: every lane needs a port of its own" << 2;
    // A file problem for carrier-cli (exit status 5); the reason is the list
    // reader's own, in the language of each.
    QTest::newRow("address list with a word") << QStringList{"--address-list", "%DIR%/words.csv"}
                                              << "--address-list cannot be used: Address list " << 5;
}

void ProgramFrontsTest::stationOptionRefusedAlike()
{
    QFETCH(QStringList, options);
    QFETCH(QString, english);
    QFETCH(int, cliExitCode);
    options.replaceInStrings(QStringLiteral("%DIR%"), dir_.path());
    QFile words(dir_.filePath(QStringLiteral("words.csv")));
    QVERIFY(words.open(QIODevice::WriteOnly) && words.write("address\n17\nseventeen\n") > 0);
    words.close();
    // A run needs a file and a port; a case about the port gives its own.
    QStringList arguments{"--file", dir_.filePath(QStringLiteral("product.ini"))};
    if (!options.contains(QStringLiteral("--port")))
        arguments << "--port" << "/dev/ttyUSB-test";
    arguments += options;

    // Read in each language, as the programs read them once theirs is installed.
    auto refusalWords = [&arguments] {
        const std::optional<StationOptionRefusal> refusal =
            readStationOptions(stationOptionTexts(arguments), StationSetupUse::Run).refusal;
        return refusal ? refusalText(*refusal, StationOptionNaming::CommandLine) : QString();
    };
    const QString chinese = refusalWords();
    QTranslator englishTexts;
    QVERIFY(loadEnglishStationTexts(englishTexts));
    QCoreApplication::installTranslator(&englishTexts);
    const QString translated = refusalWords();
    QCoreApplication::removeTranslator(&englishTexts);
    QVERIFY2(!chinese.isEmpty() && translated.startsWith(english), qPrintable(translated));

    const ProgramRun cli = run(QStringLiteral("carrier-cli"), QStringList{"station"} + arguments);
    const ProgramRun stationEnglish = run(QStringLiteral("carrier-station"), QStringList{"--lang", "en"} + arguments);
    const ProgramRun stationChinese = run(QStringLiteral("carrier-station"), QStringList{"--lang", "zh"} + arguments);
    const QString cliSays = cliExitCode == 2 ? usageError(QStringLiteral("carrier-cli"), translated)
                                             : QStringLiteral("carrier-cli: %1\n").arg(translated);
    QCOMPARE(cli.err, cliSays);
    QCOMPARE(cli.exitCode, cliExitCode);
    QCOMPARE(stationEnglish.err, usageError(QStringLiteral("carrier-station"), translated));
    QCOMPARE(stationEnglish.exitCode, 2);
    QCOMPARE(stationChinese.err, usageError(QStringLiteral("carrier-station"), chinese));
    QCOMPARE(stationChinese.exitCode, 2);
    for (const ProgramRun* program : {&cli, &stationEnglish, &stationChinese})
        QVERIFY(!program->err.contains(QLatin1String("s3cret")) && !program->out.contains(QLatin1String("s3cret")));
}

QTEST_GUILESS_MAIN(ProgramFrontsTest)
#include "test_program_fronts.moc"
