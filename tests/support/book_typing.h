// Typing into a phone book's grid as a person does.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>

#include "ui/book_grid.h"

namespace stanset::testing {

// Opens a cell's editor and types into it key by key, over what the cell held; the editor
// stays open.
inline QLineEdit* TypeInto(TBookGrid* grid, int row, int column, const QString& keys) {
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, column)));
    if (!editor) return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, keys);
    return editor;
}

}  // namespace stanset::testing
