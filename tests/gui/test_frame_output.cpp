// Frames put on the line by ashex and Seashex, read at the device's end of
// the port.
#include "support/frames.h"
#include "support/window_fixture.h"
#include "wire/hex_text.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// The count is passed explicitly because a literal of NUL bytes would end at its first byte when
// turned into a QByteArray.
QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// Long enough for the program's writes to have reached the device end.
constexpr int settleMs = 300;

} // namespace

// One window serves all rows of both tests. QtTest runs init before each row, so the port is open
// again even after closedPortWritesNothing has closed it.
class FrameOutputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void framesReachTheLine_data();
    void framesReachTheLine();
    void closedPortWritesNothing_data();
    void closedPortWritesNothing();

private:
    // Any name other than "ashex" goes to Seashex, so a misspelt name in a data row would quietly
    // test the wrong procedure.
    void send(const QString& procedure, const QString& hex);

    // Lives across all cases, so the session's repeat count carries over from row to row and each
    // test has to set it before sending.
    std::unique_ptr<WindowFixture> fixture_;
};

void FrameOutputTest::initTestCase()
{
    fixture_ = std::make_unique<WindowFixture>();
    QVERIFY(fixture_->start());
}

void FrameOutputTest::init()
{
    fixture_->openPort();
    QVERIFY(fixture_->window().serialPort().portOpen());
    fixture_->line(1).read(50); // nothing left over from the previous case
}

void FrameOutputTest::send(const QString& procedure, const QString& hex)
{
    if (procedure == "ashex")
        fixture_->window().ashex(hex);
    else
        fixture_->window().Seashex(hex);
}

void FrameOutputTest::framesReachTheLine_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("sendRepeat");
    QTest::addColumn<QByteArray>("bytes");

    // Text to send and bytes to expect come from the same array, so these rows demand an unchanged
    // round trip with no padding added.
    const QByteArray readBytes = frames::readRequest1;
    const QString readRequest = bytesToHex(readBytes);
    const QByteArray writeBytes = frames::defaultWriteRequest;
    const QString writeRequest = bytesToHex(writeBytes);

    QTest::newRow("ashex, header only") << "ashex" << "E1E2" << 1 << QByteArray("\xE1\xE2") + zeros(30);
    QTest::newRow("ashex, write request") << "ashex" << writeRequest << 1 << writeBytes;
    // Each repeat is padded by itself: E1 E2 and 30 zeros, then the same again, 64 bytes in all.
    QTest::newRow("ashex, twice") << "ashex" << "E1E2" << 2 << (QByteArray("\xE1\xE2") + zeros(30)).repeated(2);
    QTest::newRow("Seashex, read request") << "Seashex" << readRequest << 1 << readBytes;
    QTest::newRow("Seashex, twice") << "Seashex" << readRequest << 2 << readBytes.repeated(2);
    // One byte of text is filled up to 7 bytes here, against 32 for the ashex rows.
    QTest::newRow("Seashex, short text") << "Seashex" << "91" << 1 << QByteArray("\x91") + zeros(6);
    QTest::newRow("ashex, sendRepeat 0") << "ashex" << "E1E2" << 0 << QByteArray();
    QTest::newRow("Seashex, sendRepeat 0") << "Seashex" << readRequest << 0 << QByteArray();
    QTest::newRow("Seashex, sendRepeat -1") << "Seashex" << readRequest << -1 << QByteArray();
}

void FrameOutputTest::framesReachTheLine()
{
    QFETCH(QString, procedure);
    QFETCH(QString, hex);
    QFETCH(int, sendRepeat);
    QFETCH(QByteArray, bytes);

    fixture_->window().session().setSendRepeat(sendRepeat);
    send(procedure, hex);
    // The whole received content is compared, so surplus bytes fail as well as missing ones.
    // Spaced hex keeps a mismatch readable.
    QCOMPARE(fixture_->line(1).read(settleMs).toHex(' '), bytes.toHex(' '));
}

void FrameOutputTest::closedPortWritesNothing_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("hex");
    QTest::newRow("ashex") << "ashex" << "E1E2";
    QTest::newRow("Seashex") << "Seashex" << bytesToHex(frames::readRequest1);
}

void FrameOutputTest::closedPortWritesNothing()
{
    QFETCH(QString, procedure);
    QFETCH(QString, hex);

    FrmMain& window = fixture_->window();
    ui(window).Command7->click();
    QVERIFY(!window.serialPort().portOpen());
    // Cleared after the click, so a box raised while closing the port cannot be mistaken for one
    // raised by sending.
    fixture_->platform.clear();

    // The last row of the previous test leaves the count at -1, which sends nothing anyway. A
    // positive count makes the closed port the reason for the silence.
    window.session().setSendRepeat(2);
    send(procedure, hex);
    QVERIFY(fixture_->platform.boxes.isEmpty()); // silently
    QCOMPARE(fixture_->line(1).read(settleMs), QByteArray());
}

QTEST_MAIN(FrameOutputTest)
#include "test_frame_output.moc"
