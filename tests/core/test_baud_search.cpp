// The search for a module's baud rate as a state machine of clock ticks,
// without a clock, a port or a window.
#include "link/baud_search.h"

#include <QtTest>

using Waiting = QList<bool>;

// QTest::addColumn and QFETCH carry the plan through QVariant, which needs the type to be known to
// Qt's meta-object system.
Q_DECLARE_METATYPE(BaudSearch::Plan)

namespace {

// What one tick asks of its driver, in words: "2400 (step 2)", "gives up,
// stops the clock", "stops the clock", or "-" for nothing at all.
QString described(const BaudSearch::Tick& tick)
{
    // The parts go in a fixed order, rate, giving up, clock, because the expected strings are
    // compared word for word.
    QStringList parts;
    // A rate and its step belong together. If one comes without the other, the text shows it, as
    // step -1 or as "without a rate", so the comparison fails instead of hiding the gap.
    if (tick.rate)
        parts << QStringLiteral("%1 (step %2)").arg(*tick.rate).arg(tick.step.value_or(-1));
    else if (tick.step)
        parts << QStringLiteral("step %1 without a rate").arg(*tick.step);
    if (tick.gaveUp)
        parts << QStringLiteral("gives up");
    if (tick.stopClock)
        parts << QStringLiteral("stops the clock");
    // The "-" keeps a place in the list for a tick that asks for nothing, so the entries still
    // line up with the tick numbers.
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(", "));
}

// No bytes waiting at any of n ticks.
Waiting quiet(int n)
{
    // The parentheses choose the constructor that takes a size and a value; braces would be read
    // as a list of elements.
    return Waiting(n, false);
}

// The step counts from 1 and names the rate just asked for. The rows below join this list to
// itself to spell out longer runs.
const QStringList windowPass{"1200 (step 1)", "2400 (step 2)", "4800 (step 3)", "9600 (step 4)"};

} // namespace

class BaudSearchTest : public QObject {
    Q_OBJECT
private slots:
    void windowPlan();
    void ticks_data();
    void ticks();
    void stopKeepsCounters();
    void startResetsCounters();
};

void BaudSearchTest::windowPlan()
{
    // A search built without a plan must already hold these rates and passes, and must not run
    // before start().
    const BaudSearch search;
    QCOMPARE(search.plan().rates, (QList<qint32>{1200, 2400, 4800, 9600}));
    QCOMPARE(search.plan().passes, 2);
    QCOMPARE(search.stepIntervalMs(), 2000);
    QVERIFY(!search.running());
    QCOMPARE(search.step(), 0);
    QCOMPARE(search.passesDone(), 0);
}

// Each row: the plan, whether bytes wait at each tick after the start, what
// each tick asks for, and the counters after the last one.
void BaudSearchTest::ticks_data()
{
    QTest::addColumn<BaudSearch::Plan>("plan");
    QTest::addColumn<Waiting>("waiting");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("passes");

    const BaudSearch::Plan window = BaudSearch::windowPlan();
    // Passes is still 0 here: the tick that asks for the last rate does not close the pass, the
    // tick after it does.
    QTest::newRow("first pass") << window << quiet(4) << windowPass << 4 << 0;
    // The fifth tick sets the step back to 0 and counts the pass, so a pass over four rates takes
    // five ticks.
    QTest::newRow("the pass-end tick sends nothing") << window << quiet(5) << windowPass + QStringList{"-"} << 0 << 1;
    QTest::newRow("second pass") << window << quiet(9) << windowPass + QStringList{"-"} + windowPass << 4 << 1;
    // Two passes of 4 + 1 ticks make ten. The tenth clears both counters, so passes reads 0 and
    // not 2.
    QTest::newRow("gives up at the end of the second pass")
        << window << quiet(10) << windowPass + QStringList{"-"} + windowPass + QStringList{"gives up, stops the clock"}
        << 0 << 0;
    QTest::newRow("a tick after giving up starts at the first rate")
        << window << quiet(11)
        << windowPass + QStringList{"-"} + windowPass + QStringList{"gives up, stops the clock", "1200 (step 1)"}
        << 1 << 0;

    // The step moves to 1 although no rate is asked for: the tick counts even when it finds bytes
    // waiting.
    QTest::newRow("bytes waiting at the first tick")
        << window << Waiting{true} << QStringList{"stops the clock"} << 1 << 0;
    QTest::newRow("bytes waiting at the third tick")
        << window << Waiting{false, false, true} << QStringList{"1200 (step 1)", "2400 (step 2)", "stops the clock"}
        << 3 << 0;
    // Waiting bytes do not stop the pass from being counted: the step is back at 0 and passes is
    // 1.
    QTest::newRow("bytes waiting at the pass-end tick")
        << window << quiet(4) + Waiting{true} << windowPass + QStringList{"stops the clock"} << 0 << 1;
    // On the last tick of the last pass the result is the same with or without waiting bytes.
    QTest::newRow("bytes waiting at the give-up tick")
        << window << quiet(9) + Waiting{true}
        << windowPass + QStringList{"-"} + windowPass + QStringList{"gives up, stops the clock"} << 0 << 0;

    const BaudSearch::Plan fast{{9600, 19200, 115200}, 1, 50};
    QTest::newRow("one pass of three fast rates")
        << fast << quiet(4)
        << QStringList{"9600 (step 1)", "19200 (step 2)", "115200 (step 3)", "gives up, stops the clock"} << 0 << 0;
    // A single rate still needs a pass-end tick, so three passes take 3 * (1 + 1) = 6 ticks.
    const BaudSearch::Plan oneRate{{4800}, 3, 100};
    QTest::newRow("three passes of one rate")
        << oneRate << quiet(6)
        << QStringList{"4800 (step 1)", "-", "4800 (step 1)", "-", "4800 (step 1)", "gives up, stops the clock"} << 0
        << 0;
}

void BaudSearchTest::ticks()
{
    QFETCH(BaudSearch::Plan, plan);
    QFETCH(Waiting, waiting);
    QFETCH(QStringList, ticks);
    QFETCH(int, step);
    QFETCH(int, passes);

    BaudSearch search(plan);
    QCOMPARE(search.stepIntervalMs(), plan.stepIntervalMs);
    search.start();
    QStringList asked;
    for (bool bytesWaiting : waiting)
        asked << described(search.tick(bytesWaiting));
    QCOMPARE(asked, ticks);
    QCOMPARE(search.step(), step);
    QCOMPARE(search.passesDone(), passes);
    // Only a reply or a stop ends the search; giving up halts it.
    QVERIFY(search.running());
}

void BaudSearchTest::stopKeepsCounters()
{
    BaudSearch search;
    search.start();
    QVERIFY(search.running());
    // Six ticks are four rates, the pass end and 1200 again, which leaves step 1 and one pass done
    // for stop() to keep.
    for (int i = 0; i < 6; ++i)
        search.tick(false);
    search.stop();
    QVERIFY(!search.running());
    QCOMPARE(search.step(), 1);
    QCOMPARE(search.passesDone(), 1);
}

void BaudSearchTest::startResetsCounters()
{
    BaudSearch search;
    search.start();
    // Seven ticks leave step 2 and one pass done. Both counters are then above 0, so the reset by
    // start() can be seen.
    for (int i = 0; i < 7; ++i)
        search.tick(false);
    search.stop();

    search.start();
    QVERIFY(search.running());
    QCOMPARE(search.step(), 0);
    QCOMPARE(search.passesDone(), 0);
    // Without the reset this tick would go on with 4800, the third rate of the second pass.
    QCOMPARE(described(search.tick(false)), QStringLiteral("1200 (step 1)"));
}

QTEST_GUILESS_MAIN(BaudSearchTest)
#include "test_baud_search.moc"
