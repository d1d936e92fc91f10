// Every row of the parameter table reaches the simulated module's options
// and state file, the frames, the trace, the module file and the records,
// with no list of its own there.
#include "module_sim/module_options.h"
#include "module_sim/module_state_file.h"
#include "records/record_columns.h"
#include "wire/frame_text.h"
#include "wire/module_file.h"
#include "wire/module_frames.h"
#include "wire/module_parameters.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// An option's value for each parameter and the code it stands for; the
// length is given under --type byte, so its bytes are its code.
struct Sample {
    ModuleParameter parameter;
    const char* optionValue;
    quint16 code;
};
const Sample samples[] = {
    {ModuleParameter::Type, "byte", 1},          {ModuleParameter::Length, "16", 16},
    {ModuleParameter::LineBaud, "500", 5},       {ModuleParameter::SerialBaud, "4800", 3},
    {ModuleParameter::Frequency, "140.2", 3},    {ModuleParameter::Address, "4660", 0x1234},
};

} // namespace

class ModuleParameterTableTest : public QObject {
    Q_OBJECT

private slots:
    void everyParameterHasASample()
    {
        QCOMPARE(std::size(samples), moduleParameterRows.size());
        for (std::size_t i = 0; i < moduleParameterRows.size(); ++i)
            QCOMPARE(samples[i].parameter, moduleParameterRows[i].parameter);
    }

    void rowReachesEveryUse_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < moduleParameterRows.size(); ++i)
            QTest::newRow(moduleParameterRows[i].option) << int(i);
    }

    void rowReachesEveryUse()
    {
        QFETCH(int, index);
        const ModuleParameterRow& row = moduleParameterRows[std::size_t(index)];
        const Sample& sample = samples[index];

        // The simulator's option, read by the row's reader.
        QCommandLineParser parser;
        addModuleOptions(parser);
        QStringList arguments{QStringLiteral("sim"), QStringLiteral("--type"), QStringLiteral("byte")};
        if (row.parameter != ModuleParameter::Type)
            arguments << QStringLiteral("--%1").arg(QLatin1String(row.option)) << QLatin1String(sample.optionValue);
        QVERIFY(parser.parse(arguments));
        StateOverrides overrides;
        SimulatorOptions options;
        QString error;
        QVERIFY2(readModuleOptions(parser, overrides, options, &error), qPrintable(error));
        ModuleState state;
        QVERIFY2(applyOverrides(state, overrides, &error), qPrintable(error));
        QCOMPARE(state[row.parameter], sample.code);

        // The frame: in its place in the write request, taken over by a module.
        const QByteArray request = writeRequestFrame(state);
        QCOMPARE(replyFieldValue(request, row.field), int(sample.code));
        QCOMPARE(stateAfterWrite(ModuleState(), request)[row.parameter], sample.code);
        QCOMPARE(parametersOfFrame(readReplyFrame(state))[row.parameter], sample.code);

        // The trace names it.
        QVERIFY(describeParameters(request).contains(QLatin1String(row.traceName) + QLatin1Char(' ')));

        // The module file: its text under its key, read back to its code.
        const std::optional<ModuleFileTexts> texts = moduleFileTextsOfReply(readReplyFrame(state));
        QVERIFY(texts);
        if (row.fileKey) {
            const QString shown = replyFieldText(request, row.field);
            const QList<ProfileEntry> entries = moduleFileEntries(*texts);
            QVERIFY(std::any_of(entries.begin(), entries.end(), [&](const ProfileEntry& entry) {
                return entry.section == QStringLiteral("载波模块配置文件")
                    && entry.key == QString::fromUtf8(row.fileKey) && entry.value == shown;
            }));
        }
        const ModuleFileReading reading = parametersOfModuleFile(*texts);
        QVERIFY2(reading.parameters, qPrintable(reading.problem));
        QCOMPARE((*reading.parameters)[row.parameter], sample.code);

        // The simulator's state file.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("state.txt"));
        QVERIFY(saveModuleState(state, path, &error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(QByteArray(row.stateKey) + '=' + QByteArray::number(sample.code) + '\n'));
        const std::optional<ModuleState> loaded = loadModuleState(path, &error);
        QVERIFY2(loaded, qPrintable(error));
        QCOMPARE((*loaded)[row.parameter], sample.code);

        // The records: its column in the schema, its value in the row and back.
        QVERIFY(parameterColumnDefinitions(QStringLiteral("SMALLINT"))
                    .contains(QStringLiteral(" %1 ").arg(QLatin1String(row.recordColumn))));
        StationRecord record;
        record.readBack = state;
        const qsizetype column = recordColumnNames().indexOf(QLatin1String(row.recordColumn));
        QVERIFY(column >= 0);
        QCOMPARE(recordColumnValues(record).at(column).toInt(), int(sample.code));

        // A read-back that differs in this parameter alone is another state.
        ModuleState other = state;
        other[row.parameter] = quint16(sample.code + 1);
        QVERIFY(other.codes != state.codes);
        QVERIFY(other != state);
    }
};

QTEST_GUILESS_MAIN(ModuleParameterTableTest)
#include "test_module_parameter_table.moc"
