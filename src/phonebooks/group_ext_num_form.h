// The group phone books' editor: the list of groups 10-29 and the chosen group's twenty
// numbers with their codes and comments. It stays open so that books are edited in turn.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/table_gate.h"
#include "ui/csv_transfer.h"
#include "ui/typed_watch.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace stanset {

class TBookGrid;
class TMainClass;
class TSearchField;
class TUserInteraction;
struct TDataStream;

class TGroupExtNumForm : public QDialog {
    Q_OBJECT
public:
    static constexpr TWindowTables kTables{TableSet({kTabGroupBooks}), TableSet({kTabGroupBooks})};

    TGroupExtNumForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    void SetInteraction(TUserInteraction* ui) {
        ui_ = ui;
        Csv->Ui = ui;
    }
    // The book (0-19) shown first; the main window passes 0, group 10.
    void SetTag(int book) { tag_ = book; }

    QLabel* Label1 = nullptr;  // "Список групп"
    QListWidget* GroupNumListBox = nullptr;
    TBookGrid* StringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Внести данные"
    // The buttons "Экспорт в CSV…" and "Импорт из CSV…" of the window's table; an import
    // is refused while values typed here are not stored.
    std::unique_ptr<TCsvTransfer> Csv;
    // Hides the rows whose number and comment do not hold what is typed in it.
    TSearchField* Search = nullptr;

    // Shows the book of a list row, dropping what was typed and not stored.
    void GroupNumListBoxClick(int item);
    // "Внести данные": the shown book checked, stored and encoded; the window stays open.
    void Button1Click();

    int Book() const { return book_; }

    // Escape and the close button: asks first when a cell differs from the stored book.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowBook(int book);

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    int tag_ = 0;
    int book_ = -1;
    TTypedWatch typed_;
};

}  // namespace stanset
