/*
 * Lets a user filter stored records, look up one module and save a shift report, while the reading
 * is done by a worker on its own thread. A question is numbered and sent by the ask signal;
 * showAnswer takes the reply and drops it unless it carries the newest number. waiting_ marks a
 * question under way, and showingUnit_ keeps the timed refresh from replacing a unit search. The
 * last filtered figures are kept, and the report is written from them without asking again.
 */
#include "station_window/records_view.h"

#include "platform/platform.h"
#include "records/record_store.h"
#include "shift_report.h"
#include "station_window/records_charts.h"
#include "station_window/records_table_model.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The ranges a supervisor picks most; the last lets the two times be set.
enum Range { LastShift, Today, LastDay, LastWeek, Everything, Chosen };

// Empty text, anything not a whole number, negatives and values above largest all give nothing, so
// callers have a single case to test.
std::optional<int> numberIn(const QString& text, int largest)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 0 || value > largest)
        return std::nullopt;
    return value;
}

} // namespace

RecordsView::RecordsView(Platform& platform, std::function<QString()> location, QWidget* parent)
    : QWidget(parent), platform_(platform), location_(std::move(location))
{
    setObjectName(QStringLiteral("recordsView"));
    // The worker gets no parent, because Qt cannot move an object with a parent to another thread.
    // Its deletion is tied to the thread's finished signal instead.
    worker_ = new RecordsWorker;
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();

    auto* layout = new QVBoxLayout(this);
    // The two bars create the fields that the connections further down refer to, so they are built
    // first.
    layout->addWidget(buildFilterBar());
    layout->addWidget(buildSearchBar());
    summary_ = new QLabel;
    summary_->setObjectName(QStringLiteral("recordsSummary"));
    QFont font = summary_->font();
    font.setPointSizeF(13);
    font.setBold(true);
    summary_->setFont(font);
    // It quotes stored texts and locations: shown as they are, never as markup.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary_);

    auto* splitter = new QSplitter(Qt::Vertical);
    charts_ = new RecordsCharts;
    splitter->addWidget(charts_);
    model_ = new RecordsTableModel(this);
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("recordsTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    splitter->addWidget(table_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(refreshMs);
    filterDelay_ = new QTimer(this);
    filterDelay_->setSingleShot(true);
    filterDelay_->setInterval(typingPauseMs);

    // The worker lives on another thread, so Qt queues both signals: answer runs on thread_ and
    // showAnswer back on this one, without blocking the window.
    connect(this, &RecordsView::ask, worker_, &RecordsWorker::answer);
    connect(worker_, &RecordsWorker::answered, this, &RecordsView::showAnswer);
    connect(refreshTimer_, &QTimer::timeout, this, &RecordsView::refresh);
    connect(filterDelay_, &QTimer::timeout, this, &RecordsView::showFilteredRecords);
    connect(range_, qOverload<int>(&QComboBox::currentIndexChanged), this, &RecordsView::chooseRange);
    connect(from_, &QDateTimeEdit::dateTimeChanged, this, &RecordsView::filterChanged);
    connect(to_, &QDateTimeEdit::dateTimeChanged, this, &RecordsView::filterChanged);
    connect(station_, &QLineEdit::textChanged, this, &RecordsView::filterChanged);
    connect(lane_, qOverload<int>(&QSpinBox::valueChanged), this, &RecordsView::showFilteredRecords);
    connect(result_, qOverload<int>(&QComboBox::currentIndexChanged), this, &RecordsView::showFilteredRecords);
    connect(address_, &QLineEdit::textChanged, this, &RecordsView::filterChanged);
    connect(file_, &QLineEdit::textChanged, this, &RecordsView::filterChanged);
    connect(unitValue_, &QLineEdit::returnPressed, this, &RecordsView::findUnit);
    connect(report_, &QPushButton::clicked, this, &RecordsView::writeReport);
    // The box already stands on its first entry and sends no change for it, so the first choice is
    // made by hand. The view is not shown yet, so this sets the two times but asks nothing;
    // showEvent does that.
    chooseRange(LastShift);
}

RecordsView::~RecordsView()
{
    // A QThread must not be destroyed while running. quit ends the event loop once the current
    // answer is done, and wait holds here until then, so closing can take as long as that reading.
    thread_.quit();
    thread_.wait();
}

QWidget* RecordsView::buildFilterBar()
{
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    range_ = new QComboBox;
    range_->setObjectName(QStringLiteral("recordsRange"));
    // The entries must stay in the order of the Range enum, because chooseRange and filter compare
    // the index with it.
    range_->addItems({tr("最近 8 小时"), tr("今天"), tr("最近 24 小时"), tr("最近 7 天"), tr("全部"), tr("自选时间")});
    from_ = new QDateTimeEdit;
    to_ = new QDateTimeEdit;
    for (QDateTimeEdit* edit : {from_, to_}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        edit->setCalendarPopup(true);
    }
    station_ = new QLineEdit;
    station_->setPlaceholderText(tr("全部工位"));
    lane_ = new QSpinBox;
    // Lane 0 stands for all lanes: the special text is shown at the minimum, and filter sets a
    // lane only above 0.
    lane_->setRange(0, 64);
    lane_->setSpecialValueText(tr("全部通道"));
    result_ = new QComboBox;
    // filter reads these by position: 1 is pass, 2 fail, 3 started, and 0 sets no result.
    result_->addItems({tr("全部结果"), tr("合格"), tr("不合格"), tr("进行中")});
    address_ = new QLineEdit;
    address_->setPlaceholderText(tr("地址"));
    address_->setMaximumWidth(90);
    file_ = new QLineEdit;
    file_->setPlaceholderText(tr("全部文件"));
    station_->setObjectName(QStringLiteral("recordsStation"));
    lane_->setObjectName(QStringLiteral("recordsLane"));
    result_->setObjectName(QStringLiteral("recordsResult"));
    address_->setObjectName(QStringLiteral("recordsAddress"));
    file_->setObjectName(QStringLiteral("recordsFile"));
    layout->addWidget(new QLabel(tr("时间")));
    layout->addWidget(range_);
    layout->addWidget(from_);
    layout->addWidget(new QLabel(QStringLiteral("–")));
    layout->addWidget(to_);
    layout->addWidget(station_, 1);
    layout->addWidget(lane_);
    layout->addWidget(result_);
    layout->addWidget(address_);
    layout->addWidget(file_, 1);
    return bar;
}

QWidget* RecordsView::buildSearchBar()
{
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    unitKind_ = new QComboBox;
    // findUnit casts the index straight to UnitSearch::Kind and allows 16-bit values only for
    // entry 0, so the order matters.
    unitKind_->addItems({tr("地址"), tr("硬件号"), tr("软件版本")});
    unitValue_ = new QLineEdit;
    unitValue_->setObjectName(QStringLiteral("unitSearch"));
    unitValue_->setPlaceholderText(tr("输入或扫描后按回车：这个模块的全部记录"));
    auto* find = new QPushButton(tr("查找模块"));
    auto* back = new QPushButton(tr("返回筛选"));
    report_ = new QPushButton(tr("班次报告…"));
    report_->setObjectName(QStringLiteral("reportButton"));
    connect(find, &QPushButton::clicked, this, &RecordsView::findUnit);
    // This is the way out of a unit search: it clears showingUnit_, and the timed refresh works
    // again.
    connect(back, &QPushButton::clicked, this, &RecordsView::showFilteredRecords);
    layout->addWidget(new QLabel(tr("查找模块")));
    layout->addWidget(unitKind_);
    layout->addWidget(unitValue_, 1);
    layout->addWidget(find);
    layout->addWidget(back);
    layout->addStretch();
    layout->addWidget(report_);
    return bar;
}

void RecordsView::chooseRange(int index)
{
    const QDateTime now = QDateTime::currentDateTime();
    const bool chosen = index == Chosen;
    // The times can be edited only for the chosen range. They keep what the previous range filled
    // in, which serves as a starting point.
    from_->setEnabled(chosen);
    to_->setEnabled(chosen);
    if (!chosen) {
        // Filling in the times is not typing: unblocked, each setDateTime would pass through
        // filterChanged and start the delay. The question is asked once, at the end.
        const QSignalBlocker fromQuiet(from_);
        const QSignalBlocker toQuiet(to_);
        switch (index) {
        case LastShift:
            from_->setDateTime(now.addSecs(-8 * 3600));
            break;
        case Today:
            from_->setDateTime(QDateTime(now.date(), QTime(0, 0)));
            break;
        case LastDay:
            from_->setDateTime(now.addDays(-1));
            break;
        case LastWeek:
            from_->setDateTime(now.addDays(-7));
            break;
        // The range without limits leaves the start field as it was; filter does not read the
        // fields for it.
        default:
            break;
        }
        to_->setDateTime(now);
    }
    showFilteredRecords();
}

// Typing settles first: one question per pause, not per key; a choice from a
// list asks at once.
void RecordsView::filterChanged()
{
    // Starting a running timer begins its interval again, so the question goes out only after the
    // last key.
    filterDelay_->start();
}

RecordFilter RecordsView::filter() const
{
    // Built afresh for each question. At 14:30 the eight-hour range begins at 06:30, and a refresh
    // ten minutes later begins it at 06:40.
    RecordFilter filter;
    const int range = range_->currentIndex();
    // A range up to now moves on with the clock; a chosen one stays.
    const QDateTime now = QDateTime::currentDateTime();
    switch (range) {
    case LastShift:
        filter.from = now.addSecs(-8 * 3600);
        break;
    case Today:
        filter.from = QDateTime(now.date(), QTime(0, 0));
        break;
    case LastDay:
        filter.from = now.addDays(-1);
        break;
    case LastWeek:
        filter.from = now.addDays(-7);
        break;
    case Chosen:
        filter.from = from_->dateTime();
        filter.to = to_->dateTime();
        break;
    // With no limits set, the range is open at both ends.
    default:
        break;
    }
    filter.station = station_->text().trimmed();
    if (lane_->value() > 0)
        filter.lane = lane_->value();
    if (result_->currentIndex() == 1)
        filter.result = StationRecord::Result::Pass;
    else if (result_->currentIndex() == 2)
        filter.result = StationRecord::Result::Fail;
    else if (result_->currentIndex() == 3)
        filter.result = StationRecord::Result::Started;
    // Text that is not a number from 0 to 65535 sets no address, just as an empty field does.
    if (const std::optional<int> address = numberIn(address_->text(), 0xFFFF))
        filter.address = quint16(*address);
    filter.fileName = file_->text().trimmed();
    return filter;
}

void RecordsView::showFilteredRecords()
{
    filterDelay_->stop(); // what was typed is in this question
    showingUnit_ = false;
    waiting_ = false; // a newer question overtakes one under way
    // Hidden, refresh would ask nothing, and this message would stand with no answer to replace
    // it.
    if (isVisible())
        summary_->setText(tr("正在读取记录…"));
    refresh();
}

// Only while shown: a view in a tab behind the lanes asks nothing.
void RecordsView::refresh()
{
    // A timer tick adds no second question while one is under way, so a slow store does not build
    // up a queue. Callers that want to overtake it clear waiting_ first, as showFilteredRecords
    // does.
    if (waiting_ || showingUnit_ || !isVisible())
        return;
    RecordsQuestion question;
    question.number = ++asked_;
    // The location is asked for each time, so a change takes effect with the next question.
    question.location = location_();
    question.filter = filter();
    question.pageSize = pageSize;
    // Set directly and before the signal, so the worker can see the newest number even while it is
    // still busy with an older question.
    worker_->latest = question.number;
    waiting_ = true;
    emit ask(question);
}

void RecordsView::findUnit()
{
    const int largest = unitKind_->currentIndex() == 0 ? 0xFFFF : 0xFF;
    const std::optional<int> value = numberIn(unitValue_->text(), largest);
    if (!value) {
        // A wrong entry changes only this line; the table and a question under way stay as they
        // are.
        summary_->setText(tr("请输入 0 到 %1 之间的数字").arg(largest));
        return;
    }
    filterDelay_->stop(); // a selection typed just before does not take the unit's place
    RecordsQuestion question;
    question.number = ++asked_;
    question.location = location_();
    // A unit search carries no filter and no page size: the range and fields above do not narrow
    // it.
    question.unit = UnitSearch{UnitSearch::Kind(unitKind_->currentIndex()), *value};
    worker_->latest = question.number;
    // From here timed refreshes are held off until showFilteredRecords is called. waiting_ is not
    // tested first, since the higher number already makes an older answer void.
    showingUnit_ = true;
    waiting_ = true;
    emit ask(question);
}

void RecordsView::showAnswer(const RecordsAnswer& answer)
{
    // If question 7 has been asked, the answer to 6 is dropped. waiting_ stays set, because 7 is
    // still to come.
    if (answer.number != asked_)
        return;
    waiting_ = false;
    ++answered_;
    problem_ = answer.error;
    if (!answer.error.isEmpty()) {
        summary_->setText(tr("记录无法读取：%1").arg(answer.error));
        // On an error the table is emptied but the charts stay. waiting_ is already cleared, so
        // the next timer tick tries again, unless a unit is being shown.
        model_->showRecords({});
    } else if (answer.unit) {
        summary_->setText(tr("%1 %2：%3 条记录").arg(unitKind_->currentText(), unitValue_->text().trimmed()).arg(answer.records.size()));
        model_->showRecords(answer.records);
    } else {
        // figures_ and shownFilter_ are what writeReport uses. A unit answer leaves both alone, so
        // a report made after a search still covers the last filtered selection.
        figures_ = answer.figures;
        shownFilter_ = filter();
        charts_->showFigures(figures_);
        model_->showRecords(answer.records);
        showSummary();
    }
    table_->resizeColumnsToContents();
    emit questionAnswered();
}

void RecordsView::showSummary()
{
    // Either value can be missing, and then shows as a dash. The yield is a fraction, so 0.975
    // reads "97.5%".
    const std::optional<double> yield = figures_.yield();
    const std::optional<double> perHour = figures_.unitsPerHour();
    QString text = tr("模块 %1　合格 %2　不合格 %3　合格率 %4　每小时 %5")
                       .arg(figures_.units())
                       .arg(figures_.passed)
                       .arg(figures_.failed)
                       .arg(yield ? QStringLiteral("%1%").arg(*yield * 100, 0, 'f', 1) : QStringLiteral("—"))
                       .arg(perHour ? QString::number(*perHour, 'f', 1) : QStringLiteral("—"));
    // A full page is the sign that older records may have been left out of the table, so the note
    // appears only then.
    if (model_->rowCount() == pageSize)
        text += tr("　（表中为最新的 %1 条）").arg(pageSize);
    summary_->setText(text);
}

void RecordsView::writeReport()
{
    const QString suggested = QDir(platform_.documentsFolder())
                                  .filePath(QStringLiteral("shift-report-%1.pdf")
                                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    const QString path = platform_.chooseSaveFile(tr("班次报告"), suggested, tr("PDF 或 HTML 文件"),
                                                  QStringLiteral("*.pdf *.html"));
    // An empty path means that no file was chosen, and nothing is written.
    if (path.isEmpty())
        return;
    // The report takes the figures last shown, not a new reading, so it agrees with the charts on
    // screen.
    ShiftReport report;
    report.location = shownRecordsLocation(location_());
    report.filter = shownFilter_;
    report.made = QDateTime::currentDateTime();
    report.figures = figures_;
    QString error;
    if (!writeShiftReport(report, path, &error)) {
        // The summary keeps its text on failure; only a finished report replaces it, until the
        // next filtered answer writes the figures back.
        platform_.messageBox(tr("报告未能写入：%1").arg(error), window()->windowTitle(), Platform::Icon::None);
        return;
    }
    summary_->setText(tr("班次报告已写入 %1").arg(QDir::toNativeSeparators(path)));
}

void RecordsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt already counts the widget as visible when this event arrives, so refresh passes its own
    // test and the view fills at once instead of after the first interval. A unit search left open
    // is not replaced.
    refresh();
    refreshTimer_->start();
}

void RecordsView::hideEvent(QHideEvent* event)
{
    // Only new questions stop. An answer still under way is taken in by showAnswer while the view
    // is hidden.
    refreshTimer_->stop();
    QWidget::hideEvent(event);
}
