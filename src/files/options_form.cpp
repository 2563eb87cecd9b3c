/*
 * Runs the options window over an engine. Each showing fills the labels from the engine's port
 * name and the check box from the program options file, and empties the port box. The button, or
 * Enter in the box, stores the check box first, closes the open port, then stores the port typed
 * or picked. The window closes unless the port was refused. If the text names the command-line
 * device already in use, it closes without the port being written. showEvent and hideEvent run
 * FormShow and FormClose, so the box is empty at every opening.
 */
#include "files/options_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "engine/user_interaction.h"
#include "ui/qt_interaction.h"
#include "files/options.h"
#include "link/comm_port.h"

namespace stanset {

TOptionsForm::TOptionsForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TOptionsForm");
    setWindowTitle(QString::fromUtf8("Настройки программы Stanset"));

    GroupBox1 = new QGroupBox(QString::fromUtf8("Установки последовательных портов"), this);
    GroupBox1->setObjectName("GroupBox1");
    Label10 = new QLabel(QString::fromUtf8("Сейчас используется "), GroupBox1);
    Label10->setObjectName("Label10");
    NComLabel = new QLabel("?", GroupBox1);
    NComLabel->setObjectName("NComLabel");
    Label9 = new QLabel(QString::fromUtf8("Выберите номер СОМ-порта"), GroupBox1);
    Label9->setObjectName("Label9");
    OptComComboBox = new QComboBox(GroupBox1);
    OptComComboBox->setObjectName("OptComComboBox");
    OptComComboBox->setEditable(true);
    OptComComboBox->setInsertPolicy(QComboBox::NoInsert);
    // Only COM1 to COM16 are listed; other names can be typed, and NoInsert keeps typed text out
    // of the list.
    for (int n = 1; n <= 16; ++n) OptComComboBox->addItem(QString("COM%1").arg(n));
    OptComComboBox->setMinimumContentsLength(8);

    Label11 = new QLabel(QString::fromUtf8("Устройство "), GroupBox1);
    Label11->setObjectName("Label11");
    DeviceLabel = new QLabel(GroupBox1);
    DeviceLabel->setObjectName("DeviceLabel");

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label10, 0, 0);
    grid->addWidget(NComLabel, 0, 1);
    grid->addWidget(Label11, 1, 0);
    grid->addWidget(DeviceLabel, 1, 1);
    grid->addWidget(Label9, 2, 0);
    grid->addWidget(OptComComboBox, 2, 1);
    grid->setColumnStretch(1, 1);

    ChangedBlocksOnlyBox = new QCheckBox(QString::fromUtf8("Записывать только изменённые блоки"), this);
    ChangedBlocksOnlyBox->setObjectName("ChangedBlocksOnlyBox");

    SetOptions = new QPushButton(QString::fromUtf8("Принять изменения"), this);
    SetOptions->setObjectName("SetOptions");
    QFont bold = SetOptions->font();
    bold.setBold(true);
    SetOptions->setFont(bold);
    // Enter in the combo box must not close the window without the checks.
    SetOptions->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(ChangedBlocksOnlyBox);
    layout->addWidget(SetOptions, 0, Qt::AlignRight);
    // A fixed size follows the contents, so the window shrinks when FormShow hides the device row.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SetOptions, &QPushButton::clicked, this, &TOptionsForm::SetOptionsClick);
    connect(OptComComboBox->lineEdit(), &QLineEdit::returnPressed, this, &TOptionsForm::SetOptionsClick);
}

void TOptionsForm::Attach(TMainClass* engine, std::shared_ptr<TDataStream> data) {
    engine_ = engine;
    data_ = std::move(data);
}

void TOptionsForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TOptionsForm::hideEvent(QHideEvent* event) {
    FormClose();
    QDialog::hideEvent(event);
}

QString TOptionsForm::DevicePort() const {
    if (!engine_) return {};
    const std::string& name = engine_->Identity.PortName;
    // Example: "/dev/ttyACM0" maps to itself and is returned; "COM3" maps to a /dev path and gives
    // empty; "COM0" fails the port pattern and maps to itself, but starts with COM, so it also
    // gives empty.
    return DevicePathForPort(name) == name && name.rfind("COM", 0) != 0 ? QString::fromStdString(name) : QString();
}

void TOptionsForm::FormShow() {
    NComLabel->setText(engine_ ? QString::fromStdString(engine_->Identity.PortName) : QString("?"));
    DeviceLabel->setText(engine_ ? QString::fromStdString(DevicePathForPort(engine_->Identity.PortName)) : QString());
    // The device row shows only when the port name maps to another name: "COM3" shows /dev/ttyUSB2
    // or /dev/ttyS2, while a device path equals itself and hides the row. Without an engine the
    // texts differ ("?" against empty), so the row shows, empty.
    const bool other = DeviceLabel->text() != NComLabel->text();
    Label11->setVisible(other);
    DeviceLabel->setVisible(other);
    ChangedBlocksOnlyBox->setChecked(engine_ && ReadProgramOptions(engine_->Identity.WorkDir).ChangedBlocksOnly);
    OptComComboBox->setCurrentIndex(-1);
    OptComComboBox->clearEditText();
    // A device given on the command line is the port in use: offered and shown first.
    if (const QString device = DevicePort(); !device.isEmpty()) {
        // The list keeps its items between openings; findText stops the device being inserted a
        // second time.
        if (OptComComboBox->findText(device) < 0) OptComComboBox->insertItem(0, device);
        OptComComboBox->setCurrentIndex(OptComComboBox->findText(device));
    }
}

void TOptionsForm::FormClose() {
    OptComComboBox->setCurrentIndex(-1);
    OptComComboBox->clearEditText();
}

void TOptionsForm::SetOptionsClick() {
    const QString typed = OptComComboBox->currentText();
    if (!engine_) return;
    TQtInteraction boxes(this);
    // boxes lives only for this call and serves when no interaction was set.
    TUserInteraction& ui = ui_ ? *ui_ : boxes;
    // Kept whatever becomes of the port: the port's box starts empty at every opening, and a
    // port refused must not cost the other choice.
    StoreProgramOptionsShown(ui);
    // The port stays closed whatever follows; the next read or write opens the new one.
    try {
        if (engine_->Port.IsOpen()) engine_->Port.Close();
    } catch (const ECommError&) {
    }
    NComLabel->setText(typed);
    // The device in use kept: the options file holds port numbers only.
    if (!typed.isEmpty() && typed == DevicePort()) {
        accept();
        return;
    }

    const TPortOptionResult result =
        StorePortOption(engine_->Identity.WorkDir, typed.toStdString(), engine_->Identity.PortName, ui);
    // StorePortOption has already shown why; the window stays open with the typed text for another
    // try.
    if (result == TPortOptionResult::Refused) return;
    // Shows the name StorePortOption left in the engine, changed for Stored and NotWritten alike.
    NComLabel->setText(QString::fromStdString(engine_->Identity.PortName));
    accept();
}

void TOptionsForm::StoreProgramOptionsShown(TUserInteraction& ui) {
    TProgramOptions options = ReadProgramOptions(engine_->Identity.WorkDir);
    // An unchanged choice neither rewrites the file nor can show the write error.
    if (options.ChangedBlocksOnly == ChangedBlocksOnlyBox->isChecked()) return;
    options.ChangedBlocksOnly = ChangedBlocksOnlyBox->isChecked();
    if (!StoreProgramOptions(engine_->Identity.WorkDir, options))
        ui.Message("Не могу записать опции программы в файл Stanset_M.ini.", "Ошибка");
}

}  // namespace stanset
