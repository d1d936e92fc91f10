// carrier-cli as a user runs it, against the simulated module on
// pseudo-terminals: every subcommand end to end and every exit status from a
// real cause.
#include "wire/module_file.h"
#include "ini/profile_encoding.h"
#include "serial/line_timing.h"
#include "wire/module_frames.h"
#include "support/cli_process.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A configured module whose values differ from every default.
const QStringList distinctModule{"--type", "byte", "--length", "16", "--line-baud", "500", "--frequency", "65.8",
                                 "--address", "4660", "--hardware", "33", "--software", "5", "--delay", "0"};

// The serial rate is the one setting distinctModule leaves out, because each test picks the rate
// it talks at. Every other value in a reply can then be compared with the constants: 16 bytes, 500
// Bps, 65.8 KHz, address 4660, hardware 33, software 5.
QStringList moduleAt(int rate)
{
    return distinctModule + QStringList{"--serial-baud", QString::number(rate)};
}

// Takes one module object of the JSON output, not the whole result. A missing "texts" key gives an
// empty object, so the comparison that follows fails on an empty string instead of crashing.
QJsonObject texts(const QJsonObject& module)
{
    return module.value("texts").toObject();
}

// The QFile goes out of scope on return, which flushes and closes it, so a caller may start
// carrier-cli on the path straight away. The text goes through ProfileCodec as it is, CRLF line
// ends included.
void writeGbk(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ProfileCodec(ProfileEncoding::Gbk).encode(text));
}

const QString wholeFile = QStringLiteral("[传输类型]\r\n定字节长度=0\r\n定帧长度=64个字节\r\n[载波模块配置文件]\r\n"
                                         "线上波特率=200Bps\r\n串口波特率=1200Bps\r\n频　　　点=140.2KHz\r\n模块地址=321\r\n");

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once per row of
// its _data partner. Tests that talk to a module start a ModuleSimProcess of their own, so a value
// written in one test is not seen by another.
class CliTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and skips them all when it fails, so a program
    // that was not built shows up as one clear message instead of a failure in every test.
    void initTestCase()
    {
        QVERIFY2(QFileInfo(carrierCliPath()).isExecutable(), qPrintable(carrierCliPath() + " is missing"));
        QVERIFY2(QFileInfo(moduleSimPath()).isExecutable(), qPrintable(moduleSimPath() + " is missing"));
    }

    // Eight rows: each of the four rates once given outright and once as "auto", where carrier-cli
    // has to find the rate itself. Both ways must give the same result.
    void readsAtEachRate_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("baudOption");
        for (const int rate : {1200, 2400, 4800, 9600}) {
            QTest::addRow("%d given", rate) << rate << QString::number(rate);
            QTest::addRow("%d found", rate) << rate << QStringLiteral("auto");
        }
    }

    // The rate is checked from two sides: "baud" is the rate carrier-cli talked at, "serial_baud"
    // is what the module reports as its setting. With "auto" the first shows that the search ended
    // at the right rate.
    void readsAtEachRate()
    {
        QFETCH(int, rate);
        QFETCH(QString, baudOption);
        ModuleSimProcess sim;
        QVERIFY(sim.start(moduleAt(rate)));

        const CliRun run = runCli({"read", "--port", sim.devicePath(), "--baud", baudOption, "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject result = run.json();
        QCOMPARE(result.value("ok").toBool(), true);
        QCOMPARE(result.value("baud").toInt(), rate);
        const QJsonObject module = result.value("module").toObject();
        QCOMPARE(module.value("configured").toBool(), true);
        QCOMPARE(module.value("transfer_type").toString(), QStringLiteral("byte"));
        QCOMPARE(module.value("length_bytes").toInt(), 16);
        QCOMPARE(module.value("line_baud").toInt(), 500);
        QCOMPARE(module.value("serial_baud").toInt(), rate);
        // QCOMPARE compares doubles with a relative tolerance, so 65.8 need not survive the trip
        // through JSON bit for bit.
        QCOMPARE(module.value("frequency_khz").toDouble(), 65.8);
        QCOMPARE(module.value("address").toInt(), 4660);
        QCOMPARE(module.value("hardware_number").toInt(), 33);
        QCOMPARE(module.value("software_version").toInt(), 5);
        // The texts as the window shows them.
        QCOMPARE(texts(module).value("transfer_type").toString(), QStringLiteral("定长"));
        QCOMPARE(texts(module).value("length").toString(), QStringLiteral("16个字节"));
        QCOMPARE(texts(module).value("frequency").toString(), QStringLiteral("65.8KHz"));
        QCOMPARE(texts(module).value("serial_baud").toString(), QStringLiteral("%1Bps").arg(rate));
    }

    // Checks the plain output that a person reads. The names are padded with full-width spaces so
    // that the columns line up, and the strings here must match them character for character.
    void readShowsTheWindowsNamesAndTexts()
    {
        ModuleSimProcess sim;
        QVERIFY(sim.start(moduleAt(1200)));
        const CliRun run = runCli({"read", "--port", sim.devicePath(), "--baud", "1200"});
        QCOMPARE(run.exitCode, 0);
        // Empty parts are dropped so that the final newline does not add a line. The first line is
        // then left out by mid(1), and the remaining eight must match in order and number.
        const QStringList lines = run.outText().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.mid(1), (QStringList{"传输类型    定长", "类型长度    16个字节", "线上波特率  500Bps",
                                            "串口波特率  1200Bps", "频　　点    65.8KHz", "模块地址    4660",
                                            "硬　件　号  33", "软件版本    5"}));
        // A run that succeeds without --trace keeps stderr empty, so scripts can treat output
        // there as a problem.
        QVERIFY(run.err.isEmpty());
    }

    // An unconfigured module still reports its hardware number and software version, while its
    // parameters are only the defaults it runs with. The test goes from that state through a full
    // write to a configured module.
    void readsAnUnconfiguredModule()
    {
        ModuleSimProcess sim;
        QVERIFY(sim.start({"--unconfigured", "--hardware", "7", "--software", "3", "--delay", "0"}));
        CliRun run = runCli({"read", "--port", sim.devicePath(), "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject module = run.json().value("module").toObject();
        QCOMPARE(module.value("configured").toBool(), false);
        // The key has to be there and hold null. A missing key would be undefined, for which
        // isNull() is false, so this also catches an output that merely leaves the address out.
        QVERIFY(module.value("address").isNull());
        QCOMPARE(module.value("hardware_number").toInt(), 7);
        QCOMPARE(module.value("software_version").toInt(), 3);
        // The texts still show the defaults although the values are not set. They are spelled
        // differently from the texts of a configured module: "32字节" without 个, and "1200BPS" in
        // capitals.
        QCOMPARE(texts(module).value("length").toString(), QStringLiteral("32字节"));
        QCOMPARE(texts(module).value("serial_baud").toString(), QStringLiteral("1200BPS"));

        run = runCli({"read", "--port", sim.devicePath()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.outText().contains(QStringLiteral("模块参数未配置，以默认值运行")), run.out);

        // With every parameter given there is nothing to keep: the write configures it.
        run = runCli({"write", "--port", sim.devicePath(), "--type", "frame", "--length", "96", "--line-baud", "400",
                      "--serial-baud", "1200", "--frequency", "113.2", "--address", "3", "--json"});
        QCOMPARE(run.exitCode, 0);
        // The state before the write is kept in the result next to the state read back, so one
        // JSON object shows the module turning from unconfigured to configured.
        QCOMPARE(run.json().value("before").toObject().value("configured").toBool(), false);
        QCOMPARE(run.json().value("read_back").toObject().value("configured").toBool(), true);
        QCOMPARE(run.json().value("read_back").toObject().value("length_bytes").toInt(), 96);
    }

    // A write first reads the module, fills in the fields that were not given, sends everything
    // and reads it back. The result keeps these stages apart as "before", "planned" and
    // "read_back"; for the address that is 4660, 77 and 77.
    void writesAndReadsBack()
    {
        ModuleSimProcess sim;
        QVERIFY(sim.start(moduleAt(2400)));
        CliRun run = runCli({"write", "--port", sim.devicePath(), "--address", "77", "--line-baud", "100",
                             "--frequency", "202.9", "--json"});
        QCOMPARE(run.exitCode, 0);
        QJsonObject result = run.json();
        QCOMPARE(result.value("written").toBool(), true);
        QCOMPARE(result.value("verified").toBool(), true);
        QCOMPARE(result.value("differences").toArray(), QJsonArray());
        QCOMPARE(result.value("before").toObject().value("address").toInt(), 4660);
        QCOMPARE(result.value("planned").toObject().value("address").toInt(), 77);
        const QJsonObject after = result.value("read_back").toObject();
        QCOMPARE(after.value("address").toInt(), 77);
        QCOMPARE(after.value("line_baud").toInt(), 100);
        QCOMPARE(after.value("frequency_khz").toDouble(), 202.9);
        // Fields not given keep the module's values.
        QCOMPARE(after.value("length_bytes").toInt(), 16);
        QCOMPARE(after.value("serial_baud").toInt(), 2400);

        // A new run finds the module as written; the human table shows the change.
        run = runCli({"write", "--port", sim.devicePath(), "--baud", "2400", "--type", "frame", "--length", "512"});
        QCOMPARE(run.exitCode, 0);
        // The three columns are the value before, the value planned and the value read back. The
        // type changes from byte to frame in the same command, which is what makes a length of 512
        // possible.
        QVERIFY2(run.outText().contains(QStringLiteral("类型长度    16个字节  512个字节  512个字节")), run.out);
        QVERIFY2(run.outText().contains(QStringLiteral("read back at 2400 Bps: every field as written")), run.out);
    }

    // After the echo the module talks at its new rate, so carrier-cli has to change the line from
    // 1200 to 4800 Bps before it reads back. Reading at the old rate would find no module although
    // the write had worked.
    void newSerialRateIsReadBackAtThatRate()
    {
        ModuleSimProcess sim;
        QVERIFY(sim.start(moduleAt(1200)));
        CliRun run = runCli({"write", "--port", sim.devicePath(), "--baud", "1200", "--serial-baud", "4800",
                             "--json", "--trace"});
        QCOMPARE(run.exitCode, 0);
        QJsonObject result = run.json();
        // The result names the rate at which the module can be reached from now on, not the 1200
        // Bps the command started with.
        QCOMPARE(result.value("baud").toInt(), 4800);
        QCOMPARE(result.value("read_back").toObject().value("baud").toInt(), 4800);
        QCOMPARE(result.value("read_back").toObject().value("serial_baud").toInt(), 4800);
        const QString trace = run.errText();
        const qsizetype echo = trace.indexOf("write echo");
        const qsizetype lineChange = trace.indexOf("line 4800,n,8,1");
        const qsizetype readBack = trace.indexOf("read request 2 at 4800 Bps");
        // indexOf gives -1 for a text that is not found. Since each position must be greater than
        // the one before and the first greater than 0, this line checks both that all three steps
        // were traced and that they came in this order.
        QVERIFY2(echo > 0 && lineChange > echo && readBack > lineChange, qPrintable(trace));

        run = runCli({"read", "--port", sim.devicePath(), "--baud", "4800", "--json"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.json().value("module").toObject().value("serial_baud").toInt(), 4800);
    }

    // Without the read-back, "written" is still true, but "read_back" is an explicit null, so a
    // reader of the JSON can tell an unchecked write from a checked one.
    void noVerifySkipsTheReadBack()
    {
        ModuleSimProcess sim;
        QVERIFY(sim.start(moduleAt(9600)));
        const CliRun run = runCli({"write", "--port", sim.devicePath(), "--baud", "9600", "--address", "5",
                                   "--no-verify", "--json", "--trace"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.json().value("written").toBool(), true);
        QVERIFY(run.json().value("read_back").isNull());
        // The one read request left is the one before the write. It cannot be dropped, because it
        // supplies the fields that the command line does not give.
        QCOMPARE(run.errText().count("read request"), 1);
    }

    // The module listens at 2400 Bps, the last rate in the scan order, so all four rates are
    // tried: three end without an answer and the fourth brings the reply.
    void scanTriesTheRatesOnOneOpenPort()
    {
        ModuleSimProcess sim;
        QVERIFY(sim.start(moduleAt(2400)));
        const int allowance = 100;
        const CliRun run = runCli({"scan", "--port", sim.devicePath(), "--timeout", QString::number(allowance),
                                   "--json", "--trace"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject result = run.json();
        QCOMPARE(result.value("baud").toInt(), 2400);
        const QJsonArray attempts = result.value("attempts").toArray();
        QCOMPARE(attempts.size(), 4);
        // The order comes from the program's own function, so the test follows it if it changes.
        // The results further down still expect 2400 to be the last entry.
        const QList<int> order = scanOrder();
        for (int i = 0; i < attempts.size(); ++i) {
            const QJsonObject attempt = attempts.at(i).toObject();
            QCOMPARE(attempt.value("baud").toInt(), order.at(i));
            QCOMPARE(attempt.value("result").toString(), i == 3 ? QStringLiteral("reply") : QStringLiteral("no_answer"));
            // A rate without an answer costs only what a reply at it could take.
            if (i < 3)
                QVERIFY2(attempt.value("ms").toInt() < answerWaitMs(7, 34, order.at(i), allowance) + 60,
                         qPrintable(QString::number(attempt.value("ms").toInt())));
        }
        // The port is opened once and only its rate changes between attempts. Opening it anew for
        // each rate would show up here as a higher count.
        QCOMPARE(run.errText().count("-- opened "), 1);
    }

    // Here the module sends bytes even when it is addressed at the wrong rate. The first attempt
    // must be reported as "not_a_reply", which differs from silence, and the scan must go on until
    // it reaches 4800.
    void scanNeverTakesGarbageForAModule()
    {
        ModuleSimProcess sim;
        QVERIFY(sim.start({"--serial-baud", "4800", "--garbage-on-wrong-rate", "--delay", "0"}));
        const CliRun run = runCli({"scan", "--port", sim.devicePath(), "--json"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.json().value("baud").toInt(), 4800);
        const QJsonArray attempts = run.json().value("attempts").toArray();
        QCOMPARE(attempts.first().toObject().value("result").toString(), QStringLiteral("not_a_reply"));
    }

    // The last byte of a read reply is the module's own affair: every
    // command works whatever it holds, and says whether it is the sum.
    void everyKindOfLastByte_data()
    {
        QTest::addColumn<QString>("lastByte");
        // An int instead of a bool, because the random row needs a third state.
        QTest::addColumn<int>("isSum"); // -1: either
        QTest::newRow("sum") << "sum" << 1;
        QTest::newRow("00") << "00" << 0;
        QTest::newRow("16") << "16" << 0;
        // A random byte may happen to equal the sum, so this row accepts either answer.
        QTest::newRow("random") << "random" << -1;
    }

    void everyKindOfLastByte()
    {
        QFETCH(QString, lastByte);
        QFETCH(int, isSum);
        // The seed makes a random run repeatable: it is printed with each row, and setting the
        // variable to the printed value brings the same byte back. Without the variable the seed
        // is 1, so ordinary runs do not vary.
        const QString seed = qEnvironmentVariable("CARRIER_TEST_SEED", QStringLiteral("1"));
        qInfo("simulated module with --last-byte %s --seed %s (CARRIER_TEST_SEED changes it)", qPrintable(lastByte),
              qPrintable(seed));
        ModuleSimProcess sim;
        // At 4800 Bps the sum of this module's reply is 01, so 00 and 16 are not it.
        QVERIFY(sim.start(moduleAt(4800) + QStringList{"--last-byte", lastByte, "--seed", seed}));

        CliRun run = runCli({"read", "--port", sim.devicePath(), "--baud", "4800", "--json", "--trace"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errText()));
        const QJsonObject module = run.json().value("module").toObject();
        QCOMPARE(module.value("address").toInt(), 4660);
        const QString replyHex = module.value("reply_hex").toString();
        // 68 hex digits are 34 bytes. With the length fixed, right(2) below is surely the last
        // byte of a whole reply.
        QCOMPARE(replyHex.size(), 68);
        if (lastByte.size() == 2 && lastByte != "sum")
            QCOMPARE(replyHex.right(2), lastByte);
        if (isSum != -1) {
            QCOMPARE(module.value("last_byte_is_sum").toBool(), isSum == 1);
            // The trace must agree with the JSON field, and it names the byte itself, for example
            // "last byte 16 (not the sum of the others)".
            const QString note = isSum ? "(the sum of the others)" : "(not the sum of the others)";
            QVERIFY2(run.errText().contains("last byte " + replyHex.right(2) + " " + note), qPrintable(run.errText()));
        }

        run = runCli({"scan", "--port", sim.devicePath(), "--json"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errText()));
        QCOMPARE(run.json().value("baud").toInt(), 4800);

        // No --baud is given, so this command also has to recognise the module by itself before it
        // writes, and its read-back has to accept the same kind of last byte.
        run = runCli({"write", "--port", sim.devicePath(), "--address", "77", "--json"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errText()));
        QCOMPARE(run.json().value("verified").toBool(), true);

        QTemporaryDir folder;
        const QString file = folder.filePath("module.ini");
        writeGbk(file, wholeFile);
        // The file sets 1200 Bps while the module is at 4800, so this apply also moves the serial
        // rate and reads back at the new one. The address goes from the 77 just written to 321.
        run = runCli({"apply", file, "--port", sim.devicePath(), "--json"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errText()));
        QCOMPARE(run.json().value("verified").toBool(), true);
        QCOMPARE(run.json().value("read_back").toObject().value("address").toInt(), 321);
    }

    // A byte changed on the line is shown as it came: the values are the module's to judge.
    void readShowsAChangedByteAsItCame()
    {
        // Byte 7, counted from 1, carries the line rate. Only that byte is inverted, and the
        // address elsewhere in the reply must still come out as 4660.
        ModuleSimProcess sim;
        QVERIFY(sim.start(moduleAt(9600) + QStringList{"--corrupt-read-byte", "7"}));
        const CliRun run = runCli({"read", "--port", sim.devicePath(), "--baud", "9600", "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject module = run.json().value("module").toObject();
        QVERIFY(module.value("line_baud").isNull()); // 05 inverted: FA, no rate
        // Two hex digits per byte: byte 7 starts at digit (7 - 1) * 2 = 12.
        QCOMPARE(module.value("reply_hex").toString().mid(12, 2), QStringLiteral("FA"));
        // The last byte was not changed along with byte 7, so it no longer matches the sum. That
        // is reported, but the command still ends with 0.
        QCOMPARE(module.value("last_byte_is_sum").toBool(), false);
        QCOMPARE(module.value("address").toInt(), 4660);
    }

    // Carries parameters from one module to another through a file: save reads the source, apply
    // writes the target. The target starts with other settings, so values that match afterwards
    // can only have come from the file.
    void saveThenApplyCarriesTheParameters()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("module.ini");
        ModuleSimProcess source;
        QVERIFY(source.start(moduleAt(9600)));
        CliRun run = runCli({"save", file, "--port", source.devicePath()});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.outText().contains("saved to " + file), run.out);
        // The source is of type byte, so its length stands in the first text and the second, for
        // frames, is "0". The file holds the texts, units included, not bare numbers.
        QCOMPARE(readModuleFileTexts(file),
                 (ModuleFileTexts{"16个字节", "0", {"500Bps", "9600Bps", "65.8KHz", "4660"}}));

        ModuleSimProcess target;
        QVERIFY(target.start({"--delay", "0"}));
        // An option on the command line wins over the file: the target gets address 12 instead of
        // the saved 4660, and the other fields come from the file.
        run = runCli({"apply", file, "--port", target.devicePath(), "--address", "12", "--json"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.json().value("verified").toBool(), true);
        QCOMPARE(run.json().value("file").toString(), file);
        // Reading at 9600 works only because apply moved the target to the serial rate stored in
        // the file.
        run = runCli({"read", "--port", target.devicePath(), "--baud", "9600", "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject module = run.json().value("module").toObject();
        QCOMPARE(texts(module).value("length").toString(), QStringLiteral("16个字节"));
        QCOMPARE(texts(module).value("line_baud").toString(), QStringLiteral("500Bps"));
        QCOMPARE(texts(module).value("frequency").toString(), QStringLiteral("65.8KHz"));
        QCOMPARE(module.value("address").toInt(), 12);
    }

    // A file in the window's own form, GBK with CRLF and full-width spaces in a key, must be
    // understood. The zero byte length beside a frame length of 64 has to come out as type frame,
    // 64 bytes.
    void applyReadsTheWindowsFormat()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("Configuration.ini");
        writeGbk(file, wholeFile);
        ModuleSimProcess sim;
        QVERIFY(sim.start({"--delay", "0"}));
        const CliRun run = runCli({"apply", file, "--port", sim.devicePath(), "--baud", "1200", "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject after = run.json().value("read_back").toObject();
        QCOMPARE(after.value("transfer_type").toString(), QStringLiteral("frame"));
        QCOMPARE(after.value("length_bytes").toInt(), 64);
        QCOMPARE(after.value("line_baud").toInt(), 200);
        QCOMPARE(after.value("frequency_khz").toDouble(), 140.2);
        QCOMPARE(after.value("address").toInt(), 321);
    }

    // One row per cause. The exit codes are 0 for success, 1 for an answer or module state the
    // command cannot go on with, 2 for bad arguments, 3 for the port, 4 for no answer and 5 for
    // the file. The message is the part of the error text that must name the cause.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("simOptions"); // empty: no module on the line
        QTest::addColumn<QStringList>("arguments");  // {port} and {dir} are filled in
        QTest::addColumn<QString>("fileText");       // written to {dir}/file.ini in GBK when not empty
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // Must not be empty even for a plain module, since an empty list means that no simulator
        // is started.
        const QStringList module{"--delay", "0"};
        const QStringList read{"read", "--port", "{port}", "--baud", "1200"};
        // Gives only the address, so the other fields have to be kept from what the module
        // reports. The rows with an unknown code and with an unconfigured module depend on that.
        const QStringList write{"write", "--port", "{port}", "--baud", "1200", "--address", "9"};
        const QStringList apply{"apply", "{dir}/file.ini", "--port", "{port}"};
        QString withoutAddress = wholeFile;
        withoutAddress.remove(QStringLiteral("模块地址=321\r\n"));
        QString badRate = wholeFile;
        // "1200Bps" occurs once in the file, as the serial rate; the line rate of 200Bps does not
        // contain it. So exactly one value becomes invalid.
        badRate.replace(QStringLiteral("1200Bps"), QStringLiteral("19200Bps"));

        QTest::newRow("done") << module << read << QString() << 0 << QString();
        QTest::newRow("wrong echo") << (module + QStringList{"--wrong-echo"}) << write << QString() << 1 << "echo differs";
        // The address comes from the option and is not kept from the first read, so a wrong
        // address in a reply does not stop the write. It shows only when the values read back are
        // compared with those planned.
        QTest::newRow("address changed in the read-back") << (module + QStringList{"--corrupt-read-byte", "11"})
                                                          << write << QString() << 1 << "reads back other values";
        // Byte 9 belongs to the frequency. Its changed code matches no known frequency, and
        // writing it back would store a value nobody chose, so the command stops and asks for
        // --frequency. The code is 2 because the user can cure it with an option.
        QTest::newRow("unknown code would be kept") << (module + QStringList{"--corrupt-read-byte", "9"}) << write
                                                    << QString() << 2 << "is unknown; give --frequency";
        QTest::newRow("garbage before the reply") << (module + QStringList{"--garbage-before", "2"}) << read
                                                  << QString() << 1 << "not a reply";
        // With only the address given there are no stored values to keep for the other fields, so
        // the write is refused. The same kind of module accepts a write that names every
        // parameter, as readsAnUnconfiguredModule shows.
        QTest::newRow("unconfigured, one field to write") << (module + QStringList{"--unconfigured"}) << write
                                                          << QString() << 1 << "unconfigured";
        QTest::newRow("unconfigured, save") << (module + QStringList{"--unconfigured"})
                                            << QStringList{"save", "{dir}/out.ini", "--port", "{port}"} << QString()
                                            << 1 << "unconfigured";
        QTest::newRow("unknown option") << module << (read + QStringList{"--fast"}) << QString() << 2 << "Unknown option 'fast'";
        QTest::newRow("baud out of range") << module << QStringList{"read", "--port", "{port}", "--baud", "300"}
                                           << QString() << 2 << "--baud must be 1200, 2400, 4800, 9600 or auto";
        QTest::newRow("address out of range") << module << QStringList{"write", "--port", "{port}", "--address", "0"}
                                              << QString() << 2 << "--address must be a whole number from 1 to 65535";
        // Both type and length are on the command line here, so they can be checked against each
        // other: 64 is outside the 1 to 32 of type byte.
        QTest::newRow("length not under the type given")
            << module << QStringList{"write", "--port", "{port}", "--type", "byte", "--length", "64"} << QString() << 2
            << "--length 64 does not exist under --type byte (1 to 32)";
        // Without --type the length can only be judged once the module has told its type. It is
        // still a mistake in the arguments, hence 2, and nothing may have been written.
        QTest::newRow("length not under the module's type")
            << module << QStringList{"write", "--port", "{port}", "--length", "33"} << QString() << 2
            << "--length 33 does not exist under --type frame";
        QTest::newRow("nothing to write") << module << QStringList{"write", "--port", "{port}"} << QString() << 2
                                          << "write needs at least one of";
        QTest::newRow("parameter option on read") << module << (read + QStringList{"--address", "3"}) << QString()
                                                  << 2 << "--address does not go with read";
        // The empty option list starts no simulator, and the path is fixed, so the open itself
        // fails.
        QTest::newRow("missing device") << QStringList() << QStringList{"read", "--port", "/dev/no-such-tty"}
                                        << QString() << 3 << "no such device";
        QTest::newRow("silent module") << (module + QStringList{"--silent"}) << read << QString() << 4
                                       << "no answer at 1200 Bps";
        QTest::newRow("silent module, scan") << (module + QStringList{"--silent"})
                                             << QStringList{"scan", "--port", "{port}", "--timeout", "50"} << QString()
                                             << 4 << "no module answered at 1200, 9600, 4800 or 2400 Bps";
        QTest::newRow("dropped reply") << (module + QStringList{"--drop-every", "1"}) << read << QString() << 4
                                       << "no answer";
        // A write gets the read reply first and the echo second. Dropping every second answer
        // therefore lets the read through and loses the echo, while dropping every answer, as in
        // the row above, already stops at the read.
        QTest::newRow("dropped echo") << (module + QStringList{"--drop-every", "2"}) << write << QString() << 4
                                      << "no echo";
        QTest::newRow("no such file") << module << QStringList{"apply", "{dir}/missing.ini", "--port", "{port}"}
                                      << QString() << 5 << "no such file";
        // Well-formed as an INI file but without the module's sections, so it is the content that
        // is refused, not the syntax.
        QTest::newRow("not a module file") << module << apply << QStringLiteral("[ports]\r\nCOM1=/dev/ttyS0\r\n") << 5
                                           << "not a module configuration file";
        QTest::newRow("missing key") << module << apply << withoutAddress << 5 << "the key [载波模块配置文件] 模块地址 is missing";
        QTest::newRow("value outside the tables") << module << apply << badRate << 5 << "串口波特率 = \"19200Bps\"";
        // The window takes the first of two values; apply takes neither.
        QTest::newRow("key twice") << module << apply << wholeFile + QStringLiteral("模块地址=322\r\n") << 5
                                   << "file.ini:9: the key [载波模块配置文件] 模块地址 is there a second time (first on line 8)";
        QTest::newRow("section twice") << module << apply << wholeFile + QStringLiteral("[传输类型]\r\n定帧长度=128个字节\r\n")
                                       << 5 << "file.ini:9: the section [传输类型] is there a second time (first on line 1)";
        QTest::newRow("save into a missing folder") << module
                                                    << QStringList{"save", "{dir}/no/such/out.ini", "--port", "{port}"}
                                                    << QString() << 5 << "the folder does not exist";
    }

    // Runs each case twice against the same simulator, first for people and then with --json. Both
    // runs must end with the same code, so a case has to fail the same way the second time,
    // whatever the first run did to the module.
    void exitCodes()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(QStringList, arguments);
        QFETCH(QString, fileText);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        QTemporaryDir folder;
        ModuleSimProcess sim;
        // For the row without a module the simulator is never started, and that row's arguments
        // hold no {port} to fill in.
        if (!simOptions.isEmpty())
            QVERIFY(sim.start(simOptions));
        if (!fileText.isEmpty())
            writeGbk(folder.filePath("file.ini"), fileText);
        // QFETCH made a local copy of the row, so the placeholders can be replaced in place. The
        // loop needs a reference, or only temporary copies would change.
        for (QString& argument : arguments)
            argument.replace("{port}", sim.devicePath()).replace("{dir}", folder.path());

        const CliRun human = runCli(arguments);
        QVERIFY(human.finished);
        QCOMPARE(human.exitCode, exitCode);
        // The row that succeeds has an empty message, which every text contains, so the check is
        // no hurdle for it.
        QVERIFY2(human.errText().contains(message), human.err);
        if (exitCode != 0)
            QVERIFY2(human.err.startsWith("carrier-cli: "), human.err);

        const CliRun json = runCli(arguments + QStringList{"--json"});
        QCOMPARE(json.exitCode, exitCode);
        QCOMPARE(json.json().value("exit_code").toInt(), exitCode);
        QCOMPARE(json.json().value("ok").toBool(), exitCode == 0);
        QVERIFY2(json.json().value("error").toString().contains(message), json.out);
        // With --json the error goes into the object on stdout and stderr stays empty, so a
        // program has a single stream to parse.
        QVERIFY(json.err.isEmpty());

        // Bad input never reaches the module.
        if (exitCode == 2 || exitCode == 5)
            QVERIFY2(!sim.log().contains("write request"), qPrintable(sim.log()));
    }

    // QSerialPort opens a device for exclusive use, so while holder lives carrier-cli cannot open
    // it. The exit code is 3 as for a missing device; only the message tells the two apart.
    void portInUse()
    {
        ModuleSimProcess sim;
        QVERIFY(sim.start({"--delay", "0"}));
        QSerialPort holder(sim.devicePath());
        QVERIFY(holder.open(QIODevice::ReadWrite));
        const CliRun run = runCli({"read", "--port", sim.devicePath()});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.errText().contains("is in use by another program"), run.err);
    }

    // Follows a whole write through the trace: read, write, read back, each with its answer.
    void traceShowsEveryFrame()
    {
        ModuleSimProcess sim;
        QVERIFY(sim.start(moduleAt(9600)));
        const CliRun run = runCli({"write", "--port", sim.devicePath(), "--baud", "9600", "--address", "8", "--trace"});
        QCOMPARE(run.exitCode, 0);
        // A line is a time with milliseconds, an arrow, the bytes in hex with single spaces, then
        // two spaces and the description. The double space is what separates the bytes from the
        // words.
        const QRegularExpression frameLine(
            QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (->|<-) ([0-9A-F]{2} )*[0-9A-F]{2}  \\S.*$"));
        QStringList frames;
        for (const QString& line : run.errText().split('\n', Qt::SkipEmptyParts)) {
            if (line.contains(" -> ") || line.contains(" <- ")) {
                QVERIFY2(frameLine.match(line).hasMatch(), qPrintable(line));
                // The time takes 12 characters and a space follows, so the arrow is at position
                // 13. section() returns what comes after the first double space. Together they
                // give text such as "-> read request 1 at 9600 Bps", without the time and the
                // bytes.
                frames.append(line.mid(13, 2) + QLatin1Char(' ') + line.section("  ", 1));
            }
        }
        // Three requests and three answers. A repeated request or an untraced frame would change
        // the count.
        QCOMPARE(frames.size(), 6);
        QVERIFY(frames[0].startsWith("-> read request 1 at 9600 Bps"));
        QVERIFY(frames[1].startsWith("<- read reply: type 定长, length 16个字节"));
        QVERIFY(frames[2].startsWith("-> write request: type 定长"));
        // The address is the last field of the write request's description, so endsWith also rules
        // out a longer number such as 80.
        QVERIFY(frames[2].endsWith("address 8"));
        QVERIFY(frames[3].startsWith("<- write echo"));
        QVERIFY(frames[4].startsWith("-> read request 2"));
        QVERIFY(frames[5].contains("address 8, hardware 33, software 5"));
    }

    void helpDocumentsCommandsAndExitCodes()
    {
        const CliRun help = runCli({"--help"});
        QCOMPARE(help.exitCode, 0);
        for (const char* text : {"ports", "read", "write", "scan", "apply FILE", "save FILE", "--port", "--baud",
                                 "--timeout", "--json", "--trace", "--version", "--type", "--length", "--line-baud",
                                 "--serial-baud", "--frequency", "--address", "--no-verify"})
            QVERIFY2(help.outText().contains(QLatin1String(text)), text);
        // Each exit status from 0 to 5 needs a help line of its own: a new line, two spaces, the
        // number, two spaces. The exact form keeps digits elsewhere in the text from passing.
        for (int code = 0; code <= 5; ++code)
            QVERIFY2(help.outText().contains(QStringLiteral("\n  %1  ").arg(code)), qPrintable(QString::number(code)));
        // Every command in the list and on the argument line.
        for (const char* command : {"ports", "read", "write", "scan", "apply FILE", "save FILE", "station", "records"})
            QVERIFY2(help.outText().contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))), command);
        // simplified() turns line breaks and runs of spaces into single spaces, so the sentence is
        // found however the help text is wrapped.
        QVERIFY2(help.outText().simplified().contains(QLatin1String("Arguments: command ports, read, write, scan, apply FILE, save FILE, station or records.")),
                 qPrintable(help.outText()));
        // --address says what the simulated module says: the range written and the range a module holds.
        const QString addressHelp = QStringLiteral("Module address, 1 to 65535 when written; a module may hold and report 0 to 65535.");
        QVERIFY2(help.outText().simplified().contains(addressHelp), qPrintable(help.outText()));
        QProcess simulator;
        simulator.start(moduleSimPath(), {QStringLiteral("--help")});
        QVERIFY(simulator.waitForFinished(5000));
        QVERIFY2(QString::fromUtf8(simulator.readAllStandardOutput()).simplified().contains(addressHelp),
                 "the simulator's --address help differs");

        const CliRun version = runCli({"--version"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith("carrier-cli "));
    }

    // Needs no module. The four names COM1 to COM4 must be there in this order on any machine,
    // whereas the devices depend on the hardware, so for them only the type is checked and an
    // empty list passes.
    void portsListsTheFourPorts()
    {
        const CliRun run = runCli({"ports", "--json"});
        QCOMPARE(run.exitCode, 0);
        const QJsonArray ports = run.json().value("ports").toArray();
        QCOMPARE(ports.size(), 4);
        for (int n = 0; n < 4; ++n)
            QCOMPARE(ports.at(n).toObject().value("name").toString(), QStringLiteral("COM%1").arg(n + 1));
        QVERIFY(run.json().value("devices").isArray());
    }

    // Keeps the command line tool free of the window's libraries. readelf -d shows what the
    // program itself asks for; ldd also shows what those libraries load in turn.
    void linksNoWidgets()
    {
        QProcess readelf;
        readelf.start("readelf", {"-d", carrierCliPath()});
        QVERIFY(readelf.waitForFinished(10000));
        const QString needed = QString::fromUtf8(readelf.readAllStandardOutput());
        // These two checks also prove that readelf ran and gave real output. With an empty result
        // the search for unwanted libraries would pass without having looked at anything.
        QVERIFY2(needed.contains("libQt6Core.so"), qPrintable(needed));
        QVERIFY2(needed.contains("libQt6SerialPort.so"), qPrintable(needed));
        // Not even through another library. Qt Gui (and the X and GL
        // libraries it brings) is there for the shift report's PDF, drawn on
        // the offscreen platform (runsWithoutADisplay, test_records_report).
        QProcess ldd;
        ldd.start("ldd", {carrierCliPath()});
        QVERIFY(ldd.waitForFinished(10000));
        const QString everything = needed + QString::fromUtf8(ldd.readAllStandardOutput());
        for (const char* library : {"libQt6Widgets", "libQt6Multimedia", "libQt6OpenGLWidgets", "libQt6Charts"})
            QVERIFY2(!everything.contains(QLatin1String(library)), library);
    }

    // Starts the program directly through QProcess so that it can be given its own environment.
    // The display variables are removed because the machine running the tests may have them set,
    // which would hide a need for a display.
    void runsWithoutADisplay()
    {
        ModuleSimProcess sim;
        QVERIFY(sim.start(moduleAt(4800)));
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        cli.setProcessEnvironment(environment);
        cli.start(carrierCliPath(), {"read", "--port", sim.devicePath(), "--baud", "4800"});
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitCode(), 0);
    }
};

// The guiless main creates a QCoreApplication, so the tests themselves need no display either. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(CliTest)
#include "test_cli.moc"
