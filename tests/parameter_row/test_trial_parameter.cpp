// A parameter added to the table (trial_parameter_list.h and
// trial_parameter_row.h, built into this program alone) reaches the frames,
// the module file, carrier-cli's options and JSON, the simulated module's
// options and state file, and the records, with no other line changed.
#include "json_report.h"
#include "ini/profile_store.h"
#include "module_sim/module_options.h"
#include "module_sim/module_state_file.h"
#include "records/record_columns.h"
#include "wire/code_tables.h"
#include "wire/frame_text.h"
#include "wire/hex_text.h"
#include "wire/module_file.h"
#include "wire/module_frames.h"
#include "wire/parameter_options.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The expected literals below follow from this value: frame byte 03, text 3档, option 3 and state
// line power-code=3. Changing it means changing them too.
constexpr quint16 level = 3;

// The state of a module set to the trial level, all else as it comes.
ModuleState atLevel()
{
    // The remaining parameters keep their defaults, which the frame test spells out as 02 01 03 01
    // 04 and address 0001.
    ModuleState state;
    state[ModuleParameter::Power] = level;
    return state;
}

} // namespace

// Each slot takes level 3 through one form of the data and back, starting either from atLevel() or
// from the option text "3". Literal bytes, keys and texts are checked beside the round trips,
// since a writer and a reader sharing the same mistake would still agree. The slots share no state
// and can run alone.
class TrialParameterTest : public QObject {
    Q_OBJECT

private slots:
    // Its byte follows the address; the bytes of the six before stay as they were.
    void frames()
    {
        // Four header bytes, five code bytes and two address bytes make eleven, so the level is
        // the twelfth byte, at index 11, with FF after it at index 12. fromHex skips the spaces in
        // the literal.
        const QByteArray request = writeRequestFrame(atLevel());
        QCOMPARE(request.size(), writeRequestSize);
        QCOMPARE(request.left(12), QByteArray::fromHex("E1E2E3E4 02 01 03 01 04 0001 03"));
        QCOMPARE(quint8(request.at(12)), quint8(0xFF));
        // The write is applied to a default state, so the level can only have come from the
        // request.
        QCOMPARE(stateAfterWrite(ModuleState(), request)[ModuleParameter::Power], level);

        const QByteArray reply = readReplyFrame(atLevel());
        QCOMPARE(parametersOfFrame(reply)[ModuleParameter::Power], level);
        // Counting hex digits from 1, the twelfth byte starts at digit 2 * 11 + 1 = 23 and takes
        // two digits.
        QCOMPARE(decodeField(bytesToHex(reply), 23, 2), QStringLiteral("3档"));
        QVERIFY2(describeParameters(reply).endsWith(QStringLiteral(", address 1, power 3档")),
                 qPrintable(describeParameters(reply)));
        QCOMPARE(replyFieldCaption(ReplyField::Power), QStringLiteral("发射功率"));
    }

    // carrier-cli save writes it under its key; a run reads it back strictly.
    void moduleFile()
    {
        // The optional is checked before it is dereferenced, here and in the later tests; QVERIFY
        // leaves the function on failure.
        const std::optional<ModuleFileTexts> texts = moduleFileTextsOfReply(readReplyFrame(atLevel()));
        QVERIFY(texts);
        QCOMPARE((*texts)[ModuleParameter::Power], QStringLiteral("3档"));

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("module.ini"));
        QVERIFY(writeProfileEntries(moduleFileEntries(*texts), path));
        // Reading the entry by its literal section and key pins the names in the file, which the
        // round trip through readModuleFileParameters would not show.
        QCOMPARE(readProfileString(QStringLiteral("载波模块配置文件"), QStringLiteral("发射功率"), path),
                 QStringLiteral("3档"));
        const ModuleFileReading reading = readModuleFileParameters(path);
        QVERIFY2(reading.parameters, qPrintable(reading.problem));
        QCOMPARE((*reading.parameters)[ModuleParameter::Power], level);

        // Only the power text is changed in the copy, so the problem must name that entry, its
        // section and the rejected text.
        ModuleFileTexts wrong = *texts;
        wrong[ModuleParameter::Power] = QStringLiteral("5档");
        QVERIFY(parametersOfModuleFile(wrong).problem.startsWith(
            QStringLiteral("[载波模块配置文件] 发射功率 = \"5档\" is not a transmit power")));
    }

    // carrier-cli: its option, its reading into a write, its JSON.
    void commandLine()
    {
        QVERIFY(parameterOptionList().endsWith(QStringLiteral("--address, --power")));
        QString refusal;
        ParameterChoice choice;
        // The option text becomes a single entry in the choice; withChoice then lays it over a
        // default state to give the state to be written.
        choice[ModuleParameter::Power] = rowOf(ModuleParameter::Power).readOption(QStringLiteral("3"), OptionUse::Written, &refusal);
        const std::optional<ModuleState> planned = withChoice(ModuleState(), choice, &refusal);
        QVERIFY2(planned, qPrintable(refusal));
        QCOMPARE((*planned)[ModuleParameter::Power], level);
        // 9 lies outside 1 to 4, so readOption returns no value and puts the reason in refusal,
        // which the next line compares word for word.
        QVERIFY(!rowOf(ModuleParameter::Power).readOption(QStringLiteral("9"), OptionUse::Written, &refusal));
        QCOMPARE(refusal, QStringLiteral("--power must be 1 to 4, not \"9\""));

        CommandReport report;
        report.command = QStringLiteral("write");
        report.planned = writeRequestFrame(*planned);
        // The write request appears in the JSON under "planned" and this reading under "before".
        // Each is decoded from its own frame, so both must show the power text.
        report.module = ModuleReading{readReplyFrame(atLevel()), true, 1200};
        const QJsonObject json = QJsonDocument::fromJson(jsonReport(report)).object();
        QCOMPARE(json[QStringLiteral("planned")][QStringLiteral("power_level")].toInt(), int(level));
        QCOMPARE(json[QStringLiteral("planned")][QStringLiteral("texts")][QStringLiteral("power")].toString(),
                 QStringLiteral("3档"));
        QCOMPARE(json[QStringLiteral("before")][QStringLiteral("texts")][QStringLiteral("power")].toString(),
                 QStringLiteral("3档"));
    }

    // The simulated module takes --power and keeps it in its state file.
    void simulator()
    {
        // The first argument stands for the program name and is not read as an option. parse()
        // reports errors through its result, where process() would end the test program.
        QCommandLineParser parser;
        addModuleOptions(parser);
        QVERIFY(parser.parse({QStringLiteral("sim"), QStringLiteral("--power"), QStringLiteral("3")}));
        StateOverrides overrides;
        SimulatorOptions options;
        QString error;
        QVERIFY2(readModuleOptions(parser, overrides, options, &error), qPrintable(error));
        ModuleState state;
        // Options are first collected as overrides and only then applied to a state, here a
        // default one.
        QVERIFY2(applyOverrides(state, overrides, &error), qPrintable(error));
        QCOMPARE(state[ModuleParameter::Power], level);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("state.txt"));
        QVERIFY2(saveModuleState(state, path, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Checks the stored line itself, so a renamed key fails here even if saving and loading
        // still agree.
        QVERIFY(file.readAll().contains("power-code=3\n"));
        const std::optional<ModuleState> loaded = loadModuleState(path, &error);
        QVERIFY2(loaded, qPrintable(error));
        QCOMPARE((*loaded)[ModuleParameter::Power], level);
    }

    // A record keeps the level read back in its column, in a real SQLite file.
    void records()
    {
        // The definitions end in a comma, so whatever embeds them must put another column after
        // them.
        QVERIFY(parameterColumnDefinitions(QStringLiteral("SMALLINT")).endsWith(QStringLiteral(" power_code SMALLINT,")));
        StationRecord record;
        record.time = QDateTime::currentDateTime();
        record.readBack = atLevel();

        QTemporaryDir folder;
        {
            // The inner block destroys the query and the connection object before removeDatabase,
            // which requires that nothing still uses the connection. The folder is declared
            // outside it, so the database is closed before its file is deleted.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("trial"));
            db.setDatabaseName(folder.filePath(QStringLiteral("records.sqlite")));
            QVERIFY(db.open());
            const QStringList& columns = recordColumnNames();
            QSqlQuery query(db);
            QVERIFY2(query.exec(QStringLiteral("CREATE TABLE attempts (id INTEGER PRIMARY KEY, %1)").arg(columns.join(u','))),
                     qPrintable(query.lastError().text()));
            // Makes one placeholder per column name. Values are bound by position, so
            // recordColumnValues must give them in the order of recordColumnNames.
            QVERIFY(query.prepare(QStringLiteral("INSERT INTO attempts (%1) VALUES (%2)")
                                      .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','))));
            for (const QVariant& value : recordColumnValues(record))
                query.addBindValue(value);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
            QVERIFY(query.exec(QStringLiteral("SELECT id, %1 FROM attempts").arg(columns.join(u','))));
            // A query stands before its first row after exec; next() must succeed before a value
            // is read.
            QVERIFY(query.next());
            QCOMPARE(query.value(QStringLiteral("power_code")).toInt(), int(level));
            const StationRecord back = recordOfRow(query.record());
            QVERIFY(back.readBack);
            QCOMPARE((*back.readBack)[ModuleParameter::Power], level);
            // Comparing the whole state also catches another parameter landing in the wrong
            // column.
            QCOMPARE(*back.readBack, *record.readBack);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("trial"));
    }
};

// Creates a QCoreApplication without a window system, which Qt needs to load its SQL driver
// plugin.
QTEST_GUILESS_MAIN(TrialParameterTest)
#include "test_trial_parameter.moc"
