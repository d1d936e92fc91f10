#pragma once

#include "station/station.h"

#include <QList>
#include <QMainWindow>

class CountersPanel;
class LaneBanner;
class Platform;
class QuitSignals;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class RecordsView;
class SetupPanel;

// The production station's window: the setup, Start, Stop and Quit, a banner
// per lane, the counters, the module file always named, the records export,
// and the records view in the window's place.
// A thin face over Station, which runs the lanes.
class StationWindow : public QMainWindow {
    Q_OBJECT
public:
    StationWindow(Station& station, Platform& platform, QWidget* parent = nullptr);
    ~StationWindow() override;

    SetupPanel& setupPanel() { return *setup_; }
    RecordsView& recordsView() { return *records_; }
    LaneBanner* banner(int lane) const;

    void startRun();
    void askToStopRun();
    // SIGTERM, SIGHUP (a closed terminal, a logout) and Ctrl+C: the units
    // under way are finished and recorded, then the window closes, as
    // carrier-cli station ends. A second signal ends the program at once.
    void stopAndClose();
    void exportRecords();
    // The records and the shift report in the window's place, or the production again.
    void showRecords(bool shown);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString recordsNote(const RecordsAtStart& found) const;
    QWidget* buildButtons();
    QWidget* buildRunArea();
    QWidget* buildRecordsPage();
    void buildLaneBanners(bool takeTypedAddresses);
    void showLane(const LaneView& view);
    void soundOutcome(const StationRecord& record);
    void showChosenModuleFile(const QString& path);
    void showModuleFile(const QString& name, const QString& shortHash);
    void endRun();
    void showRunning(bool running);

    Station& station_;
    Platform& platform_;
    SetupPanel* setup_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* quit_ = nullptr;
    QPushButton* recordsButton_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* moduleFile_ = nullptr;
    QLabel* lanesHint_ = nullptr;
    QGridLayout* lanes_ = nullptr;
    QList<LaneBanner*> banners_;
    CountersPanel* counters_ = nullptr;
    RecordsView* records_ = nullptr;
    QuitSignals* quitSignals_ = nullptr;
    bool closeWhenStopped_ = false;
};
