// The common phone book's editor: thirty numbers with their codes and comments.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/table_gate.h"
#include "ui/csv_transfer.h"
#include "ui/typed_watch.h"

class QPushButton;

namespace stanset {

class TBookGrid;
class TMainClass;
class TSearchField;
class TUserInteraction;
struct TDataStream;

class TGlobExternNumForm : public QDialog {
    Q_OBJECT
public:
    static constexpr TWindowTables kTables{TableSet({kTabCommonBook}), TableSet({kTabCommonBook})};

    TGlobExternNumForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) {
        ui_ = ui;
        Csv->Ui = ui;
    }

    TBookGrid* StringGrid1 = nullptr;  // code, number, comment
    QPushButton* SetDataButton = nullptr;
    // Hides the rows whose number and comment do not hold what is typed in it.
    TSearchField* Search = nullptr;
    // The buttons "Экспорт в CSV…" and "Импорт из CSV…" of the window's table; an import
    // is refused while values typed here are not stored.
    std::unique_ptr<TCsvTransfer> Csv;

    // "Внести данные": checked, stored, encoded and the window closed; a refusal keeps it open.
    void SetDataButtonClick();

    // Escape and the close button: asks first when a cell differs from what is stored.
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
