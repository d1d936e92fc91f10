// The window of the Windows build against a real port: COM1, which
// scripts/test-windows.sh points at a simulated module answering at 9600 Bps
// (Wine's port map). Reads the module as an operator does and, when
// CARRIER_SCREENSHOT names a file, leaves a picture of the window there.
#include "config_window/frm_main.h"
#include "support/recording_platform.h"
#include "support/window_controls.h"

#include <QTemporaryDir>
#include <QtTest>

class WindowUnderWineTest : public QObject {
    Q_OBJECT
private slots:
    void readsTheModuleOnCom1();
};

void WindowUnderWineTest::readsTheModuleOnCom1()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    RecordingPlatform platform(folder.path());
    FrmMain window(platform);
    QVERIFY(window.load());
    const WindowControls& controls = ui(window);
    if (!window.serialPort().portOpen())
        controls.Command7->click();
    QVERIFY2(window.serialPort().portOpen(), qPrintable(platform.lastBoxText()));
    platform.clear(); // the notice that the port is open
    window.setListText(controls.Combo1, QStringLiteral("9600"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    controls.lick->click();
    QTRY_COMPARE_WITH_TIMEOUT(controls.Label33->text(), QStringLiteral("读取模块信息成功　以上是模块的返回值　　"), 5000);
    QCOMPARE(controls.Label25[4]->text(), qEnvironmentVariable("CARRIER_EXPECTED_ADDRESS"));
    QCOMPARE(controls.Label25[2]->text(), QStringLiteral("9600Bps"));
    QCOMPARE(window.panelText(6), QStringLiteral("恭喜..通信成功　串口波特率：9600,n,8,1"));
    QVERIFY(platform.boxes.isEmpty());

    const QString screenshot = qEnvironmentVariable("CARRIER_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTest::qWait(300);
        QVERIFY(window.grab().save(screenshot));
    }
}

QTEST_MAIN(WindowUnderWineTest)
#include "test_window_under_wine.moc"
