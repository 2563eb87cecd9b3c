/*
 * Shared Qt helpers for marking grid cells, listing changes and laying out paging windows.
 * ShowChanged and ShowEdited set a cell's font from a flag, and ShowChanged also sets its colour.
 * TStartedCells keeps each row's texts as started and re-marks a cell on every itemChanged of its
 * grid, making it bold when its text differs. ChangeList builds the read-only tree the CSV import
 * preview fills, and LayOutRecordPages arranges a paging window's widgets.
 */
#include "ui/form_helpers.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace stanset {

// Ignores null cells. The font starts from the grid's own, so an unchanged cell loses a leftover
// bold, and a default QBrush returns the text to the default colour.
void ShowChanged(QTableWidgetItem* cell, bool changed) {
    if (!cell) return;
    QFont f = cell->tableWidget() ? cell->tableWidget()->font() : cell->font();
    f.setBold(changed);
    cell->setFont(f);
    cell->setForeground(changed ? QBrush(Qt::red) : QBrush());
}

// Clearing FontRole instead of setting a plain font lets the cell follow the grid's font again.
void ShowEdited(QTableWidgetItem* cell, bool edited) {
    if (!cell) return;
    if (!edited) {
        cell->setData(Qt::FontRole, QVariant());  // the grid's own font
        return;
    }
    QFont f = cell->tableWidget() ? cell->tableWidget()->font() : cell->font();
    f.setBold(true);
    cell->setFont(f);
}

// Parented to the grid, so it is deleted with the grid. Each itemChanged re-marks just the cell
// that changed.
TStartedCells::TStartedCells(QTableWidget* grid) : QObject(grid), grid_(grid) {
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* cell) { Mark(cell); });
}

// Ignores negative rows. rows_ grows to include row, and any rows skipped over stay empty, which
// means unknown. The row's cells are re-marked at once against the new texts.
void TStartedCells::SetRow(int row, QStringList texts) {
    if (row < 0) return;
    if (static_cast<std::size_t>(row) >= rows_.size()) rows_.resize(static_cast<std::size_t>(row) + 1);
    rows_[static_cast<std::size_t>(row)] = std::move(texts);
    for (int c = 0; c < grid_->columnCount(); ++c) Mark(grid_->item(row, c));
}

// A negative count leaves no rows at all.
void TStartedCells::Reset(int count) {
    rows_.assign(static_cast<std::size_t>(std::max(0, count)), QStringList());
}

void TStartedCells::MarkAll() {
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c) Mark(grid_->item(r, c));
}

// A cell is bold only when its row was set, its column has a started text and the text differs.
// With started {"1","A"}, a cell in column 1 showing "B" is bold, while a cell in column 2 is not.
void TStartedCells::Mark(QTableWidgetItem* cell) {
    if (!cell || cell->row() < 0) return;
    const auto row = static_cast<std::size_t>(cell->row());
    const QStringList* started = row < rows_.size() ? &rows_[row] : nullptr;
    const bool edited = started && cell->column() < started->size() && cell->text() != started->at(cell->column());
    // The font is no value: the windows' own watches of the cells must not see it.
    const QSignalBlocker quiet(grid_);
    // Without the blocker, the font change would emit itemChanged and call Mark again for the same
    // cell.
    ShowEdited(cell, edited);
}

// Text only: no header, one column and nothing selectable. The column is sized to its longest line
// instead of being stretched to the width.
QTreeWidget* ChangeList(QWidget* parent, const QString& accessible) {
    auto* list = Named(new QTreeWidget(parent), "ChangesList", accessible);
    list->setHeaderHidden(true);
    list->setColumnCount(1);
    // Thousands of rows when every line changed: their heights are not measured one by one.
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(false);
    return list;
}

// Only arranges and styles the widgets it is given. SetFixedSize keeps the window at its contents'
// size, so the person cannot resize it.
void LayOutRecordPages(QDialog* window, QLabel* caption, QLabel* number, QLabel* nameLabel, QLineEdit* name,
                       QGroupBox* first, QGroupBox* second, QPushButton* previous, QPushButton* next) {
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    number->setFont(bold);
    nameLabel->setBuddy(name);

    auto* heading = new QHBoxLayout;
    heading->addWidget(caption);
    heading->addWidget(number);
    heading->addStretch(1);
    auto* naming = new QHBoxLayout;
    naming->addWidget(nameLabel);
    naming->addWidget(name, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(previous);
    buttons->addStretch(1);
    buttons->addWidget(next);
    auto* layout = new QVBoxLayout(window);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(heading);
    layout->addLayout(naming);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addLayout(buttons);
}

}  // namespace stanset
