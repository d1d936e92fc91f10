// The editor lists in the real window: what their change handlers leave in
// the state record, when they run, and Add0's refusal box.
#include "wire/code_tables.h"
#include "support/random_text.h"
#include "support/test_seed.h"
#include "support/window_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// Expected where a handler keeps the code it found.
const QString untouched = QStringLiteral("kept");

// The first three lists have a field each. Any other name falls through to the last return, so
// callers must pass one of the five list names.
QString codeOf(const FrmMain& window, const QString& list)
{
    if (list == "Combo3")
        return window.formState().lineBaudCode;
    if (list == "Combo4")
        return window.formState().portBaudCode;
    if (list == "Combo5")
        return window.formState().frequencyCode;
    return window.formState().lengthCode; // Combo6 and Combo7 share it
}

// Gives the list's code field a value of its own through the handler, so
// that a code kept afterwards shows.
void presetCode(FrmMain& window, const QString& list)
{
    // Each preset is a text its handler accepts, so the field gets a fresh code before the text
    // under test arrives: "500Bps" leaves 05, and so does "5个字节". Because Combo6 and Combo7 write
    // the same field, the preset also replaces whatever the other list left there.
    static const QHash<QString, QString> presets{{"Combo3", "500Bps"},       {"Combo4", "2400Bps"},
                                                 {"Combo5", "140.2KHz"},     {"Combo6", QStringLiteral("5个字节")},
                                                 {"Combo7", QStringLiteral("96个字节")}};
    window.setListText(window.findChild<QComboBox*>(list), presets.value(list));
}

// Tells the two kinds of handler apart. Combo3 and Combo6 compute the code from the number, and
// outside 0 to 255 they empty the field and show a box. The other three look for a table entry
// and, without one, keep the old code and show no box.
bool listRefusesLargeNumbers(const QString& list)
{
    return list == "Combo3" || list == "Combo6";
}

bool isRefusalBox(const RecordingPlatform::Box& box)
{
    // The blanks around both texts are part of the comparison, so trimming them in the program
    // fails the tests that call this.
    return box.text == QStringLiteral("   请输入 0~255  的数字 .")
        && box.title == QStringLiteral("  您输入的有误  !") && box.icon == Platform::Icon::None;
}

// Random scripts make the font fallback warn about every font it tries; the
// warning says nothing about the program, so it is dropped during the run.
QtMessageHandler passOnMessages = nullptr;

// Hands other messages to the handler that was active before, so passOnMessages must hold that
// handler by the time a message arrives.
void dropFontFallbackWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.startsWith(QStringLiteral("OpenType support missing")))
        passOnMessages(type, context, message);
}

} // namespace

// The tests share one started window. List texts and codes survive from one test to the next,
// because init() clears just the platform's records. A test that depends on an earlier code must
// therefore set it first, as presetCode() does.
class ListHandlersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startUpRaisesNoHandler();
    void listTextsSetCodes_data();
    void listTextsSetCodes();
    void settingTheSameTextRunsTheHandlerAgain();
    void typingRaisesTheHandler_data();
    void typingRaisesTheHandler();
    void decodedTextsEncodeBack_data();
    void decodedTextsEncodeBack();
    void add0RefusesAbove255();
    void randomTextsEndNormally();

private:
    // Where a test fetches a column named `list`, the local variable hides this helper and the
    // call has to be written this->list().
    QComboBox* list(const QString& name) { return fixture_->find<QComboBox>(name); }
    FrmMain& window() { return fixture_->window(); }

    std::unique_ptr<WindowFixture> fixture_;
};

void ListHandlersTest::initTestCase()
{
    fixture_ = std::make_unique<WindowFixture>();
    // If this check fails, Qt Test skips the test functions, so they can rely on a started window.
    QVERIFY(fixture_->start());
}

void ListHandlersTest::init()
{
    // The tests count boxes from zero, so those recorded by an earlier test or data row must go.
    fixture_->platform.clear();
}

void ListHandlersTest::startUpRaisesNoHandler()
{
    // A fixture of its own, since the shared window has already started and other tests may have
    // filled its codes.
    WindowFixture fixture;
    const auto codesStillEmpty = [&fixture] {
        const MainFormState& state = fixture.window().formState();
        QVERIFY(state.lineBaudCode.isEmpty());
        QVERIFY(state.portBaudCode.isEmpty());
        QVERIFY(state.frequencyCode.isEmpty());
        QVERIFY(state.lengthCode.isEmpty());
    };
    QVERIFY(fixture.start()); // first start: the settings file and the module file are written
    codesStillEmpty();
    QVERIFY(fixture.start()); // later start: the settings file is read
    codesStillEmpty();
    // The list is filled and shows an entry although the codes are still empty, so the empty
    // fields above do not come from a list that was never set up.
    QCOMPARE(fixture.find<QComboBox>("Combo6")->count(), 32);
    QCOMPARE(fixture.find<QComboBox>("Combo6")->currentText(), QStringLiteral("8个字节"));
    QVERIFY(fixture.platform.boxes.isEmpty());
}

void ListHandlersTest::listTextsSetCodes_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("text");
    // An empty code also means that the refusal box is expected.
    QTest::addColumn<QString>("code"); // the code field afterwards; `untouched` when kept

    const auto row = [](const char* list, const QString& text, const QString& code) {
        QTest::addRow("%s %s", list, qPrintable(text)) << list << text << code;
    };
    row("Combo3", "300Bps", "03");
    row("Combo3", "600Bps", "06");
    // No number at the front reads as 0, which is inside the range and gives 00 rather than a
    // refusal.
    row("Combo3", "abcdefBps", "00");
    // The code counts hundreds: 300 gives 3, while 25600 gives 256, one above the limit.
    row("Combo3", "25600Bps", "");
    row("Combo4", "9600Bps", "04");
    row("Combo4", "19200Bps", untouched);
    row("Combo5", "170.0KHz", "02");
    // Frequencies match with or without the ".0", and the rows below accept both "kHz" and "KHz".
    row("Combo5", "170KHz", "02");
    row("Combo5", "88.5kHz", "05");
    row("Combo5", "88.5KHz", "05");
    row("Combo5", "65.8kHz", "06");
    row("Combo6", QStringLiteral("8个字节"), "08");
    // Combo6 writes the length itself in hex, 32 being 20. Combo7 writes a table code, so the same
    // text gives 01 there.
    row("Combo6", QStringLiteral("32个字节"), "20");
    row("Combo6", QStringLiteral("300个字节"), "");
    row("Combo7", QStringLiteral("32个字节"), "01");
    row("Combo7", QStringLiteral("512个字节"), "09");
    row("Combo7", QStringLiteral("1024个字节"), untouched);

    // Texts shorter than the unit cut off: nothing is left, which reads as 0.
    for (const char* list : {"Combo3", "Combo6"}) {
        for (const QString& text : {QString(), QStringLiteral("7"), QStringLiteral("<NO>")})
            row(list, text, "00");
    }
    for (const char* list : {"Combo4", "Combo5", "Combo7"}) {
        for (const QString& text : {QString(), QStringLiteral("1"), QStringLiteral("<NO>")})
            row(list, text, untouched);
    }

    // A leading minus sign: below 0 is refused like above 255; no table holds it.
    row("Combo3", "-100Bps", "");
    row("Combo6", QStringLiteral("-1个字节"), "");
    // -0.4 comes out as 0 before the range is checked, so it is accepted where -1 is refused.
    row("Combo6", QStringLiteral("-0.4个字节"), "00");
    row("Combo4", "-1200Bps", untouched);
    row("Combo5", "-202.9KHz", untouched);
    row("Combo7", QStringLiteral("-32个字节"), untouched);
}

void ListHandlersTest::listTextsSetCodes()
{
    QFETCH(QString, list);
    QFETCH(QString, text);
    QFETCH(QString, code);

    // The preset has to come before the old code is read; otherwise an `untouched` row would
    // compare with whatever the previous row left.
    presetCode(window(), list);
    const QString before = codeOf(window(), list);
    window().setListText(this->list(list), text);

    QCOMPARE(this->list(list)->currentText(), text);
    QCOMPARE(codeOf(window(), list), code == untouched ? before : code);
    const bool refused = code.isEmpty();
    // The count is checked first because first() needs a list that is not empty.
    QCOMPARE(fixture_->platform.boxes.size(), refused ? 1 : 0);
    if (refused)
        QVERIFY(isRefusalBox(fixture_->platform.boxes.first()));
}

void ListHandlersTest::settingTheSameTextRunsTheHandlerAgain()
{
    // The refusal box counts the runs: one per setting, also for an unchanged text.
    window().setListText(list("Combo3"), "25600Bps");
    QCOMPARE(fixture_->platform.boxes.size(), 1);
    window().setListText(list("Combo3"), "25600Bps");
    QCOMPARE(fixture_->platform.boxes.size(), 2);

    window().setListText(list("Combo6"), QStringLiteral("12个字节"));
    window().setListText(list("Combo7"), QStringLiteral("32个字节")); // the shared code is now 01
    // Combo6 already shows this text, so the field goes from 01 back to 0C (12 in hex) only if the
    // handler runs without a change of text.
    window().setListText(list("Combo6"), QStringLiteral("12个字节"));
    QCOMPARE(window().formState().lengthCode, "0C");
}

void ListHandlersTest::typingRaisesTheHandler_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("startText");
    QTest::addColumn<int>("replaced"); // characters at the start that the typing replaces
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");

    QTest::newRow("Combo3") << "Combo3" << "300Bps" << 6 << "600Bps" << "600Bps" << "06";
    QTest::newRow("Combo4") << "Combo4" << "1200Bps" << 7 << "9600Bps" << "9600Bps" << "04";
    QTest::newRow("Combo6") << "Combo6" << QStringLiteral("8个字节") << 1 << "12"
                            << QStringLiteral("12个字节") << "0C";
    QTest::newRow("Combo7") << "Combo7" << QStringLiteral("32个字节") << 2 << "64"
                            << QStringLiteral("64个字节") << "02";
    // Replacing just the "3" leaves "00Bps" standing. The typed digits give 2, then 25, then 256
    // hundreds, so only the last key press is refused.
    QTest::newRow("Combo3 above 255") << "Combo3" << "300Bps" << 1 << "256"
                                      << "25600Bps" << "";
}

void ListHandlersTest::typingRaisesTheHandler()
{
    QFETCH(QString, list);
    QFETCH(QString, startText);
    QFETCH(int, replaced);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, code);

    QComboBox* combo = this->list(list);
    window().setListText(combo, startText);
    const QString before = codeOf(window(), list);
    // Setting the start text ran the handler too; clearing here leaves only the boxes raised by
    // typing.
    fixture_->platform.clear();

    // Puts the cursor at the start and selects the characters to replace. The first key overwrites
    // the selection and the following ones are inserted before the rest, so "8个字节" becomes "1个字节"
    // and then "12个字节".
    combo->lineEdit()->home(false);
    combo->lineEdit()->cursorForward(true, replaced);
    QTest::keyClicks(combo->lineEdit(), typed);

    QCOMPARE(combo->currentText(), text);
    QCOMPARE(codeOf(window(), list), code == untouched ? before : code);
    // Each key press is one change: "200Bps" and "2500Bps" pass, "25600Bps" is refused.
    QCOMPARE(fixture_->platform.boxes.size(), code.isEmpty() ? 1 : 0);
}

void ListHandlersTest::decodedTextsEncodeBack_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("decoded");
    QTest::addColumn<QString>("code"); // `untouched` for a text without a list entry

    // A reply whose bytes 6 to 9 all carry the code, under the given transfer type.
    const auto addRows = [](const char* list, int start, int firstCode, int lastCode, const char* type) {
        for (int code = firstCode; code <= lastCode; ++code) {
            // Two upper-case hex digits, as the handlers write them: 10 becomes "0A".
            const QString digits = QString::number(code, 16).toUpper().rightJustified(2, u'0');
            const QString reply = "E1E2E3E4" + QString(type) + digits.repeated(6);
            // `start` counts characters from 1, two per byte: 11 is byte 6, 13 is byte 7, 15 is
            // byte 8 and 17 is byte 9. Combo6 and Combo7 both read byte 6, and the transfer type
            // decides which text it becomes.
            const QString decoded = decodeField(reply, start, 2);
            QTest::addRow("%s %s %s", list, qPrintable(digits), qPrintable(decoded))
                << list << decoded << (code == 0x0A && start == 11 && QString(type) == "02" ? untouched : digits);
        }
    };
    addRows("Combo3", 13, 0x00, 0x06, "01");
    addRows("Combo4", 15, 0x01, 0x04, "01");
    addRows("Combo5", 17, 0x01, 0x06, "01");
    addRows("Combo6", 11, 0x00, 0xFF, "01");
    addRows("Combo7", 11, 0x01, 0x0A, "02");
}

void ListHandlersTest::decodedTextsEncodeBack()
{
    QFETCH(QString, list);
    QFETCH(QString, decoded);
    QFETCH(QString, code);

    // An empty text would give 00 for Combo3 and Combo6, so without this check their 00 rows could
    // pass with nothing decoded.
    QVERIFY(!decoded.isEmpty());
    presetCode(window(), list);
    const QString before = codeOf(window(), list);
    window().setListText(this->list(list), decoded);
    QCOMPARE(codeOf(window(), list), code == untouched ? before : code);
    QVERIFY(fixture_->platform.boxes.isEmpty());
}

void ListHandlersTest::add0RefusesAbove255()
{
    QCOMPARE(window().Add0("255"), "FF");
    QVERIFY(fixture_->platform.boxes.isEmpty());

    QCOMPARE(window().Add0("256"), QString());
    QCOMPARE(fixture_->platform.boxes.size(), 1);
    const RecordingPlatform::Box& box = fixture_->platform.boxes.first();
    // Written as UTF-8 bytes, so this check does not depend on how the compiler reads the
    // characters in this source.
    QCOMPARE(box.text.toUtf8(), QByteArray("   \xE8\xAF\xB7\xE8\xBE\x93\xE5\x85\xA5 0~255  "
                                            "\xE7\x9A\x84\xE6\x95\xB0\xE5\xAD\x97 ."));
    QCOMPARE(box.title.toUtf8(), QByteArray("  \xE6\x82\xA8\xE8\xBE\x93\xE5\x85\xA5"
                                             "\xE7\x9A\x84\xE6\x9C\x89\xE8\xAF\xAF  !"));
    QCOMPARE(box.icon, Platform::Icon::None);
}

void ListHandlersTest::randomTextsEndNormally()
{
    static const QRegularExpression twoHexDigits("^[0-9A-F]{2}$");
    static const QHash<QString, int> tableSizes{{"Combo4", 4}, {"Combo5", 6}, {"Combo7", 9}};
    QRandomGenerator random = seededRandom(9090);
    passOnMessages = qInstallMessageHandler(dropFontFallbackWarnings);
    // A failing QVERIFY2 returns from the middle of the loop; the guard puts the old handler back
    // on that path as well.
    const auto restore = qScopeGuard([] { qInstallMessageHandler(passOnMessages); });
    for (int i = 0; i < 3000; ++i) {
        const QString text = randomListText(random);
        for (const QString name : {"Combo3", "Combo4", "Combo5", "Combo6", "Combo7"}) {
            const QString before = codeOf(window(), name);
            // init() runs once for the whole test, so the boxes are cleared here for each single
            // setting.
            fixture_->platform.clear();
            window().setListText(list(name), text);
            const QString field = codeOf(window(), name);

            const QByteArray where = (name + ": " + text).toUtf8();
            const bool boxShown = !fixture_->platform.boxes.isEmpty();
            if (listRefusesLargeNumbers(name)) {
                // Box and empty field must go together: neither a silent refusal nor a box beside
                // a valid code passes.
                QVERIFY2(boxShown == field.isEmpty(), where);
                QVERIFY2(field.isEmpty() || twoHexDigits.match(field).hasMatch(), where);
            } else {
                QVERIFY2(!boxShown, where);
                const bool tableCode = twoHexDigits.match(field).hasMatch()
                    && field.toInt(nullptr, 16) >= 1 && field.toInt(nullptr, 16) <= tableSizes[name];
                // `before` need not be a table code. For Combo7 it is what Combo6 has just made of
                // the same text, for example empty after a refusal.
                QVERIFY2(field == before || tableCode, where);
            }
        }
    }
}

QTEST_MAIN(ListHandlersTest)
#include "test_list_handlers.moc"
