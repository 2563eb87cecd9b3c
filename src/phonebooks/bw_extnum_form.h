// The black and white books' editor: five white sections and the black book, ten numbers
// of up to 8 characters each.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "engine/table_gate.h"
#include "ui/csv_transfer.h"
#include "phonebooks/bw_books.h"
#include "ui/typed_watch.h"

class QGroupBox;
class QPushButton;

namespace stanset {

class TBookGrid;
class TMainClass;
class TSearchField;
class TUserInteraction;
struct TDataStream;

class TBW_extnum_Form : public QDialog {
    Q_OBJECT
public:
    static constexpr TWindowTables kTables{TableSet({kTabBWBooks}), TableSet({kTabBWBooks})};

    TBW_extnum_Form(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    void SetInteraction(TUserInteraction* ui) {
        ui_ = ui;
        Csv->Ui = ui;
    }

    QGroupBox* GroupBox1 = nullptr;  // "1,2,3,4 и 5-я секции белой книжки"
    QGroupBox* GroupBox2 = nullptr;  // "Черная книжка"
    // W1_StringGrid ... W5_StringGrid, then B_StringGrid: section s holds entries 10 s + j.
    std::array<TBookGrid*, kBWSections> Grids{};
    QPushButton* Button1 = nullptr;  // "Внести данные"
    // The buttons "Экспорт в CSV…" and "Импорт из CSV…" of the window's table; an import
    // is refused while values typed here are not stored.
    std::unique_ptr<TCsvTransfer> Csv;
    // Hides the entries of every section that do not hold what is typed in it.
    TSearchField* Search = nullptr;

    // "Внести данные": checked, stored, encoded and the window closed; a refusal keeps it open.
    void Button1Click();

    // Escape and the close button: asks first when a cell differs from the stored book.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    TTypedWatch typed_;
};

}  // namespace stanset
