// The entries of a module configuration file, written to real files and
// checked byte for byte: the placeholders of a new file, the editor's values,
// and both in the one write that makes a new file.
#include "wire/module_file.h"
#include "ini/profile_encoding.h"
#include "ini/profile_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(ModuleFileValues)

namespace {

// The profile codec's GBK (test_profile_encoding checks its bytes): Qt has
// GBK only through ICU, which the Windows build lacks.
QByteArray gbk(const QString& text)
{
    return ProfileCodec(ProfileEncoding::Gbk).encode(text);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A module file with its sections in the order a new file has them.
QByteArray moduleFile(const QString& byteLength, const QString& frameLength, const QString& lineBaud,
                      const QString& portBaud, const QString& frequency, const QString& address)
{
    return gbk(QStringLiteral("[载波模块配置文件]\r\n线上波特率=%1\r\n串口波特率=%2\r\n频　　　点=%3\r\n"
                              "模块地址=%4\r\n[传输类型]\r\n定字节长度=%5\r\n定帧长度=%6\r\n")
                   .arg(lineBaud, portBaud, frequency, address, byteLength, frameLength));
}

const ModuleFileValues byteLengthSet{true, false, {QStringLiteral("8个字节"), QStringLiteral("32个字节"),
                                     {QStringLiteral("500Bps"), QStringLiteral("4800Bps"),
                                      QStringLiteral("140.2KHz"), QStringLiteral("300")}}};

} // namespace

class ModuleFileEntriesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void placeholders();
    void newModuleFile_data();
    void newModuleFile();
    void saveOverNewFile();
    void saveIntoMissingFile();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

void ModuleFileEntriesTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    path_ = dir_->filePath(QStringLiteral("Configuration.ini"));
}

void ModuleFileEntriesTest::placeholders()
{
    QVERIFY(writeProfileEntries(placeholderEntries(), path_));
    QCOMPARE(contentOf(path_), moduleFile("*", "*", "1", "1", "1", "1"));
}

void ModuleFileEntriesTest::newModuleFile_data()
{
    QTest::addColumn<ModuleFileValues>("values");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("byte length selected")
        << byteLengthSet << moduleFile("8个字节", "0", "500Bps", "4800Bps", "140.2KHz", "300");
    QTest::newRow("frame length selected")
        << ModuleFileValues{false, true, {"16个字节", "512个字节", {"600Bps", "9600Bps", "65.8kHz", "65535"}}}
        << moduleFile("0", "512个字节", "600Bps", "9600Bps", "65.8kHz", "65535");
    // The editor's texts go in as they stand, whatever they hold.
    QTest::newRow("neither selected, texts as typed")
        << ModuleFileValues{false, false, {"8个字节", "32个字节", {"", " 300Bps", "&H10", "0x1F"}}}
        << moduleFile("0", "0", "", " 300Bps", "&H10", "0x1F");
    QTest::newRow("both selected")
        << ModuleFileValues{true, true, {"5个字节", "96个字节", {"100Bps", "2400Bps", "202.9KHz", "1"}}}
        << moduleFile("5个字节", "96个字节", "100Bps", "2400Bps", "202.9KHz", "1");
}

// A new file: the placeholders set out the sections, the editor's values
// fill them, in one write.
void ModuleFileEntriesTest::newModuleFile()
{
    QFETCH(ModuleFileValues, values);
    QFETCH(QByteArray, file);
    QVERIFY(writeProfileEntries(newModuleFileEntries(values), path_));
    QCOMPARE(contentOf(path_), file);
}

// "保存设置" over a file made new keeps its layout and changes the values.
void ModuleFileEntriesTest::saveOverNewFile()
{
    QVERIFY(writeProfileEntries(newModuleFileEntries(byteLengthSet), path_));
    ModuleFileValues next = byteLengthSet;
    next.byteLengthSelected = false;
    next.frameLengthSelected = true;
    next.shown[ModuleParameter::Address] = QStringLiteral("1234");
    QVERIFY(writeProfileEntries(editorEntries(next), path_));
    QCOMPARE(contentOf(path_), moduleFile("0", "32个字节", "500Bps", "4800Bps", "140.2KHz", "1234"));
}

// Without the placeholders first, the transfer type comes first.
void ModuleFileEntriesTest::saveIntoMissingFile()
{
    QVERIFY(writeProfileEntries(editorEntries(byteLengthSet), path_));
    QCOMPARE(contentOf(path_),
             gbk(QStringLiteral("[传输类型]\r\n定字节长度=8个字节\r\n定帧长度=0\r\n[载波模块配置文件]\r\n"
                                "线上波特率=500Bps\r\n串口波特率=4800Bps\r\n频　　　点=140.2KHz\r\n模块地址=300\r\n")));
}

QTEST_GUILESS_MAIN(ModuleFileEntriesTest)
#include "test_module_file_entries.moc"
