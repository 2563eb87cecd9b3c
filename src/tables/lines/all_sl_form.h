// Every trunk of the exchange as one row of a grid, one column per setting; closing the
// window stores the grid.
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "engine/editing.h"
#include "engine/table_gate.h"
#include "tables/lines/trunk_lines.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace stanset {

class TMainClass;
class TSearchField;
class TStartedCells;
class TUserInteraction;
struct TDataStream;

class TAllSLForm : public QDialog {
    Q_OBJECT
public:
    static constexpr TWindowTables kTables{TableSet({kTabTrunks}), TableSet({kTabTrunks})};

    TAllSLForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }

    enum {
        kNumberColumn = 0,
        kPauseColumn = 12,  // ActivePauseAfter8
        kMGDigitColumn = 19,
        kSLTypeColumn,
        kAutoDialColumn,
        kDayColumn,
        kNightColumn,
        kBlockColumn,
        kColumns
    };

    QTableWidget* StringGrid1 = nullptr;
    std::array<QGroupBox*, 3> Legends{};  // triggers, directions, numeric settings
    QComboBox* MGDigitComboBox = nullptr;
    QComboBox* SLTypeComboBox = nullptr;
    QComboBox* DayNavedenComboBox = nullptr;
    QComboBox* NightNavedenComboBox = nullptr;
    QComboBox* BlockSLNumComboBox = nullptr;
    QFrame* EnterAutoDialPanel = nullptr;
    QLabel* EnterAutoDialLabel = nullptr;
    QLineEdit* EnterAutoDialEdit = nullptr;
    QPushButton* Button2 = nullptr;        // hidden: "Вывести данные в грид"
    QPushButton* SetDataButton = nullptr;  // hidden: "Внести данные"
    // Hides the rows whose number and trunk name do not hold what is typed in it.
    TSearchField* Search = nullptr;

    // Fills the combos' items and the grid from the model.
    void Button2Click();
    // Toggles a flag cell or opens the current cell's editor.
    void StringGrid1DblClick();
    // The blocking partner chosen for the current row ("" releases it).
    void BlockSLNumChosen(const QString& partner);
    // Stores every row through the trunk rules and encodes the trunks.
    void SetDataButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // However the window is left, the grid is stored.
    void done(int result) override;

private:
    // A trunk's row as the grid shows it.
    QStringList RowTexts(int number, const TSL& sl) const;
    // Several rows selected: the column's new text into each of them through the trunk
    // rules, all stored or none (the refusals told). False for one row, left to the cell.
    bool ApplyToSelectedRows(int column, const QString& text);
    void ShowOver(QWidget* editor);
    void HideEditor(QWidget* editor);
    void RefreshBlocking();
    TUserInteraction& Ui();

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    std::unique_ptr<TUserInteraction> boxes_;
    TEditContext ctx_;
    std::vector<std::vector<QString>> shown_;  // each row's cells as filled
    TStartedCells* started_ = nullptr;
};

}  // namespace stanset
