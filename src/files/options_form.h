// The options window: the serial port the program talks through, and how a write sends.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/table_gate.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    static constexpr TWindowTables kTables{};

    TOptionsForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // For a window kept between openings: the model and engine of the next showing.
    void Attach(TMainClass* engine, std::shared_ptr<TDataStream> data);
    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* NComLabel = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* DeviceLabel = nullptr;  // the device a port number stands for
    QLabel* Label9 = nullptr;
    QComboBox* OptComComboBox = nullptr;
    QCheckBox* ChangedBlocksOnlyBox = nullptr;
    QPushButton* SetOptions = nullptr;

public Q_SLOTS:
    void FormShow();
    void FormClose();
    void SetOptionsClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The port in use when it is a device path given on the command line, else empty.
    QString DevicePort() const;
    // The check box into the options file when it differs from what the file holds.
    void StoreProgramOptionsShown(TUserInteraction& ui);

    TMainClass* engine_ = nullptr;
    std::shared_ptr<TDataStream> data_;  // held for the opener, not used
    TUserInteraction* ui_ = nullptr;
};

}  // namespace stanset
