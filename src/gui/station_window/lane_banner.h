#pragma once

#include "station/station.h"

#include <QColor>
#include <QFrame>

class QLabel;
class QLineEdit;

// One lane as the operator sees it from a step away: its port, a large
// phase word on the phase's colour (PASS green, FAIL red), the reason in
// words, the address just written and the next one. With addresses typed
// per unit it holds the field a barcode scanner types into.
class LaneBanner : public QFrame {
    Q_OBJECT
public:
    // Two rows of banners (three or four lanes) take the compact letters, so
    // that four lanes fit a 1280×720 screen.
    enum class Letters { Large, Compact };

    LaneBanner(int lane, bool takesTypedAddresses, Letters letters = Letters::Large, QWidget* parent = nullptr);

    int lane() const { return lane_; }
    void showView(const LaneView& view);
    // Puts the keyboard on the address field (typed addresses only).
    void focusAddressEntry();
    bool wantsAddress() const { return wantsAddress_; }

    static QColor phaseColour(LaneView::Phase phase);
    static QString phaseWord(LaneView::Phase phase);

signals:
    void addressEntered(int lane, quint16 address);

private:
    void enterTypedAddress();
    void paintPhase(LaneView::Phase phase);
    static QString reasonLine(const LaneView& view);

    int lane_;
    bool wantsAddress_ = false;
    QLabel* port_ = nullptr;
    QLabel* phase_ = nullptr;
    QLabel* reason_ = nullptr;
    QLabel* lastAddress_ = nullptr;
    QLabel* nextAddress_ = nullptr;
    QLineEdit* addressEntry_ = nullptr;
};
