// The system-wide settings editor: eight switches and the two mode times.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "engine/table_gate.h"
#include "tables/features/all_sys.h"
#include "ui/typed_watch.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

class TAllSysForm : public QDialog {
    Q_OBJECT
public:
    static constexpr TWindowTables kTables{TableSet({kTabAllSys}), TableSet({kTabAllSys})};

    TAllSysForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }

    QGroupBox* GroupBox1 = nullptr;
    std::array<QCheckBox*, 8> CheckBoxes{};  // CheckBox1 ... CheckBox8, bits 0-7
    QLabel* Label1 = nullptr;
    QTimeEdit* DateTimePicker1 = nullptr;  // day mode
    QLabel* Label2 = nullptr;
    QTimeEdit* DateTimePicker2 = nullptr;  // night mode
    QPushButton* Button1 = nullptr;        // "Внести данные"
    QPushButton* Button2 = nullptr;        // hidden: "Обновление данных"

    // Fills the controls from the model.
    void Button2Click();
    // Stores the controls through the core's rules, encodes and closes.
    void Button1Click();

    // Escape and the close button: asks first when a value differs from what is stored.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    TAllSys shown_;  // what the controls were filled from
    TTypedWatch typed_;
};

}  // namespace stanset
