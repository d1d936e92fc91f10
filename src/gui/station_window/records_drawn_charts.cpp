// The records' charts where the build has no Qt Charts (the Windows build):
// the report's own drawings, painted into the view.
#include "station_window/records_charts.h"

#include "painter_canvas.h"
#include "report_charts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <functional>

namespace {

// Keeps a drawing function and the last figures, and runs the function anew on each paint, so
// resizing needs no new data.
class DrawnChart : public QWidget {
public:
    using Drawing = std::function<void(ChartCanvas&, const RecordFigures&)>;
    explicit DrawnChart(Drawing drawing) : drawing_(std::move(drawing)) { setMinimumHeight(180); }
    void showFigures(const RecordFigures& figures)
    {
        // A copy is kept because update() only schedules the painting, which happens after this
        // call has returned.
        figures_ = figures;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        const QSize& size = ReportCharts::chartSize();
        // The drawings work in the coordinates of chartSize. The smaller ratio fits the whole
        // drawing without distorting it: 400×200 in a 600×400 widget is scaled by 1.5, and the
        // rest stays white.
        const qreal scale = qMin(width() / qreal(size.width()), height() / qreal(size.height()));
        painter.scale(scale, scale);
        PainterCanvas canvas(painter);
        drawing_(canvas, figures_);
    }

private:
    Drawing drawing_;
    RecordFigures figures_;
};

} // namespace

struct RecordsCharts::Parts {
    QList<DrawnChart*> charts;
};

RecordsCharts::RecordsCharts(QWidget* parent) : QWidget(parent), parts_(new Parts)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order of this list is the order on screen, left to right.
    for (const DrawnChart::Drawing& drawing : {DrawnChart::Drawing(ReportCharts::drawUnitsOverTime),
                                               DrawnChart::Drawing(ReportCharts::drawReasonsPareto),
                                               DrawnChart::Drawing(ReportCharts::drawUnitsPerLane)}) {
        auto* chart = new DrawnChart(drawing);
        parts_->charts << chart;
        layout->addWidget(chart, 1);
    }
}

RecordsCharts::~RecordsCharts()
{
    // The charts themselves are children of this widget; only the list of pointers is freed here.
    delete parts_;
}

void RecordsCharts::showFigures(const RecordFigures& figures)
{
    for (DrawnChart* chart : parts_->charts)
        chart->showFigures(figures);
}
