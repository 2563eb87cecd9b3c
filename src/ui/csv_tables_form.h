// "Разное → Экспорт/импорт таблиц CSV…": any tables the model holds to a folder of
// spreadsheet files and back, one TABLE.csv a table.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "ui/csv_transfer.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

class TCsvTablesForm : public QDialog {
    Q_OBJECT
public:
    TCsvTablesForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }
    TCsvDialogs Dialogs;

    QListWidget* TablesList;  // one ticked row a table, its index in Qt::UserRole
    QLabel* FolderLabel;
    QLineEdit* FolderEdit;
    QPushButton* BrowseButton;
    QPushButton* ExportButton;
    QPushButton* ImportButton;
    QPushButton* CloseButton;

    // Ticks the table's row; false when the table is not listed.
    bool Tick(int table, bool ticked = true);
    void ExportClick();
    void ImportClick();

private:
    std::vector<int> Ticked() const;
    void BrowseClick();

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
};

}  // namespace stanset
