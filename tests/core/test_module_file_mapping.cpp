// The module configuration file's seven entries and the parameters they
// stand for: the texts the window saves, read back strictly.
#include "wire/module_file.h"
#include "wire/module_frames.h"
#include "wire/hex_text.h"
#include "ini/profile_encoding.h"

#include <QTemporaryDir>
#include <QtTest>

// Turns the texts of a module configuration file into parameters and checks them by the bytes of
// the write request they make. The table tests feed texts straight to parametersOfModuleFile; the
// file tests write real files and go through readModuleFileParameters, which also has to settle
// the encoding and find repeated keys. A reading holds either parameters or a problem text, so the
// tests look at which one came before they compare. The last test goes the other way, from a reply
// frame to texts, and back to the same request. The declaration below lets QFETCH carry
// ModuleFileTexts in a table.
Q_DECLARE_METATYPE(ModuleFileTexts)

class ModuleFileMappingTest : public QObject {
    Q_OBJECT
private slots:
    void parametersOfTexts_data()
    {
        QTest::addColumn<ModuleFileTexts>("texts");
        QTest::addColumn<QString>("frameBytes"); // bytes 5 to 11 in hex, or the problem's beginning
        // The valid base of most rows: fixed frame length of 64 bytes, since the byte length is
        // "0". It gives 02 (frame length), 02 (64), 02 (200Bps), 02 (2400Bps), 03 (140.2KHz) and
        // 01 41, which is 321 with the high byte first.
        const ModuleFileTexts good{"0", "64个字节", {"200Bps", "2400Bps", "140.2KHz", "321"}};
        // Copies the base and changes one text through a pointer to member, so a refusal can only
        // come from that text or from how it combines with the others.
        auto with = [&good](auto member, const QString& value) {
            ModuleFileTexts texts = good;
            texts.*member = value;
            return texts;
        };
        // The same for the four texts that are reached by parameter and not by a member name.
        auto withText = [&good](ModuleParameter parameter, const QString& value) {
            ModuleFileTexts texts = good;
            texts[parameter] = value;
            return texts;
        };
        QTest::newRow("fixed frame length") << good << "02020202030141";
        // Here the length byte is the number itself, 8 as 08, and the type byte is 01. The 64 of
        // the frame length above goes out as the code 02 instead.
        QTest::newRow("fixed byte length") << ModuleFileTexts{"8个字节", "0", {"600Bps", "9600Bps", "88.5kHz", "1"}}
                                           << "01080604050001";
        // The base already has a frame length, so giving a byte length as well selects both types.
        QTest::newRow("both lengths") << with(&ModuleFileTexts::byteLength, "8个字节") << "both transfer types are selected";
        QTest::newRow("1024, which the list lacks") << with(&ModuleFileTexts::frameLength, "1024个字节") << "020A0202030141";
        // This row and the next take 170 with and without its decimal, and both must give the code
        // 02.
        QTest::newRow("decoded forms") << withText(ModuleParameter::Frequency, "170KHz") << "02020202020141";
        QTest::newRow("list form") << withText(ModuleParameter::Frequency, "170.0KHz") << "02020202020141";
        // Both spellings of the unit, KHz and kHz, are accepted for 88.5 and give the code 05.
        QTest::newRow("88.5 as shown") << withText(ModuleParameter::Frequency, "88.5KHz") << "02020202050141";
        QTest::newRow("88.5 as listed") << withText(ModuleParameter::Frequency, "88.5kHz") << "02020202050141";
        // Only the texts the window offers or shows: nothing read from the front of a text.
        QTest::newRow("8.5 bytes") << ModuleFileTexts{"8.5个字节", "0", {"600Bps", "9600Bps", "88.5kHz", "1"}}
                                   << "[传输类型] 定字节长度 = \"8.5个字节\" is not";
        QTest::newRow("rate with junk") << withText(ModuleParameter::SerialBaud, "2400Bps junk") << "[载波模块配置文件] 串口波特率";
        QTest::newRow("MHz") << withText(ModuleParameter::Frequency, "113.2MHz") << "[载波模块配置文件] 频　　　点";
        // The end of this text, 500Bps, is a valid rate by itself, so a search for a known rate
        // inside the text would wrongly accept it.
        QTest::newRow("2.500Bps") << withText(ModuleParameter::LineBaud, "2.500Bps") << "[载波模块配置文件] 线上波特率";
        QTest::newRow("frame length without its unit") << with(&ModuleFileTexts::frameLength, "64") << "[传输类型] 定帧长度";
        // The base has "0" as byte length; with the frame length "0" too, no type is left to send.
        QTest::newRow("neither type") << with(&ModuleFileTexts::frameLength, "0") << "neither transfer type";
        QTest::newRow("unconfigured defaults") << with(&ModuleFileTexts::frameLength, "32字节") << "[传输类型] 定帧长度";
        QTest::newRow("350Bps") << withText(ModuleParameter::LineBaud, "350Bps") << "[载波模块配置文件] 线上波特率";
        QTest::newRow("000Bps") << withText(ModuleParameter::LineBaud, "000Bps") << "[载波模块配置文件] 线上波特率";
        // A new file holds "1" for its rates until values are saved, so a file left in that state
        // is refused and not read as a rate.
        QTest::newRow("placeholder") << withText(ModuleParameter::SerialBaud, "1") << "[载波模块配置文件] 串口波特率";
        QTest::newRow("address 12abc") << withText(ModuleParameter::Address, "12abc") << "[载波模块配置文件] 模块地址";
        QTest::newRow("address 0") << withText(ModuleParameter::Address, "0") << "[载波模块配置文件] 模块地址";
        // "<NO>" is the text that stands for a key not found, which is why the problem speaks of a
        // missing key and not of a bad value.
        QTest::newRow("missing address") << withText(ModuleParameter::Address, "<NO>")
                                         << "the key [载波模块配置文件] 模块地址 is missing";
    }

    // One column serves both outcomes. Without parameters the problem must begin with the expected
    // text; with them the hex must match. A row that ends the wrong way fails too, since hex
    // digits never begin a problem and a problem is never equal to the hex.
    void parametersOfTexts()
    {
        QFETCH(ModuleFileTexts, texts);
        QFETCH(QString, frameBytes);
        const ModuleFileReading reading = parametersOfModuleFile(texts);
        if (!reading.parameters) {
            QVERIFY2(reading.problem.startsWith(frameBytes), qPrintable(reading.problem));
            return;
        }
        // Two digits to a byte: skipping 8 digits passes the four header bytes, and 14 digits are
        // the seven parameter bytes. The checksum is left out.
        QCOMPARE(bytesToHex(writeRequestFrame(*reading.parameters)).mid(8, 14), frameBytes);
    }

    // The same file as GBK, as UTF-8 with a byte order mark and without one:
    // each is read as what it is.
    void fileInEachEncoding()
    {
        const QString text = QStringLiteral("[传输类型]\r\n定字节长度=0\r\n定帧长度=64个字节\r\n[载波模块配置文件]\r\n"
                                            "线上波特率=200Bps\r\n串口波特率=2400Bps\r\n频　　　点=140.2KHz\r\n模块地址=321\r\n");
        QTemporaryDir folder;
        const QList<QPair<QString, QByteArray>> files{
            {"gbk.ini", ProfileCodec(ProfileEncoding::Gbk).encode(text)},
            {"utf8-bom.ini", "\xEF\xBB\xBF" + text.toUtf8()},
            {"utf8.ini", text.toUtf8()},
        };
        for (const auto& [name, bytes] : files) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            // Closing writes out what QFile still buffers; the reader opens the file by its name
            // and could otherwise find it short or empty.
            file.close();
            const ModuleFileReading reading = readModuleFileParameters(file.fileName());
            QVERIFY2(reading.parameters, qPrintable(name + ": " + reading.problem));
            QCOMPARE(bytesToHex(writeRequestFrame(*reading.parameters)).mid(8, 14), QStringLiteral("02020202030141"));
        }
    }

    // A section or key of the file's own met twice is refused with its line:
    // which value is meant is not clear. Other sections are not the file's business.
    void repeatsAreRefusedWithTheirLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem"); // after the path; empty: read
        const QString type = QStringLiteral("[传输类型]\r\n定字节长度=0\r\n定帧长度=64个字节\r\n");
        const QString module = QStringLiteral("[载波模块配置文件]\r\n线上波特率=200Bps\r\n串口波特率=2400Bps\r\n"
                                              "频　　　点=140.2KHz\r\n模块地址=321\r\n");
        QTest::newRow("once each") << type + module << QString();
        QTest::newRow("key twice") << type + module + QStringLiteral("模块地址=322\r\n")
                                   << ":9: the key [载波模块配置文件] 模块地址 is there a second time (first on line 8)";
        QTest::newRow("key twice, blanks around it") << type + QStringLiteral("  定帧长度 =128个字节\r\n") + module
                                                     << ":4: the key [传输类型] 定帧长度 is there a second time (first on line 3)";
        QTest::newRow("section twice") << type + module + QStringLiteral("[传输类型]\r\n")
                                       << ":9: the section [传输类型] is there a second time (first on line 1)";
        QTest::newRow("section twice, the key in each") << type + module + QStringLiteral("\r\n[ 载波模块配置文件 ]\r\n模块地址=5\r\n")
                                                        << ":10: the section [载波模块配置文件] is there a second time (first on line 4)";
        // The repeats in [ports] come first in the file and still do not stop the reading.
        QTest::newRow("other section twice") << QStringLiteral("[ports]\r\nCOM1=a\r\nCOM1=b\r\n[ports]\r\n") + type + module
                                             << QString();
    }

    void repeatsAreRefusedWithTheirLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("twice.ini")));
        const QByteArray bytes = ProfileCodec(ProfileEncoding::Gbk).encode(text);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const ModuleFileReading reading = readModuleFileParameters(file.fileName());
        if (problem.isEmpty()) {
            QVERIFY2(reading.parameters, qPrintable(reading.problem));
            return;
        }
        QVERIFY(!reading.parameters);
        QCOMPARE(reading.problem, file.fileName() + problem + QStringLiteral(": which value is meant is not clear; leave one"));
        // The window's own reading is unchanged: the first value wins.
        QVERIFY(readModuleFileTexts(file.fileName())[ModuleParameter::Address] == QStringLiteral("321"));
    }

    // What the window's "参数导入" puts into the editor, which "保存设置" then saves.
    void textsOfAReply()
    {
        // Only four parameters are set. The rates keep the defaults of ModuleState, which show as
        // 300Bps and 1200Bps. Address 256 is 01 00 in the frame, so a lost high byte would show as
        // 0.
        ModuleState state;
        state[ModuleParameter::Type] = 1;
        state[ModuleParameter::Length] = 0x20;
        state[ModuleParameter::Frequency] = 2;
        state[ModuleParameter::Address] = 256;
        const std::optional<ModuleFileTexts> texts = moduleFileTextsOfReply(readReplyFrame(state));
        QVERIFY(texts);
        // Type 1 puts the length 0x20 into the byte length as 32 and leaves "0" for the frame
        // length.
        QCOMPARE(*texts, (ModuleFileTexts{"32个字节", "0", {"300Bps", "1200Bps", "170KHz", "256"}}));
        // Saved texts read back to the same parameters.
        QCOMPARE(writeRequestFrame(*parametersOfModuleFile(*texts).parameters), writeRequestFrame(state));

        // Type 3 is neither 1 nor 2, so the reply gives no texts at all and there is nothing to
        // put into the editor.
        state[ModuleParameter::Type] = 3;
        QVERIFY(!moduleFileTextsOfReply(readReplyFrame(state)));
    }
};

// The test class is defined in this source file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(ModuleFileMappingTest)
#include "test_module_file_mapping.moc"
