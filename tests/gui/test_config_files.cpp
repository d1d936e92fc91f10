// The file commands: "..." (folder), "保存设置", "打开设置", "文件导入" and
// "参数导入", driven through the window with scripted choosers.
#include "ini/config_keys.h"
#include "wire/hex_text.h"
#include "ini/profile_store.h"
#include "wire/module_parameters.h"
#include "support/window_fixture.h"
#include "support/config_files_support.h"

#include <QDir>
#include <QLabel>

using namespace configtest;

namespace {

// Compared character for character with the title the folder chooser receives, full-width colon
// included.
const QString folderTitle = QStringLiteral("把系数配置的文件存放到这个文件夹：");

// The whole expected sys.ini, not just its two values, so a comparison also catches a changed key
// order, an extra entry or another line ending. Both arguments go into one arg() call, which fills
// %1 and %2 in a single pass; a "%2" inside the path would stay as it is.
QByteArray settingsBytes(const QString& path, const QString& document)
{
    return gbk(QStringLiteral("[载波模块配置文件保存路径]\r\nPath=%1\r\nDocument=%2\r\n").arg(path, document));
}

} // namespace

// Each test starts its own WindowFixture, calls the click handlers directly and then compares the
// files, the editor and the list codes. Command9 is "...", Command6 "打开设置", Command8 "保存设置",
// Command3 "文件导入" and Command2 "参数导入". The choosers answer with what nextFolder or nextFile holds
// at the click, so these must be set first. Qt Test pairs a slot with its rows by the suffix
// _data, so the two names must change together.
class ConfigFilesTest : public QObject {
    Q_OBJECT
private slots:
    void folderChooserCancelledChangesNothing();
    void folderChoiceSavesTheEditorKeepingOtherEntries();
    void savingTwiceChangesNothingAndKeepsAnEmptyAddress();
    void saveThenImportRestores_data();
    void saveThenImportRestores();
    void fileImport_data();
    void fileImport();
    void importRunsTheListHandlersEvenForUnchangedTexts();
    void optionsStayOneGroupAfterBothWereCleared();
    void openSettingsCancelledChangesNothing();
    void openSettingsNamesTheChosenFileForSaveAndImport();
    void replyImportBeforeAnyReplyOnlyClearsTheRequestState();
    void replyImport_data();
    void replyImport();
};

// An empty nextFolder stands for a cancelled chooser. The address is changed first so that the
// editor differs from the module file; otherwise a save made in spite of the cancel would write
// the same bytes and go unnoticed.
void ConfigFilesTest::folderChooserCancelledChangesNothing()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    // Taken after start(), because the first start writes the module file itself.
    const QByteArray settings = readBytes(fixture.filePath("sys.ini"));
    const QByteArray module = readBytes(fixture.filePath("Configuration.ini"));
    ui(w).DA_Address->setText(QStringLiteral("1234"));

    fixture.platform.nextFolder.clear();
    w.Command9_Click();

    QCOMPARE(fixture.platform.folderChooserTitles, QStringList{folderTitle});
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settings);
    QCOMPARE(readBytes(fixture.filePath("Configuration.ini")), module);
    QCOMPARE(ui(w).Text2->text(), fixture.programFolder());
    QCOMPARE(w.formState().configFolder, fixture.programFolder());
    QVERIFY(fixture.platform.boxes.isEmpty());
}

// Choosing a folder also saves the editor into the Configuration.ini found there, so that file is
// prepared with foreign entries and only some of the expected keys.
void ConfigFilesTest::folderChoiceSavesTheEditorKeepingOtherEntries()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    const QString sets = fixture.filePath("sets");
    QVERIFY(QDir().mkdir(sets));
    // One key of each section exists already and must be changed in place. The missing ones are
    // added at the end of their own section: 串口波特率 goes after 备注 and before [其他], not at the end
    // of the file.
    QVERIFY(writeBytes(sets + "/Configuration.ini",
                       gbk(QStringLiteral("[载波模块配置文件]\r\n线上波特率=100Bps\r\n备注=旧的\r\n"
                                          "[其他]\r\nx=1\r\n[传输类型]\r\n定帧长度=64个字节\r\n"))));
    // The first option is selected, so 定字节长度 is saved as 8个字节 and 定帧长度 becomes 0. The second
    // length, 32个字节, belongs to the unselected type and reaches no file.
    setEditor(w, {true, false, QStringLiteral("8个字节"), QStringLiteral("32个字节"), QStringLiteral("500Bps"),
                  QStringLiteral("4800Bps"), QStringLiteral("140.2KHz"), QStringLiteral("300")});

    fixture.platform.nextFolder = sets;
    w.Command9_Click();

    QCOMPARE(ui(w).Text2->text(), sets);
    QCOMPARE(w.formState().configFolder, sets);
    QCOMPARE(w.formState().configFileName, QStringLiteral("Configuration.ini"));
    // The folder is stored as the chooser gave it, without a closing slash; "打开设置" stores its
    // folder with one.
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settingsBytes(sets, "Configuration.ini"));
    // Our keys take the editor's values in their places; the rest stays.
    QCOMPARE(readBytes(sets + "/Configuration.ini"),
             gbk(QStringLiteral("[载波模块配置文件]\r\n线上波特率=500Bps\r\n备注=旧的\r\n串口波特率=4800Bps\r\n"
                                "频　　　点=140.2KHz\r\n模块地址=300\r\n[其他]\r\nx=1\r\n"
                                "[传输类型]\r\n定帧长度=0\r\n定字节长度=8个字节\r\n")));
    QVERIFY(fixture.platform.boxes.isEmpty());
}

// A save that would change nothing must leave the file alone, which the modification time shows.
// An empty address is a value of its own: the key stays with nothing after the equals sign, and
// the import brings the empty text back instead of a placeholder.
void ConfigFilesTest::savingTwiceChangesNothingAndKeepsAnEmptyAddress()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    const QString path = fixture.filePath("Configuration.ini");
    ui(w).DA_Address->clear();

    w.Command8_Click();
    const QByteArray saved = readBytes(path);
    QVERIFY(saved.contains(gbk(QStringLiteral("\r\n模块地址=\r\n"))));
    const QDateTime written = QFileInfo(path).lastModified();
    // Gives a second write a later time stamp; without the pause both saves could fall on the same
    // one and a rewrite would pass unseen.
    QTest::qWait(20);
    w.Command8_Click();
    QCOMPARE(readBytes(path), saved);
    QCOMPARE(QFileInfo(path).lastModified(), written);

    // A text that differs from the saved one, so that an empty field afterwards can only come from
    // the import.
    ui(w).DA_Address->setText(QStringLiteral("5"));
    w.Command3_Click();
    QCOMPARE(ui(w).DA_Address->text(), QString());
}

// The length of the unselected type is saved as 0 and so is lost. In the restored column it
// therefore holds what saveThenImportRestores put into the editor between saving and importing:
// 1个字节 or 256个字节.
void ConfigFilesTest::saveThenImportRestores_data()
{
    QTest::addColumn<Editor>("saved");
    QTest::addColumn<Editor>("restored");
    QTest::addColumn<QStringList>("codes");

    // The codes follow the order length, 线上波特率, 串口波特率, 频点: 8个字节 gives 08, 600Bps 06, 9600Bps 04
    // and 88.5kHz 05. The 64个字节 is not saved, so 256个字节 comes back.
    QTest::newRow("fixed byte length")
        << Editor{true, false, "8个字节", "64个字节", "600Bps", "9600Bps", "88.5kHz", "65535"}
        << Editor{true, false, "8个字节", "256个字节", "600Bps", "9600Bps", "88.5kHz", "65535"}
        << QStringList{"08", "06", "04", "05"};
    QTest::newRow("fixed frame length")
        << Editor{false, true, "3个字节", "512个字节", "100Bps", "1200Bps", "170.0KHz", "1"}
        << Editor{false, true, "1个字节", "512个字节", "100Bps", "1200Bps", "170.0KHz", "1"}
        << QStringList{"09", "01", "01", "02"};
    // Only blanks at the ends go, the one inside "1200 Bps" stays. The empty code list turns the
    // code comparison off for this row.
    QTest::newRow("typed texts lose their outer blanks")
        << Editor{true, false, "  12个字节 ", "x", "  abc  ", "1200 Bps", "113.2KHz ", "  42  "}
        << Editor{true, false, "12个字节", "256个字节", "abc", "1200 Bps", "113.2KHz", "42"}
        << QStringList();
    // Both lengths are saved as 0, so the import has to clear both options and leave both length
    // texts alone.
    QTest::newRow("neither type selected")
        << Editor{false, false, "8个字节", "64个字节", "300Bps", "2400Bps", "202.9KHz", "17"}
        << Editor{false, false, "1个字节", "256个字节", "300Bps", "2400Bps", "202.9KHz", "17"}
        << QStringList{"08", "03", "02", "01"};
}

void ConfigFilesTest::saveThenImportRestores()
{
    QFETCH(Editor, saved);
    QFETCH(Editor, restored);
    QFETCH(QStringList, codes);

    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    setEditor(w, saved);
    w.Command8_Click();

    // The editor is filled with other values between save and import, so a field the import
    // forgets shows up. The option is the opposite of the saved one; where neither was saved, the
    // first is selected and has to be cleared.
    const bool scrambledOption1 = !saved.option1;
    setEditor(w, {scrambledOption1, !scrambledOption1, "1个字节", "256个字节", "200Bps", "4800Bps", "202.9KHz", "77"});
    w.Command3_Click();

    QCOMPARE(editorOf(w), restored);
    if (!codes.isEmpty())
        QCOMPARE(listCodes(w), codes);
    QVERIFY(fixture.platform.boxes.isEmpty());
}

// A length of 0 unselects its type and leaves its list text alone; other texts select the type and
// are copied. When both types would be selected, the frame length wins. A key that cannot be read
// gives missingValue, which is not 0 and so selects as well.
void ConfigFilesTest::fileImport_data()
{
    QTest::addColumn<QByteArray>("file");  // null: no module file
    QTest::addColumn<bool>("withoutSettings");
    QTest::addColumn<Editor>("expected");

    const QString no = configKeys::missingValue;
    // The rows with valid rates differ only in options and lengths; with() copies this editor and
    // changes those four fields.
    const Editor common{false, false, before.combo6, before.combo7, "300Bps", "1200Bps", "113.2KHz", "1"};
    auto with = [&common](bool option1, bool option2, const QString& combo6, const QString& combo7) {
        Editor e = common;
        e.option1 = option1;
        e.option2 = option2;
        e.combo6 = combo6;
        e.combo7 = combo7;
        return e;
    };

    QTest::newRow("frame length 64")
        << moduleFile("0", "64个字节", "300Bps", "1200Bps", "113.2KHz", "1") << false
        << with(false, true, before.combo6, "64个字节");
    QTest::newRow("byte length 16")
        << moduleFile("16个字节", "0", "300Bps", "1200Bps", "113.2KHz", "1") << false
        << with(true, false, "16个字节", before.combo7);
    QTest::newRow("both zero: neither selected")
        << moduleFile("0", "0", "300Bps", "1200Bps", "113.2KHz", "1") << false
        << with(false, false, before.combo6, before.combo7);
    // Both texts are copied although only one option can be selected.
    QTest::newRow("both lengths: frame length wins")
        << moduleFile("8个字节", "128个字节", "300Bps", "1200Bps", "113.2KHz", "1") << false
        << with(false, true, "8个字节", "128个字节");
    // The comparison is made on the text, after the outer blanks are gone: "  0 " counts as 0,
    // while "00" is taken as a length and shown as such.
    QTest::newRow("only a plain 0 unselects")
        << moduleFile("00", "  0 ", "300Bps", "1200Bps", "113.2KHz", "1") << false
        << with(true, false, "00", before.combo7);
    QTest::newRow("placeholders of a new file")
        << moduleFile("*", "*", "1", "1", "1", "1") << false
        << Editor{false, true, "*", "*", "1", "1", "1", "1"};
    QTest::newRow("empty values")
        << moduleFile("", "", "", "", "", "") << false
        << Editor{false, true, "", "", "", "", "", ""};
    // 定字节长度 is 0, so the old text stays in its list. 定帧长度 is missing, so its option is selected
    // and its list shows missingValue.
    QTest::newRow("keys missing")
        << gbk(QStringLiteral("[传输类型]\r\n定字节长度=0\r\n")) << false
        << Editor{false, true, before.combo6, no, no, no, no, no};
    // A default QByteArray is null, not merely empty, and fileImport tells the two apart with
    // isNull().
    QTest::newRow("module file missing") << QByteArray() << false << Editor{false, true, no, no, no, no, no, no};
    // The module file is there and valid, but without sys.ini nothing leads to it, so the result
    // is the same as without a module file.
    QTest::newRow("settings file missing")
        << moduleFile("0", "64个字节", "300Bps", "1200Bps", "113.2KHz", "1") << true
        << Editor{false, true, no, no, no, no, no, no};
}

void ConfigFilesTest::fileImport()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, withoutSettings);
    QFETCH(Editor, expected);

    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    const QString path = fixture.filePath("Configuration.ini");
    // The start has already made a module file, so the row without one must remove it.
    QVERIFY(file.isNull() ? QFile::remove(path) : writeBytes(path, file));
    if (withoutSettings)
        QVERIFY(QFile::remove(fixture.filePath("sys.ini")));
    setEditor(w, before);

    w.Command3_Click();

    QCOMPARE(editorOf(w), expected);
    QVERIFY(fixture.platform.boxes.isEmpty());
    // Importing reads only.
    QCOMPARE(QFile::exists(path), !file.isNull());
    QCOMPARE(QFile::exists(fixture.filePath("sys.ini")), !withoutSettings);
}

// Setting a text that is already shown gives no change signal in Qt, so codes that depended on
// that signal alone would stay empty here. The test relies on the import giving the same texts as
// the editor holds.
void ConfigFilesTest::importRunsTheListHandlersEvenForUnchangedTexts()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    // The first start saved exactly what the editor shows; no list has
    // been converted yet.
    QVERIFY(listCodes(w).join(QString()).isEmpty());
    const Editor shown = editorOf(w);

    w.Command3_Click();

    QCOMPARE(editorOf(w), shown);
    QCOMPARE(listCodes(w), (QStringList{"01", "03", "01", "04"}));
}

// An exclusive group in Qt does not let go of its checked button by itself, so an import that
// clears both has to get around that rule. The clicks afterwards show that the rule holds again.
void ConfigFilesTest::optionsStayOneGroupAfterBothWereCleared()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    QVERIFY(writeBytes(fixture.filePath("Configuration.ini"), moduleFile("0", "0", "1", "1", "1", "1")));
    w.Command3_Click();
    QVERIFY(!ui(w).Option1->isChecked() && !ui(w).Option2->isChecked());

    ui(w).Option1->click();
    QVERIFY(ui(w).Option1->isChecked() && !ui(w).Option2->isChecked());
    ui(w).Option2->click();
    QVERIFY(!ui(w).Option1->isChecked() && ui(w).Option2->isChecked());
    ui(w).Option2->click();  // clicking the selected one keeps it selected
    QVERIFY(ui(w).Option2->isChecked());
}

// The chooser's arguments are checked on the cancelled path, where nothing else happens. The
// filter pattern ends in a semicolon while its description does not.
void ConfigFilesTest::openSettingsCancelledChangesNothing()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    const QByteArray settings = readBytes(fixture.filePath("sys.ini"));

    fixture.platform.nextFile.clear();
    w.Command6_Click();

    QCOMPARE(fixture.platform.fileChoosers.size(), 1);
    const RecordingPlatform::FileChoice& chooser = fixture.platform.fileChoosers[0];
    QCOMPARE(chooser.title, QStringLiteral("打开模块系数设置"));
    QCOMPARE(chooser.startFolder, fixture.programFolder());
    QCOMPARE(chooser.filterDescription, QStringLiteral("*.ini"));
    QCOMPARE(chooser.filterPattern, QStringLiteral("*.ini;"));
    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settings);
    QCOMPARE(ui(w).Text2->text(), fixture.programFolder());
    QVERIFY(w.formState().openedFolder.isEmpty() && w.formState().openedFileName.isEmpty() && w.formState().openedSplitPos.isEmpty());
}

// Opening only records the choice in sys.ini and in the form state; the editor keeps its texts
// until the import. One chosen file is followed here through opening, saving, being rewritten from
// outside and importing.
void ConfigFilesTest::openSettingsNamesTheChosenFileForSaveAndImport()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    // Ends in a slash because the command keeps the separator with the folder, in sys.ini as well
    // as in Text2.
    const QString folder = fixture.filePath(QStringLiteral("参数")) + QLatin1Char('/');
    QVERIFY(QDir().mkdir(folder));
    const QString chosen = folder + QStringLiteral("模块一.ini");
    const Editor shown = editorOf(w);

    // A name that does not exist yet is accepted; nothing is read or created.
    fixture.platform.nextFile = chosen;
    w.Command6_Click();

    QCOMPARE(readBytes(fixture.filePath("sys.ini")), settingsBytes(folder, QStringLiteral("模块一.ini")));
    QCOMPARE(ui(w).Text2->text(), folder);
    // The position is kept as text and counts the characters up to and including the last slash:
    // for "/t/参数/模块一.ini" it would be "6".
    QCOMPARE(w.formState().openedSplitPos, QString::number(folder.size()));
    QCOMPARE(w.formState().openedFolder, folder);
    QCOMPARE(w.formState().openedFileName, QStringLiteral("模块一.ini"));
    QCOMPARE(w.formState().configFolder, fixture.programFolder());
    QCOMPARE(w.formState().configFileName, QStringLiteral("Configuration.ini"));
    QCOMPARE(editorOf(w), shown);
    QVERIFY(!QFile::exists(chosen));

    // Saving creates the chosen file, importing reads it.
    w.Command8_Click();
    // The editor still shows the values from the start, so the new file gets the address 1.
    QCOMPARE(readProfileString(configKeys::moduleSection, QString::fromUtf8(rowOf(ModuleParameter::Address).fileKey), chosen), QStringLiteral("1"));
    QVERIFY(writeBytes(chosen, moduleFile("20个字节", "0", "500Bps", "4800Bps", "202.9KHz", "4096")));
    w.Command3_Click();
    QCOMPARE(editorOf(w), (Editor{true, false, "20个字节", shown.combo7, "500Bps", "4800Bps", "202.9KHz", "4096"}));

    // The next chooser starts in the chosen folder.
    fixture.platform.nextFile.clear();
    w.Command6_Click();
    QCOMPARE(fixture.platform.fileChoosers.last().startFolder, folder);
    QVERIFY(fixture.platform.boxes.isEmpty());
}

// With no reply received there is nothing to copy, yet the command still ends the pending read.
void ConfigFilesTest::replyImportBeforeAnyReplyOnlyClearsTheRequestState()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    setEditor(w, before);
    const QStringList codes = listCodes(w);
    w.lick_Click();
    // Makes sure there is a pending read to clear; otherwise the check after the import would
    // prove nothing.
    QVERIFY(w.session().reception().readPending());

    w.Command2_Click();

    QVERIFY(!w.session().reception().readPending() && !w.session().reception().writePending() && bytesToHex(w.session().reception().received()).isEmpty());
    QCOMPARE(editorOf(w), before);
    QCOMPARE(listCodes(w), codes);
}

// Caption 0 selects the type, 1 to 4 are the two rates, the frequency and the address, and 7 is
// the length, which goes into the list of the selected type. Captions 5 and 6 reach no field of
// the expected editor.
void ConfigFilesTest::replyImport_data()
{
    QTest::addColumn<QStringList>("captions");  // Label25(0) to Label25(7)
    QTest::addColumn<Editor>("expected");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("fixed byte length")
        << QStringList{"定长", "300Bps", "1200Bps", "113.2KHz", "256", "18", "1", "8个字节"}
        << Editor{true, false, "8个字节", before.combo7, "300Bps", "1200Bps", "113.2KHz", "256"}
        << QStringList{"08", "03", "01", "04"};
    QTest::newRow("fixed frame length")
        << QStringList{"定帧", "600Bps", "9600Bps", "170KHz", "65535", "0", "0", "512个字节"}
        << Editor{false, true, before.combo6, "512个字节", "600Bps", "9600Bps", "170KHz", "65535"}
        << QStringList{"09", "06", "04", "02"};
    // Captions without a list entry are copied as they are; codes without a
    // table entry stay as the editor left them.
    QTest::newRow("texts the lists do not offer")
        << QStringList{"定帧", "000Bps", "", "", "0", "", "", "1024个字节"}
        << Editor{false, true, before.combo6, "1024个字节", "000Bps", "", "", "0"}
        << QStringList{"03", "00", "02", "06"};
    // 定 is neither 定长 nor 定帧, so nothing is copied, not even the rates and the address, which
    // would be usable.
    QTest::newRow("unknown transfer type")
        << QStringList{"定", "600Bps", "9600Bps", "170KHz", "65535", "0", "0", "512个字节"} << before
        << QStringList{"03", "01", "02", "06"};
}

void ConfigFilesTest::replyImport()
{
    QFETCH(QStringList, captions);
    QFETCH(Editor, expected);
    QFETCH(QStringList, codes);

    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    setEditor(w, before);
    // The captions are filled by hand in place of a decoded reply, so these rows test the copying
    // alone.
    for (int i = 0; i < 8; ++i)
        ui(w).Label25[i]->setText(captions[i]);
    w.session().read();

    w.Command2_Click();

    QCOMPARE(editorOf(w), expected);
    QCOMPARE(listCodes(w), codes);
    QVERIFY(!w.session().reception().readPending());
    QVERIFY(fixture.platform.boxes.isEmpty());
}

// Widgets need a QApplication, which this macro creates before the tests run. The class has
// Q_OBJECT in a source file, so the generated .moc has to be included here too.
QTEST_MAIN(ConfigFilesTest)
#include "test_config_files.moc"
