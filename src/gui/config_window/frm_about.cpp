#include "config_window/frm_about.h"

#include "config_window/clickable_label.h"
#include "config_window/program_icon.h"
#include "config_window/twips.h"
#include "config_window/window_fonts.h"

#include <QMouseEvent>

namespace {

ClickableLabel* makeLabel(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* label = new ClickableLabel(parent);
    label->setObjectName(name);
    label->setGeometry(twipsRect(left, top, width, height));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

// A tool window of its owner: it has no task-bar entry of its own and goes
// away with the main window.
FrmAbout::FrmAbout(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmabout"));
    setWindowTitle(QStringLiteral(" 奎朗科技有限公司"));
    setWindowIcon(programIcon());
    setFont(songFont(9));
    setGeometry(twipsRect(4920, 4365, 4680, 2745));

    Label2 = makeLabel(this, QStringLiteral("Label2"), 840, 360, 3375, 255);
    Label2->setText(QStringLiteral("深圳市奎朗科技有限公司"));
    Label2->setFont(kaiFont(12));

    Picture1 = makeLabel(this, QStringLiteral("Picture1"), 1080, 960, 2415, 800);
    Picture1->setPixmap(QPixmap(QStringLiteral(":/logo.png")));
    Picture1->setAlignment(Qt::AlignCenter);

    Label1 = makeLabel(this, QStringLiteral("Label1"), 360, 2040, 4215, 255);
    Label1->setText(QStringLiteral("版权所有 © 深圳市奎朗科技有限公司"));

    for (ClickableLabel* label : {Label2, Picture1, Label1}) {
        label->setTextFormat(Qt::PlainText);
        connect(label, &ClickableLabel::clicked, this, &FrmAbout::makerPageRequested);
    }
}

// Only a click that starts and ends on the window itself hides it; the
// labels pass their unhandled mouse events on to here.
void FrmAbout::mousePressEvent(QMouseEvent* event)
{
    pressedOnBackground_ = event->button() == Qt::LeftButton && !childAt(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void FrmAbout::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const bool click = pressedOnBackground_ && event->button() == Qt::LeftButton && rect().contains(point)
                       && !childAt(point);
    pressedOnBackground_ = false;
    if (click)
        hide();
    else
        QWidget::mouseReleaseEvent(event);
}
