#pragma once

#include <QWidget>

class ClickableLabel;

// The About window: the maker's name, picture and notice. It is created
// once, then hidden and shown again; a click on its background hides it,
// a click on the name, the picture or the notice asks for the maker's page.
class FrmAbout : public QWidget {
    Q_OBJECT
public:
    explicit FrmAbout(QWidget* owner);

    ClickableLabel *Label2 = nullptr, *Picture1 = nullptr, *Label1 = nullptr;

signals:
    void makerPageRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressedOnBackground_ = false;
};
