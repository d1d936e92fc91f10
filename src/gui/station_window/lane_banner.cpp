/*
 * Paints one production lane as a coloured block of labels, with a field for typed addresses where
 * the lane takes them. showView is the way state comes in: it rewrites each label, recolours the
 * block and notes whether an address is wanted. The way out is addressEntered, emitted once
 * enterTypedAddress has checked what was entered. The banner keeps no copy of the LaneView, so
 * each view passed in must be complete.
 */
#include "station_window/lane_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& name, double pointSize, bool bold)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// An address not set reads as a dash.
QString addressText(const std::optional<quint16>& address)
{
    return address ? QString::number(*address) : QStringLiteral("—");
}

} // namespace

LaneBanner::LaneBanner(int lane, bool takesTypedAddresses, Letters letters, QWidget* parent)
    : QFrame(parent), lane_(lane)
{
    setObjectName(QStringLiteral("laneBanner%1").arg(lane));
    setFrameShape(QFrame::StyledPanel);
    // A child widget does not paint its own background by default; without this the phase colour
    // set in paintPhase would not fill the banner.
    setAutoFillBackground(true);
    const bool compact = letters == Letters::Compact;
    setMinimumSize(compact ? 300 : 320, compact ? 200 : 240);

    port_ = label(QStringLiteral("lanePort"), compact ? 12 : 14, true);
    phase_ = label(QStringLiteral("lanePhase"), compact ? 34 : 44, true);
    phase_->setAlignment(Qt::AlignCenter);
    reason_ = label(QStringLiteral("laneReason"), compact ? 13 : 18, false);
    reason_->setAlignment(Qt::AlignCenter);
    reason_->setWordWrap(true);
    lastAddress_ = label(QStringLiteral("laneLastAddress"), compact ? 15 : 18, true);
    nextAddress_ = label(QStringLiteral("laneNextAddress"), compact ? 15 : 18, true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(port_);
    layout->addWidget(phase_, 1);
    layout->addWidget(reason_);
    // Side by side under compact letters; one under the other in a column of
    // banners, which has the height and, beside the setup, not the width.
    QBoxLayout* addresses = compact ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    lastAddress_->setAlignment(compact ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    nextAddress_->setAlignment(compact ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
    addresses->addWidget(lastAddress_);
    addresses->addWidget(nextAddress_);
    layout->addLayout(addresses);

    // Without typed addresses addressEntry_ stays null, which paintPhase and focusAddressEntry
    // test for. enterTypedAddress needs no such test, as it is reached only through this field's
    // signal.
    if (takesTypedAddresses) {
        addressEntry_ = new QLineEdit;
        addressEntry_->setObjectName(QStringLiteral("laneAddressEntry"));
        addressEntry_->setPlaceholderText(tr("扫描或输入地址后按回车"));
        QFont font = addressEntry_->font();
        font.setPointSizeF(compact ? 15 : 20);
        addressEntry_->setFont(font);
        connect(addressEntry_, &QLineEdit::returnPressed, this, &LaneBanner::enterTypedAddress);
        layout->addWidget(addressEntry_);
    }
    // The first view goes in last, because showView writes to the labels and the field made above.
    LaneView waiting;
    waiting.lane = lane;
    showView(waiting);
}

void LaneBanner::showView(const LaneView& view)
{
    // The device path is added in brackets only where it tells more than the port name. Port and
    // path go into one arg call, so a "%3" inside the port name would not be taken for the path's
    // place.
    port_->setText(view.devicePath.isEmpty() || view.devicePath == view.port
                       ? tr("通道 %1：%2").arg(lane_).arg(view.port)
                       : tr("通道 %1：%2 (%3)").arg(lane_).arg(view.port, view.devicePath));
    phase_->setText(phaseWord(view.phase));
    // This also replaces a complaint about a wrong entry left by enterTypedAddress.
    reason_->setText(reasonLine(view));
    lastAddress_->setText(tr("刚写入：%1").arg(addressText(view.lastAddress)));
    nextAddress_->setText(tr("下一个：%1").arg(addressText(view.nextAddress)));
    paintPhase(view.phase);
    wantsAddress_ = view.phase == LaneView::Phase::NeedAddress;
}

// The reason under the phase word; nothing where it would only repeat it.
// A refused unit shows the number it was refused for.
QString LaneBanner::reasonLine(const LaneView& view)
{
    if (view.reasonText.isEmpty() && view.phase == LaneView::Phase::Pass)
        return tr("读回参数与文件一致");
    // The comparison uses the same translated word that showView puts in phase_, so it holds in
    // each language. An empty reason does not match and falls through to the later cases.
    if (view.reasonText.compare(phaseWord(view.phase), Qt::CaseInsensitive) == 0)
        return QString();
    // found is tested before it is read, so a refusal that comes without module data still shows
    // its plain reason.
    if (view.found && view.reason == StationReason::HardwareRefused)
        return tr("%1\n本模块硬件编号：%2").arg(view.reasonText).arg(view.found->hardwareNumber);
    if (view.found && view.reason == StationReason::SoftwareRefused)
        return tr("%1\n本模块软件版本：%2").arg(view.reasonText).arg(view.found->softwareVersion);
    return view.reasonText;
}

void LaneBanner::paintPhase(LaneView::Phase phase)
{
    // Changes are made to a copy of the current palette, so the other colour roles stay. The
    // labels inherit the white WindowText from the banner.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, phaseColour(phase));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    if (addressEntry_)
        addressEntry_->setPalette(QPalette()); // the field keeps the usual black on white
}

QColor LaneBanner::phaseColour(LaneView::Phase phase)
{
    // With no default case a compiler can warn when a new phase lacks a colour. The return after
    // the switch serves only a value outside the enumerators.
    switch (phase) {
    case LaneView::Phase::Waiting: return QColor(0x5f, 0x6b, 0x7a);     // slate
    case LaneView::Phase::Working: return QColor(0xb0, 0x60, 0x00);     // amber
    case LaneView::Phase::Pass: return QColor(0x1e, 0x8e, 0x3e);        // green
    case LaneView::Phase::Fail: return QColor(0xc5, 0x22, 0x1f);        // red
    case LaneView::Phase::NeedAddress: return QColor(0x1a, 0x5f, 0xb4); // blue
    case LaneView::Phase::Paused: return QColor(0x6a, 0x3d, 0x9a);      // purple
    case LaneView::Phase::Ended: return QColor(0x3c, 0x40, 0x43);       // dark grey
    }
    return Qt::gray;
}

// reasonLine also compares against these words to drop a reason that repeats them, so a changed
// word changes which reasons are hidden.
QString LaneBanner::phaseWord(LaneView::Phase phase)
{
    switch (phase) {
    case LaneView::Phase::Waiting: return tr("等待模块");
    case LaneView::Phase::Working: return tr("正在写入");
    case LaneView::Phase::Pass: return tr("合格");
    case LaneView::Phase::Fail: return tr("不合格");
    case LaneView::Phase::NeedAddress: return tr("请扫描地址");
    case LaneView::Phase::Paused: return tr("暂停");
    case LaneView::Phase::Ended: return tr("已停止");
    }
    return QString();
}

void LaneBanner::focusAddressEntry()
{
    if (addressEntry_) {
        addressEntry_->setFocus();
        // With the old text selected, the next scan replaces it instead of being appended to it.
        addressEntry_->selectAll();
    }
}

// A scanner types the digits and ends with Enter; leading zeros are fine.
// A wrong entry is said on the banner, not in a box the operator must close.
void LaneBanner::enterTypedAddress()
{
    bool ok = false;
    const uint address = addressEntry_->text().trimmed().toUInt(&ok, 10);
    // Base 10 reads "007" as 7 and refuses "0x07". Empty text, 0 and 65536 are refused too, so the
    // cast to quint16 below cannot lose digits.
    if (!ok || address < 1 || address > 65535) {
        reason_->setText(tr("“%1”不是地址：地址应为 1 到 65535 的整数").arg(addressEntry_->text()));
        addressEntry_->selectAll();
        return;
    }
    // The field is emptied before the signal goes out, so it is ready for the next scan whatever
    // the receiver does; the number is already held in address.
    addressEntry_->clear();
    emit addressEntered(lane_, quint16(address));
}
