#pragma once

#include "chart_canvas.h"

#include <QSize>
#include <QString>

// Draws into an inline <svg> element: it opens in any browser, no Qt Charts needed.
class SvgCanvas : public ChartCanvas {
public:
    // fontFamilies as CSS lists them.
    explicit SvgCanvas(const QSize& size, QString fontFamilies = QStringLiteral("sans-serif"));
    void fillRect(const QRectF& rect, const QColor& colour) override;
    void drawLine(const QPointF& from, const QPointF& to, const QColor& colour, qreal width) override;
    void drawPolyline(const QList<QPointF>& points, const QColor& colour, qreal width) override;
    void drawText(const QRectF& box, const QString& text, Qt::Alignment alignment, const QColor& colour,
                  qreal pixelSize) override;
    QString svg() const;

private:
    QSize size_;
    QString fontFamilies_;
    QString body_;
};
