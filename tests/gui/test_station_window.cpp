// The station window against simulated modules placed and taken away on a
// fixture: what each lane's banner says and in which colour, the counters,
// the tones, the setup locked during a run, Stop asking first, the typed
// address of a barcode scanner, the records exported as CSV, and the
// English translation.
#include "module_sim/module_fixture.h"
#include "records/record_store.h"
#include "station/station.h"
#include "station_window/counters_panel.h"
#include "station_window/lane_banner.h"
#include "station_window/setup_panel.h"
#include "station_window/station_language.h"
#include "station_window/station_platform.h"
#include "station_window/station_tones.h"
#include "station_window/station_window.h"
#include "support/configured_module.h"
#include "support/recording_platform.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

namespace {

// The parameters every unit is given; the module at 9600 Bps answers at the
// file's serial rate too, so a unit is quick.
const QByteArray moduleFileText = "\xEF\xBB\xBF[传输类型]\r\n定字节长度=0\r\n定帧长度=64个字节\r\n[载波模块配置文件]\r\n"
                                  "线上波特率=200Bps\r\n串口波特率=9600Bps\r\n频　　　点=140.2KHz\r\n模块地址=1\r\n";

// A banner as it looked at the moment its lane changed.
struct BannerShot {
    LaneView::Phase phase;
    QString word, reason, lastAddress, nextAddress;
    QColor colour;
};

// The colour most of the banner is painted in.
QColor dominantColour(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            ++counts[image.pixel(x, y)];
    }
    QRgb best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(best))
            best = it.key();
    }
    return QColor(best);
}

// The captions Qt gives a box's standard buttons OK, Cancel, Yes and No.
QStringList buttonCaptions()
{
    QMessageBox box;
    QStringList captions;
    for (QMessageBox::StandardButton button : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No})
        captions.append(box.addButton(button)->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&"))));
    return captions;
}

FixtureUnit unit(quint8 hardwareNumber)
{
    FixtureUnit unit;
    unit.state = moduleAt9600();
    unit.state.hardwareNumber = hardwareNumber;
    unit.placeAfterMs = 1500; // longer than the lane takes to see the last one gone
    unit.lingerMs = 300;
    return unit;
}

// A window over a real Station, the recording desktop and a fixture of
// simulated modules on a pseudo-terminal; records in a temporary SQLite file.
class StationRun {
public:
    explicit StationRun(QList<FixtureUnit> units) : fixture(std::move(units))
    {
        QFile file(filePath(QStringLiteral("product-a.ini")));
        file.open(QIODevice::WriteOnly);
        file.write(moduleFileText);
        file.close();
        QString error;
        fixtureReady = fixture.createPseudoTerminal(&error);
        window = std::make_unique<StationWindow>(station, platform);
        QObject::connect(&station, &Station::laneChanged, window.get(), [this](const LaneView& view) {
            if (LaneBanner* banner = window->banner(view.lane))
                shots.append(shoot(*banner, view.phase));
        });
    }

    QString filePath(const QString& name) const { return dir.filePath(name); }

    template <typename T>
    T* find(const QString& name) const { return window->findChild<T*>(name); }

    // The setup as an operator makes it: the fixture's device, the file,
    // the records file in the temporary folder.
    void fillSetup()
    {
        find<QLineEdit>(QStringLiteral("moduleFileEdit"))->setText(filePath(QStringLiteral("product-a.ini")));
        find<QLineEdit>(QStringLiteral("devicePathsEdit"))->setText(fixture.devicePath());
        find<QLineEdit>(QStringLiteral("recordsEdit"))->setText(filePath(QStringLiteral("records.sqlite")));
        // The records are new: Start asks once whether to begin at the first address.
        platform.yesNoAnswers = {true};
    }

    QList<BannerShot> shotsOf(LaneView::Phase phase) const
    {
        QList<BannerShot> found;
        for (const BannerShot& shot : shots) {
            if (shot.phase == phase)
                found.append(shot);
        }
        return found;
    }

    QString counter(const QString& name) const { return find<QLabel>(name)->text(); }

    QTemporaryDir dir;
    RecordingPlatform platform;
    ModuleFixture fixture;
    bool fixtureReady = false;
    Station station;
    std::unique_ptr<StationWindow> window;
    QList<BannerShot> shots;

private:
    static BannerShot shoot(LaneBanner& banner, LaneView::Phase phase)
    {
        const auto text = [&](const char* name) { return banner.findChild<QLabel*>(QLatin1String(name))->text(); };
        return {phase, text("lanePhase"), text("laneReason"), text("laneLastAddress"), text("laneNextAddress"),
                dominantColour(banner.grab().toImage())};
    }
};

} // namespace

class StationWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(installStationLanguage(QStringLiteral("zh"))); }

    void languageChoice_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("language");
        QTest::newRow("English system") << QString() << "en_US" << "en";
        QTest::newRow("British system") << QString() << "en_GB" << "en";
        QTest::newRow("Chinese system") << QString() << "zh_CN" << "zh";
        QTest::newRow("any other system speaks Chinese") << QString() << "de_DE" << "zh";
        QTest::newRow("--lang en on a Chinese system") << "en" << "zh_CN" << "en";
        QTest::newRow("--lang zh on an English system") << "zh" << "en_US" << "zh";
    }
    void languageChoice()
    {
        QFETCH(QString, option);
        QFETCH(QString, system);
        QFETCH(QString, language);
        QCOMPARE(stationLanguage(option, QLocale(system)), language);
    }

    // New records are named in a question before anything is taken: No
    // leaves the run unstarted and the module untouched, Yes starts at the
    // first address and the status bar says the records are new.
    void newRecordsAskedFirst()
    {
        StationRun run({unit(0x21)});
        QVERIFY(run.fixtureReady);
        run.fillSetup();
        run.platform.yesNoAnswers = {false};
        run.find<QPushButton>(QStringLiteral("startButton"))->click();
        QVERIFY(!run.station.isRunning());
        QCOMPARE(run.platform.questions.size(), 1);
        const QString question = run.platform.questions.first().question;
        QVERIFY2(question.contains(QDir::toNativeSeparators(run.filePath(QStringLiteral("records.sqlite"))))
                     && question.contains(QStringLiteral("第一个地址")),
                 qPrintable(question));
        QVERIFY(run.platform.boxes.isEmpty());
        QVERIFY(run.window->setupPanel().isEnabled());
        QTest::qWait(2000);
        QVERIFY(run.fixture.writes().isEmpty());

        run.platform.yesNoAnswers = {true};
        run.find<QPushButton>(QStringLiteral("startButton"))->click();
        QVERIFY2(run.station.isRunning(), qPrintable(run.platform.lastBoxText()));
        QCOMPARE(run.platform.questions.size(), 2);
        QVERIFY2(run.window->statusBar()->currentMessage().contains(QStringLiteral("新的记录数据库")),
                 qPrintable(run.window->statusBar()->currentMessage()));
        QTRY_COMPARE_WITH_TIMEOUT(run.fixture.writes().size(), 1, 20000);
        QCOMPARE(run.fixture.writes().first().address, quint16(1));
        run.station.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!run.station.isRunning(), 10000);
    }

    // A good unit passes with the first address, a unit of a hardware number
    // outside the list fails with the reason in words; each has its colour
    // and tone, the counters follow, the setup stays locked until the run
    // has stopped, and Stop asks first.
    void laneShowsPassAndFail()
    {
        StationRun run({unit(0x21), unit(0x63)});
        QVERIFY(run.fixtureReady);
        run.fillSetup();
        run.find<QSpinBox>(QStringLiteral("startAddressSpin"))->setValue(100);
        run.find<QLineEdit>(QStringLiteral("allowedHardwareEdit"))->setText(QStringLiteral("33"));
        run.find<QPushButton>(QStringLiteral("startButton"))->click();
        QVERIFY2(run.station.isRunning(), qPrintable(run.platform.lastBoxText()));

        QVERIFY(!run.window->setupPanel().isEnabled());
        QVERIFY(!run.find<QPushButton>(QStringLiteral("startButton"))->isEnabled());
        QVERIFY(run.find<QPushButton>(QStringLiteral("stopButton"))->isEnabled());
        QCOMPARE(run.find<QLabel>(QStringLiteral("moduleFileLabel"))->text(),
                 QStringLiteral("模块配置文件：product-a.ini　SHA-256 %1").arg(run.station.file().shortHash));
        QCOMPARE(run.station.file().shortHash.size(), 12);

        QTRY_VERIFY_WITH_TIMEOUT(run.fixture.finished(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(run.counter(QStringLiteral("failedCount")), QStringLiteral("1"), 5000);

        const QList<BannerShot> passes = run.shotsOf(LaneView::Phase::Pass);
        QVERIFY(!passes.isEmpty());
        QCOMPARE(passes.first().word, QStringLiteral("合格"));
        QCOMPARE(passes.first().colour, LaneBanner::phaseColour(LaneView::Phase::Pass));
        QCOMPARE(passes.first().lastAddress, QStringLiteral("刚写入：100"));
        QCOMPARE(passes.first().nextAddress, QStringLiteral("下一个：101"));
        const QList<BannerShot> fails = run.shotsOf(LaneView::Phase::Fail);
        QVERIFY(!fails.isEmpty());
        QCOMPARE(fails.first().word, QStringLiteral("不合格"));
        QCOMPARE(fails.first().colour, LaneBanner::phaseColour(LaneView::Phase::Fail));
        // The refused unit was given nothing: no address of the last unit, and the number it was refused for.
        QCOMPARE(fails.first().reason, reasonText(StationReason::HardwareRefused) + QStringLiteral("\n本模块硬件编号：99"));
        QCOMPARE(fails.first().lastAddress, QStringLiteral("刚写入：—"));
        QCOMPARE(fails.first().nextAddress, QStringLiteral("下一个：101")); // a refused unit takes no address
        QVERIFY(!run.shotsOf(LaneView::Phase::Waiting).isEmpty());
        QVERIFY(LaneBanner::phaseColour(LaneView::Phase::Pass) != LaneBanner::phaseColour(LaneView::Phase::Fail));

        QCOMPARE(run.counter(QStringLiteral("passedCount")), QStringLiteral("1"));
        QCOMPARE(run.counter(QStringLiteral("yieldValue")), QStringLiteral("50.0 %"));
        QCOMPARE(run.platform.tones.size(), 2);
        QCOMPARE(run.platform.tones.at(0).frequencyHz, StationTones::passHz);
        QCOMPARE(run.platform.tones.at(1).frequencyHz, StationTones::failHz);
        QVERIFY(StationTones::passHz != StationTones::failHz);

        // Stop asks; No keeps the run and the lock.
        run.platform.yesNoAnswers = {false};
        run.find<QPushButton>(QStringLiteral("stopButton"))->click();
        QCOMPARE(run.platform.questions.size(), 2); // after the new records' question
        QTest::qWait(100);
        QVERIFY(run.station.isRunning());
        QVERIFY(!run.window->setupPanel().isEnabled());
        run.platform.yesNoAnswers = {true};
        run.find<QPushButton>(QStringLiteral("stopButton"))->click();
        QCOMPARE(run.platform.questions.size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!run.station.isRunning(), 10000);
        QTRY_VERIFY(run.window->setupPanel().isEnabled());
        QVERIFY(run.find<QPushButton>(QStringLiteral("startButton"))->isEnabled());
        QVERIFY(!run.find<QPushButton>(QStringLiteral("stopButton"))->isEnabled());
        QVERIFY(run.platform.boxes.isEmpty());

        // The two units' rows as CSV, UTF-8 with a byte-order mark.
        const QString csvPath = run.filePath(QStringLiteral("export.csv"));
        run.platform.saveFileAnswers = {csvPath};
        run.find<QPushButton>(QStringLiteral("exportButton"))->click();
        QCOMPARE(run.platform.saveChoosers.size(), 1);
        QVERIFY2(run.platform.boxes.isEmpty(), qPrintable(run.platform.lastBoxText()));
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QList<QByteArray> lines = bytes.trimmed().split('\n');
        QCOMPARE(lines.size(), 3); // header and two rows
        QCOMPARE(bytes.count(",PASS,"), 1);
        QCOMPARE(bytes.count(",FAIL,"), 1);
        QVERIFY(bytes.contains("hardware-refused"));
        QVERIFY(bytes.contains(",100,"));
    }

    // Yield and units per hour say nothing before there is something to say:
    // no yield without a unit, no rate before ten units or five minutes.
    void countersShownWhenMeaningful_data()
    {
        QTest::addColumn<int>("passed");
        QTest::addColumn<int>("failed");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("yield");
        QTest::addColumn<QString>("perHour");
        QTest::newRow("no unit yet") << 0 << 0 << qint64(0) << "—" << "—";
        QTest::newRow("three units in 327 ms") << 2 << 1 << qint64(327) << "66.7 %" << "—";
        QTest::newRow("nine units in four minutes") << 9 << 0 << qint64(240000) << "100.0 %" << "—";
        QTest::newRow("ten units in a minute") << 9 << 1 << qint64(60000) << "90.0 %" << "600";
        QTest::newRow("three units in five minutes") << 3 << 0 << qint64(300000) << "100.0 %" << "36";
        QTest::newRow("no unit in an hour") << 0 << 0 << qint64(3600000) << "—" << "0";
    }
    void countersShownWhenMeaningful()
    {
        QFETCH(int, passed);
        QFETCH(int, failed);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, yield);
        QFETCH(QString, perHour);
        StationCounters counters;
        counters.passed = passed;
        counters.failed = failed;
        counters.unitsPerHour = StationCounters::rateOf(passed + failed, elapsedMs);
        CountersPanel panel;
        panel.showCounters(counters);
        QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("yieldValue"))->text(), yield);
        QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("unitsPerHour"))->text(), perHour);
    }

    // 退出 closes the window; during a run it asks first, and No keeps the run.
    void quitAsksDuringARun()
    {
        StationRun run({unit(0x21)});
        QVERIFY(run.fixtureReady);
        run.window->show();
        auto* quit = run.find<QPushButton>(QStringLiteral("quitButton"));
        QVERIFY(quit);
        QCOMPARE(quit->text(), QStringLiteral("退出"));
        QVERIFY(quit->isEnabled());

        run.fillSetup();
        run.find<QPushButton>(QStringLiteral("startButton"))->click();
        QVERIFY2(run.station.isRunning(), qPrintable(run.platform.lastBoxText()));
        QVERIFY(quit->isEnabled());
        // (a new records file was confirmed before the start)
        const qsizetype asked = run.platform.questions.size();
        run.platform.yesNoAnswers = {false};
        quit->click();
        QCOMPARE(run.platform.questions.size(), asked + 1);
        QVERIFY(run.window->isVisible());
        QVERIFY(run.station.isRunning());
        run.platform.yesNoAnswers = {true};
        quit->click();
        QCOMPARE(run.platform.questions.size(), asked + 2);
        QVERIFY(!run.window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!run.station.isRunning(), 10000);

        // Without a run it closes at once.
        run.window->show();
        quit->click();
        QVERIFY(!run.window->isVisible());
        QCOMPARE(run.platform.questions.size(), asked + 2);
    }

    // Up to four lanes fit a 1280×720 screen, with the longest texts a lane
    // and the counters show, without cutting any of them.
    void fitsA1280By720Screen_data()
    {
        QTest::addColumn<int>("lanes");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("language");
        QTest::newRow("one lane") << 1 << false << "zh";
        QTest::newRow("two lanes") << 2 << false << "zh";
        QTest::newRow("three lanes") << 3 << false << "zh";
        QTest::newRow("four lanes") << 4 << false << "zh";
        QTest::newRow("four lanes, addresses typed") << 4 << true << "zh";
        QTest::newRow("two lanes in English") << 2 << false << "en";
        QTest::newRow("four lanes, addresses typed, in English") << 4 << true << "en";
    }
    void fitsA1280By720Screen()
    {
        QFETCH(int, lanes);
        QFETCH(bool, typed);
        QFETCH(QString, language);
        QVERIFY(installStationLanguage(language));
        const auto chineseAgain = qScopeGuard([] { installStationLanguage(QStringLiteral("zh")); });
        StationRun run({});
        QVERIFY(run.fixtureReady);
        std::vector<std::unique_ptr<ModuleFixture>> others;
        QStringList paths{run.fixture.devicePath()};
        while (paths.size() < lanes) {
            others.push_back(std::make_unique<ModuleFixture>(QList<FixtureUnit>{}));
            QVERIFY(others.back()->createPseudoTerminal());
            paths.append(others.back()->devicePath());
        }
        run.fillSetup();
        run.find<QLineEdit>(QStringLiteral("devicePathsEdit"))->setText(paths.join(QLatin1Char(' ')));
        run.find<QRadioButton>(QStringLiteral("policyPerUnit"))->setChecked(typed);
        run.find<QPushButton>(QStringLiteral("startButton"))->click();
        QVERIFY2(run.station.isRunning(), qPrintable(run.platform.lastBoxText()));
        run.station.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!run.station.isRunning(), 10000);

        // Room for a title bar and a panel on a 1280×720 screen.
        const QSize screen(1280, 720 - 60);
        const QSize least = run.window->minimumSizeHint();
        QVERIFY2(least.width() <= screen.width() && least.height() <= screen.height(),
                 qPrintable(QStringLiteral("needs %1×%2").arg(least.width()).arg(least.height())));

        LaneView longest;
        longest.phase = LaneView::Phase::Fail;
        longest.reason = StationReason::HardwareRefused;
        longest.reasonText = reasonText(StationReason::HardwareRefused);
        longest.found = ModuleState();
        longest.found->hardwareNumber = 255;
        longest.lastAddress = 65535;
        longest.nextAddress = 65535;
        for (int lane = 1; lane <= lanes; ++lane) {
            longest.lane = lane;
            longest.port = QStringLiteral("COM%1").arg(lane);
            run.window->banner(lane)->showView(longest);
        }
        StationCounters counters;
        counters.passed = 99999;
        counters.failed = 99999;
        counters.unitsPerHour = 99999;
        run.window->findChild<CountersPanel*>()->showCounters(counters);
        run.window->resize(screen);
        run.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(run.window.get()));
        QCOMPARE(run.window->size(), screen);
        for (const QLabel* label : run.window->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            if (label->wordWrap()) {
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(QStringLiteral("\"%1\" cut: %2 high of %3").arg(label->text()).arg(label->height())
                                        .arg(label->heightForWidth(label->width()))));
                continue;
            }
            QVERIFY2(label->width() >= label->sizeHint().width() && label->height() >= label->sizeHint().height(),
                     qPrintable(QStringLiteral("\"%1\" cut: %2×%3 of %4×%5")
                                    .arg(label->text()).arg(label->width()).arg(label->height())
                                    .arg(label->sizeHint().width()).arg(label->sizeHint().height())));
        }
    }

    // SIGTERM, SIGHUP and Ctrl+C in the middle of a unit: the unit is
    // finished and recorded, then the window closes, as carrier-cli ends.
    void stopSignalFinishesTheUnitThenCloses_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void stopSignalFinishesTheUnitThenCloses()
    {
        QFETCH(int, signal);
        StationRun run({unit(0x21), unit(0x21)});
        QVERIFY(run.fixtureReady);
        run.fillSetup();
        run.window->show();
        bool raised = false;
        QObject::connect(&run.station, &Station::laneChanged, run.window.get(), [&](const LaneView& view) {
            if (view.phase == LaneView::Phase::Working && !raised) {
                raised = true;
                ::raise(signal);
            }
        });
        run.find<QPushButton>(QStringLiteral("startButton"))->click();
        QVERIFY2(run.station.isRunning(), qPrintable(run.platform.lastBoxText()));
        QTRY_VERIFY_WITH_TIMEOUT(raised, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!run.window->isVisible(), 20000);
        QVERIFY(!run.station.isRunning());
        QVERIFY(run.platform.questions.size() <= 1); // the new records only: nothing asked on the way out

        std::unique_ptr<RecordStore> store =
            createRecordStore(run.filePath(QStringLiteral("records.sqlite")), QStringLiteral("signal-reader"));
        QString error;
        QVERIFY2(store->open(&error), qPrintable(error));
        const QList<StationRecord> records = store->records(RecordQuery(), &error);
        QCOMPARE(records.size(), 1);
        QCOMPARE(resultCode(records.first().result), QStringLiteral("PASS"));
        QCOMPARE(run.fixture.writes().size(), 1);
    }

    // Cancelling the save chooser writes nothing; a records store that
    // cannot be opened is said in a box.
    void exportCancelledOrFailing()
    {
        StationRun run({});
        run.find<QPushButton>(QStringLiteral("exportButton"))->click();
        QCOMPARE(run.platform.saveChoosers.size(), 1);
        QVERIFY(run.platform.boxes.isEmpty());

        run.find<QLineEdit>(QStringLiteral("recordsEdit"))->setText(run.filePath(QStringLiteral("no/such/folder/r.sqlite")));
        run.platform.saveFileAnswers = {run.filePath(QStringLiteral("export.csv"))};
        run.find<QPushButton>(QStringLiteral("exportButton"))->click();
        QCOMPARE(run.platform.boxes.size(), 1);
        QVERIFY(run.platform.lastBoxText().startsWith(QStringLiteral("记录未能导出：")));
        QVERIFY(!QFile::exists(run.filePath(QStringLiteral("export.csv"))));
    }

    // With addresses typed per unit the lane's field takes the keyboard; a
    // scanner's digits and Enter give the unit its address, a wrong entry is
    // said on the banner and taken back. Closing the window asks first.
    void scannedAddress()
    {
        StationRun run({unit(0x21)});
        QVERIFY(run.fixtureReady);
        run.fillSetup();
        run.find<QRadioButton>(QStringLiteral("policyPerUnit"))->setChecked(true);
        run.window->show();
        QApplication::setActiveWindow(run.window.get());
        QVERIFY(QTest::qWaitForWindowActive(run.window.get()));
        run.find<QPushButton>(QStringLiteral("startButton"))->click();
        QVERIFY2(run.station.isRunning(), qPrintable(run.platform.lastBoxText()));

        QTRY_VERIFY_WITH_TIMEOUT(run.window->banner(1) && run.window->banner(1)->wantsAddress(), 10000);
        auto* entry = run.window->banner(1)->findChild<QLineEdit*>(QStringLiteral("laneAddressEntry"));
        QVERIFY(entry);
        QTRY_COMPARE(QApplication::focusWidget(), entry);

        QTest::keyClicks(entry, QStringLiteral("70000"));
        QTest::keyClick(entry, Qt::Key_Return);
        QVERIFY(run.window->banner(1)->findChild<QLabel*>(QStringLiteral("laneReason"))->text().contains(QStringLiteral("70000")));
        QVERIFY(run.window->banner(1)->wantsAddress());
        QVERIFY(run.platform.boxes.isEmpty());

        entry->clear();
        QTest::keyClicks(entry, QStringLiteral("00123"));
        QTest::keyClick(entry, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!run.shotsOf(LaneView::Phase::Pass).isEmpty(), 10000);
        QCOMPARE(run.shotsOf(LaneView::Phase::Pass).first().lastAddress, QStringLiteral("刚写入：123"));
        QCOMPARE(run.fixture.finalStates().value(0)[ModuleParameter::Address], quint16(123));
        QVERIFY(entry->text().isEmpty());

        // Closing the window during a run asks too.
        run.platform.yesNoAnswers = {false};
        QVERIFY(!run.window->close());
        QVERIFY(run.station.isRunning());
        run.platform.yesNoAnswers = {true};
        QVERIFY(run.window->close());
        QCOMPARE(run.platform.questions.size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!run.station.isRunning(), 10000);
    }

    // What the setup or the station refuses never starts a run; the problem
    // is named in a box, and a password typed into the records location
    // leaves the field.
    void setupRefused_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no module file") << "moduleFileEdit" << "" << "请选择模块配置文件";
        QTest::newRow("no port") << "devicePathsEdit" << "" << "请至少选择一个串口";
        QTest::newRow("hardware number above 255") << "allowedHardwareEdit" << "18, 300" << "允许的硬件编号";
        QTest::newRow("software version not a number") << "allowedSoftwareEdit" << "ten" << "允许的软件版本";
        QTest::newRow("port that does not open") << "devicePathsEdit" << "/dev/no-such-adapter" << "无法开始：";
        QTest::newRow("password in the records location")
            << "recordsEdit" << "postgresql://line:secret@db.example:5432/records" << "PGPASSWORD";
    }
    void setupRefused()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        StationRun run({});
        run.fillSetup();
        run.find<QLineEdit>(edit)->setText(text);
        run.find<QPushButton>(QStringLiteral("startButton"))->click();
        QVERIFY(!run.station.isRunning());
        QCOMPARE(run.platform.boxes.size(), 1);
        QVERIFY2(run.platform.lastBoxText().contains(problem), qPrintable(run.platform.lastBoxText()));
        QVERIFY(!run.find<QLineEdit>(QStringLiteral("recordsEdit"))->text().contains(QStringLiteral("secret")));
        QVERIFY(run.window->setupPanel().isEnabled());
    }

    // The English translation is built into the program and covers the
    // window and the core's reasons; Chinese comes back when asked.
    void englishTranslation()
    {
        QVERIFY(installStationLanguage(QStringLiteral("en")));
        {
            StationRun run({});
            QCOMPARE(run.window->windowTitle(), QStringLiteral("Carrier module production station"));
            QCOMPARE(run.find<QPushButton>(QStringLiteral("startButton"))->text(), QStringLiteral("Start"));
            QCOMPARE(run.find<QPushButton>(QStringLiteral("exportButton"))->text(), QStringLiteral("Export CSV"));
            QCOMPARE(run.find<QPushButton>(QStringLiteral("quitButton"))->text(), QStringLiteral("Quit"));
            QCOMPARE(LaneBanner::phaseWord(LaneView::Phase::Pass), QStringLiteral("PASS"));
            QCOMPARE(LaneBanner::phaseWord(LaneView::Phase::Fail), QStringLiteral("FAIL"));
            QCOMPARE(LaneBanner::phaseWord(LaneView::Phase::Waiting), QStringLiteral("WAITING"));
            for (StationReason reason : {StationReason::HardwareRefused, StationReason::WrongEcho,
                                         StationReason::AddressesExhausted, StationReason::RecordsUnavailable}) {
                const QString text = reasonText(reason);
                QVERIFY2(!text.isEmpty() && text.toLatin1() == text.toUtf8(), qPrintable(text));
            }
        }
        QCOMPARE(buttonCaptions(), QStringList({"OK", "Cancel", "Yes", "No"}));
        QVERIFY(installStationLanguage(QStringLiteral("zh")));
        QCOMPARE(LaneBanner::phaseWord(LaneView::Phase::Pass), QStringLiteral("合格"));
        // Qt's own buttons follow the language too.
        QCOMPARE(buttonCaptions(), QStringList({"确定", "取消", "是", "否"}));
    }

    // The desktop's tone returns only when the sound has ended; the station's
    // tones must not hold the window's event loop for the FAIL tone's 600 ms.
    void tonesLeaveTheWindowRunning()
    {
        StationPlatform platform;
        QElapsedTimer clock;
        clock.start();
        platform.tone(StationTones::failHz, StationTones::failMs);
        platform.tone(StationTones::passHz, StationTones::passMs);
        QVERIFY2(clock.elapsed() < StationTones::failMs / 2, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_MAIN(StationWindowTest)
#include "test_station_window.moc"
