/*
 * Shows a run's tally as columns of a small caption over a large figure. The constructor installs
 * the grid, has addFigure append each column from left to right, and fills the figures from a
 * default StationCounters. After that showCounters only rewrites the label texts, so it can be
 * called as often as the tally changes.
 */
#include "station_window/counters_panel.h"

#include <QGridLayout>
#include <QLabel>

CountersPanel::CountersPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("countersPanel"));
    setFrameShape(QFrame::StyledPanel);
    // addFigure fetches this grid through layout(), so it has to exist before the first figure is
    // added.
    new QGridLayout(this);
    passed_ = addFigure(QStringLiteral("passedCount"), tr("合格"), QColor(0x1e, 0x8e, 0x3e));
    failed_ = addFigure(QStringLiteral("failedCount"), tr("不合格"), QColor(0xc5, 0x22, 0x1f));
    yield_ = addFigure(QStringLiteral("yieldValue"), tr("合格率"), palette().color(QPalette::WindowText));
    perHour_ = addFigure(QStringLiteral("unitsPerHour"), tr("每小时"), palette().color(QPalette::WindowText));
    showCounters(StationCounters());
}

QLabel* CountersPanel::addFigure(const QString& name, const QString& caption, const QColor& colour)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    // A new QGridLayout already reports one column, so the count alone cannot tell empty from one
    // figure filled. With nothing at (0, 0) the figure takes column 0; the second call sees one
    // filled column and takes 1, the third 2.
    const int column = grid->columnCount() == 1 && !grid->itemAtPosition(0, 0) ? 0 : grid->columnCount();
    auto* title = new QLabel(caption);
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(13);
    title->setFont(titleFont);
    auto* figure = new QLabel;
    figure->setObjectName(name);
    figure->setAlignment(Qt::AlignCenter);
    QFont font = figure->font();
    font.setPointSizeF(28);
    font.setBold(true);
    figure->setFont(font);
    QPalette colours = figure->palette();
    colours.setColor(QPalette::WindowText, colour);
    figure->setPalette(colours);
    grid->addWidget(title, 0, column);
    grid->addWidget(figure, 1, column);
    return figure;
}

void CountersPanel::showCounters(const StationCounters& counters)
{
    passed_->setText(QString::number(counters.passed));
    failed_->setText(QString::number(counters.failed));
    // With no units counted there is no yield, so a dash stands in its place. yield() is a
    // fraction: 0.975 reads "97.5 %".
    yield_->setText(counters.passed + counters.failed ? QStringLiteral("%1 %").arg(counters.yield() * 100, 0, 'f', 1)
                                                      : QStringLiteral("—"));
    // A missing rate shows a dash, while a rate that is present but zero shows 0. Others are
    // rounded to whole units, 41.6 to 42.
    perHour_->setText(counters.unitsPerHour ? QString::number(qRound(*counters.unitsPerHour)) : QStringLiteral("—"));
}
