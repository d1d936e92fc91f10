// The receive threshold: a frame of the expected length is handed on the
// moment its last byte is in, anything shorter once the line is quiet.
#include "support/window_fixture.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// At 300 Bps the quiet gap is 101 ms, well apart from the 20 ms between pieces.
constexpr int quietGapMs = 101;
constexpr int pieceGapMs = 20;

} // namespace

class ReceiveThresholdTest : public QObject {
    Q_OBJECT
private slots:
    void piecesBecomeOneEvent_data();
    void piecesBecomeOneEvent();
    void requestsExpectTheirAnswersLength();
};

void ReceiveThresholdTest::piecesBecomeOneEvent_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QList<int>>("pieces");
    QTest::addColumn<bool>("atOnce");
    // Both pieces stay below 34 alone, so only their sum can reach the threshold. In the row with
    // 20 and 17 bytes the second piece passes it, and all 37 bytes must come in one event.
    QTest::newRow("reply in two pieces") << 34 << QList<int>{20, 14} << true;
    QTest::newRow("echo in one piece") << 32 << QList<int>{32} << true;
    QTest::newRow("more than expected") << 34 << QList<int>{20, 17} << true;
    QTest::newRow("short of the threshold") << 34 << QList<int>{20, 10} << false;
    QTest::newRow("no threshold") << 0 << QList<int>{20, 14} << false;
}

void ReceiveThresholdTest::piecesBecomeOneEvent()
{
    QFETCH(int, threshold);
    QFETCH(QList<int>, pieces);
    QFETCH(bool, atOnce);
    PseudoTerminal line;
    QVERIFY(line.isValid());
    PortMap map;
    map.setDevicePath(1, line.devicePath());
    CommControl port;
    port.setPortMap(map);
    QVERIFY(!port.setSettings(QStringLiteral("300,n,8,1")).failed());
    QVERIFY(!port.setPortOpen(true).failed());
    port.setReceiveThreshold(threshold);

    QElapsedTimer sinceLastByte;
    QList<qint64> eventTimes;
    QList<int> eventSizes;
    // Reading the input inside the handler records how many bytes each event handed on, so a frame
    // split over two events would show as two sizes.
    connect(&port, &CommControl::onComm, [&] {
        eventTimes << sinceLastByte.elapsed();
        eventSizes << int(port.input().size());
    });
    int total = 0;
    for (int piece : pieces) {
        // The wait runs the event loop, giving a premature event the chance to fire between the
        // pieces.
        if (total)
            QTest::qWait(pieceGapMs);
        QVERIFY(line.write(QByteArray(piece, '\x5A')));
        // Restarted for each piece, so the handler measures from the last one written.
        sinceLastByte.start();
        total += piece;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!eventTimes.isEmpty(), 2000);
    QTest::qWait(2 * quietGapMs); // no second event follows

    QCOMPARE(eventSizes, QList<int>{total});
    // At once means before a quiet gap could have passed. Otherwise the event may come no sooner
    // than 101 * 9 / 10 = 90 ms, which leaves room for a timer firing slightly early.
    if (atOnce)
        QVERIFY2(eventTimes[0] < quietGapMs, qPrintable(QString::number(eventTimes[0])));
    else
        QVERIFY2(eventTimes[0] >= quietGapMs * 9 / 10, qPrintable(QString::number(eventTimes[0])));
}

void ReceiveThresholdTest::requestsExpectTheirAnswersLength()
{
    WindowFixture fixture({1});
    QVERIFY(fixture.start());
    fixture.openPort();
    FrmMain& w = fixture.window();

    ui(w).lick->click();
    // The click itself sets the threshold: 34 bytes for a read's reply, 32 for a write's echo.
    QCOMPARE(w.serialPort().receiveThreshold(), 34);
    QCOMPARE(fixture.line(1).readExactly(7, 1000).size(), 7);

    ui(w).DA_Address->setText(QStringLiteral("1"));
    ui(w).Command1->click();
    QCOMPARE(w.serialPort().receiveThreshold(), 32);
    QCOMPARE(fixture.line(1).readExactly(32, 1000).size(), 32);
}

QTEST_MAIN(ReceiveThresholdTest)
#include "test_receive_threshold.moc"
