// The editor lock and how it lives with opening and closing the port.
#include "support/window_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Clicks the lock button Command10 and the port button Command7 in a running window and checks
// which controls end up enabled. init builds a fresh window with COM1 open before each test and
// cleanup destroys it, so no caption or enabled state passes from one test to the next. The tests
// name controls by object name: widgets looks them up and expectEnabled compares their state. The
// order of lockSetNames is part of what is checked, because EnabledOrder collects the names in the
// order the controls really change.
const QStringList lockSetNames = {"Command2", "Command3", "Command6", "Command8", "Command9",
                                  "Option1",  "Option2",  "Combo3",   "Combo4",   "Combo5",
                                  "Combo6",   "Combo7",   "DA_Address"};
// The lock set is split in two because opening the port treats the halves differently: while
// locked, these five come back enabled and the editor controls do not.
const QStringList fileButtonNames = {"Command2", "Command3", "Command6", "Command8", "Command9"};
const QStringList editorNames = {"Option1", "Option2", "Combo3", "Combo4", "Combo5",
                                 "Combo6",  "Combo7",  "DA_Address"};
const QStringList untouchedNames = {"Combo1", "lick", "Command1", "Command4", "Command7", "Command5"};

// Notes the order in which the watched controls change their enabled state.
class EnabledOrder : public QObject {
public:
    // The filter is put on each control itself, so changes made before this object exists are not
    // in names.
    explicit EnabledOrder(const QList<QWidget*>& watched)
    {
        for (QWidget* widget : watched)
            widget->installEventFilter(this);
    }
    QStringList names;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Qt sends EnabledChange when the state really changes; setting a control to the state it
        // already has leaves no entry.
        if (event->type() == QEvent::EnabledChange)
            names << object->objectName();
        // False lets the event go on to the control; the filter just listens.
        return false;
    }
};

} // namespace

class EditorLockTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lockAndUnlockSwitchTheSetInOrder();
    void readingAndWritingStayPossibleWhileLocked();
    void firstUnlockEnablesTheFrequencyList();
    void lockSurvivesClosingAndOpeningThePort();
    void anyOtherCaptionCountsAsLocked();

private:
    QList<QWidget*> widgets(const QStringList& names) const;
    void expectEnabled(const QStringList& names, bool enabled) const;

    std::unique_ptr<WindowFixture> fixture;
};

void EditorLockTest::init()
{
    fixture = std::make_unique<WindowFixture>();
    QVERIFY(fixture->start());
    fixture->openPort();
    // A failure here makes QtTest skip the test function, so no test runs with the port closed.
    QVERIFY(fixture->window().serialPort().portOpen());
    fixture->platform.clear();
}

void EditorLockTest::cleanup()
{
    fixture.reset();
}

QList<QWidget*> EditorLockTest::widgets(const QStringList& names) const
{
    QList<QWidget*> found;
    for (const QString& name : names) {
        auto* widget = fixture->find<QWidget>(name);
        // A wrong name ends the whole run here, so callers never get a null control.
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        found << widget;
    }
    return found;
}

void EditorLockTest::expectEnabled(const QStringList& names, bool enabled) const
{
    // QVERIFY2 returns from this helper alone: the test is marked failed, but the calling function
    // goes on.
    for (QWidget* widget : widgets(names))
        QVERIFY2(widget->isEnabled() == enabled, qPrintable(widget->objectName()));
}

void EditorLockTest::lockAndUnlockSwitchTheSetInOrder()
{
    FrmMain& w = fixture->window();
    // Without this the lock would find Combo5 already disabled and order.names would hold 12 names
    // instead of 13.
    ui(w).Combo5->setEnabled(true);  // as after an earlier unlock, so every control changes
    EnabledOrder order(widgets(lockSetNames));

    ui(w).Command10->click();
    QCOMPARE(ui(w).Command10->text(), QStringLiteral("解锁"));
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("已锁定"));
    QCOMPARE(order.names, lockSetNames);
    expectEnabled(lockSetNames, false);

    order.names.clear();
    ui(w).Command10->click();
    QCOMPARE(ui(w).Command10->text(), QStringLiteral("锁定"));
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("已解锁"));
    QCOMPARE(order.names, lockSetNames);
    expectEnabled(lockSetNames, true);
    QVERIFY(fixture->platform.boxes.isEmpty());
}

void EditorLockTest::readingAndWritingStayPossibleWhileLocked()
{
    FrmMain& w = fixture->window();
    EnabledOrder order(widgets(untouchedNames));
    ui(w).Command10->click();
    expectEnabled(untouchedNames, true);
    ui(w).Command10->click();
    expectEnabled(untouchedNames, true);
    QVERIFY(order.names.isEmpty());
}

void EditorLockTest::firstUnlockEnablesTheFrequencyList()
{
    FrmMain& w = fixture->window();
    // Combo5 is the one control of the set that this test finds disabled before the first click.
    QVERIFY(!ui(w).Combo5->isEnabled());  // as the window was built
    ui(w).Command10->click();
    QVERIFY(!ui(w).Combo5->isEnabled());
    ui(w).Command10->click();
    QVERIFY(ui(w).Combo5->isEnabled());

    // Closing and opening the port leave it alone; only the next lock disables it.
    ui(w).Command7->click();
    QVERIFY(ui(w).Combo5->isEnabled());
    ui(w).Command7->click();
    QVERIFY(ui(w).Combo5->isEnabled());
    ui(w).Command10->click();
    QVERIFY(!ui(w).Combo5->isEnabled());
}

void EditorLockTest::lockSurvivesClosingAndOpeningThePort()
{
    FrmMain& w = fixture->window();
    ui(w).Command10->click();  // lock
    ui(w).Command10->click();  // unlock: the whole set is enabled now
    // The first lock and unlock are needed so that Combo5, disabled in a new window, takes part
    // like the rest.
    ui(w).Command10->click();  // lock again

    ui(w).Command7->click();  // close
    QVERIFY(!w.serialPort().portOpen());
    QCOMPARE(ui(w).Command10->text(), QStringLiteral("解锁"));
    QVERIFY(!ui(w).Command10->isEnabled());
    expectEnabled(fileButtonNames, false);
    expectEnabled(editorNames, false);

    ui(w).Command7->click();  // open
    QVERIFY(w.serialPort().portOpen());
    QCOMPARE(ui(w).Command10->text(), QStringLiteral("解锁"));
    QVERIFY(ui(w).Command10->isEnabled());
    // The window is now half open: the file buttons work while the caption still says locked.
    expectEnabled(fileButtonNames, true);
    expectEnabled(editorNames, false);

    ui(w).Command10->click();  // one click unlocks
    QCOMPARE(ui(w).Command10->text(), QStringLiteral("锁定"));
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("已解锁"));
    expectEnabled(lockSetNames, true);
}

void EditorLockTest::anyOtherCaptionCountsAsLocked()
{
    FrmMain& w = fixture->window();
    // One trailing space is enough to differ from the exact caption, so the click unlocks instead
    // of locking.
    ui(w).Command10->setText(QStringLiteral("锁定 "));
    ui(w).Command10->click();
    QCOMPARE(ui(w).Command10->text(), QStringLiteral("锁定"));
    QCOMPARE(ui(w).Label33->text(), QStringLiteral("已解锁"));
    expectEnabled(lockSetNames, true);
}

QTEST_MAIN(EditorLockTest)
#include "test_editor_lock.moc"
