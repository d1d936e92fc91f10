// The module configuration file's seven entries and the parameters they
// stand for: the texts the window saves, read back strictly.
#include "config_files/module_file.h"
#include "protocol/module_frames.h"
#include "codec/hex_text.h"

#include <QtTest>

Q_DECLARE_METATYPE(ModuleFileTexts)

class ModuleFileMappingTest : public QObject {
    Q_OBJECT
private slots:
    void parametersOfTexts_data()
    {
        QTest::addColumn<ModuleFileTexts>("texts");
        QTest::addColumn<QString>("frameBytes"); // bytes 5 to 11 in hex, or the problem's beginning
        const ModuleFileTexts good{"0", "64个字节", "200Bps", "2400Bps", "140.2KHz", "321"};
        auto with = [&good](auto member, const QString& value) {
            ModuleFileTexts texts = good;
            texts.*member = value;
            return texts;
        };
        QTest::newRow("fixed frame length") << good << "02020202030141";
        QTest::newRow("fixed byte length") << ModuleFileTexts{"8个字节", "0", "600Bps", "9600Bps", "88.5kHz", "1"}
                                           << "01080604050001";
        QTest::newRow("both lengths: the frame length counts")
            << with(&ModuleFileTexts::byteLength, "8个字节") << "02020202030141";
        QTest::newRow("1024, which the list lacks") << with(&ModuleFileTexts::frameLength, "1024个字节") << "020A0202030141";
        QTest::newRow("decoded forms") << with(&ModuleFileTexts::frequency, "170KHz") << "02020202020141";
        QTest::newRow("neither type") << with(&ModuleFileTexts::frameLength, "0") << "neither transfer type";
        QTest::newRow("unconfigured defaults") << with(&ModuleFileTexts::frameLength, "32字节") << "[传输类型] 定帧长度";
        QTest::newRow("350Bps") << with(&ModuleFileTexts::lineBaud, "350Bps") << "[载波模块配置文件] 线上波特率";
        QTest::newRow("000Bps") << with(&ModuleFileTexts::lineBaud, "000Bps") << "[载波模块配置文件] 线上波特率";
        QTest::newRow("placeholder") << with(&ModuleFileTexts::portBaud, "1") << "[载波模块配置文件] 串口波特率";
        QTest::newRow("address 12abc") << with(&ModuleFileTexts::address, "12abc") << "[载波模块配置文件] 模块地址";
        QTest::newRow("address 0") << with(&ModuleFileTexts::address, "0") << "[载波模块配置文件] 模块地址";
        QTest::newRow("missing address") << with(&ModuleFileTexts::address, "<NO>")
                                         << "the key [载波模块配置文件] 模块地址 is missing";
    }

    void parametersOfTexts()
    {
        QFETCH(ModuleFileTexts, texts);
        QFETCH(QString, frameBytes);
        const ModuleFileReading reading = parametersOfModuleFile(texts);
        if (!reading.parameters) {
            QVERIFY2(reading.problem.startsWith(frameBytes), qPrintable(reading.problem));
            return;
        }
        QCOMPARE(bytesToHex(writeRequestFrame(*reading.parameters)).mid(8, 14), frameBytes);
    }

    // What the window's "参数导入" puts into the editor, which "保存设置" then saves.
    void textsOfAReply()
    {
        ModuleState state;
        state.typeCode = 1;
        state.lengthCode = 0x20;
        state.frequencyCode = 2;
        state.address = 256;
        const std::optional<ModuleFileTexts> texts = moduleFileTextsOfReply(bytesToHex(readReplyFrame(state)));
        QVERIFY(texts);
        QCOMPARE(*texts, (ModuleFileTexts{"32个字节", "0", "300Bps", "1200Bps", "170KHz", "256"}));
        // Saved texts read back to the same parameters.
        QCOMPARE(writeRequestFrame(*parametersOfModuleFile(*texts).parameters), writeRequestFrame(state));

        state.typeCode = 3;
        QVERIFY(!moduleFileTextsOfReply(bytesToHex(readReplyFrame(state))));
    }
};

QTEST_GUILESS_MAIN(ModuleFileMappingTest)
#include "test_module_file_mapping.moc"
