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

namespace stanset {

void ShowChanged(QTableWidgetItem* cell, bool changed) {
    if (!cell) return;
    QFont f = cell->tableWidget() ? cell->tableWidget()->font() : cell->font();
    f.setBold(changed);
    cell->setFont(f);
    cell->setForeground(changed ? QBrush(Qt::red) : QBrush());
}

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
