// Whether a write request would send what the editor shows: every code
// present, accepted and the code of its list's text.
#include "config_window/message_texts.h"
#include "config_window/write_check.h"

#include <QtTest>

// Builds editor states as table rows and compares what firstWrongWriteField answers for each with
// an expected field, or with none where the write may go. A second test looks for each field's
// Chinese name in the text from writeFieldRefusal. The helpers start from one accepted editor and
// change only what a row is about, so a refusal can be traced to that change. The metatype
// declarations let Qt Test store both types in its table and fetch them again.
Q_DECLARE_METATYPE(WriteEditor)
Q_DECLARE_METATYPE(std::optional<WriteField>)

namespace {

// The editor as the window starts: fixed frame length, every list on an entry.
WriteEditor startEditor()
{
    // Type 02 sends by frame, and length code 01 is that list's code for 32 bytes. The byte length
    // text also reads 8 bytes, whose code would be 08, yet the editor counts as right: only the
    // list of the chosen type is compared with lengthCode.
    WriteEditor editor;
    editor.typeCode = QStringLiteral("02");
    editor.lengthCode = QStringLiteral("01");
    editor.byteLengthText = QStringLiteral("8个字节");
    editor.frameLengthText = QStringLiteral("32个字节");
    editor.lineBaudText = QStringLiteral("300Bps");
    editor.portBaudText = QStringLiteral("1200Bps");
    editor.frequencyText = QStringLiteral("113.2KHz");
    return editor;
}

// Switches to type 01 and leaves the frame length text at 32 bytes, which must not influence the
// result.
WriteEditor byteLength(const QString& text, const QString& code)
{
    WriteEditor editor = startEditor();
    editor.typeCode = QStringLiteral("01");
    editor.byteLengthText = text;
    editor.lengthCode = code;
    return editor;
}

// Relies on startEditor() having type 02 already.
WriteEditor frameLength(const QString& text, const QString& code)
{
    WriteEditor editor = startEditor();
    editor.frameLengthText = text;
    editor.lengthCode = code;
    return editor;
}

} // namespace

class WriteCheckTest : public QObject {
    Q_OBJECT
private slots:
    void namesTheFirstWrongField_data();
    void namesTheFirstWrongField();
    void everyFieldHasItsOwnMessage();
};

void WriteCheckTest::namesTheFirstWrongField_data()
{
    QTest::addColumn<WriteEditor>("editor");
    QTest::addColumn<std::optional<WriteField>>("wrong");
    // A typed empty optional, because a row's values must have exactly the type of their column;
    // std::nullopt would not match.
    const std::optional<WriteField> none;

    QTest::newRow("start values") << startEditor() << none;
    // By byte the code is the count in hex: 32 is 20 and 255 is FF. By frame it is a list code
    // instead, such as 09 for 512.
    QTest::newRow("32 bytes by byte") << byteLength(QStringLiteral("32个字节"), "20") << none;
    QTest::newRow("255 bytes by byte") << byteLength(QStringLiteral("255个字节"), "FF") << none;
    QTest::newRow("512 bytes by frame") << frameLength(QStringLiteral("512个字节"), "09") << none;

    // Refused by Add0: the code field is empty.
    for (const char* text : {"300个字节", "-1个字节", "-0.6个字节", "&H100个字节", "12345678901234567890个字节"})
        QTest::addRow("byte length %s", text) << byteLength(QString::fromUtf8(text), "") << std::optional(WriteField::ByteLength);
    // A text without code keeps the code of an earlier text.
    QTest::newRow("1024 bytes by frame keeps 64")
        << frameLength(QStringLiteral("1024个字节"), "02") << std::optional(WriteField::FrameLength);
    // The code is present and known to the frame list, but it belongs to 32 bytes, so the text
    // decides.
    QTest::newRow("<NO> by frame") << frameLength(QStringLiteral("<NO>"), "01") << std::optional(WriteField::FrameLength);
    // The length code a list left behind does not fit the other type's list.
    QTest::newRow("frame length code under byte type")
        << byteLength(QStringLiteral("8个字节"), "01") << std::optional(WriteField::ByteLength);
    // 08 stands for 8 bytes under type 01; 64 bytes by frame has the code 02.
    QTest::newRow("byte length code under frame type")
        << frameLength(QStringLiteral("64个字节"), "08") << std::optional(WriteField::FrameLength);

    // Without a known type neither length list can be picked, so the type itself is reported,
    // whether empty or unknown.
    WriteEditor noType = startEditor();
    noType.typeCode.clear();
    QTest::newRow("no type chosen yet") << noType << std::optional(WriteField::TransferType);
    WriteEditor badType = startEditor();
    badType.typeCode = QStringLiteral("03");
    QTest::newRow("unknown type") << badType << std::optional(WriteField::TransferType);

    // The member pointer chooses which list text to replace; type and length stay valid, so only
    // that list can be refused.
    const auto withList = [](QString WriteEditor::*list, const char* text) {
        WriteEditor editor = startEditor();
        editor.*list = QString::fromUtf8(text);
        return editor;
    };
    QTest::newRow("-100Bps") << withList(&WriteEditor::lineBaudText, "-100Bps") << std::optional(WriteField::LineBaud);
    QTest::newRow("255.500Bps") << withList(&WriteEditor::lineBaudText, "255.500Bps") << std::optional(WriteField::LineBaud);
    // 25500 is 255 times 100 and still accepted, while a minus sign or a decimal point is refused.
    QTest::newRow("25500Bps") << withList(&WriteEditor::lineBaudText, "25500Bps") << none;
    QTest::newRow("19200Bps") << withList(&WriteEditor::portBaudText, "19200Bps") << std::optional(WriteField::PortBaud);
    QTest::newRow("empty serial rate") << withList(&WriteEditor::portBaudText, "") << std::optional(WriteField::PortBaud);
    QTest::newRow("170KHz") << withList(&WriteEditor::frequencyText, "170KHz") << none;
    QTest::newRow("100KHz") << withList(&WriteEditor::frequencyText, "100KHz") << std::optional(WriteField::Frequency);

    // Two fields are wrong here, frame length and port rate; the answer must be the one that comes
    // earlier in the frame.
    WriteEditor several = frameLength(QStringLiteral("1024个字节"), "02");
    several.portBaudText = QStringLiteral("19200Bps");
    QTest::newRow("first of several in frame order") << several << std::optional(WriteField::FrameLength);
}

void WriteCheckTest::namesTheFirstWrongField()
{
    // QFETCH finds a column by variable name and type, so both must match the addColumn calls.
    QFETCH(WriteEditor, editor);
    QFETCH(std::optional<WriteField>, wrong);
    QCOMPARE(firstWrongWriteField(editor), wrong);
}

void WriteCheckTest::everyFieldHasItsOwnMessage()
{
    // The loop visits only the fields listed here, so a new WriteField needs its own entry.
    const QList<QPair<WriteField, QString>> named{
        {WriteField::TransferType, QStringLiteral("传输类型")}, {WriteField::ByteLength, QStringLiteral("定字节长度")},
        {WriteField::FrameLength, QStringLiteral("定帧长度")},  {WriteField::LineBaud, QStringLiteral("线上波特率")},
        {WriteField::PortBaud, QStringLiteral("串口波特率")},   {WriteField::Frequency, QStringLiteral("频点")},
    };
    for (const auto& [field, name] : named) {
        const QString text = writeFieldRefusal(field);
        QVERIFY2(text.contains(name), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("  ！")));
    }
}

QTEST_APPLESS_MAIN(WriteCheckTest)
#include "test_write_check.moc"
