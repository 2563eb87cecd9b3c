/*
 * Implements the dialog that exports and imports the engine's tables as CSV files in one folder.
 * The list shows only tables the engine holds that have a CSV form, and each row keeps its table
 * index for Tick and Ticked. Export and Import read the ticked tables and the folder, and then
 * hand the work to ExportCsvFiles or ImportCsvFiles. They report through ui_ when it is set and
 * through message boxes otherwise. Without an engine the list is empty, and Export and Import do
 * nothing.
 */
#include "ui/csv_tables_form.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "engine/table_gate.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

TCsvTablesForm::TCsvTablesForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("CsvTablesForm");
    setWindowTitle(U("Экспорт и импорт таблиц CSV"));

    TablesList = Named(new QListWidget(this), "TablesList", U("Таблицы"));
    if (engine_) {
        // Tables the engine does not hold are left out, as are tables that CsvTable marks as
        // having no CSV form.
        const cli::TSelection held = HeldTables(*engine_);
        for (int t = 0; t < kTableCount; ++t) {
            if (!held[t] || !cli::CsvTable(static_cast<TTableIndex>(t))) continue;
            auto* row = new QListWidgetItem(U(TableCaption(t)) + "  (" + CsvFileName(t) + ")", TablesList);
            // Rows can be checked but not selected, and the table index is stored in the UserRole
            // data.
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            row->setCheckState(Qt::Unchecked);
            row->setData(Qt::UserRole, t);
        }
    }
    FolderLabel = Named(new QLabel(U("Папка:"), this), "FolderLabel");
    FolderEdit = Named(new QLineEdit(this), "FolderEdit", U("Папка"));
    FolderLabel->setBuddy(FolderEdit);
    // The folder starts as the engine's work folder. It falls back to the process's current folder
    // when there is no engine or no work folder.
    FolderEdit->setText(engine_ && !engine_->Identity.WorkDir.empty() ? U(engine_->Identity.WorkDir)
                                                                       : QDir::currentPath());
    BrowseButton = Button("BrowseButton", U("Обзор…"), this);
    ExportButton = Button("ExportButton", U("Экспорт"), this);
    ImportButton = Button("ImportButton", U("Импорт"), this);
    CloseButton = Button("CloseButton", U("Закрыть"), this);

    auto* folder = new QHBoxLayout;
    folder->addWidget(FolderLabel);
    folder->addWidget(FolderEdit, 1);
    folder->addWidget(BrowseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ExportButton);
    buttons->addWidget(ImportButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Named(new QLabel(U("Таблицы (файл каждой — ТАБЛИЦА.csv в папке):"), this), "TablesLabel"));
    layout->addWidget(TablesList, 1);
    layout->addLayout(folder);
    layout->addLayout(buttons);
    resize(520, 460);

    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseClick(); });
    connect(ExportButton, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(ImportButton, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TCsvTablesForm::Tick(int table, bool ticked) {
    for (int i = 0; i < TablesList->count(); ++i) {
        QListWidgetItem* row = TablesList->item(i);
        // Rows are matched by the stored table index, not by their position in the list.
        if (row->data(Qt::UserRole).toInt() != table) continue;
        row->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        return true;
    }
    // Returns false when the table is not listed, for example because the engine does not hold it.
    return false;
}

std::vector<int> TCsvTablesForm::Ticked() const {
    std::vector<int> tables;
    // The ticked tables come back in list order.
    for (int i = 0; i < TablesList->count(); ++i)
        if (TablesList->item(i)->checkState() == Qt::Checked) tables.push_back(TablesList->item(i)->data(Qt::UserRole).toInt());
    return tables;
}

void TCsvTablesForm::BrowseClick() {
    // A chooseFolder set in Dialogs replaces the Qt folder dialog, which allows another chooser to
    // be supplied without a window.
    const QString chosen = Dialogs.chooseFolder ? Dialogs.chooseFolder(FolderEdit->text())
                                                : QFileDialog::getExistingDirectory(this, U("Папка таблиц CSV"), FolderEdit->text());
    // An empty result, as from a cancelled dialog, leaves the folder as it was.
    if (!chosen.isEmpty()) FolderEdit->setText(chosen);
}

void TCsvTablesForm::ExportClick() {
    if (!engine_ || !data_) return;
    TQtInteraction boxes(this);
    TUserInteraction& ui = ui_ ? *ui_ : boxes;
    const std::vector<int> tables = Ticked();
    // The same message text is used for an empty selection by both Export and Import.
    if (tables.empty()) return ui.Message("Не отмечено ни одной таблицы.", "Уведомление");
    if (!QFileInfo(FolderEdit->text()).isDir()) return ui.Message("Папка " + S(FolderEdit->text()) + " не найдена.", "Ошибка");
    // The count message appears only when ExportCsvFiles reports success, and it counts the ticked
    // tables.
    if (ExportCsvFiles(this, &ui, *engine_, *data_, tables, FolderEdit->text()))
        ui.Message("Записано файлов: " + std::to_string(tables.size()) + ".", "Уведомление");
}

void TCsvTablesForm::ImportClick() {
    if (!engine_ || !data_) return;
    TQtInteraction boxes(this);
    TUserInteraction& ui = ui_ ? *ui_ : boxes;
    const std::vector<int> tables = Ticked();
    if (tables.empty()) return ui.Message("Не отмечено ни одной таблицы.", "Уведомление");
    const QDir dir(FolderEdit->text());
    std::vector<cli::TCsvInput> files;
    for (int t : tables) {
        const QString path = dir.filePath(CsvFileName(t));
        // A ticked table without its file is skipped silently. A folder that does not exist
        // therefore ends in the "no files" message.
        if (!QFileInfo::exists(path)) continue;
        const std::optional<std::string> bytes = ReadCsvFile(this, &ui, path);
        // One file that cannot be read stops the whole import here, before anything is handed on,
        // and no message is given at this point.
        if (!bytes) return;
        files.push_back({S(CsvFileName(t)), *bytes, t});
    }
    if (files.empty())
        return ui.Message("В папке " + S(FolderEdit->text()) + " нет файлов отмеченных таблиц.", "Уведомление");
    // The file name, its bytes and the table index go to ImportCsvFiles together, with the same
    // Dialogs used by Browse.
    ImportCsvFiles(this, &ui, Dialogs, *engine_, *data_, files);
}

}  // namespace stanset
