// The beep: it lasts as long as asked, with or without a sound device, and
// never fails.
#include "desktop/tone_player.h"

#include <QElapsedTimer>
#include <QtTest>
#include <cmath>

// Checks the generated samples by counting their changes of sign, then holds the playing call to a
// stopwatch, with bounds that fit a call returning only once its time is up.
class ToneTest : public QObject {
    Q_OBJECT
private slots:
    void samplesFormASineOfTheFrequency();
    void lastsItsLength_data();
    void lastsItsLength();
};

void ToneTest::samplesFormASineOfTheFrequency()
{
    const QByteArray pcm = sineTonePcm(2000, 150, 22050);
    QCOMPARE(pcm.size(), 22050 * 150 / 1000 * 2);
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    int crossings = 0;
    // Zero counts as positive here. At 2000 Hz, 150 ms hold 300 periods, so about 600 changes of
    // sign are expected.
    for (int i = 1; i < pcm.size() / 2; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    QVERIFY(std::abs(crossings - 2 * 2000 * 150 / 1000) <= 2);  // two a period
    QVERIFY(sineTonePcm(2000, 0, 22050).isEmpty());
}

void ToneTest::lastsItsLength_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("durationMs");
    QTest::newRow("read reply") << 2000 << 240;
    QTest::newRow("write confirmed") << 2580 << 150;
    // Without a frequency the call must still take its 60 ms, as a caller may rely on the pause.
    QTest::newRow("no frequency") << 0 << 60;
}

void ToneTest::lastsItsLength()
{
    QFETCH(int, frequency);
    QFETCH(int, durationMs);
    QElapsedTimer clock;
    clock.start();
    playTone(frequency, durationMs);
    const qint64 took = clock.elapsed();
    QVERIFY2(took >= durationMs - 5, qPrintable(QString::number(took)));
    QVERIFY2(took <= durationMs + 250, qPrintable(QString::number(took)));
}

QTEST_MAIN(ToneTest)
#include "test_tone.moc"
