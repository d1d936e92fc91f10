/*
 * Adapts the ChartCanvas calls to a QPainter, so that chart code depends on the interface alone.
 */
#pragma once

#include "chart_canvas.h"

class QPainter;

// Draws with a QPainter: the PDF report's charts.
class PainterCanvas : public ChartCanvas {
public:
    explicit PainterCanvas(QPainter& painter) : painter_(painter) {}
    void fillRect(const QRectF& rect, const QColor& colour) override;
    void drawLine(const QPointF& from, const QPointF& to, const QColor& colour, qreal width) override;
    void drawPolyline(const QList<QPointF>& points, const QColor& colour, qreal width) override;
    void drawText(const QRectF& box, const QString& text, Qt::Alignment alignment, const QColor& colour,
                  qreal pixelSize) override;

private:
    // Not owned: the painter must outlive this canvas, and its pen, brush and font change as
    // charts are drawn.
    QPainter& painter_;
};
