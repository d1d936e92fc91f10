#include "config_window/cached_group_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

CachedGroupBox::CachedGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

bool CachedGroupBox::Look::operator==(const Look& other) const
{
    return size == other.size && pixelRatio == other.pixelRatio && title == other.title && enabled == other.enabled
        && checkable == other.checkable && focused == other.focused && active == other.active
        && paletteKey == other.paletteKey && fontKey == other.fontKey && styleName == other.styleName
        && direction == other.direction;
}

CachedGroupBox::Look CachedGroupBox::currentLook() const
{
    Look look;
    look.size = size();
    look.pixelRatio = devicePixelRatioF();
    look.title = title();
    look.enabled = isEnabled();
    look.checkable = isCheckable();
    look.focused = hasFocus();
    look.active = isActiveWindow();
    look.paletteKey = palette().cacheKey();
    look.fontKey = font().key();
    look.styleName = style()->name();
    look.direction = layoutDirection();
    return look;
}

void CachedGroupBox::drawIntoPicture(const Look& look)
{
    picture_ = QPixmap(look.size * look.pixelRatio);
    picture_.setDevicePixelRatio(look.pixelRatio);
    picture_.fill(Qt::transparent);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_GroupBoxFrame;
    QPainter painter(&picture_);
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    pictureLook_ = look;
}

// The frame comes from the picture; the title (and a check box) are drawn as
// usual, so that their text is antialiased against what is really behind it.
void CachedGroupBox::paintEvent(QPaintEvent* event)
{
    const Look look = currentLook();
    if (picture_.isNull() || !(look == pictureLook_))
        drawIntoPicture(look);
    QPainter painter(this);
    // Rectangle by rectangle: a plain copy each, far cheaper than one copy
    // through a clip of many rectangles.
    for (const QRect& area : event->region()) {
        const QRectF source(QPointF(area.topLeft()) * look.pixelRatio, QSizeF(area.size()) * look.pixelRatio);
        painter.drawPixmap(area, picture_, source);
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    option.subControls &= ~QStyle::SC_GroupBoxFrame;
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
}
