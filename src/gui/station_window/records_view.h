#pragma once

#include "records/record_figures.h"
#include "records/record_filter.h"
#include "station_window/records_worker.h"

#include <QThread>
#include <QWidget>
#include <functional>

class Platform;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class RecordsCharts;
class RecordsTableModel;

// The records for the line supervisor, beside the lanes: the newest records a
// filter selects, their figures and charts, every attempt of one unit, and
// the shift report of what is shown. Read in a thread of its own, refreshed
// while shown.
class RecordsView : public QWidget {
    Q_OBJECT
public:
    // location: where the records are, asked afresh at each refresh.
    RecordsView(Platform& platform, std::function<QString()> location, QWidget* parent = nullptr);
    ~RecordsView() override;

    RecordFilter filter() const;
    const RecordFigures& figures() const { return figures_; }
    // Answered questions so far (tests and measurements wait on it).
    int answeredCount() const { return answered_; }
    QString problem() const { return problem_; }

    void refresh();
    void findUnit();
    void showFilteredRecords();
    void writeReport();

    static constexpr int pageSize = 200;
    static constexpr int refreshMs = 5000;
    static constexpr int typingPauseMs = 300;

signals:
    void questionAnswered();
    void ask(const RecordsQuestion& question);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildFilterBar();
    QWidget* buildSearchBar();
    void chooseRange(int index);
    void filterChanged();
    void showAnswer(const RecordsAnswer& answer);
    void showSummary();

    Platform& platform_;
    std::function<QString()> location_;
    QThread thread_;
    RecordsWorker* worker_ = nullptr;
    QComboBox* range_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QLineEdit* station_ = nullptr;
    QSpinBox* lane_ = nullptr;
    QComboBox* result_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* file_ = nullptr;
    QComboBox* unitKind_ = nullptr;
    QLineEdit* unitValue_ = nullptr;
    QPushButton* report_ = nullptr;
    QLabel* summary_ = nullptr;
    RecordsCharts* charts_ = nullptr;
    RecordsTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    QTimer* filterDelay_ = nullptr;
    int asked_ = 0;
    int answered_ = 0;
    bool waiting_ = false;
    bool showingUnit_ = false;
    QString problem_;
    RecordFigures figures_;
    RecordFilter shownFilter_;
};
