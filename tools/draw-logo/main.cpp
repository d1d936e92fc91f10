// Draws the program's pictures into a folder:
//   logo.png  161 x 49  the banner of the monitor frame and the About window
//   icon.png   64 x 64  the window icon
// Usage: draw-logo <folder>   (run with QT_QPA_PLATFORM=offscreen when headless)
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>

namespace {

const QColor deepBlue(18, 62, 128);
const QColor lineGrey(90, 100, 115);
const QColor carrierOrange(255, 128, 0);

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A sagging power line from left to right between two poles.
QPainterPath powerLine(const QRectF& span, double sag)
{
    QPainterPath path(span.topLeft());
    path.quadTo(QPointF(span.center().x(), span.top() + 2 * sag), span.topRight());
    return path;
}

// A carrier wave following the sag of the power line, fading out at its ends.
QPainterPath carrierWave(const QRectF& span, double sag, double amplitude, double periods)
{
    QPainterPath path;
    const int steps = 120;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double x = span.left() + t * span.width();
        const double lineY = span.top() + 4 * sag * t * (1 - t);
        const double envelope = qSin(M_PI * t);
        const double y = lineY - amplitude * envelope * qSin(2 * M_PI * periods * t);
        if (i == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    return path;
}

void drawPole(QPainter& painter, double x, double top, double bottom)
{
    painter.setPen(QPen(lineGrey, 2.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    painter.drawLine(QPointF(x - 4, top + 2), QPointF(x + 4, top + 2));
}

void drawLineWithCarrier(QPainter& painter, const QRectF& span, double sag, double amplitude)
{
    painter.setPen(QPen(lineGrey, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(powerLine(span, sag));
    painter.setPen(QPen(carrierOrange, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(carrierWave(span, sag, amplitude, 3.0));
}

QImage drawLogo()
{
    QImage image = blankImage(161, 49);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, 0, 49);
    background.setColorAt(0, QColor(250, 252, 255));
    background.setColorAt(1, QColor(222, 232, 246));
    painter.setPen(QPen(QColor(150, 170, 200), 1.0));
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 160, 48), 6, 6);

    drawPole(painter, 9, 13, 41);
    drawPole(painter, 53, 13, 41);
    drawLineWithCarrier(painter, QRectF(9, 15, 44, 0), 4, 6);

    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(22);
    name.setBold(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    painter.setFont(name);
    painter.setPen(deepBlue);
    painter.drawText(QRectF(62, 3, 96, 28), Qt::AlignCenter, QStringLiteral("VORLIX"));

    QFont tagline;
    tagline.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    tagline.setPixelSize(11);
    painter.setFont(tagline);
    painter.setPen(lineGrey);
    painter.drawText(QRectF(62, 29, 96, 16), Qt::AlignCenter, QStringLiteral("电力线载波通信"));
    return image;
}

QImage drawIcon()
{
    QImage image = blankImage(64, 64);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, 0, 64);
    background.setColorAt(0, QColor(40, 96, 176));
    background.setColorAt(1, deepBlue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    painter.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(12, 18), QPointF(12, 52));
    painter.drawLine(QPointF(52, 18), QPointF(52, 52));
    painter.setPen(QPen(QColor(220, 230, 245), 2.2));
    painter.setBrush(Qt::NoBrush);
    const QRectF span(12, 21, 40, 0);
    painter.drawPath(powerLine(span, 5));
    painter.setPen(QPen(carrierOrange, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(carrierWave(span, 5, 9, 2.5));
    return image;
}

bool save(const QImage& image, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "draw-logo: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-logo <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const bool saved = save(drawLogo(), folder, QStringLiteral("logo.png"))
                       && save(drawIcon(), folder, QStringLiteral("icon.png"));
    return saved ? 0 : 1;
}
