#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

// What a chart is drawn on: an SVG text for the HTML report, a QPainter for
// the PDF and the pictures. The charts are laid out once, against this.
class ChartCanvas {
public:
    virtual ~ChartCanvas() = default;
    virtual void fillRect(const QRectF& rect, const QColor& colour) = 0;
    virtual void drawLine(const QPointF& from, const QPointF& to, const QColor& colour, qreal width) = 0;
    virtual void drawPolyline(const QList<QPointF>& points, const QColor& colour, qreal width) = 0;
    // Text inside the box, aligned as asked; pixelSize is the letters' height.
    virtual void drawText(const QRectF& box, const QString& text, Qt::Alignment alignment, const QColor& colour,
                          qreal pixelSize) = 0;
};
