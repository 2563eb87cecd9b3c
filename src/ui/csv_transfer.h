// A table to a spreadsheet file and back from a window: the export written whole or not at
// all, and an import shown first (its changes, or every refused cell) before it is applied.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/csv_tables.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

inline constexpr const char* kExportCsvCaption = "Экспорт в CSV…";
inline constexpr const char* kImportCsvCaption = "Импорт из CSV…";

class TCsvImportForm;

// Stand-ins for the dialogs a test cannot press: null shows the real ones.
struct TCsvDialogs {
    // A file to save (save) or open; suggested is the path offered. Empty: cancelled.
    std::function<QString(const QString& suggested, bool save)> chooseFile;
    // A folder, starting from `current`. Empty: cancelled.
    std::function<QString(const QString& current)> chooseFolder;
    // Presses the preview's buttons instead of waiting on it.
    std::function<void(TCsvImportForm&)> answer;
};

// The tables the model holds: every one the exchange did not leave unread.
cli::TSelection HeldTables(const TMainClass& engine);
// The file name of a table's CSV: "commonbook.csv".
QString CsvFileName(int table);

// What an import will change, or why it cannot: the changes with "Применить" and
// "Отмена", or the refused cells with "Закрыть" alone.
class TCsvImportForm : public QDialog {
    Q_OBJECT
public:
    explicit TCsvImportForm(const cli::TCsvPreview& preview, QWidget* parent = nullptr);

    QLabel* Summary;
    QTreeWidget* ChangesList;
    QPushButton* ApplyButton;
    QPushButton* CancelButton;
    QPushButton* CloseButton;
};

// One table of a window: its export and import behind the window's two buttons.
class TCsvTransfer {
public:
    // typed: values typed and not stored, which refuse an import that would drop them;
    // reload: the window shows the model again once an import is applied.
    TCsvTransfer(QWidget* window, TMainClass* engine, std::shared_ptr<TDataStream> data, int table,
                 std::function<bool()> typed, std::function<void()> reload);

    TCsvDialogs Dialogs;
    TUserInteraction* Ui = nullptr;  // null: message boxes
    QPushButton* ExportButton;  // "Экспорт в CSV…"
    QPushButton* ImportButton;  // "Импорт из CSV…"

    void Export();
    // True when an import was applied.
    bool Import();

private:
    QWidget* window_;
    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    int table_;
    std::function<bool()> typed_;
    std::function<void()> reload_;
};

// Writes the tables into folder as TABLE.csv, asking once before replacing files there.
// False when nothing was written (cancelled or failed, the person told).
bool ExportCsvFiles(QWidget* window, TUserInteraction* ui, const TMainClass& engine, const TDataStream& data,
                    const std::vector<int>& tables, const QString& folder);
// Shows the files' preview and applies it on "Применить". True when applied.
bool ImportCsvFiles(QWidget* window, TUserInteraction* ui, const TCsvDialogs& dialogs, TMainClass& engine,
                    TDataStream& data, const std::vector<cli::TCsvInput>& files);
// The whole of a CSV file, or nullopt with the person told why not.
std::optional<std::string> ReadCsvFile(QWidget* window, TUserInteraction* ui, const QString& path);

}  // namespace stanset
