// The program-number editor: every subscriber line and system phone with its group, its
// program number and its name.
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

#include "engine/table_gate.h"
#include "tables/features/program_numbers.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace stanset {

class TMainClass;
class TSearchField;
class TStartedCells;
class TUserInteraction;
struct TDataStream;

class TPrgNumForm : public QDialog {
    Q_OBJECT
public:
    // The group column comes from the lines.
    static constexpr TWindowTables kTables{TableSet({kTabLines, kTabProgNumbers}), TableSet({kTabProgNumbers})};

    TPrgNumForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }

    enum { kNumberColumn, kGroupColumn, kProgramColumn, kNameColumn, kColumns };

    QWidget* Panel1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;  // hidden: "Внести данные", enabled by any accepted key
    // Hides the rows whose number, program number and name do not hold what is typed in it.
    TSearchField* Search = nullptr;

    // Fills the grid from the model.
    void FormShow();
    // Stores the grid through the core's rules; false when they refuse it (nothing stored).
    bool Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // Closing stores first; a refused store keeps the window open with what was typed.
    void done(int result) override;

private:
    friend class TPrgNumDelegate;
    void EditorCreated(QLineEdit* editor, int row);
    std::vector<std::string> OtherNumbers(int row) const;
    TUserInteraction& Ui();
    int FixedColumnsWidth() const;
    void Edited();

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    std::unique_ptr<TUserInteraction> boxes_;
    std::vector<TProgramNumberRow> rows_;  // as shown
    int editedRow_ = -1;
    QPointer<QWidget> editor_;  // the cell editor open, if any
    TStartedCells* started_ = nullptr;
    bool refused_ = false;      // the last closing's store was refused and nothing typed since
};

}  // namespace stanset
