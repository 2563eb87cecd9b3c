/*
 * A dialog shown before a write, with one row per table listing the changes the write would make.
 * ShowChanges builds a bold, checkable top-level row for each table and puts its change lines
 * beneath it. State kept by table index (unticked_, compared_) outlives a refill, so the person's
 * choices survive when the caller shows the changes again. A tick goes through RowChanged to
 * TableTicked, and ReadClick asks the caller to read the unknown ticked tables. UpdateButtons
 * enables Write only while some table is ticked and shows Read only while something is still
 * unknown. filling_ keeps the dialog's own changes to items from being taken as the person's
 * ticks.
 */
#include "ui/write_preview_form.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/table_gate.h"
#include "ui/form_helpers.h"

namespace stanset {

namespace {

constexpr const char* kTitle = "Что изменится в АТС";

// The headline gives the number of changes and the time of the exchange data they were compared
// with; c.time is in seconds since the epoch and is shown in local time.
QString Headline(const cli::TTableChanges& c) {
    const QString table = U(TableCaption(c.table)) + U(" — ");
    // When there is nothing to compare with, the table is written whole, so no count is given.
    if (!c.known) return table + U("нет данных для сравнения: будет записана целиком");
    const QString count = c.lines.empty() ? U("без изменений") : U("изменений: %1").arg(c.lines.size());
    const QString when = QDateTime::fromSecsSinceEpoch(c.time).toString("dd.MM.yyyy HH:mm:ss");
    return table + count + U(" (по данным АТС на ") + when + ")";
}

}  // namespace

TWritePreviewForm::TWritePreviewForm(QWidget* parent) : QDialog(parent) {
    setObjectName("WritePreviewForm");
    setWindowTitle(U(kTitle));
    resize(760, 480);

    ChangesList = ChangeList(this, U(kTitle));

    // Writing is a deliberate press: Enter in the list presses nothing.
    WriteButton = Button("WriteButton", U("Записать"), this);
    ReadButton = Button("ReadButton", U("Прочитать из АТС для сравнения"), this);
    CancelButton = Button("CancelButton", U(kCancelCaption), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ReadButton);
    buttons->addStretch(1);
    buttons->addWidget(WriteButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ChangesList, 1);
    layout->addLayout(buttons);

    connect(WriteButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ReadButton, &QPushButton::clicked, this, [this] { ReadClick(); });
    connect(ChangesList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row) { RowChanged(row); });
}

void TWritePreviewForm::ShowChanges(const std::vector<cli::TTableChanges>& changes) {
    // filling_ is set because setCheckState and setText below fire itemChanged, and RowChanged
    // must ignore those calls.
    filling_ = true;
    ChangesList->clear();
    // Only rows_ and known_ are reset. A table missing from changes keeps a null row, so Ticked
    // and TableRow report it as not listed.
    rows_.fill(nullptr);
    known_.fill(false);
    QList<QTreeWidgetItem*> tables;
    for (const cli::TTableChanges& c : changes) {
        auto* row = new QTreeWidgetItem;
        QFont bold = row->font(0);
        bold.setBold(true);
        row->setFont(0, bold);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The tick comes from unticked_, so a table the person unticked earlier stays unticked
        // after a refill.
        row->setCheckState(0, unticked_[c.table] ? Qt::Unchecked : Qt::Checked);
        row->setData(0, Qt::UserRole, static_cast<int>(c.table));
        QList<QTreeWidgetItem*> lines;
        lines.reserve(static_cast<qsizetype>(c.lines.size()));
        for (const std::string& line : c.lines) {
            auto* item = new QTreeWidgetItem({U(line)});
            item->setFlags(Qt::ItemIsEnabled);
            lines << item;
        }
        row->addChildren(lines);
        rows_[c.table] = row;
        headlines_[c.table] = Headline(c);
        known_[c.table] = c.known;
        tables << row;
    }
    // ShowTick runs only after the rows are in the tree, since setExpanded on an item that is not
    // yet in a tree does nothing.
    ChangesList->addTopLevelItems(tables);
    for (const cli::TTableChanges& c : changes) ShowTick(c.table);
    filling_ = false;
    UpdateButtons();
}

std::array<bool, kTableCount> TWritePreviewForm::Ticked() const {
    std::array<bool, kTableCount> ticked{};
    // A table counts as ticked only when it is listed and its row is checked.
    for (int t = 0; t < kTableCount; ++t) ticked[t] = rows_[t] && rows_[t]->checkState(0) == Qt::Checked;
    return ticked;
}

std::array<bool, kTableCount> TWritePreviewForm::Unknown() const {
    std::array<bool, kTableCount> unknown = Ticked();
    // compared_ is never reset in ShowChanges, so a table read once for comparison stays off this
    // list even if it is still unknown.
    for (int t = 0; t < kTableCount; ++t) unknown[t] = unknown[t] && !known_[t] && !compared_[t];
    return unknown;
}

QTreeWidgetItem* TWritePreviewForm::TableRow(int table) const {
    // An index out of range gives null instead of reading past the array.
    return table >= 0 && table < kTableCount ? rows_[table] : nullptr;
}

void TWritePreviewForm::RowChanged(QTreeWidgetItem* row) {
    // Change lines have a parent and carry no tick, so only table rows go on.
    if (filling_ || row->parent()) return;
    const int table = row->data(0, Qt::UserRole).toInt();
    const bool ticked = row->checkState(0) == Qt::Checked;
    // For example, with unticked_ false and the row checked, nothing changed; a mismatch means the
    // person clicked the box.
    if (unticked_[table] != ticked) return;  // another of the row's roles changed
    unticked_[table] = !ticked;
    // ShowTick's setText fires itemChanged again; filling_ turns that call into a no-op.
    filling_ = true;
    ShowTick(table);
    filling_ = false;
    if (TableTicked) TableTicked(table, ticked);
    UpdateButtons();
}

void TWritePreviewForm::ShowTick(int table) {
    QTreeWidgetItem* row = rows_[table];
    const bool ticked = !unticked_[table];
    // An unticked table loses its change count and shows that it will not be written.
    row->setText(0, ticked ? headlines_[table] : U(TableCaption(table)) + U(" — не будет записана"));
    // Folded rather than each change greyed: thousands of rows changed one by one take seconds.
    row->setExpanded(ticked);
}

void TWritePreviewForm::ReadClick() {
    const std::array<bool, kTableCount> tables = Unknown();
    // Nothing is recorded when there is no callback or the read failed, so the Read button stays.
    if (!ReadForComparison || !ReadForComparison(tables)) return;
    // The OR keeps tables read by earlier clicks marked as compared.
    for (int t = 0; t < kTableCount; ++t) compared_[t] = compared_[t] || tables[t];
    UpdateButtons();
}

void TWritePreviewForm::UpdateButtons() {
    const auto ticked = Ticked(), unknown = Unknown();
    // Write is enabled only while at least one table is ticked.
    WriteButton->setEnabled(std::find(ticked.begin(), ticked.end(), true) != ticked.end());
    // Read is shown only while some ticked table is unknown and has not been read for comparison.
    ReadButton->setVisible(std::find(unknown.begin(), unknown.end(), true) != unknown.end());
}

}  // namespace stanset
