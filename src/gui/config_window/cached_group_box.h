#pragma once

#include <QGroupBox>
#include <QPixmap>

// A group box that paints its frame once into a picture and then only copies
// the part of it that needs repainting. Every text change of a label inside
// a group box repaints the box behind the label, and the frame picture that
// some styles stretch over the whole box costs far more to draw than the
// label itself; so the labels that show a module's reply stay cheap.
class CachedGroupBox : public QGroupBox {
public:
    explicit CachedGroupBox(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything the box's own painting depends on.
    struct Look {
        QSize size;
        qreal pixelRatio = 1;
        QString title;
        bool enabled = true;
        bool checkable = false;
        bool focused = false;
        bool active = false;
        qint64 paletteKey = 0;
        QString fontKey;
        QString styleName;
        Qt::LayoutDirection direction = Qt::LeftToRight;

        bool operator==(const Look& other) const;
    };

    Look currentLook() const;
    void drawIntoPicture(const Look& look);

    QPixmap picture_;
    Look pictureLook_;
};
