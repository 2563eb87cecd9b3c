/*
 * Provides the phone-book grid and its key filter. TBookGrid creates an item for every cell, makes
 * the columns before the number column read-only, and hands each cell editor to TBookDelegate. The
 * delegate names the editor, marks number-column editors, and installs the shared
 * TBookNumberValidator on every line editor. The validator reports each key press through
 * KeyPressed, and the grid forwards that signal together with the keys it receives itself. Only
 * marked editors have keys filtered, through BookKeyAccepted. FillTexts writes the texts into the
 * cells and hands the started texts to TStartedCells.
 */
#include "ui/book_grid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "phonebooks/book_numbers.h"
#include "ui/form_helpers.h"

namespace stanset {

namespace {

// Hands the number column's editors the key filter.
class TBookDelegate : public QStyledItemDelegate {
public:
    TBookDelegate(int numberColumn, TBookNumberValidator* validator, QObject* parent)
        : QStyledItemDelegate(parent), numberColumn_(numberColumn), validator_(validator) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The editor is named for a screen reader by its column: the number column gets the
            // phone-number name and every other column gets the comment name.
            line->setAccessibleName(index.column() == numberColumn_ ? QString::fromUtf8("Номер телефона")
                                                                    : QString::fromUtf8("Комментарий"));
            // The property is what tells the validator which editors to filter. Comment editors
            // get the filter too, but only for the KeyPressed signal.
            if (index.column() == numberColumn_) line->setProperty("bookNumber", true);
            line->installEventFilter(validator_);
        }
        return editor;
    }

    // Escape in a cell is the window's cancel: the cell keeps what was typed, and the window
    // has the key as if the grid had it.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        // The delegate's parent is the grid, since the grid creates it with itself as the parent.
        auto* view = qobject_cast<QWidget*>(parent());
        if (editor && view && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // The text is committed before the editor closes, so Escape keeps what was typed
            // instead of reverting it.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &again);
            // Returning true swallows the original Escape. Only the copy sent to the grid is
            // passed on.
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    int numberColumn_;
    TBookNumberValidator* validator_;
};

}  // namespace

bool TBookNumberValidator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    // The signal is emitted before any filtering, so keys that are refused still count as presses.
    emit KeyPressed();
    auto* line = qobject_cast<QLineEdit*>(watched);
    if (!line || !line->property("bookNumber").toBool()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return false;
    const QString text = key->text();
    // Keys without printable text, such as arrows and Tab, pass unfiltered.
    if (text.isEmpty() || !text.at(0).isPrint()) return false;  // movement and shortcuts
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;  // paste, copy
    // What stays of the cell once the selection the key replaces is gone.
    const auto kept = static_cast<std::size_t>(line->text().size() - line->selectedText().size());
    // Non-ASCII or multi-character input becomes '\0', which leaves the decision to
    // BookKeyAccepted.
    const char c = text.size() == 1 && text.at(0).unicode() < 0x80 ? static_cast<char>(text.at(0).unicode()) : '\0';
    return !BookKeyAccepted(c, kept, maxLength_);
}

TBookGrid::TBookGrid(int rows, int columns, int numberColumn, std::size_t maxLength, QWidget* parent)
    : QTableWidget(rows, columns, parent),
      numberColumn_(numberColumn),
      validator_(new TBookNumberValidator(maxLength, this)),
      started_(new TStartedCells(this)) {
    setItemDelegate(new TBookDelegate(numberColumn, validator_, this));
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are six pixels taller than the font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem;
            // Columns before the number column are made read-only. Every cell gets an item, so
            // item() returns non-null for any cell in range.
            if (c < numberColumn) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            setItem(r, c, item);
        }
    connect(validator_, &TBookNumberValidator::KeyPressed, this, &TBookGrid::KeyPressed);
}

void TBookGrid::keyPressEvent(QKeyEvent* event) {
    emit KeyPressed();
    // A key that starts an edit reaches the editor, and its filter, from here.
    QTableWidget::keyPressEvent(event);
}

std::string TBookGrid::Text(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    // A missing cell gives an empty string, and the text is converted with toStdString.
    return cell ? cell->text().toStdString() : std::string();
}

void TBookGrid::FillTexts(int row, const QStringList& texts, const std::optional<QStringList>& started) {
    // Extra texts beyond the column count are ignored, and columns without a text keep their old
    // text.
    for (int c = 0; c < columnCount() && c < texts.size(); ++c)
        if (QTableWidgetItem* cell = item(row, c)) cell->setText(texts[c]);
    // The started texts go to TStartedCells, or an empty list when none are known.
    started_->SetRow(row, started.value_or(QStringList()));
}

std::vector<std::string> TBookGrid::Column(int column) const {
    std::vector<std::string> out;
    for (int r = 0; r < rowCount(); ++r) out.push_back(Text(r, column));
    return out;
}

int TBookGrid::NumberWidth(int atLeast) const {
    const QString longest(static_cast<qsizetype>(validator_->MaxLength()), QChar('8'));
    // The width is measured on a run of '8' characters as long as the maximum length, plus 14
    // pixels of margin.
    return std::max(atLeast, fontMetrics().horizontalAdvance(longest) + 14);
}

void TBookGrid::CommitEditing() {
    // When a widget sits at the current index, its data is committed and it is then closed.
    // Otherwise nothing happens.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

}  // namespace stanset
