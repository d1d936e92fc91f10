// The module's bytes arriving: read replies whole and in pieces, the
// unconfigured reply, write echoes, and what every received byte does.
#include "test_protocol_helpers.h"
#include "wire/hex_text.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// Plays the module's side of the line and checks what arriving bytes do to labels, boxes, tones,
// clocks and the reception state. A test first makes a read or write request where it needs one,
// because the same bytes are treated differently without it. receive() then writes the bytes and
// returns once a handler has finished and the input buffer is empty, so the checks see a settled
// window. Where a reply is cut matters too: some first pieces are shown at once, others count as a
// failed read. The values here are those of readReply() with its default arguments.
const QStringList replyValues = {"定帧", "32个字节", "300Bps", "1200Bps", "113.2KHz", "1", "18", "10"};
const QString readFailed = QStringLiteral("　读取模块信息不成功　请改变串口波特率再重试　　");
// Shown for bytes that neither answer a read nor confirm a write, such as an altered echo.
const QString received = QStringLiteral("　恭喜。。　通信已成功　　");

} // namespace

class ProtocolReceptionTest : public QObject {
    Q_OBJECT
private slots:
    void replyInOneEvent();
    void replyInTwoEvents();
    void shortFirstPieceFails();
    void unconfiguredReply();
    void unconfiguredReplyInThreePieces();
    void writeEchoConfirms();
    void writeEchoDifferingInOneDigit();
    void receivedRateSetsCombo1();
    void otherEventOnlyDisarmsWriteWindow();
    void bytesWithNoRequest();
};

void ProtocolReceptionTest::replyInOneEvent()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    open.sent(7);
    // Started after the read request, so that the reply has a running search to end as well as a
    // time-out.
    w.Command4_Click(); // a search running
    QCOMPARE(ui(w).Label16->text(), QStringLiteral("1"));

    QVERIFY(open.receive(readReply()));
    // All 34 bytes were taken by a single run of the handler, which is why one tone follows.
    QCOMPARE(open.events, 1);
    QCOMPARE(shownValues(w), replyValues);
    QCOMPARE(open.fixture.platform.tones.size(), 1);
    QCOMPARE(open.fixture.platform.tones[0].frequencyHz, 2000);
    QCOMPARE(open.fixture.platform.tones[0].durationMs, 240);
    QCOMPARE(w.panelText(6), QStringLiteral("恭喜..通信成功　串口波特率：1200,n,8,1"));
    QCOMPARE(w.panelText(3), QStringLiteral("1200,n,8,1"));
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("读取模块信息成功　以上是模块的返回值　　"));
    QCOMPARE(bytesToHex(w.session().reception().received()), QString::fromLatin1(readReply().toHex().toUpper()));
    QCOMPARE(bytesToHex(w.session().reception().lastReply()), bytesToHex(w.session().reception().received()));
    // txtResponse keeps the first 64 digits, that is 32 of the 34 bytes, while Text9 holds all 68.
    QCOMPARE(ui(w).txtResponse->text(), bytesToHex(w.session().reception().received()).left(64));
    QCOMPARE(ui(w).Text9->text(), bytesToHex(w.session().reception().received()));
    QVERIFY(open.fixture.platform.boxes.isEmpty());
    // The search and the time-out are over.
    QCOMPARE(ui(w).Command4->text(), QStringLiteral("自动搜索"));
    QCOMPARE(ui(w).Label16->text(), QStringLiteral("0"));
    QVERIFY(!ui(w).Timer2->isActive() && !ui(w).Timer4->isActive());
}

void ProtocolReceptionTest::replyInTwoEvents()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    const QByteArray reply = readReply();

    // Seventeen bytes are the 4 of the header, the 7 parameters and 6 of the twenty FF. That is
    // enough for the first six values, but the hardware number and software version lie at offsets
    // 31 and 32.
    QVERIFY(open.receive(reply.left(17)));
    QCOMPARE(bytesToHex(w.session().reception().received()).size(), 34);
    QCOMPARE(shownValues(w).mid(0, 6), replyValues.mid(0, 6));
    // Values that have not arrived yet show as "0", not as blanks.
    QCOMPARE(ui(w).Label25[5]->text(), QStringLiteral("0"));
    QCOMPARE(ui(w).Label25[6]->text(), QStringLiteral("0"));
    QCOMPARE(open.fixture.platform.tones.size(), 1);

    // The second piece is joined to the first: 17 and 17 bytes give 68 digits. The whole is shown
    // again, with a second tone.
    QVERIFY(open.receive(reply.mid(17)));
    QCOMPARE(bytesToHex(w.session().reception().received()).size(), 68);
    QCOMPARE(shownValues(w), replyValues);
    QCOMPARE(open.fixture.platform.tones.size(), 2);
}

void ProtocolReceptionTest::shortFirstPieceFails()
{
    OpenWindow open;
    FrmMain& w = open.w();
    // Marks the labels, so that the failed read can be seen to wipe them.
    for (int i = 0; i < 8; ++i)
        ui(w).Label25[i]->setText(QStringLiteral("old"));
    w.lick_Click();
    const QByteArray reply = readReply();

    // Three bytes are one short of the header, so the read fails at once. received() is emptied,
    // while lastReply() still holds the piece.
    QVERIFY(open.receive(reply.left(3)));
    QCOMPARE(ui(w).Label33->text(), readFailed);
    QCOMPARE(valueLabels(w), QStringList(8, QString()));
    QVERIFY(bytesToHex(w.session().reception().received()).isEmpty());
    QCOMPARE(bytesToHex(w.session().reception().lastReply()), QStringLiteral("E1E2E3"));
    // The panel reports the link and not the read: bytes arrived at this rate, so it announces
    // success although the read failed.
    QCOMPARE(w.panelText(6), QStringLiteral("恭喜..通信成功　串口波特率：1200,n,8,1"));

    // The remaining 31 bytes are not joined to the lost three. They start in the middle of the
    // header and fail as well.
    QVERIFY(open.receive(reply.mid(3)));
    QCOMPARE(ui(w).Label33->text(), readFailed);
    QVERIFY(bytesToHex(w.session().reception().received()).isEmpty());
    QVERIFY(open.fixture.platform.tones.isEmpty());
    QVERIFY(open.fixture.platform.boxes.isEmpty());
}

void ProtocolReceptionTest::unconfiguredReply()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    QString labelsDuringBox;
    // Runs while the box is up. The type label is still empty then, so the default values are
    // filled in only after the box.
    open.fixture.platform.onMessageBox = [&](const RecordingPlatform::Box&) { labelsDuringBox = ui(w).Label25[0]->text(); };

    // The :: is needed because the test slot of the same name hides the helper function inside
    // this class.
    QVERIFY(open.receive(::unconfiguredReply(0x12, 0x0A)));
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
    QCOMPARE(open.fixture.platform.boxes[0].text, QStringLiteral("  模块参数未配置，以默认值运行 ！  "));
    QCOMPARE(open.fixture.platform.boxes[0].title, QStringLiteral("温馨提醒您"));
    QCOMPARE(open.fixture.platform.boxes[0].icon, Platform::Icon::Information);
    QCOMPARE(open.fixture.platform.tones.size(), 1);
    QCOMPARE(open.fixture.platform.tones[0].frequencyHz, 2580);
    QCOMPARE(open.fixture.platform.tones[0].durationMs, 300);
    QCOMPARE(labelsDuringBox, QString());
    // Frequency and address stay blank, while 0x12 and 0x0A are still read from the reply as 18
    // and 10.
    QCOMPARE(shownValues(w), (QStringList{"定帧", "32字节", "300BPS", "1200BPS", "", "", "18", "10"}));
}

void ProtocolReceptionTest::unconfiguredReplyInThreePieces()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.lick_Click();
    const QByteArray reply = ::unconfiguredReply(0x07, 0x21);

    // Cut into 10, 10 and 14 bytes. The first two pieces show the failure text but are kept,
    // unlike a broken header, so the third completes the 34 bytes and raises the box.
    QVERIFY(open.receive(reply.left(10)));
    QCOMPARE(ui(w).Label33->text(), readFailed);
    QVERIFY(open.receive(reply.mid(10, 10)));
    QCOMPARE(ui(w).Label33->text(), readFailed);
    QVERIFY(open.fixture.platform.boxes.isEmpty());
    QVERIFY(open.receive(reply.mid(20)));
    QCOMPARE(ui(w).Text9->text().size(), 68);
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
    QCOMPARE(shownValues(w), (QStringList{"定帧", "32字节", "300BPS", "1200BPS", "", "", "7", "33"}));
}

void ProtocolReceptionTest::writeEchoConfirms()
{
    OpenWindow open;
    FrmMain& w = open.w();
    // 258 is 0x0102, so the two address bytes differ and a swap would show in Label18.
    ui(w).DA_Address->setText(QStringLiteral("258"));
    w.Command1_Click();
    const QByteArray request = open.sent(32);
    QCOMPARE(request.size(), 32);
    QString panelDuringBox;
    open.fixture.platform.onMessageBox = [&](const RecordingPlatform::Box&) { panelDuringBox = w.panelText(6); };

    // The module confirms a write by sending the same 32 bytes back.
    QVERIFY(open.receive(request));
    QCOMPARE(open.fixture.platform.boxes.size(), 1);
    QCOMPARE(open.fixture.platform.boxes[0].text, QStringLiteral("   写器件成功    ！"));
    QCOMPARE(open.fixture.platform.boxes[0].title, QStringLiteral("提示"));
    // The panel changes to the write's own text only after the box; while the box is up it still
    // shows the general message.
    QCOMPARE(panelDuringBox, QStringLiteral("恭喜..通信成功　串口波特率：1200,n,8,1"));
    QCOMPARE(w.panelText(6), QStringLiteral("  写器件成功 "));
    QCOMPARE(open.fixture.platform.tones.size(), 1);
    QCOMPARE(open.fixture.platform.tones[0].frequencyHz, 2580);
    QCOMPARE(open.fixture.platform.tones[0].durationMs, 150);
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("　写器件成功　以上是模块的返回值　　"));

    const QString hex = QString::fromLatin1(request.toHex().toUpper());
    QCOMPARE(ui(w).Label17->text(), QStringLiteral("传输类型：定帧"));
    QCOMPARE(ui(w).Label11->text(), QStringLiteral("完整数据包：") + hex);
    QCOMPARE(ui(w).Label30->text(), QStringLiteral("类型长度：32个字节"));
    QCOMPARE(ui(w).Label31->text(), QStringLiteral("线上波特率：300Bps"));
    QCOMPARE(ui(w).Label32->text(), QStringLiteral("串口波特率：1200Bps"));
    QCOMPARE(ui(w).Label18->text(), QStringLiteral("模块地址：258"));
    // The last two hex digits are the frame's checksum byte.
    QCOMPARE(ui(w).Label20->text(), QStringLiteral("校验和 ：") + hex.right(2));
    QVERIFY(bytesToHex(w.session().reception().received()).isEmpty() && bytesToHex(w.session().reception().lastReply()).isEmpty());
    QVERIFY(!ui(w).Timer4->isActive() && !ui(w).Timer3->isActive());
    // Confirmation stops both clocks and empties the received bytes, but the write stays marked as
    // pending.
    QVERIFY(!w.session().reception().readPending() && w.session().reception().writePending());
}

void ProtocolReceptionTest::writeEchoDifferingInOneDigit()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.Command1_Click();
    QByteArray echo = open.sent(32);
    // Flips the lowest bit of the second address byte, so exactly one hex digit of the echo
    // differs from the request.
    echo[10] = char(echo[10] ^ 0x01);

    QVERIFY(open.receive(echo));
    QVERIFY(open.fixture.platform.boxes.isEmpty());
    QVERIFY(open.fixture.platform.tones.isEmpty());
    QCOMPARE(ui(w).Label33->text(), received);
    QCOMPARE(w.panelText(6), QStringLiteral("恭喜..通信成功　串口波特率：1200,n,8,1"));
    for (QLabel* line : {ui(w).Label17, ui(w).Label18, ui(w).Label20, ui(w).Label30, ui(w).Label31, ui(w).Label32})
        QCOMPARE(line->text(), QString());
    // The unmatched echo is kept, 32 bytes as 64 digits, whereas a confirmed one is cleared.
    QCOMPARE(bytesToHex(w.session().reception().received()).size(), 64);
    // The time-out is disarmed by the arrival of bytes, even though they confirm nothing.
    QVERIFY(!ui(w).Timer4->isActive());
}

void ProtocolReceptionTest::receivedRateSetsCombo1()
{
    OpenWindow open;
    FrmMain& w = open.w();
    // The menu changes the port alone; Combo1 follows only when a byte arrives at the new rate.
    w.mnuSpeedSel_Click(1);
    QCOMPARE(w.serialPort().settings(), QStringLiteral("300,n,8,1"));
    QCOMPARE(ui(w).Combo1->currentText(), QStringLiteral("1200"));

    QVERIFY(open.receive(QByteArray(1, char(0x55))));
    QCOMPARE(ui(w).Combo1->currentText(), QStringLiteral("300"));
    QCOMPARE(w.serialPort().settings(), QStringLiteral("300,n,8,1"));
    QCOMPARE(w.panelText(6), QStringLiteral("恭喜..通信成功　串口波特率：300,n,8,1"));
    QCOMPARE(w.panelText(3), QStringLiteral("300,n,8,1"));

    // Parity from the menu gives way to the refresh the received byte raises.
    w.mnuParitySel_Click(0);
    QVERIFY(open.receive(QByteArray(1, char(0x55))));
    QCOMPARE(w.serialPort().settings(), QStringLiteral("300,n,8,1"));
}

void ProtocolReceptionTest::otherEventOnlyDisarmsWriteWindow()
{
    OpenWindow open;
    FrmMain& w = open.w();
    w.Command1_Click();
    open.sent(32);
    QCOMPARE(w.serialPort().commEvent(), 0);  // nothing has arrived yet
    ui(w).Label33->setText(QStringLiteral("monitor"));

    // Called directly while commEvent() is 0, so the handler takes its path for events other than
    // received data. That path stops Timer3 and leaves the time-out on Timer4 running, so the
    // write can still fail by it.
    w.session().handlePortEvent();
    QVERIFY(!ui(w).Timer3->isActive());
    QVERIFY(ui(w).Timer4->isActive());
    QCOMPARE(ui(w).Command4->text(), QStringLiteral("自动搜索"));
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("monitor"));
    QVERIFY(w.session().reception().writePending());
    QCOMPARE(w.panelText(6), QString());
}

// With no request outstanding the bytes only reach the port texts and the
// hidden texts.
void ProtocolReceptionTest::bytesWithNoRequest()
{
    OpenWindow open;
    FrmMain& w = open.w();
    QVERIFY(open.receive(QByteArray::fromHex("05E1")));
    QCOMPARE(bytesToHex(w.session().reception().received()), QStringLiteral("05E1"));
    QCOMPARE(bytesToHex(w.session().reception().lastReply()), QStringLiteral("05E1"));
    QCOMPARE(ui(w).Text9->text(), QStringLiteral("05E1"));
    QCOMPARE(ui(w).Label33->text(), received);
    // Even a complete, well-formed reply fills no value label and sounds no tone, because no read
    // is pending.
    QVERIFY(open.receive(readReply()));
    QCOMPARE(valueLabels(w), QStringList(8, QString()));
    QVERIFY(open.fixture.platform.tones.isEmpty());
    QVERIFY(open.fixture.platform.boxes.isEmpty());
}

QTEST_MAIN(ProtocolReceptionTest)
#include "test_protocol_reception.moc"
