/*
 * Joins the setup form, the lanes and the records page into one window around a Station. startRun
 * reads the setup, starts the station and builds one banner for each lane; from then on the
 * station's signals drive banners, counters and tones. Stopping is asynchronous: the stop methods
 * ask the station to stop, and its stopped signal brings endRun, which unlocks the setup. Whether
 * a run is on is asked of the station itself, and that answer decides which record location is
 * used and whether closing needs a question.
 */
#include "station_window/station_window.h"

#include "platform/platform.h"
#include "program/quit_signals.h"
#include "records/record_store.h"
#include "records/records_csv.h"
#include "station_window/counters_panel.h"
#include "station_window/lane_banner.h"
#include "station_window/records_view.h"
#include "station_window/setup_panel.h"
#include "station_window/station_tones.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QPushButton* bigButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    QFont font = button->font();
    font.setPointSizeF(16);
    font.setBold(true);
    button->setFont(font);
    button->setMinimumHeight(48);
    return button;
}

} // namespace

// A window closed while a field has the focus hands the focus on as its
// widgets go: the setup's signals then would reach a window half destroyed.
StationWindow::~StationWindow()
{
    disconnect(setup_, nullptr, this, nullptr);
}

StationWindow::StationWindow(Station& station, Platform& platform, QWidget* parent)
    : QMainWindow(parent), station_(station), platform_(platform)
{
    setObjectName(QStringLiteral("stationWindow"));
    setWindowTitle(tr("载波模块生产工位"));

    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    auto* setupArea = new QWidget;
    auto* left = new QVBoxLayout(setupArea);
    left->setContentsMargins(0, 0, 0, 0);
    setup_ = new SetupPanel(platform_, platform_.programFolder());
    left->addWidget(setup_);
    left->addWidget(buildButtons());
    left->addStretch();
    // The setup takes no more room than it needs: the lanes get the rest.
    setupArea->setMaximumWidth(setupArea->minimumSizeHint().width());
    layout->addWidget(setupArea, 0);
    layout->addWidget(buildRunArea(), 1);
    // The records take the whole window in turn with the production, which
    // keeps every pixel of its height for the lanes.
    pages_ = new QStackedWidget;
    pages_->addWidget(central);
    pages_->addWidget(buildRecordsPage());
    setCentralWidget(pages_);
    statusBar()->setObjectName(QStringLiteral("statusBar"));

    // The connections come after both pages are built, because they need setup_ and counters_ to
    // exist; showRunning below likewise needs the buttons.
    connect(setup_, &SetupPanel::moduleFileChanged, this, &StationWindow::showChosenModuleFile);
    connect(&station_, &Station::laneChanged, this, &StationWindow::showLane);
    connect(&station_, &Station::unitRecorded, this, &StationWindow::soundOutcome);
    connect(&station_, &Station::countersChanged, counters_, &CountersPanel::showCounters);
    connect(&station_, &Station::stopped, this, &StationWindow::endRun);
    quitSignals_ = new QuitSignals(this);
    // A quit signal takes the path without a question, unlike the quit button, which goes through
    // closeEvent.
    connect(quitSignals_, &QuitSignals::received, this, &StationWindow::stopAndClose);
    showRunning(false);
    resize(1280, 720);
}

QWidget* StationWindow::buildButtons()
{
    auto* holder = new QWidget;
    auto* layout = new QGridLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    start_ = bigButton(tr("开始"), QStringLiteral("startButton"));
    stop_ = bigButton(tr("停止"), QStringLiteral("stopButton"));
    export_ = bigButton(tr("导出 CSV"), QStringLiteral("exportButton"));
    quit_ = bigButton(tr("退出"), QStringLiteral("quitButton"));
    recordsButton_ = bigButton(tr("记录与报告"), QStringLiteral("recordsButton"));
    connect(start_, &QPushButton::clicked, this, &StationWindow::startRun);
    connect(stop_, &QPushButton::clicked, this, &StationWindow::askToStopRun);
    connect(export_, &QPushButton::clicked, this, &StationWindow::exportRecords);
    connect(recordsButton_, &QPushButton::clicked, this, [this] { showRecords(true); });
    // Closing asks first during a run (closeEvent).
    connect(quit_, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(start_, 0, 0);
    layout->addWidget(stop_, 0, 1);
    layout->addWidget(export_, 1, 0);
    layout->addWidget(quit_, 1, 1);
    layout->addWidget(recordsButton_, 2, 0, 1, 2);
    return holder;
}

// The records of the running station, else of those set up, with the way back.
QWidget* StationWindow::buildRecordsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* back = new QPushButton(tr("返回生产"));
    back->setObjectName(QStringLiteral("productionButton"));
    connect(back, &QPushButton::clicked, this, [this] { showRecords(false); });
    auto* bar = new QHBoxLayout;
    bar->addWidget(back);
    bar->addStretch();
    layout->addLayout(bar);
    records_ = new RecordsView(platform_, [this] {
        return station_.isRunning() ? station_.setup().records : setup_->recordsLocation();
    });
    layout->addWidget(records_, 1);
    return page;
}

void StationWindow::showRecords(bool shown)
{
    // Index 0 is production and 1 the records, in the order the constructor added them. The switch
    // also shows or hides the RecordsView, which refreshes itself only while shown.
    pages_->setCurrentIndex(shown ? 1 : 0);
}

QWidget* StationWindow::buildRunArea()
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    moduleFile_ = new QLabel;
    moduleFile_->setObjectName(QStringLiteral("moduleFileLabel"));
    QFont font = moduleFile_->font();
    font.setPointSizeF(16);
    font.setBold(true);
    moduleFile_->setFont(font);
    moduleFile_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    showModuleFile(QString(), QString());
    layout->addWidget(moduleFile_);

    lanesHint_ = new QLabel(tr("选好设置后按“开始”：每个串口一个通道。"));
    lanesHint_->setAlignment(Qt::AlignCenter);
    QFont hintFont = lanesHint_->font();
    hintFont.setPointSizeF(16);
    lanesHint_->setFont(hintFont);
    lanes_ = new QGridLayout;
    lanes_->addWidget(lanesHint_, 0, 0);
    layout->addLayout(lanes_, 1);

    counters_ = new CountersPanel;
    layout->addWidget(counters_);
    return holder;
}

// Lanes count from 1 and the list from 0, so lane 1 is banners_[0]. Lane 0, or a lane beyond the
// list, gives null, as does any lane before the first run; callers must check.
LaneBanner* StationWindow::banner(int lane) const
{
    return lane >= 1 && lane <= banners_.size() ? banners_.at(lane - 1) : nullptr;
}

// Nothing in the window changes to running until the station has started. A refused setup or a
// failed start leaves the form unlocked, with the reason shown, so the operator can correct it and
// try again.
void StationWindow::startRun()
{
    QString problem;
    const std::optional<StationSetup> setup = setup_->readSetup(&problem);
    if (!setup) {
        platform_.messageBox(problem, windowTitle(), Platform::Icon::None);
        return;
    }
    StationSetup chosen = *setup;
    // The first attempt goes in as the form gave it. Only a NewRecords failure leads to the
    // question, and only a yes sets acceptNewRecords for a second attempt with otherwise the same
    // setup.
    bool started = station_.start(chosen, &problem);
    // A new or empty store would start at the first address: only when the operator says so.
    if (!started && station_.startFailure() == Station::StartFailure::NewRecords
        && platform_.askYesNo(tr("%1。\n\n若本工位的记录应在别处，请选择“否”并检查记录位置。确认使用这个记录数据库，从第一个地址开始吗？")
                                  .arg(problem),
                              windowTitle())) {
        chosen.acceptNewRecords = true;
        started = station_.start(chosen, &problem);
    }
    if (!started) {
        // After a no, the failure is still NewRecords and the operator has just read the reason in
        // the question, so the status bar is enough. Any other failure, including one from the
        // second attempt, gets a message box.
        if (station_.startFailure() != Station::StartFailure::NewRecords)
            platform_.messageBox(tr("无法开始：%1").arg(problem), windowTitle(), Platform::Icon::None);
        else
            statusBar()->showMessage(tr("未开始：%1").arg(problem));
        return;
    }
    showRunning(true);
    showModuleFile(station_.file().name, station_.file().shortHash);
    // The banners are built from laneCount(), which belongs to the started run, and must exist
    // before the loop below: showLane passes over a lane without a banner. The loop gives the new
    // banners their first view, as a laneChanged sent during start() could not reach them.
    buildLaneBanners(setup->addresses.kind == AddressPolicy::Kind::PerUnit);
    for (int lane = 1; lane <= station_.laneCount(); ++lane)
        showLane(station_.lane(lane));
    counters_->showCounters(station_.counters());
    statusBar()->showMessage(tr("运行中：%1 个通道").arg(station_.laneCount()) + recordsNote(station_.recordsAtStart()));
}

// What the run found in the records, beside the lanes' count: a new store
// and list entries passed over are said, not left to be noticed.
QString StationWindow::recordsNote(const RecordsAtStart& found) const
{
    QString note;
    if (found.isNew())
        note += tr("；新的记录数据库 %1，从第一个地址开始").arg(found.location);
    else
        note += tr("；记录数据库 %1 中已用 %2 个地址，不会再次分配").arg(found.location).arg(found.usedAddresses);
    if (!found.listEntriesUsed.isEmpty())
        note += tr("；地址列表中有 %1 个地址以前用过，已跳过").arg(found.listEntriesUsed.size());
    return note;
}

void StationWindow::buildLaneBanners(bool takeTypedAddresses)
{
    // The banners of the previous run are deleted, not reused: the lane count, letter size and
    // address entry can differ this time. Deleting a widget also takes it out of lanes_.
    qDeleteAll(banners_);
    banners_.clear();
    // The hint sits in cell 0, 0, where the first banner goes. Hidden widgets take no room in a
    // layout, so it can stay there.
    lanesHint_->hide();
    const int count = station_.laneCount();
    // One or two lanes share a single row with large letters; from three on there are two columns
    // and compact letters. With 3 lanes, lane 3 goes to row (3 - 1) / 2 = 1, column (3 - 1) % 2 =
    // 0. With no lanes columns is 0, but the loop that divides by it does not run.
    const int columns = count > 2 ? 2 : count;
    const LaneBanner::Letters letters = count > columns ? LaneBanner::Letters::Compact : LaneBanner::Letters::Large;
    for (int lane = 1; lane <= count; ++lane) {
        auto* banner = new LaneBanner(lane, takeTypedAddresses, letters);
        connect(banner, &LaneBanner::addressEntered, &station_, &Station::enterAddress);
        lanes_->addWidget(banner, (lane - 1) / columns, (lane - 1) % columns);
        banners_.append(banner);
    }
}

// A lane asking for its address gets the keyboard, unless the operator is
// in the middle of typing into another lane's field.
void StationWindow::showLane(const LaneView& view)
{
    LaneBanner* shown = banner(view.lane);
    if (!shown)
        return;
    // Read before showView so the two states can be compared. Focus moves only when the lane
    // begins to ask; later views of the same request leave the keyboard where the operator put it.
    const bool askedBefore = shown->wantsAddress();
    shown->showView(view);
    if (!shown->wantsAddress() || askedBefore)
        return;
    auto* typing = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // The focus stays put only when it is in a non-empty line edit outside this banner. With "12"
    // half typed in lane 1 when lane 2 starts asking, the typing goes on in lane 1; an empty field
    // there gives way to lane 2.
    if (!typing || typing->text().isEmpty() || !typing->parentWidget() || typing->parentWidget() == shown)
        shown->focusAddressEntry();
}

// A record whose result is neither Pass nor Fail makes no sound.
void StationWindow::soundOutcome(const StationRecord& record)
{
    if (record.result == StationRecord::Result::Pass)
        platform_.tone(StationTones::passHz, StationTones::passMs);
    else if (record.result == StationRecord::Result::Fail)
        platform_.tone(StationTones::failHz, StationTones::failMs);
}

void StationWindow::askToStopRun()
{
    if (!station_.isRunning())
        return;
    if (!platform_.askYesNo(tr("停止本次运行吗？各通道做完当前这一步后停止。"), windowTitle()))
        return;
    // Disabled until endRun, so a second click cannot ask again while the lanes finish. The
    // message is set before stop(), so the text from endRun comes later even if stopped is emitted
    // within that call.
    stop_->setEnabled(false);
    statusBar()->showMessage(tr("正在停止…"));
    station_.stop();
}

void StationWindow::stopAndClose()
{
    if (!station_.isRunning()) {
        close();
        return;
    }
    // Set before stop(), because endRun reads it and may run within that call. With a run on, the
    // window stays open until the station reports stopped.
    closeWhenStopped_ = true;
    stop_->setEnabled(false);
    statusBar()->showMessage(tr("正在停止…"));
    station_.stop();
}

void StationWindow::endRun()
{
    showRunning(false);
    statusBar()->showMessage(tr("已停止"));
    if (closeWhenStopped_)
        close();
}

// The one place that switches the controls between the two states. Export, quit and records are
// left alone and stay usable during a run.
void StationWindow::showRunning(bool running)
{
    setup_->setLocked(running);
    start_->setEnabled(!running);
    stop_->setEnabled(running);
}

void StationWindow::showChosenModuleFile(const QString& path)
{
    // During a run the label names the file the station took, with its hash, as startRun set it; a
    // late signal from the setup must not replace it.
    if (station_.isRunning())
        return;
    showModuleFile(QFileInfo(path).fileName(), fileShortHash(path));
}

// An empty name means nothing is chosen, and an empty hash beside a name means the file could not
// be read. The constructor's path relies on the first case by passing two empty strings.
void StationWindow::showModuleFile(const QString& name, const QString& shortHash)
{
    if (name.isEmpty())
        moduleFile_->setText(tr("模块配置文件：未选择"));
    else if (shortHash.isEmpty())
        moduleFile_->setText(tr("模块配置文件：%1（无法读取）").arg(name));
    else
        moduleFile_->setText(tr("模块配置文件：%1　SHA-256 %2").arg(name, shortHash));
}

// Reads the records where the setup keeps them (the running station's, or
// the one set up) and writes them as CSV where the operator says.
void StationWindow::exportRecords()
{
    // The same choice as for the records page: during a run, the location the run was started with
    // counts, not the field.
    const QString location = station_.isRunning() ? station_.setup().records : setup_->recordsLocation();
    // The time in the name goes down to the minute, so two exports within one minute suggest the
    // same file.
    const QString suggested = QDir(platform_.documentsFolder())
                                  .filePath(QStringLiteral("station-records-%1.csv")
                                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    const QString path = platform_.chooseSaveFile(tr("导出记录"), suggested, tr("CSV 文件"), QStringLiteral("*.csv"));
    if (path.isEmpty())
        return;

    QString error;
    std::unique_ptr<RecordStore> store = createRecordStore(location, QStringLiteral("station-window-export"));
    QList<StationRecord> records;
    // The comma expression keeps the records and then judges the read by the error text, since an
    // empty list is also a valid answer. Each step runs only if the one before succeeded, so a
    // failed read never gets as far as writing the chosen file.
    const bool done = store->openForReading(&error) && (records = store->records(RecordQuery(), &error), error.isEmpty())
                      && writeRecordsCsv(records, path, &error);
    if (!done) {
        platform_.messageBox(tr("记录未能导出：%1").arg(error), windowTitle(), Platform::Icon::None);
        return;
    }
    statusBar()->showMessage(tr("已导出 %1 条记录到 %2").arg(records.size()).arg(QDir::toNativeSeparators(path)));
}

void StationWindow::closeEvent(QCloseEvent* event)
{
    if (station_.isRunning()) {
        // A no ignores the event, which keeps both the window and the run. Without a run the
        // window closes unasked.
        if (!platform_.askYesNo(tr("正在运行。停止并关闭窗口吗？"), windowTitle())) {
            event->ignore();
            return;
        }
        station_.stop();
    }
    event->accept();
}
