// The signal bridge: a stop signal reaches the event loop as a Qt signal,
// once; the next one is left to the system, which ends the program.
#include "program/quit_signals.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {

bool handledBySystem(int number)
{
    struct sigaction now {};
    sigaction(number, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}

} // namespace

class QuitSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void caughtOnce_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void caughtOnce()
    {
        QFETCH(int, number);
        QuitSignals bridge;
        QSignalSpy received(&bridge, &QuitSignals::received);
        for (const int caught : {SIGINT, SIGTERM, SIGHUP})
            QVERIFY(!handledBySystem(caught));
        QCOMPARE(::raise(number), 0);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), number);
        // A second one would end the program at once.
        QVERIFY(handledBySystem(number));
    }

    void handlersGoWithTheBridge()
    {
        {
            QuitSignals bridge;
        }
        for (const int number : {SIGINT, SIGTERM, SIGHUP})
            QVERIFY(handledBySystem(number));
    }
};

QTEST_GUILESS_MAIN(QuitSignalsTest)
#include "test_quit_signals.moc"
