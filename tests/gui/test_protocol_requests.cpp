// The read and write requests: what goes on the line, what the window shows
// and which clocks they arm.
#include "test_protocol_helpers.h"
#include "wire/hex_text.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

// Makes read and write requests from the window and reads the frames at the other end of the line.
// An accepted request sets the port to Combo1's rate, sends 7 bytes for a read or 32 for a write,
// and marks that kind as pending. Outside a search it arms Timer4, and a write arms Timer3 too. A
// refused write raises a box before anything is sent and leaves clocks and pending marks as they
// were. Tests that send several requests take each frame off the line before the next, so that
// frames do not run together.
class ProtocolRequestsTest : public QObject {
    Q_OBJECT
private slots:
    void firstReadRequest();
    void sequenceNumberRolls();
    void readRequestDuringSearch();
    void readRequestWipesConfirmationLinesOnly();
    void writeRequestExampleFrame();
    void writeAddresses_data();
    void writeAddresses();
    void refusedAddresses_data();
    void refusedAddresses();
    void writeWithPortClosed();
    void requestsRunAtComboRate();
    void writeWithoutOptionKeepsLastType();
    void writeWithoutAnyTypeSendsNothing();
};

void ProtocolRequestsTest::firstReadRequest()
{
    OpenWindow open;
    FrmMain& w = open.w();
    ui(w).lick->click();
    // Asks for 8 bytes where 7 are due, so the wait runs its full 300 ms and a stray extra byte
    // would show.
    QCOMPARE(open.sent(8, 300), frames::readRequest1);
    // The last byte is the sum of the others modulo 256: 91+92+93+94+01+01 is 24C in hex, which
    // leaves 4C.
    QCOMPARE(ui(w).Label11->text(), QStringLiteral("发送完整数据包：91 92 93 94 01 01 4C "));
    QCOMPARE(ui(w).Label12->text(), QStringLiteral("1"));
    QVERIFY(w.session().reception().readPending() && !w.session().reception().writePending());
    QCOMPARE(w.session().sendRepeat(), 1);
    QVERIFY(ui(w).Timer4->isActive());
    QCOMPARE(ui(w).Timer4->interval(), 4000);
    QVERIFY(!ui(w).Timer3->isActive());
}

void ProtocolRequestsTest::sequenceNumberRolls()
{
    OpenWindow open;
    FrmMain& w = open.w();
    // Each tail is the sequence number, a fixed 01 and the checksum. The number runs from 1 to 9,
    // then 0, then 1 again, and the checksum moves with it: 4C for 1, 54 for 9, 4B for 0.
    const QList<QByteArray> expectedTails = {"01014C", "02014D", "03014E", "04014F", "050150", "060151",
                                             "070152", "080153", "090154", "00014B", "01014C"};
    for (const QByteArray& tail : expectedTails) {
        w.lick_Click();
        QCOMPARE(open.sent(7).toHex().toUpper(), frames::readRequestHeader.toHex().toUpper() + tail);
    }
    QVERIFY(open.line().read(100).isEmpty());
}

void ProtocolRequestsTest::readRequestDuringSearch()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.Command4_Click(); // a search running
    // Started by hand so that the request has a running clock to stop. During a search a read is
    // sent without a time-out of its own.
    ui(w).Timer4->start();
    w.lick_Click();
    QVERIFY(!ui(w).Timer4->isActive());
    QCOMPARE(open.sent(7).size(), 7);

    // A second click on Command4 ends the search, after which a read arms Timer4 again.
    w.Command4_Click(); // stopped
    w.lick_Click();
    QVERIFY(ui(w).Timer4->isActive());
}

void ProtocolRequestsTest::readRequestWipesConfirmationLinesOnly()
{
    OpenWindow open;
    FrmMain& w = open.w();
    // A write and a stray byte fill every hidden text.
    w.Command1_Click();
    open.sent(32);
    // The write has filled Text3 with its frame; this byte fills the two texts of received data
    // and the reception buffers.
    QVERIFY(open.receive(QByteArray(1, char(0xEF))));
    for (QLineEdit* hidden : {ui(w).Text9, ui(w).txtResponse, ui(w).Text3})
        QVERIFY(!hidden->text().isEmpty());
    QVERIFY(!bytesToHex(w.session().reception().received()).isEmpty() && !bytesToHex(w.session().reception().lastReply()).isEmpty());
    for (QLabel* line : {ui(w).Label17, ui(w).Label18, ui(w).Label20, ui(w).Label30, ui(w).Label31, ui(w).Label32})
        line->setText(QStringLiteral("old"));
    for (int i = 0; i < 8; ++i)
        ui(w).Label25[i]->setText(QStringLiteral("value %1").arg(i));
    // Set running by hand, so that the check below shows the read request stopping it.
    ui(w).Timer3->start();
    w.mnuParitySel_Click(0);
    ui(w).Label33->setText(QStringLiteral("monitor"));

    w.lick_Click();
    for (QLabel* line : {ui(w).Label17, ui(w).Label18, ui(w).Label20, ui(w).Label30, ui(w).Label31, ui(w).Label32})
        QCOMPARE(line->text(), QString());
    // The request leaves the module's values standing; it is the handling of a reply that wipes or
    // replaces them.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(ui(w).Label25[i]->text(), QStringLiteral("value %1").arg(i));
    for (QLineEdit* hidden : {ui(w).Text9, ui(w).txtResponse, ui(w).Text3})
        QCOMPARE(hidden->text(), QString());
    QVERIFY(bytesToHex(w.session().reception().received()).isEmpty() && bytesToHex(w.session().reception().lastReply()).isEmpty());
    QVERIFY(!ui(w).Timer3->isActive());
    QCOMPARE(w.serialPort().settings(), QStringLiteral("1200,n,8,1"));
    QCOMPARE(w.panelText(3), QStringLiteral("1200,n,8,1"));
    QCOMPARE(ui(w).Label33->text(), QString());
}

void ProtocolRequestsTest::writeRequestExampleFrame()
{
    OpenWindow open;
    FrmMain& w = open.w();
    ui(w).Command1->click();
    const QByteArray expected = frames::defaultWriteRequest;
    QCOMPARE(open.sent(33, 300), expected);
    QCOMPARE(ui(w).Text3->text(), QString::fromLatin1(expected.toHex().toUpper()));
    QVERIFY(!w.session().reception().readPending() && w.session().reception().writePending());
    QVERIFY(ui(w).Timer4->isActive());
    QVERIFY(ui(w).Timer3->isActive());
    // The write's second clock runs 10 seconds, against the 4 seconds of the time-out on Timer4.
    QCOMPARE(ui(w).Timer3->interval(), 10000);
    QVERIFY(ui(w).Label20->isVisibleTo(ui(w).Frame4));
    QCOMPARE(w.formState().addressText, QStringLiteral("0001"));
    QVERIFY(open.fixture.platform.boxes.isEmpty());
}

void ProtocolRequestsTest::writeAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("addressBytes");
    QTest::newRow("1") << "1" << QByteArray::fromHex("0001");
    QTest::newRow("255") << "255" << QByteArray::fromHex("00FF");
    QTest::newRow("256") << "256" << QByteArray::fromHex("0100");
    QTest::newRow("65535") << "65535" << QByteArray::fromHex("FFFF");
    // The address text is read as a number in the Basic manner: &H marks hex, so &H1F is 31.
    QTest::newRow("&H1F") << "&H1F" << QByteArray::fromHex("001F");
    // Reading stops at the first character that does not fit, which leaves 12, or 0C.
    QTest::newRow("12abc") << "12abc" << QByteArray::fromHex("000C");
    // Halves round to the even neighbour: 15.5 becomes 16 (0010), but 2.5 becomes 2 (0002).
    QTest::newRow("15.5") << "15.5" << QByteArray::fromHex("0010");
    QTest::newRow("2.5") << "2.5" << QByteArray::fromHex("0002");
    // Rounds to 0 and is sent, although the text "0" is refused, so the range check looks at the
    // value before rounding.
    QTest::newRow("0.3") << "0.3" << QByteArray::fromHex("0000");
}

void ProtocolRequestsTest::writeAddresses()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, addressBytes);
    OpenWindow open;
    FrmMain& w = open.w();
    ui(w).DA_Address->setText(text);
    w.Command1_Click();

    const QByteArray frame = open.sent(32);
    QCOMPARE(frame.size(), 32);
    // The address sits at offsets 9 and 10, high byte first: 256 goes out as 01 00.
    QCOMPARE(frame.mid(9, 2), addressBytes);
    int sum = 0;
    for (int i = 0; i < 31; ++i)
        sum += quint8(frame[i]);
    // The checksum in byte 31 is the sum of the 31 bytes before it, modulo 256.
    QCOMPARE(quint8(frame[31]), quint8(sum % 256));
    QVERIFY(open.fixture.platform.boxes.isEmpty());
}

void ProtocolRequestsTest::refusedAddresses_data()
{
    const QString outOfRange = QStringLiteral(" 地址须在 1~65535 之间  ！");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    QTest::newRow("0") << "0" << outOfRange;
    QTest::newRow("-3") << "-3" << outOfRange;
    QTest::newRow("65536") << "65536" << outOfRange;
    // Text without leading digits counts as 0 and so gets the range message; only an empty field
    // has a message of its own.
    QTest::newRow("abc") << "abc" << outOfRange;
    QTest::newRow("empty") << "" << QStringLiteral(" 地址不能为空  ！");
}

void ProtocolRequestsTest::refusedAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, box);
    OpenWindow open;
    FrmMain& w = open.w();
    // Leaves a read pending, so that the refused write can be shown not to disturb it. Its 7 bytes
    // are taken off the line and its clock is stopped, so anything seen later would come from the
    // write.
    w.lick_Click();
    open.sent(7);
    ui(w).Timer4->stop();

    ui(w).DA_Address->setText(text);
    w.Command1_Click();
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
    QCOMPARE(open.fixture.platform.boxes[0].text, box);
    QCOMPARE(open.fixture.platform.boxes[0].title, QStringLiteral("提示"));
    QCOMPARE(open.fixture.platform.boxes[0].icon, Platform::Icon::Information);
    QVERIFY(open.line().read(200).isEmpty());
    // No clock armed, so no failure box can follow; the read stays outstanding.
    QVERIFY(!ui(w).Timer4->isActive() && !ui(w).Timer3->isActive());
    QVERIFY(w.session().reception().readPending() && !w.session().reception().writePending());
}

void ProtocolRequestsTest::writeWithPortClosed()
{
    WindowFixture fixture;
    QVERIFY(fixture.start());
    FrmMain& w = fixture.window();
    // The fixture was started without openPort(), so the write must stop at the box, with no clock
    // armed and nothing pending.
    w.Command1_Click();
    QCOMPARE(fixture.platform.lastBoxText(), QStringLiteral("  请先打开 串口 进行通信  ！"));
    QVERIFY(!ui(w).Timer4->isActive());
    QVERIFY(!w.session().reception().writePending());
}

// Whatever the settings menu chose, requests go out at the rate of Combo1
// with no parity, 8 data bits and 1 stop bit.
void ProtocolRequestsTest::requestsRunAtComboRate()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.mnuSpeedSel_Click(5);
    w.mnuParitySel_Click(3);
    QCOMPARE(w.serialPort().settings(), QStringLiteral("9600,O,8,1"));
    // Reads the rate from the terminal itself, which shows that the setting reached the line and
    // not just the settings text.
    QCOMPARE(open.line().baudRate(), 9600);

    w.Command1_Click();
    QCOMPARE(w.serialPort().settings(), QStringLiteral("1200,n,8,1"));
    QCOMPARE(w.panelText(3), QStringLiteral("1200,n,8,1"));
    QCOMPARE(open.line().baudRate(), 1200);
    QCOMPARE(open.sent(32).size(), 32);

    // Three sources now disagree: the menu sets 300, Combo1 then says 4800, and parity is changed
    // last. The request follows Combo1.
    w.mnuSpeedSel_Click(1);
    w.setListText(ui(w).Combo1, QStringLiteral("4800"));
    w.mnuParitySel_Click(0);
    w.lick_Click();
    QCOMPARE(w.serialPort().settings(), QStringLiteral("4800,n,8,1"));
    QCOMPARE(open.line().baudRate(), 4800);
}

void ProtocolRequestsTest::writeWithoutOptionKeepsLastType()
{
    OpenWindow open;
    FrmMain& w = open.w();
    ui(w).Option1->setChecked(true);
    w.setListText(ui(w).Combo6, QStringLiteral("16个字节"));
    w.Command1_Click();
    // Bytes 4 and 5 are type and length: 01 for Option1 and hex 10 for 16 bytes.
    QCOMPARE(open.sent(32).mid(4, 2), QByteArray::fromHex("0110"));

    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
    // switched off first.
    ui(w).Option1->setAutoExclusive(false);
    ui(w).Option1->setChecked(false);
    w.Command1_Click();
    QCOMPARE(open.sent(32).mid(4, 2), QByteArray::fromHex("0110"));
}

// Before any write there is no type to keep: the frame would lack its type byte.
void ProtocolRequestsTest::writeWithoutAnyTypeSendsNothing()
{
    OpenWindow open;
    FrmMain& w = open.w();
    // Option2 is the type selected at start; clearing it before any write leaves neither an option
    // nor an earlier type to use.
    ui(w).Option2->setAutoExclusive(false);
    ui(w).Option2->setChecked(false);
    w.Command1_Click();
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
    QCOMPARE(open.fixture.platform.boxes[0].text, QStringLiteral(" 请选择传输类型  ！"));
    QCOMPARE(open.fixture.platform.boxes[0].title, QStringLiteral("提示"));
    QVERIFY(open.line().read(200).isEmpty());
    QVERIFY(!ui(w).Timer4->isActive() && !w.session().reception().writePending());
}

QTEST_MAIN(ProtocolRequestsTest)
#include "test_protocol_requests.moc"
