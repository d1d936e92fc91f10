#pragma once

#include "station/station_options.h"

#include <QGroupBox>
#include <optional>

class Platform;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Everything chosen before a run: the module file, the address policy, the
// ports, the hardware numbers and software versions allowed and where the
// records go. Locked while a run is on. A password is never taken here: the
// shared records get theirs from PGPASSWORD or the password file.
class SetupPanel : public QGroupBox {
    Q_OBJECT
public:
    SetupPanel(Platform& platform, const QString& programFolder, QWidget* parent = nullptr);

    // Fills the controls from a setup (the command line's).
    void showSetup(const StationSetup& setup);
    // The setup the controls describe; nothing, with the problem in words,
    // when a value is missing or wrong.
    std::optional<StationSetup> readSetup(QString* problem);
    void setLocked(bool locked);

    QString moduleFilePath() const;
    QString recordsLocation() const;

signals:
    void moduleFileChanged(const QString& path);

private:
    QWidget* buildFileRow();
    QWidget* buildAddressRows();
    QWidget* buildPortRows(const QString& programFolder);
    QWidget* buildRecordsRow();
    void chooseModuleFile();
    void chooseAddressList();
    void chooseRecordsFile();
    void showPolicyControls();
    StationOptionTexts optionTexts() const;
    void forgetRecordsPassword();

    Platform& platform_;
    QLineEdit* moduleFile_ = nullptr;
    QRadioButton* sequence_ = nullptr;
    QRadioButton* list_ = nullptr;
    QRadioButton* perUnit_ = nullptr;
    QSpinBox* start_ = nullptr;
    QSpinBox* step_ = nullptr;
    QLineEdit* addressList_ = nullptr;
    QPushButton* addressListButton_ = nullptr;
    // COM1 to COM4, then every other port the system lists.
    QList<QCheckBox*> portBoxes_;
    static constexpr int portColumns = 4;
    QLineEdit* devicePaths_ = nullptr;
    QLineEdit* allowedHardware_ = nullptr;
    QLineEdit* allowedSoftware_ = nullptr;
    QLineEdit* records_ = nullptr;
    QString stationName_; // from the command line; not shown
    QString addressSpace_; // from the command line; not shown
    QString bindingsFile_; // from the command line; not shown; read afresh at each start
    int pollIntervalMs_ = StationSetup().pollIntervalMs;
    int responseAllowanceMs_ = StationSetup().responseAllowanceMs;
};
