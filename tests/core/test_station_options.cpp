// The one reader of a station's options: what it takes, what it refuses as
// a fact, and that every refusal has its words in both languages.
#include "station/station_bindings.h"
#include "station/station_command_options.h"
#include "station/station_options.h"
#include "station/station_translation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

Q_DECLARE_METATYPE(StationOptionTexts)
Q_DECLARE_METATYPE(StationOptionRefusal)

namespace {

// Everything a run needs; each case changes what it is about.
StationOptionTexts runnable()
{
    StationOptionTexts texts;
    texts.file = QStringLiteral("/line/product-a.ini");
    texts.ports = QStringList{QStringLiteral("/dev/ttyUSB0")};
    return texts;
}

template <typename Change>
StationOptionTexts runnableWith(Change change)
{
    StationOptionTexts texts = runnable();
    change(texts);
    return texts;
}

bool holdsChinese(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

} // namespace

class StationOptionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void optionsTaken();
    void commandLineSpelledByTheTable();
    void refusedAsFacts_data();
    void refusedAsFacts();
    void windowFieldsMayWaitForFileAndPort();
    void addressListReadAtOnce();
    void everyRefusalWordedInBothLanguages();
    void bindingsReadAtOnce_data();
    void bindingsReadAtOnce();
    void bindingNeedsPortsAndFileOnly();
};

// Ports split on commas and blanks and repeated options add up alike; COM
// names come back in capitals; the policy and the lists as typed.
void StationOptionsTest::optionsTaken()
{
    StationOptionTexts texts = runnable();
    texts.ports = QStringList{QStringLiteral("com1,/dev/ttyUSB0"), QStringLiteral(" /dev/ttyACM0  COM2 ")};
    texts.start = QStringLiteral("100");
    texts.step = QStringLiteral("7");
    texts.hardware = QStringLiteral("18, 0x13");
    texts.software = QStringLiteral("10");
    texts.records = QStringLiteral("postgresql://line@db.example:5432/records");
    texts.addressSpace = QStringLiteral("product-a");
    texts.stationName = QStringLiteral("line 1");
    texts.poll = QStringLiteral("50");
    const StationOptionsReading reading = readStationOptions(texts, StationSetupUse::Run);
    QVERIFY(!reading.refusal);
    const StationSetup& setup = reading.setup;
    QCOMPARE(setup.ports, (QStringList{"COM1", "/dev/ttyUSB0", "/dev/ttyACM0", "COM2"}));
    QCOMPARE(setup.addresses.kind, AddressPolicy::Kind::Sequence);
    QCOMPARE(setup.addresses.start, quint16(100));
    QCOMPARE(setup.addresses.step, 7);
    QCOMPARE(setup.allowedHardware, (QList<quint8>{18, 19}));
    QCOMPARE(setup.allowedSoftware, (QList<quint8>{10}));
    QCOMPARE(setup.records, texts.records);
    QCOMPARE(setup.addressSpace, texts.addressSpace);
    QCOMPARE(setup.stationName, texts.stationName);
    QCOMPARE(setup.pollIntervalMs, 50);

    const StationOptionsReading typed = readStationOptions(runnableWith([](auto& t) { t.typed = true; }),
                                                           StationSetupUse::Run);
    QVERIFY(!typed.refusal);
    QCOMPARE(typed.setup.addresses.kind, AddressPolicy::Kind::PerUnit);
}

// Every option has one spelling, the table's: a parser built from it and
// the reader agree, and a refusal names the option the same way.
void StationOptionsTest::commandLineSpelledByTheTable()
{
    QSet<QString> names;
    for (int o = int(StationOption::File); o <= int(StationOption::Lease); ++o) {
        const StationCommandOption& entry = stationCommandOption(StationOption(o));
        QCOMPARE(int(entry.option), o);
        QVERIFY2(!names.contains(QLatin1String(entry.name)), entry.name);
        names << QLatin1String(entry.name);
        QCOMPARE(stationOptionName(StationOption(o), StationOptionNaming::CommandLine),
                 QStringLiteral("--") + QLatin1String(entry.name));
    }

    QCommandLineParser parser;
    for (const StationCommandOption& entry : stationCommandOptions)
        parser.addOption(stationCommandLineOption(entry.option));
    auto option = [](StationOption o) { return QStringLiteral("--") + QLatin1String(stationCommandOption(o).name); };
    QVERIFY(parser.parse({"station", option(StationOption::File), "a.ini", option(StationOption::Port), "COM1",
                          option(StationOption::Port), "COM2", option(StationOption::Start), "5",
                          option(StationOption::Step), "2", option(StationOption::AddressList), "list.csv",
                          option(StationOption::Typed), option(StationOption::Hardware), "18",
                          option(StationOption::Software), "10", option(StationOption::Records), "r.sqlite",
                          option(StationOption::AddressSpace), "space", option(StationOption::StationName), "s1",
                          option(StationOption::Poll), "40", option(StationOption::Bindings), "lanes.ini",
                          option(StationOption::Lease), "500"}));
    const StationOptionTexts texts = StationOptionTexts::fromCommandLine(parser);
    QCOMPARE(texts.file, QStringLiteral("a.ini"));
    QCOMPARE(texts.ports, (QStringList{"COM1", "COM2"}));
    QCOMPARE(texts.start, QStringLiteral("5"));
    QCOMPARE(texts.step, QStringLiteral("2"));
    QCOMPARE(texts.addressList, QStringLiteral("list.csv"));
    QVERIFY(texts.typed);
    QCOMPARE(texts.hardware, QStringLiteral("18"));
    QCOMPARE(texts.software, QStringLiteral("10"));
    QCOMPARE(texts.records, QStringLiteral("r.sqlite"));
    QCOMPARE(texts.addressSpace, QStringLiteral("space"));
    QCOMPARE(texts.stationName, QStringLiteral("s1"));
    QCOMPARE(texts.poll, QStringLiteral("40"));
    QCOMPARE(texts.bindings, QStringLiteral("lanes.ini"));
    QCOMPARE(texts.lease, QStringLiteral("500"));
}

void StationOptionsTest::refusedAsFacts_data()
{
    QTest::addColumn<StationOptionTexts>("texts");
    QTest::addColumn<StationOptionRefusal>("expected");
    using O = StationOption;
    using P = StationOptionProblem;
    QTest::newRow("no file") << runnableWith([](auto& t) { t.file.clear(); }) << refusalOf(O::File, P::Missing);
    QTest::newRow("no port") << runnableWith([](auto& t) { t.ports = QStringList{" , "}; })
                             << refusalOf(O::Port, P::Missing);
    QTest::newRow("COM5 (Linux knows COM1 to COM4)")
        << runnableWith([](auto& t) { t.ports = QStringList{"COM5"}; }) << refusalOf(O::Port, P::NotAPort, "COM5");
    QTest::newRow("one port twice, in two cases")
        << runnableWith([](auto& t) { t.ports = QStringList{"com1", "/dev/ttyUSB0,COM1"}; })
        << refusalOf(O::Port, P::PortTwice, "COM1");
    QTest::newRow("port with an escape")
        << runnableWith([](auto& t) { t.ports = QStringList{"/dev/tty\x1b[2J"}; })
        << refusalOf(O::Port, P::ControlCharacters, "/dev/tty\x1b[2J");
    QTest::newRow("sequence and typed") << runnableWith([](auto& t) {
        t.step = "2";
        t.typed = true;
    }) << refusalOf(O::Start, P::PoliciesTogether);
    QTest::newRow("list and sequence") << runnableWith([](auto& t) {
        t.start = "5";
        t.addressList = "list.csv";
    }) << refusalOf(O::Start, P::PoliciesTogether);
    QTest::newRow("start 0") << runnableWith([](auto& t) { t.start = "0"; }) << outOfRangeRefusal(O::Start, "0", 1, 65535);
    QTest::newRow("start 65536") << runnableWith([](auto& t) { t.start = "65536"; })
                                 << outOfRangeRefusal(O::Start, "65536", 1, 65535);
    QTest::newRow("step not a number") << runnableWith([](auto& t) { t.step = "2x"; })
                                       << outOfRangeRefusal(O::Step, "2x", 1, 65535);
    QTest::newRow("poll 0") << runnableWith([](auto& t) { t.poll = "0"; }) << outOfRangeRefusal(O::Poll, "0", 1, 60000);
    QTest::newRow("lease 0") << runnableWith([](auto& t) { t.lease = "0"; }) << outOfRangeRefusal(O::Lease, "0", 1, 65535);
    QTest::newRow("address list named empty") << runnableWith([](auto& t) { t.addressList = " "; })
                                              << refusalOf(O::AddressList, P::Missing);
    StationOptionRefusal hardware = refusalOf(O::Hardware, P::NotNumberList, "18,256");
    hardware.detail = QStringLiteral("“256”不是 0 到 255 之间的数");
    QTest::newRow("hardware above 255") << runnableWith([](auto& t) { t.hardware = "18,256"; }) << hardware;
    StationOptionRefusal software = refusalOf(O::Software, P::NotNumberList, "ten");
    software.detail = QStringLiteral("“ten”不是 0 到 255 之间的数");
    QTest::newRow("software a word") << runnableWith([](auto& t) { t.software = "ten"; }) << software;
    QTest::newRow("password in the location")
        << runnableWith([](auto& t) { t.records = "postgresql://line:s3cret@db.example:5432/records"; })
        << refusalOf(O::Records, P::PasswordInRecords);
    QTest::newRow("password as a setting")
        << runnableWith([](auto& t) { t.records = "postgresql://line@db.example/records?password=s3cret"; })
        << refusalOf(O::Records, P::PasswordInRecords);
    QTest::newRow("password under a mistyped scheme")
        << runnableWith([](auto& t) { t.records = "postgresq://line:s3cret@db.example/records"; })
        << refusalOf(O::Records, P::PasswordInRecords);
    QTest::newRow("address space with a blank")
        << runnableWith([](auto& t) { t.addressSpace = "product a"; })
        << refusalOf(O::AddressSpace, P::NotAnAddressSpace, "product a");
    QTest::newRow("station name with a line break")
        << runnableWith([](auto& t) { t.stationName = "line-1\nlane 1  /dev/x  PASS"; })
        << refusalOf(O::StationName, P::ControlCharacters, "line-1\nlane 1  /dev/x  PASS");
    // Invisible format characters turn or hide what the name reads as.
    const QList<QPair<const char*, QString>> invisible{
        {"right-to-left override", QStringLiteral("line-\u202E1-enil")},
        {"left-to-right isolate", QStringLiteral("line-\u20661\u2069")},
        {"right-to-left mark", QStringLiteral("line-\u200F1")},
        {"zero-width space", QStringLiteral("line\u200B-1")},
        {"zero-width joiner", QStringLiteral("line-\u200D1")},
        {"byte order mark", QStringLiteral("\uFEFFline-1")},
        {"word joiner", QStringLiteral("line-1\u2060")},
    };
    for (const auto& [what, name] : invisible)
        QTest::newRow(qPrintable(QStringLiteral("station name with a %1").arg(QLatin1String(what))))
            << runnableWith([name = name](auto& t) { t.stationName = name; })
            << refusalOf(O::StationName, P::ControlCharacters, name);
    QTest::newRow("file name with a tab") << runnableWith([](auto& t) { t.file = "/line/a\tb.ini"; })
                                          << refusalOf(O::File, P::ControlCharacters, "/line/a\tb.ini");
    QTest::newRow("bindings file name with a line break")
        << runnableWith([](auto& t) { t.bindings = "/line/lanes\n.ini"; })
        << refusalOf(O::Bindings, P::ControlCharacters, "/line/lanes\n.ini");
}

void StationOptionsTest::refusedAsFacts()
{
    QFETCH(StationOptionTexts, texts);
    QFETCH(StationOptionRefusal, expected);
    const StationOptionsReading reading = readStationOptions(texts, StationSetupUse::Run);
    QVERIFY(reading.refusal);
    QCOMPARE(int(reading.refusal->option), int(expected.option));
    QCOMPARE(int(reading.refusal->problem), int(expected.problem));
    QCOMPARE(reading.refusal->value, expected.value);
    QCOMPARE(reading.refusal->detail, expected.detail);
    QCOMPARE(reading.refusal->lowest, expected.lowest);
    QCOMPARE(reading.refusal->highest, expected.highest);
    // A password never comes back, not even in the words.
    for (auto naming : {StationOptionNaming::CommandLine, StationOptionNaming::Fields})
        QVERIFY(!refusalText(*reading.refusal, naming).contains(QLatin1String("s3cret")));
    // A setup made by hand meets the same checks where Station::start makes
    // them (a value that cannot be read as a number never reaches a setup).
    const bool inSetup = expected.problem != StationOptionProblem::OutOfRange
                         && expected.problem != StationOptionProblem::NotNumberList
                         && expected.problem != StationOptionProblem::PoliciesTogether
                         && expected.option != StationOption::AddressList;
    if (inSetup) {
        StationSetup setup = reading.setup;
        const std::optional<StationOptionRefusal> checked = checkStationSetup(setup, StationSetupUse::Run);
        QVERIFY(checked);
        QCOMPARE(int(checked->problem), int(expected.problem));
    }
}

// carrier-station's command line fills the window: the operator may choose
// the file and the ports there, but what is given is checked all the same.
void StationOptionsTest::windowFieldsMayWaitForFileAndPort()
{
    StationOptionTexts texts;
    QVERIFY(!readStationOptions(texts, StationSetupUse::FillWindow).refusal);
    QCOMPARE(readStationOptions(texts, StationSetupUse::Run).refusal->option, StationOption::File);
    texts.start = QStringLiteral("0");
    const std::optional<StationOptionRefusal> refused = readStationOptions(texts, StationSetupUse::FillWindow).refusal;
    QVERIFY(refused);
    QCOMPARE(refused->option, StationOption::Start);
}

void StationOptionsTest::addressListReadAtOnce()
{
    QFile list(dir_.filePath(QStringLiteral("list.csv")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("address\n17\n5\n");
    list.close();
    const StationOptionsReading reading =
        readStationOptions(runnableWith([&list](auto& t) { t.addressList = list.fileName(); }), StationSetupUse::Run);
    QVERIFY(!reading.refusal);
    QCOMPARE(reading.setup.addresses.kind, AddressPolicy::Kind::List);
    QCOMPARE(reading.setup.addresses.list, (QList<quint16>{17, 5}));

    const QString missing = dir_.filePath(QStringLiteral("missing.csv"));
    for (StationSetupUse use : {StationSetupUse::Run, StationSetupUse::FillWindow}) {
        const StationOptionsReading refused =
            readStationOptions(runnableWith([&missing](auto& t) { t.addressList = missing; }), use);
        QVERIFY(refused.refusal);
        QCOMPARE(refused.refusal->problem, StationOptionProblem::UnusableAddressList);
        QVERIFY2(refused.refusal->detail.contains(missing), qPrintable(refused.refusal->detail));
    }
}

// Written in Chinese; the English translation has every refusal, so that
// carrier-cli never prints a Chinese refusal and the English window never shows one.
void StationOptionsTest::everyRefusalWordedInBothLanguages()
{
    QTranslator english;
    QVERIFY(loadEnglishStationTexts(english));
    QSet<QString> chineseTexts;
    for (int o = int(StationOption::File); o <= int(StationOption::Lease); ++o) {
        for (int p = int(StationOptionProblem::Missing); p <= int(StationOptionProblem::ControlCharacters); ++p) {
            StationOptionRefusal refused = refusalOf(StationOption(o), StationOptionProblem(p), QStringLiteral("x"));
            refused.lowest = 1;
            refused.highest = 9;
            const QString tag = QStringLiteral("option %1, problem %2").arg(o).arg(p);
            for (auto naming : {StationOptionNaming::CommandLine, StationOptionNaming::Fields}) {
                const QString chinese = refusalText(refused, naming);
                QVERIFY2(holdsChinese(chinese), qPrintable(tag));
                QVERIFY2(chinese.contains(stationOptionName(StationOption(o), naming))
                             || refused.problem == StationOptionProblem::PoliciesTogether,
                         qPrintable(tag));
                chineseTexts << chinese;
                QCoreApplication::installTranslator(&english);
                const QString translated = refusalText(refused, naming);
                QCoreApplication::removeTranslator(&english);
                QVERIFY2(!holdsChinese(translated), qPrintable(tag + QStringLiteral(": ") + translated));
            }
        }
    }
    QCOMPARE(refusalText(outOfRangeRefusal(StationOption::Start, "0", 1, 65535), StationOptionNaming::CommandLine),
             QStringLiteral("--start 必须是 1 到 65535 之间的整数，不是“0”"));
    // A value is echoed, but never so that it could forge a line.
    const QString echoed =
        refusalText(refusalOf(StationOption::Port, StationOptionProblem::PortTwice, "/dev/a\nPASS"), StationOptionNaming::CommandLine);
    QVERIFY2(!echoed.contains(QLatin1Char('\n')) && echoed.contains(QLatin1String("\\x0a")), qPrintable(echoed));
}

// The bindings are read when the options are, so that a file that is gone or
// mistyped is refused before anything runs; a port it does not name stays unbound.
void StationOptionsTest::bindingsReadAtOnce_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no such file
    QTest::addColumn<QString>("serialOfTtyUSB0"); // empty: unbound
    QTest::addColumn<QString>("refusalHolds");    // empty: taken
    QTest::newRow("as --bind writes it")
        << QByteArray("; comment\n[/dev/ttyUSB0]\nserial=A10K3XYZ\nposition=1-1.3:1.0\n") << "A10K3XYZ" << "";
    QTest::newRow("Windows line ends, blanks around")
        << QByteArray("[/dev/ttyUSB0]\r\n  serial = A10K3XYZ \r\nposition=1-1.3:1.0\r\n") << "A10K3XYZ" << "";
    QTest::newRow("another port only") << QByteArray("[COM3]\nserial=B2\nposition=\n") << "" << "";
    QTest::newRow("no such file") << QByteArray() << "" << "lanes.ini";
    QTest::newRow("a line of no form") << QByteArray("[/dev/ttyUSB0]\nserial=A1\nspeed=9600\n") << "" << " 3 ";
    QTest::newRow("a key before any port") << QByteArray("serial=A1\n") << "" << " 1 ";
}

void StationOptionsTest::bindingsReadAtOnce()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, serialOfTtyUSB0);
    QFETCH(QString, refusalHolds);
    const QString path = dir_.filePath(QStringLiteral("lanes.ini"));
    QFile::remove(path);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const StationOptionsReading reading =
        readStationOptions(runnableWith([&path](auto& t) { t.bindings = path; }), StationSetupUse::Run);
    if (!refusalHolds.isEmpty()) {
        QVERIFY(reading.refusal);
        QCOMPARE(reading.refusal->problem, StationOptionProblem::UnusableBindings);
        QCOMPARE(reading.refusal->value, path);
        QVERIFY2(reading.refusal->detail.contains(refusalHolds), qPrintable(reading.refusal->detail));
        return;
    }
    QVERIFY(!reading.refusal);
    QCOMPARE(reading.setup.bindingsFile, path);
    const std::optional<AdapterIdentity> bound = boundAdapterOf(reading.setup.bindings, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(bound.has_value(), !serialOfTtyUSB0.isEmpty());
    if (bound) {
        QCOMPARE(bound->serialNumber, serialOfTtyUSB0);
        QCOMPARE(bound->position, QStringLiteral("1-1.3:1.0"));
    }
    QCOMPARE(boundAdapterOf(reading.setup.bindings, QStringLiteral("com3")).has_value(), content.contains("[COM3]"));
}

// --bind writes the file: it need not exist, and no module file is needed.
void StationOptionsTest::bindingNeedsPortsAndFileOnly()
{
    StationOptionTexts texts;
    texts.ports = QStringList{QStringLiteral("COM1")};
    texts.bindings = dir_.filePath(QStringLiteral("not-yet.ini"));
    QVERIFY(!readStationOptions(texts, StationSetupUse::Bind).refusal);
    texts.bindings.clear();
    const std::optional<StationOptionRefusal> noFile = readStationOptions(texts, StationSetupUse::Bind).refusal;
    QVERIFY(noFile);
    QCOMPARE(noFile->option, StationOption::Bindings);
    QCOMPARE(noFile->problem, StationOptionProblem::Missing);
    texts.bindings = dir_.filePath(QStringLiteral("not-yet.ini"));
    texts.ports.clear();
    QCOMPARE(readStationOptions(texts, StationSetupUse::Bind).refusal->option, StationOption::Port);
}

QTEST_GUILESS_MAIN(StationOptionsTest)
#include "test_station_options.moc"
