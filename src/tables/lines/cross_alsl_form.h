// The cross-connection window: two lines (or two trunks) chosen side by side exchange
// their names, settings and program numbers.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/table_gate.h"
#include "tables/lines/cross_connect.h"

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

class TCrossALSLForm : public QDialog {
    Q_OBJECT
public:
    // Crossing two lines moves their settings, their group-call entries and their program numbers.
    static constexpr TWindowTables kTables{
        TableSet({kTabLines, kTabTrunks, kTabGroups, kTabProgNumbers}),
        TableSet({kTabLines, kTabTrunks, kTabGroups, kTabProgNumbers})};

    TCrossALSLForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }

    QGroupBox* RadioGroup1 = nullptr;  // "Выберите тип перекроссировки"
    QRadioButton* LinesRadio = nullptr;
    QRadioButton* TrunksRadio = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QPushButton* Button1 = nullptr;  // "Выполнить"

    TCrossMode Mode() const;
    // Captions and both lists for the chosen mode.
    void RadioGroup1Click();
    // Exchanges the two selected ports; nothing without a selection in each list.
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    std::unique_ptr<TUserInteraction> boxes_;
};

}  // namespace stanset
