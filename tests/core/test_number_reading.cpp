/*
 * Tests how readNumber turns the start of a text into a double and how roundHalfEven turns a
 * double into a qint64. Most tests come in pairs: Qt Test runs the _data slot to fill a table,
 * then runs the slot of the same name once per row, where QFETCH reads the columns by name.
 * Overlong digit strings and random texts are built in code instead, and the random ones go
 * through both functions in turn. The tests share no state and need no order among themselves.
 */
#include "text/number_reading.h"
#include "support/test_seed.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

class NumberReadingTest : public QObject {
    Q_OBJECT

private slots:
    void readsNumberAtStart_data();
    void readsNumberAtStart();
    void decimalTextsEqualTheirLiterals_data();
    void decimalTextsEqualTheirLiterals();
    void overlongDigitStringsAreReadSafely();
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
    void randomTextsNeverGiveNaN();
};

void NumberReadingTest::readsNumberAtStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("whole") << "5" << 5.0;
    QTest::newRow("unit after number") << "300Bps" << 300.0;
    QTest::newRow("leading blanks") << "   12" << 12.0;
    QTest::newRow("leading tab") << "\t7" << 7.0;
    QTest::newRow("plus sign") << "+3" << 3.0;
    QTest::newRow("minus sign") << "-3" << -3.0;
    // The sign must touch its digits: the blank ends the reading before a digit is seen, so the
    // result is 0, not -3.
    QTest::newRow("blank after sign") << "- 3" << 0.0;
    // -0.0 == 0.0 holds, so this row depends on the sign check at the end of readsNumberAtStart.
    QTest::newRow("minus zero is zero") << "-0" << 0.0;
    QTest::newRow("negative fraction") << "-0.3" << -0.3;
    QTest::newRow("fraction") << "2.5" << 2.5;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("point last") << "5." << 5.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("blank inside stops") << "12 34" << 12.0;
    // E ends the number like any other letter: 1, not 1000.
    QTest::newRow("no exponent") << "1E3" << 1.0;
    QTest::newRow("hex") << "&H1F" << 31.0;
    QTest::newRow("hex lower case") << "&h1f" << 31.0;
    QTest::newRow("hex after blanks") << "  &HFF" << 255.0;
    // 1F is 1 * 16 + 15 = 31; the 9 behind the Z is not picked up again.
    QTest::newRow("hex stops at non-digit") << "&H1FZ9" << 31.0;
    QTest::newRow("hex without digits") << "&H" << 0.0;
    QTest::newRow("hex with bad digit") << "&HG" << 0.0;
    QTest::newRow("sign before hex") << "-&H10" << 0.0;
    QTest::newRow("ampersand alone") << "&10" << 0.0;
    // Unicode classes these as digits too, but they do not count here.
    QTest::newRow("full-width digits") << QStringLiteral("１２") << 0.0;
    QTest::newRow("full-width blank") << QStringLiteral("\u30005") << 0.0;
    QTest::newRow("list text") << QStringLiteral("8个字节") << 8.0;
}

void NumberReadingTest::readsNumberAtStart()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double actual = readNumber(text);
    // Compared with == because QCOMPARE on doubles tolerates small differences; 17 significant
    // digits tell any two doubles apart in the message.
    QVERIFY2(actual == expected, qPrintable(QString::number(actual, 'g', 17)));
    // Fails for -0.0 alone: other negative values pass by the second operand.
    QVERIFY(!std::signbit(actual) || actual != 0);
}

void NumberReadingTest::decimalTextsEqualTheirLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("literal");

    QTest::newRow("202.9") << "202.9" << 202.9;
    QTest::newRow("170.0") << "170.0" << 170.0;
    QTest::newRow("140.2") << "140.2" << 140.2;
    QTest::newRow("113.2") << "113.2" << 113.2;
    QTest::newRow("88.5") << "88.5" << 88.5;
    QTest::newRow("65.8") << "65.8" << 65.8;
    QTest::newRow("0.1") << "0.1" << 0.1;
    // More digits than a double can hold must still end at the double the compiler picks.
    QTest::newRow("many digits") << "3.14159265358979323846" << 3.14159265358979323846;
}

void NumberReadingTest::decimalTextsEqualTheirLiterals()
{
    QFETCH(QString, text);
    QFETCH(double, literal);
    QVERIFY2(readNumber(text) == literal, qPrintable(QString::number(readNumber(text), 'g', 17)));
}

void NumberReadingTest::overlongDigitStringsAreReadSafely()
{
    const double inf = std::numeric_limits<double>::infinity();
    // About 1e400, beyond the largest double (about 1.8e308).
    QCOMPARE(readNumber(QString(400, u'9')), inf);
    QCOMPARE(readNumber(QString(100000, u'1')), inf);
    QCOMPARE(readNumber(QLatin1String("-") + QString(400, u'9')), -inf);
    // 300 hex digits make nearly 2^1200, past the limit just below 2^1024.
    QCOMPARE(readNumber(QLatin1String("&H") + QString(300, u'F')), inf);
    // 1e-401 is smaller than the smallest positive double, so it becomes 0.
    QCOMPARE(readNumber(QLatin1String("0.") + QString(400, u'0') + QLatin1String("1")), 0.0);
    QCOMPARE(readNumber(QString(400, u'0') + QLatin1String("7")), 7.0);
}

void NumberReadingTest::roundsHalvesToEven_data()
{
    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    const double inf = std::numeric_limits<double>::infinity();

    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("2.5") << 2.5 << qint64(2);
    QTest::newRow("3.5") << 3.5 << qint64(4);
    QTest::newRow("0.5") << 0.5 << qint64(0);
    QTest::newRow("1.5") << 1.5 << qint64(2);
    QTest::newRow("15.5") << 15.5 << qint64(16);
    QTest::newRow("-0.5") << -0.5 << qint64(0);
    QTest::newRow("-1.5") << -1.5 << qint64(-2);
    QTest::newRow("-2.5") << -2.5 << qint64(-2);
    QTest::newRow("2.6") << 2.6 << qint64(3);
    QTest::newRow("-2.6") << -2.6 << qint64(-3);
    QTest::newRow("-0.3") << -0.3 << qint64(0);
    // Adding 0.5 and taking the floor would give 1 here, because the sum itself rounds up to 1.0.
    QTest::newRow("just below a half") << 0.49999999999999994 << qint64(0);
    // Doubles just below 2^63 lie 1024 apart, so this is 2^63 - 1024.
    QTest::newRow("largest below 2^63") << 9223372036854774784.0 << qint64(9223372036854774784LL);
    QTest::newRow("-2^63") << -9223372036854775808.0 << min;
    // One more than qint64 can hold: the result stops at the limit, as a plain cast would be
    // undefined.
    QTest::newRow("2^63") << 9223372036854775808.0 << max;
    QTest::newRow("1e300") << 1e300 << max;
    QTest::newRow("-1e300") << -1e300 << min;
    QTest::newRow("inf") << inf << max;
    QTest::newRow("-inf") << -inf << min;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
}

void NumberReadingTest::roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(roundHalfEven(value), expected);
}

// Random operator texts: any code unit (lone surrogates too), weighted towards
// the characters a number is made of.
static QString randomNumberishText(QRandomGenerator& random)
{
    static const QString pieces[] = {"0", "7", "9", ".", "-", "+", " ", "&H", "&h", "F", "e", "\t"};
    QString text;
    // The upper bound is exclusive: 0 to 39 pieces, so empty texts occur too.
    const int length = random.bounded(0, 40);
    for (int i = 0; i < length; ++i) {
        if (random.bounded(3) == 0)
            text += QChar(char16_t(random.bounded(0x10000)));
        else
            text += pieces[random.bounded(int(std::size(pieces)))];
    }
    return text;
}

void NumberReadingTest::randomTextsNeverGiveNaN()
{
    QRandomGenerator random = seededRandom(20240611);
    for (int i = 0; i < 20000; ++i) {
        const QString text = randomNumberishText(random);
        const double value = readNumber(text);
        QVERIFY2(!std::isnan(value), qPrintable(text));
        // The result is not compared; the call just has to cope with whatever value was read.
        roundHalfEven(value);
    }
}

QTEST_GUILESS_MAIN(NumberReadingTest)
#include "test_number_reading.moc"
