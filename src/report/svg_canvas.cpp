/*
 * Collects drawing calls as SVG text. The drawing methods append their elements to body_ in the
 * order of the calls, so what is drawn later lies over what came before. svg() wraps what has been
 * gathered so far in the root element and changes nothing, so it belongs after the last drawing
 * call.
 */
#include "svg_canvas.h"

namespace {

// QString::number writes a dot whatever the locale; a decimal comma would split a coordinate in
// two in a points list. 12.34 becomes 12.3.
QString number(qreal value)
{
    return QString::number(value, 'f', 1);
}

QString colourText(const QColor& colour)
{
    return colour.name(QColor::HexRgb);
}

} // namespace

SvgCanvas::SvgCanvas(const QSize& size, QString fontFamilies) : size_(size), fontFamilies_(std::move(fontFamilies)) {}

void SvgCanvas::fillRect(const QRectF& rect, const QColor& colour)
{
    body_ += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                 .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()), colourText(colour));
}

void SvgCanvas::drawLine(const QPointF& from, const QPointF& to, const QColor& colour, qreal width)
{
    body_ += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>\n")
                 .arg(number(from.x()), number(from.y()), number(to.x()), number(to.y()), colourText(colour), number(width));
}

void SvgCanvas::drawPolyline(const QList<QPointF>& points, const QColor& colour, qreal width)
{
    QStringList coordinates;
    for (const QPointF& point : points)
        coordinates << number(point.x()) + QLatin1Char(',') + number(point.y());
    body_ += QStringLiteral("<polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"%3\"/>\n")
                 .arg(coordinates.join(QLatin1Char(' ')), colourText(colour), number(width));
}

void SvgCanvas::drawText(const QRectF& box, const QString& text, Qt::Alignment alignment, const QColor& colour,
                         qreal pixelSize)
{
    QString anchor = QStringLiteral("start");
    qreal x = box.left();
    // text-anchor says which part of the text stands at x, so the two are set together; without
    // either flag the text starts at the left edge.
    if (alignment & Qt::AlignHCenter) {
        anchor = QStringLiteral("middle");
        x = box.center().x();
    } else if (alignment & Qt::AlignRight) {
        anchor = QStringLiteral("end");
        x = box.right();
    }
    // SVG places text by its baseline. In a box from 0 to 20 with a size of 10, centred text sits
    // at 13.5, top text at 10 and bottom text at 18.
    qreal y = box.center().y() + pixelSize * 0.35;
    if (alignment & Qt::AlignTop)
        y = box.top() + pixelSize;
    else if (alignment & Qt::AlignBottom)
        y = box.bottom() - pixelSize * 0.2;
    // Stored texts (station and file names) are written as text, never as markup.
    body_ += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"%3\" text-anchor=\"%4\" fill=\"%5\">%6</text>\n")
                 .arg(number(x), number(y), number(pixelSize), anchor, colourText(colour), text.toHtmlEscaped());
}

QString SvgCanvas::svg() const
{
    // The families stand inside a quoted attribute and are escaped here; body_ is markup already,
    // its texts escaped by drawText.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\""
                          " font-family=\"%3\">\n%4</svg>\n")
        .arg(QString::number(size_.width()), QString::number(size_.height()), fontFamilies_.toHtmlEscaped(), body_);
}
