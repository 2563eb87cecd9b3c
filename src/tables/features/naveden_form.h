// The direction-table editor: the list of tables, the shown table's four rows of five
// places, a drop-down laid over a place to choose its subscriber, and the table's name.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/table_gate.h"
#include "tables/features/directions.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

class TNavedenForm : public QDialog {
    Q_OBJECT
public:
    // A line in a table is shown with its program number.
    static constexpr TWindowTables kTables{TableSet({kTabDirections, kTabProgNumbers}), TableSet({kTabDirections})};

    TNavedenForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }

    QLabel* Panel1Caption = nullptr;  // "Список таблиц"
    QListWidget* TablesListBox = nullptr;
    QLabel* Label1 = nullptr;         // "Таблица наведения"
    QLabel* Label2 = nullptr;         // the shown table's number
    QTableWidget* StringGrid1 = nullptr;
    QComboBox* ComboBox1 = nullptr;   // laid over a place while it is chosen
    QLabel* Label3 = nullptr;         // "Имя таблицы наведения:"
    QLineEdit* NavedenNameEdit = nullptr;

    // Shows the table of a list row (0-based).
    void TablesListBoxClick(int item);
    // Opens the drop-down over a place.
    void StringGrid1DblClick(int row, int column);
    // A drop-down item chosen for the place it lies over.
    void ComboBox1Change(int item);
    // Enter in the name: stored, the list rebuilt, the focus to the list.
    void NavedenNameEditEnter();

    int Current() const { return current_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void ShowTable(int table);
    void StoreName();
    void HideCombo();

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    int current_ = -1;
    DirectionTables::Table shown_{};  // the numbers behind the cells
    int comboRow_ = -1, comboColumn_ = -1;
};

}  // namespace stanset
