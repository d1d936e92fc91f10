/*
 * Carries out the chart drawing calls on a QPainter. Pen, brush and font changes are not undone
 * afterwards, so each call sets what it depends on.
 */
#include "painter_canvas.h"

#include <QPainter>
#include <QPolygonF>

void PainterCanvas::fillRect(const QRectF& rect, const QColor& colour)
{
    painter_.fillRect(rect, colour);
}

void PainterCanvas::drawLine(const QPointF& from, const QPointF& to, const QColor& colour, qreal width)
{
    painter_.setPen(QPen(colour, width));
    painter_.drawLine(from, to);
}

void PainterCanvas::drawPolyline(const QList<QPointF>& points, const QColor& colour, qreal width)
{
    painter_.setPen(QPen(colour, width));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPolyline(QPolygonF(points));
}

void PainterCanvas::drawText(const QRectF& box, const QString& text, Qt::Alignment alignment, const QColor& colour,
                             qreal pixelSize)
{
    QFont font = painter_.font();
    // Qt refuses pixel sizes below 1, so 0.4 is raised to 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    painter_.setFont(font);
    painter_.setPen(colour);
    // Text larger than its box runs over the edge instead of being cut.
    painter_.drawText(box, int(alignment) | Qt::TextDontClip, text);
}
