/*
 * Builds the form filled in before a run and carries a StationSetup through it in both directions.
 * showSetup spreads a setup over the controls; readSetup gathers them as texts through optionTexts
 * and lets readStationOptions take or refuse them. Values without a control wait in members
 * between the two, so they survive the round trip. A module file is announced through
 * moduleFileChanged whether it was typed, picked or loaded by showSetup. The build methods run
 * once, from the constructor, and create the controls that the other methods use without a null
 * check.
 */
#include "station_window/setup_panel.h"

#include "platform/platform.h"
#include "system/operating_system.h"
#include "records/record_store.h"
#include "serial/port_map.h"
#include "serial/serial_port_list.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so a control can be created, named and stored in its
// member in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The spare width goes to the widget at stretchIndex, counted from 0: {list_, addressList_,
// addressListButton_} with 1 widens the path field, while the radio button and the chooser button
// keep their size.
QWidget* row(std::initializer_list<QWidget*> widgets, int stretchIndex = 0)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    for (QWidget* widget : widgets)
        layout->addWidget(widget, index++ == stretchIndex ? 1 : 0);
    return holder;
}

// Each quint8 is widened to int for the conversion, so 18 and 19 become "18, 19" and not two
// characters. An empty list gives an empty text, which lets the field's placeholder show.
QString numberListText(const QList<quint8>& values)
{
    QStringList parts;
    for (quint8 value : values)
        parts.append(QString::number(value));
    return parts.join(QStringLiteral(", "));
}

} // namespace

SetupPanel::SetupPanel(Platform& platform, const QString& programFolder, QWidget* parent)
    : QGroupBox(tr("设置"), parent), platform_(platform)
{
    setObjectName(QStringLiteral("setupPanel"));
    auto* form = new QFormLayout(this);
    form->addRow(tr("模块配置文件"), buildFileRow());
    form->addRow(tr("地址"), buildAddressRows());
    form->addRow(tr("串口"), buildPortRows(programFolder));

    allowedHardware_ = named(new QLineEdit, "allowedHardwareEdit");
    allowedHardware_->setPlaceholderText(tr("不限；例如 18, 19"));
    form->addRow(tr("允许的硬件编号"), allowedHardware_);
    allowedSoftware_ = named(new QLineEdit, "allowedSoftwareEdit");
    allowedSoftware_->setPlaceholderText(tr("不限；例如 10"));
    form->addRow(tr("允许的软件版本"), allowedSoftware_);
    form->addRow(tr("记录位置"), buildRecordsRow());
    showPolicyControls();
}

QWidget* SetupPanel::buildFileRow()
{
    moduleFile_ = named(new QLineEdit, "moduleFileEdit");
    moduleFile_->setPlaceholderText(tr("写入每个模块的参数文件（*.ini）"));
    // editingFinished comes on Return or when the focus leaves, so a half-typed path is not
    // announced at each keystroke.
    connect(moduleFile_, &QLineEdit::editingFinished, this, [this] { emit moduleFileChanged(moduleFilePath()); });
    auto* button = named(new QPushButton(tr("选择…")), "moduleFileButton");
    connect(button, &QPushButton::clicked, this, &SetupPanel::chooseModuleFile);
    return row({moduleFile_, button});
}

QWidget* SetupPanel::buildAddressRows()
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);

    sequence_ = named(new QRadioButton(tr("起始地址加步长")), "policySequence");
    list_ = named(new QRadioButton(tr("CSV 地址列表，依次使用")), "policyList");
    perUnit_ = named(new QRadioButton(tr("每个模块扫描或输入地址")), "policyPerUnit");
    // Radio buttons exclude each other by themselves only among siblings. These three end up in
    // different row holders, so the group is what keeps one policy checked at a time.
    auto* group = new QButtonGroup(holder);
    for (QRadioButton* button : {sequence_, list_, perUnit_}) {
        group->addButton(button);
        connect(button, &QRadioButton::toggled, this, &SetupPanel::showPolicyControls);
    }
    start_ = named(new QSpinBox, "startAddressSpin");
    // setValue clamps to this range, so a 0 passed in by showSetup would be shown, and read back,
    // as 1.
    start_->setRange(1, 65535);
    step_ = named(new QSpinBox, "stepSpin");
    step_->setRange(1, 65535);
    layout->addWidget(row({sequence_, new QLabel(tr("起始")), start_, new QLabel(tr("步长")), step_}));

    addressList_ = named(new QLineEdit, "addressListEdit");
    addressList_->setPlaceholderText(tr("地址列表文件（*.csv）"));
    addressListButton_ = named(new QPushButton(tr("选择…")), "addressListButton");
    connect(addressListButton_, &QPushButton::clicked, this, &SetupPanel::chooseAddressList);
    layout->addWidget(row({list_, addressList_, addressListButton_}, 1));
    layout->addWidget(perUnit_);
    // Must stay after the controls are created: it fires toggled, and showPolicyControls then uses
    // start_, step_ and both list controls, which would still be null higher up.
    sequence_->setChecked(true);
    return holder;
}

QWidget* SetupPanel::buildPortRows(const QString& programFolder)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    const PortMap ports = PortMap::fromProgramFolder(programFolder);
    auto* boxes = new QWidget;
    auto* grid = new QGridLayout(boxes);
    grid->setContentsMargins(0, 0, 0, 0);
    auto addBox = [this, grid](QCheckBox* box, const QString& port) {
        // The property, not the label, identifies the port: showSetup compares it with the setup's
        // ports and optionTexts hands it on. The label is free to differ.
        box->setProperty("port", port);
        // Boxes fill the grid row by row: with four columns, the fifth box has place 4 and lands
        // in row 1, column 0.
        const int place = int(portBoxes_.size());
        portBoxes_.append(box);
        grid->addWidget(box, place / portColumns, place % portColumns);
    };
    QStringList mapped;
    for (int n = 1; n <= PortMap::portCount; ++n) {
        auto* box = new QCheckBox(ports.deviceName(n));
        box->setObjectName(QStringLiteral("portCom%1").arg(n));
        addBox(box, QStringLiteral("COM%1").arg(n));
        // Remembers which devices the numbered boxes already stand for, so the loop below does not
        // offer the same device a second time under its own name.
        mapped << ports.devicePath(n);
    }
    // Every other port the system has: a line on a hub of adapters has many.
    for (const SerialPortEntry& port : stationPortChoices()) {
        if (mapped.contains(port.location, Qt::CaseInsensitive))
            continue;
        auto* box = new QCheckBox(portChoiceText(port));
        box->setObjectName(QStringLiteral("port:") + port.location);
        addBox(box, port.location);
    }
    // Columns 0 to 3 hold boxes; the empty column after them takes the spare width and keeps the
    // boxes together on the left.
    grid->setColumnStretch(portColumns, 1);
    layout->addWidget(boxes);
    devicePaths_ = named(new QLineEdit, "devicePathsEdit");
    devicePaths_->setPlaceholderText(tr("其他端口，以空格分隔，例如 %1").arg(examplePortName()));
    layout->addWidget(devicePaths_);
    return holder;
}

QWidget* SetupPanel::buildRecordsRow()
{
    records_ = named(new QLineEdit, "recordsEdit");
    records_->setPlaceholderText(tr("默认：本机的记录数据库 %1；或文件路径；或 postgresql://用户@主机:端口/数据库")
                                     .arg(QDir::toNativeSeparators(defaultRecordsPath())));
    records_->setToolTip(tr("共享数据库的密码取自 PGPASSWORD 或 %1，这里不填写密码。").arg(postgresPasswordFile()));
    auto* button = named(new QPushButton(tr("选择…")), "recordsButton");
    connect(button, &QPushButton::clicked, this, &SetupPanel::chooseRecordsFile);
    return row({records_, button});
}

void SetupPanel::chooseModuleFile()
{
    const QString path = platform_.chooseOpenFile(tr("选择模块配置文件"), QFileInfo(moduleFilePath()).path(),
                                                  tr("模块配置文件"), QStringLiteral("*.ini"));
    if (path.isEmpty())
        return;
    // setText does not fire editingFinished, so the signal is emitted by hand. A cancelled chooser
    // gives an empty path and has already returned, leaving the old file in place.
    moduleFile_->setText(path);
    emit moduleFileChanged(path);
}

void SetupPanel::chooseAddressList()
{
    const QString path = platform_.chooseOpenFile(tr("选择地址列表"), QFileInfo(addressList_->text()).path(),
                                                  tr("地址列表"), QStringLiteral("*.csv"));
    if (!path.isEmpty())
        addressList_->setText(path);
}

void SetupPanel::chooseRecordsFile()
{
    const QString path = platform_.chooseOpenFile(tr("选择记录数据库"), QFileInfo(recordsLocation()).path(),
                                                  tr("SQLite 数据库"), QStringLiteral("*.sqlite"));
    if (!path.isEmpty())
        records_->setText(path);
}

// Follows the checked radio button: start and step work only with the sequence, the list field and
// its button only with the list, and with an address per module all four are off.
void SetupPanel::showPolicyControls()
{
    start_->setEnabled(sequence_->isChecked());
    step_->setEnabled(sequence_->isChecked());
    addressList_->setEnabled(list_->isChecked());
    addressListButton_->setEnabled(list_->isChecked());
}

void SetupPanel::showSetup(const StationSetup& setup)
{
    moduleFile_->setText(setup.moduleFilePath);
    const AddressPolicy& policy = setup.addresses;
    // In an exclusive group, unchecking the checked button has no effect; checking another one is
    // what moves the mark. For a list policy the first call changes nothing and the next one both
    // checks list_ and releases sequence_.
    sequence_->setChecked(policy.kind == AddressPolicy::Kind::Sequence);
    list_->setChecked(policy.kind == AddressPolicy::Kind::List);
    perUnit_->setChecked(policy.kind == AddressPolicy::Kind::PerUnit);
    start_->setValue(policy.start);
    step_->setValue(policy.step);
    addressList_->setText(policy.listPath);

    QStringList others;
    for (const QString& port : setup.ports) {
        // Despite its name, true for a match with any box, including the other system ports. A
        // port without a box goes to the free text field, so it still comes back through
        // optionTexts.
        bool isCom = false;
        for (QCheckBox* box : portBoxes_) {
            if (box->property("port").toString() == port) {
                box->setChecked(true);
                isCom = true;
            }
        }
        if (!isCom)
            others.append(port);
    }
    devicePaths_->setText(others.join(QLatin1Char(' ')));
    allowedHardware_->setText(numberListText(setup.allowedHardware));
    allowedSoftware_->setText(numberListText(setup.allowedSoftware));
    records_->setText(setup.records);
    // No control shows these five, so they are held here. optionTexts passes four of them back as
    // texts and readSetup restores the response allowance; a new setup value without a control
    // needs the same care.
    stationName_ = setup.stationName;
    addressSpace_ = setup.addressSpace;
    bindingsFile_ = setup.bindingsFile;
    pollIntervalMs_ = setup.pollIntervalMs;
    responseAllowanceMs_ = setup.responseAllowanceMs;
    // Emitted for an empty path too, so that a listener can show that no file is chosen.
    emit moduleFileChanged(setup.moduleFilePath);
}

// The same reader as the command lines': the same values are taken or
// refused, the fields named instead of the options.
std::optional<StationSetup> SetupPanel::readSetup(QString* problem)
{
    StationOptionsReading reading = readStationOptions(optionTexts(), StationSetupUse::Run);
    if (reading.refusal) {
        // Only the field is cleaned here; the refusal already holds what the message needs, and
        // the setup is still refused this time.
        if (reading.refusal->problem == StationOptionProblem::PasswordInRecords)
            forgetRecordsPassword();
        *problem = refusalText(*reading.refusal, StationOptionNaming::Fields);
        return std::nullopt;
    }
    // StationOptionTexts is given no response allowance in optionTexts, so the value kept by
    // showSetup is put into the finished setup.
    reading.setup.responseAllowanceMs = responseAllowanceMs_;
    return reading.setup;
}

StationOptionTexts SetupPanel::optionTexts() const
{
    StationOptionTexts texts;
    texts.file = moduleFilePath();
    for (QCheckBox* box : portBoxes_) {
        if (box->isChecked())
            texts.ports.append(box->property("port").toString());
    }
    // The whole field goes in as one entry, spaces and all, and even when empty; nothing is split
    // or checked here.
    texts.ports.append(devicePaths_->text());
    // Only the chosen policy's values are filled in. A start address left in its disabled spin box
    // is therefore not sent along with a list.
    if (sequence_->isChecked()) {
        texts.start = QString::number(start_->value());
        texts.step = QString::number(step_->value());
    } else if (list_->isChecked()) {
        texts.addressList = addressList_->text();
    } else {
        texts.typed = true;
    }
    texts.hardware = allowedHardware_->text();
    texts.software = allowedSoftware_->text();
    texts.records = recordsLocation();
    texts.addressSpace = addressSpace_;
    texts.stationName = stationName_;
    texts.bindings = bindingsFile_;
    texts.poll = QString::number(pollIntervalMs_);
    return texts;
}

// A password typed into the location is taken out of the field at once, so
// it is neither kept nor left on the screen.
void SetupPanel::forgetRecordsPassword()
{
    // A password can stand in two places, after the user name or as a query item, so both are
    // emptied. User, host and the other query items remain.
    QUrl url(recordsLocation());
    url.setPassword(QString());
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    records_->setText(url.toString());
}

void SetupPanel::setLocked(bool locked)
{
    // Disabling the group box disables the controls inside it. On unlocking, Qt leaves those that
    // showPolicyControls disabled itself disabled, so the policy need not be applied again.
    setEnabled(!locked);
}

QString SetupPanel::moduleFilePath() const
{
    return moduleFile_->text().trimmed();
}

QString SetupPanel::recordsLocation() const
{
    return records_->text().trimmed();
}
