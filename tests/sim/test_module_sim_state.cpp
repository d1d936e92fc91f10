// The simulated module's state: its file and the command line that sets it.
#include "module_sim/module_state_file.h"
#include "module_sim/sim_command_line.h"
#include "wire/parameter_options.h"

#include <QtTest>

// Makes the state usable as the type of a test data column.
Q_DECLARE_METATYPE(ModuleState)

namespace {

// Replaces the file's whole content; the file is closed on return, so the loader sees all of it. A
// failed QVERIFY marks the test as failed but returns from this helper alone.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Turns one line into an argument list with the program's name first, as a parser of command lines
// expects. Empty text gives just the name. There is no quoting, so a value can't contain a space.
QStringList arguments(const QString& line)
{
    return QStringList{QStringLiteral("carrier-module-sim")} + line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// The first half saves, loads and refuses state files through path_. The second half parses a
// command line, takes the overrides from its setup and applies them to a ModuleState, so parsing
// and applying are checked as two separate steps that can each refuse.
class ModuleStateTest : public QObject {
    Q_OBJECT

private slots:
    // Removes the file before each test and each data row, so a test finds only what it has
    // written itself, and missingFileIsAnError finds nothing.
    void init()
    {
        QVERIFY(folder_.isValid());
        path_ = folder_.filePath(QStringLiteral("module.state"));
        QFile::remove(path_);
    }

    // The second row uses the ends of the ranges and codes without a meaning, such as 0x99, which
    // the file must keep as they are. The serial code is an ordinary 4 because loading refuses
    // rates the module lacks.
    void stateSurvivesSavingAndLoading_data()
    {
        QTest::addColumn<ModuleState>("state");
        QTest::newRow("defaults") << ModuleState{};
        ModuleState odd;
        odd[ModuleParameter::Type] = 0xFF;
        odd[ModuleParameter::Length] = 0;
        odd[ModuleParameter::LineBaud] = 0x99;
        odd[ModuleParameter::SerialBaud] = 4;
        odd[ModuleParameter::Frequency] = 0;
        odd[ModuleParameter::Address] = 65535;
        odd.hardwareNumber = 255;
        odd.softwareVersion = 0;
        odd.configured = false;
        QTest::newRow("edges, unconfigured") << odd;
    }

    void stateSurvivesSavingAndLoading()
    {
        QFETCH(ModuleState, state);
        QString error;
        QVERIFY2(saveModuleState(state, path_, &error), qPrintable(error));
        const auto loaded = loadModuleState(path_, &error);
        QVERIFY2(loaded, qPrintable(error));
        QCOMPARE(*loaded, state);
    }

    // A file written by hand may leave keys out, and each missing one takes the default instead of
    // causing an error.
    void handWrittenFileKeepsDefaultsForMissingKeys()
    {
        // Contains a comment, an empty line, blanks around the key and the value, and an unknown
        // key, which is skipped so that files with further keys can still be read.
        writeText(path_, "# my module\n\n  address = 300 \nserial-baud-code=2\nsome-future-key=1\n");
        const auto loaded = loadModuleState(path_);
        QVERIFY(loaded);
        ModuleState expected;
        expected[ModuleParameter::Address] = 300;
        expected[ModuleParameter::SerialBaud] = 2;
        QCOMPARE(*loaded, expected);
    }

    // In each row the first line is good and the second is wrong, so the message has to give the
    // right line and not simply the first.
    void badFileIsRefusedWithItsLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("rate code the module lacks") << QByteArray("address=2\nserial-baud-code=5\n");
        QTest::newRow("rate code 0") << QByteArray("address=2\nserial-baud-code=0\n");
        // One more than the largest 16-bit address, 65535; the next row does the same for a byte
        // with 256.
        QTest::newRow("address too big") << QByteArray("type-code=1\naddress=65536\n");
        QTest::newRow("byte too big") << QByteArray("type-code=1\nhardware=256\n");
        QTest::newRow("negative") << QByteArray("type-code=1\nsoftware=-1\n");
        QTest::newRow("not a number") << QByteArray("type-code=1\nlength-code=abc\n");
        QTest::newRow("configured not a truth value") << QByteArray("type-code=1\nconfigured=yes\n");
        QTest::newRow("no equals sign") << QByteArray("type-code=1\naddress 5\n");
    }

    // Loading must fail as a whole: the good first line doesn't yield a state with just that
    // value.
    void badFileIsRefusedWithItsLine()
    {
        QFETCH(QByteArray, text);
        writeText(path_, text);
        QString error;
        QVERIFY(!loadModuleState(path_, &error));
        QVERIFY2(error.contains(QStringLiteral("line 2")), qPrintable(error));
    }

    void missingFileIsAnError()
    {
        QString error;
        QVERIFY(!loadModuleState(path_, &error));
        // The message has to name the file, as there is no line to point to.
        QVERIFY(error.contains(path_));
    }

    void savingReplacesTheWholeFileAndLeavesNothingElse()
    {
        // 200 times 18 bytes make 3600, far more than a saved state, so a save that wrote over the
        // beginning would leave old lines behind.
        writeText(path_, QByteArray("# a long old file\n").repeated(200));
        ModuleState state;
        state[ModuleParameter::Address] = 7;
        QVERIFY(saveModuleState(state, path_));
        QCOMPARE((*loadModuleState(path_))[ModuleParameter::Address], quint16(7));
        QVERIFY(QFileInfo(path_).size() < 400);
        // Hidden files are listed too, so a temporary file with a dot name would be noticed. The
        // folder is shared by the tests, so a test that leaves another file in it would break this
        // check.
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"module.state"});
    }

    void savingWhereNoFileCanBeIsAnError()
    {
        QString error;
        // The folder "missing" doesn't exist, and saving has to report that instead of creating
        // it.
        QVERIFY(!saveModuleState(ModuleState{}, folder_.filePath(QStringLiteral("missing/module.state")), &error));
        QVERIFY(!error.isEmpty());
    }

    // The expected text holds all nine values, so an option that disturbs a value it doesn't name
    // is noticed as well.
    void overridesGoOnTopOfTheState_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("startConfigured");
        QTest::addColumn<QString>("expected"); // type length line serial frequency address hw sw configured
        // The plain defaults; with no option given, an unconfigured module stays unconfigured.
        QTest::newRow("nothing") << "" << false << "2 1 3 1 4 1 18 10 0";
        QTest::newRow("byte lengths are their own code") << "--type byte --length 32" << true << "1 32 3 1 4 1 18 10 1";
        // A frame length is stored as a code: 96 bytes are three times 32, so code 3.
        QTest::newRow("frame lengths count in 32s") << "--type frame --length 96" << true << "2 3 3 1 4 1 18 10 1";
        // The code is 10 and not 1024 / 32 = 32, so dividing by 32 doesn't hold up to the last
        // length. No type is given, and the default is 2, frame.
        QTest::newRow("1024 bytes is the last frame length") << "--length 1024" << true << "2 10 3 1 4 1 18 10 1";
        QTest::newRow("rates and frequency") << "--line-baud 600 --serial-baud 9600 --frequency 88.5" << true
                                             << "2 1 6 4 5 1 18 10 1";
        // A bare 6 is taken as the code itself, whereas 88.5 in the row before is a frequency that
        // is looked up and has code 5.
        QTest::newRow("frequency code") << "--frequency 6" << true << "2 1 3 1 6 1 18 10 1";
        // 170.0 must find the same code as 170, which is 2.
        QTest::newRow("frequency with a trailing zero") << "--frequency 170.0" << true << "2 1 3 1 2 1 18 10 1";
        // Setting a parameter turns a module that started unconfigured into a configured one.
        QTest::newRow("a parameter configures the module") << "--address 65535" << false
                                                            << "2 1 3 1 4 65535 18 10 1";
        // --unconfigured wins over the address beside it, and the address 0 is stored
        // nevertheless.
        QTest::newRow("unless told otherwise") << "--address 0 --unconfigured" << true << "2 1 3 1 4 0 18 10 0";
        QTest::newRow("hardware and software configure nothing") << "--hardware 0 --software 255" << false
                                                                  << "2 1 3 1 4 1 0 255 0";
    }

    void overridesGoOnTopOfTheState()
    {
        QFETCH(QString, options);
        QFETCH(bool, startConfigured);
        QFETCH(QString, expected);
        SimulatorCommandLine commandLine;
        // Parsing has to succeed first, since the overrides are taken from the setup it fills.
        QCOMPARE(commandLine.parse(arguments(options)), CommandLineOutcome::Run);
        ModuleState state;
        state.configured = startConfigured;
        QString error;
        QVERIFY2(applyOverrides(state, commandLine.setup().overrides, &error), qPrintable(error));
        const QString seen = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                                 .arg(state[ModuleParameter::Type])
                                 .arg(state[ModuleParameter::Length])
                                 .arg(state[ModuleParameter::LineBaud])
                                 .arg(state[ModuleParameter::SerialBaud])
                                 .arg(state[ModuleParameter::Frequency])
                                 .arg(state[ModuleParameter::Address])
                                 .arg(state.hardwareNumber)
                                 .arg(state.softwareVersion)
                                 .arg(int(state.configured));
        QCOMPARE(seen, expected);
    }

    // Lengths that are fine as numbers but have no code under their type. A byte length goes up to
    // 32, so 33 is the first one too many.
    void lengthMustExistUnderTheType_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("33 bytes") << "--type byte --length 33";
        QTest::newRow("frame of 100 bytes") << "--type frame --length 100";
        QTest::newRow("frame of 8 bytes") << "--length 8"; // the default type is frame
    }

    void lengthMustExistUnderTheType()
    {
        QFETCH(QString, options);
        SimulatorCommandLine commandLine;
        // The parser accepts these, because whether a length exists can depend on the type the
        // module already has. The refusal comes from applyOverrides.
        QCOMPARE(commandLine.parse(arguments(options)), CommandLineOutcome::Run);
        ModuleState state;
        QString error;
        QVERIFY(!applyOverrides(state, commandLine.setup().overrides, &error));
        QVERIFY(error.contains(QStringLiteral("--length")));
        // A refused length must not be left half applied in the state.
        QCOMPARE(state[ModuleParameter::Length], ModuleState{}[ModuleParameter::Length]);
    }

    // The simulator and carrier-cli write put a transfer type and a length
    // on top of a module by one rule: a type without a length keeps the
    // number of bytes, and a length that does not exist is refused alike.
    void typeAndLengthFollowTheCliRule_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("currentType");
        QTest::addColumn<int>("currentLength");
        QTest::addColumn<int>("lengthCode"); // -1: refused
        // Frame code 1 is 32 bytes, and under the byte type 32 bytes have code 0x20, so the code
        // changes while the length stays.
        QTest::newRow("frame 32 to byte keeps 32 bytes") << "--type byte" << 2 << 1 << 0x20;
        QTest::newRow("byte 32 to frame keeps 32 bytes") << "--type frame" << 1 << 0x20 << 1;
        QTest::newRow("byte 8 to byte") << "--type byte" << 1 << 8 << 8;
        // Frame code 2 is 64 bytes, more than the byte type offers. The type alone is then
        // refused, not given another length.
        QTest::newRow("frame 64 to byte: no such length") << "--type byte" << 2 << 2 << -1;
        QTest::newRow("byte 16 to frame: no such length") << "--type frame" << 1 << 16 << -1;
        QTest::newRow("length under the module's type") << "--length 96" << 2 << 1 << 3;
        QTest::newRow("length not under the module's type") << "--length 33" << 2 << 1 << -1;
        QTest::newRow("type and length") << "--type byte --length 5" << 2 << 2 << 5;
        // Type 7 has no lengths to choose from, so a length given without a type can't be found.
        QTest::newRow("unknown type, length alone") << "--length 8" << 7 << 1 << -1;
    }

    // Sends the same overrides through applyOverrides and withChoice and demands the same outcome.
    // A change to the rule in one of them has to be made in the other, down to the text of the
    // refusal.
    void typeAndLengthFollowTheCliRule()
    {
        QFETCH(QString, options);
        QFETCH(int, currentType);
        QFETCH(int, currentLength);
        QFETCH(int, lengthCode);
        SimulatorCommandLine commandLine;
        QCOMPARE(commandLine.parse(arguments(options)), CommandLineOutcome::Run);
        const StateOverrides& overrides = commandLine.setup().overrides;
        ModuleState current;
        current[ModuleParameter::Type] = quint8(currentType);
        current[ModuleParameter::Length] = quint8(currentLength);

        // applyOverrides changes the state it is given, while withChoice returns a new one. The
        // copy keeps `current` intact for both.
        ModuleState simulated = current;
        QString simulatorRefusal;
        const bool applied = applyOverrides(simulated, overrides, &simulatorRefusal);
        ParameterChoice choice;
        // Only the type and the length are handed on, whether set or not, because the rule is
        // about these two.
        choice[ModuleParameter::Type] = overrides.parameters[ModuleParameter::Type];
        choice[ModuleParameter::Length] = overrides.parameters[ModuleParameter::Length];
        QString cliRefusal;
        const std::optional<ModuleState> written = withChoice(current, choice, &cliRefusal);

        QCOMPARE(applied, lengthCode != -1);
        QCOMPARE(written.has_value(), applied);
        if (!applied) {
            QCOMPARE(simulatorRefusal, cliRefusal);
            // After a refusal the simulator's state must still hold the old length code.
            QCOMPARE(simulated[ModuleParameter::Length], current[ModuleParameter::Length]);
            return;
        }
        QCOMPARE(int(simulated[ModuleParameter::Length]), lengthCode);
        QCOMPARE(simulated[ModuleParameter::Type], (*written)[ModuleParameter::Type]);
        QCOMPARE(simulated[ModuleParameter::Length], (*written)[ModuleParameter::Length]);
    }

    // These are turned down by the parser alone, with no module state needed. Most numbers lie
    // just past a limit, such as 65536 for the address and 256 for the hardware.
    void badOptionsAreRefused_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("unknown option") << "--fast";
        QTest::newRow("stray argument") << "COM1";
        QTest::newRow("type") << "--type bytes";
        QTest::newRow("line rate not in hundreds") << "--line-baud 250";
        QTest::newRow("line rate too high") << "--line-baud 700";
        QTest::newRow("serial rate") << "--serial-baud 19200";
        QTest::newRow("frequency") << "--frequency 100";
        QTest::newRow("address") << "--address 65536";
        QTest::newRow("hardware") << "--hardware 256";
        QTest::newRow("fragment of none") << "--fragment 0";
        QTest::newRow("negative delay") << "--delay -1";
        QTest::newRow("drop every zeroth") << "--drop-every 0";
        // Byte positions start at 1, so 0 names no byte.
        QTest::newRow("byte 0") << "--corrupt-byte 0";
        // The fixed byte is given as two hex digits, so a third is refused even when the value
        // would fit.
        QTest::newRow("last byte of three digits") << "--last-byte 016";
        QTest::newRow("last byte not hex") << "--last-byte 1g";
        QTest::newRow("last byte word") << "--last-byte checksum";
        QTest::newRow("seed") << "--seed -1";
        QTest::newRow("not a number") << "--hang-up-after x";
        // Each of the two options is good by itself; it is the pair that is refused.
        QTest::newRow("link with a device") << "--device /dev/ttyS0 --link /tmp/x";
    }

    void badOptionsAreRefused()
    {
        QFETCH(QString, options);
        SimulatorCommandLine commandLine;
        QCOMPARE(commandLine.parse(arguments(options)), CommandLineOutcome::Error);
        // The caller needs something to print, so an error without a text counts as a failure too.
        QVERIFY(!commandLine.errorText().isEmpty());
    }

    // Gives the options in one line with values that differ from the defaults, so a value stored
    // in the wrong field or not at all is noticed.
    void behaviourOptionsReachTheSimulator()
    {
        SimulatorCommandLine commandLine;
        QCOMPARE(commandLine.parse(arguments(
                     "--state s.txt --link /tmp/l --delay 0 --garbage-on-wrong-rate --fragment 8 --fragment-gap 10 "
                     "--drop-every 3 --corrupt-byte 5 --wrong-echo --garbage-before 2 --silent --hang-up-after 4 "
                     "--corrupt-read-byte 9 --last-byte 1A --seed 7 --quiet")),
                 CommandLineOutcome::Run);
        const SimulatorSetup& setup = commandLine.setup();
        QCOMPARE(setup.options.statePath, QStringLiteral("s.txt"));
        QCOMPARE(setup.linkPath, QStringLiteral("/tmp/l"));
        QVERIFY(setup.devicePath.isEmpty());
        QVERIFY(setup.quiet);
        QCOMPARE(setup.options.responseDelayMs, 0);
        QVERIFY(setup.options.garbageOnWrongRate);
        const FaultOptions& f = setup.options.faults;
        QCOMPARE(f.fragmentSize, 8);
        QCOMPARE(f.fragmentGapMs, 10);
        QCOMPARE(f.dropEvery, 3);
        QCOMPARE(f.corruptByte, 5);
        QVERIFY(f.wrongEcho);
        QCOMPARE(f.garbageBefore, 2);
        QVERIFY(f.silent);
        QCOMPARE(f.hangUpAfter, 4);
        QCOMPARE(f.corruptReadByte, 9);
        QCOMPARE(f.lastByte.kind, LastReplyByte::Kind::Fixed);
        // The text 1A is read as hex, which makes 26.
        QCOMPARE(f.lastByte.fixed, quint8(0x1A));
        // The seed is kept although a fixed last byte has no use for it, so the order of the two
        // options doesn't matter.
        QCOMPARE(f.lastByte.seed, quint32(7));
    }

    // Without options the simulator must behave like a faultless module. For fragments, dropping
    // and the corrupted byte 0 means off, and since the parser refuses 0 there, it can only come
    // from the default.
    void defaultsAreAQuietLine()
    {
        SimulatorCommandLine commandLine;
        QCOMPARE(commandLine.parse(arguments(QString())), CommandLineOutcome::Run);
        const SimulatorOptions& options = commandLine.setup().options;
        QCOMPARE(options.responseDelayMs, 20);
        QVERIFY(!options.garbageOnWrongRate);
        QCOMPARE(options.faults.fragmentSize, 0);
        QCOMPARE(options.faults.dropEvery, 0);
        QCOMPARE(options.faults.corruptByte, 0);
        QVERIFY(!options.faults.wrongEcho && !options.faults.silent);
        QCOMPARE(options.faults.garbageBefore, 0);
        // By default the last byte of a read reply is the checksum, not a fixed or random value.
        QCOMPARE(options.faults.lastByte.kind, LastReplyByte::Kind::Sum);
        QCOMPARE(options.faults.hangUpAfter, 0);
    }

private:
    // One folder serves all the tests and is deleted with the test object; init clears just the
    // state file in it.
    QTemporaryDir folder_;
    QString path_;
};

QTEST_GUILESS_MAIN(ModuleStateTest)
#include "test_module_sim_state.moc"
