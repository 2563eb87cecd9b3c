/*
 * Takes a snapshot of what a person can change under a root widget, as a flat list of strings, so
 * a later snapshot can be compared with it. ControlState walks the root and every widget below it.
 * It skips the inner parts of compound controls and any control marked with kNotTypedProperty, and
 * adds one or more strings for each control it reads. TTypedWatch keeps the snapshot and the root
 * that Filled recorded; Typed takes a fresh snapshot and compares, and Forget drops both.
 * KeepsTyped turns a typed state into the question that decides whether the window stays open.
 */
#include "ui/typed_watch.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "ui/qt_interaction.h"

namespace stanset {

namespace {

// The parts of a compound control (a combo's list, a spin box's edit, a grid's cell editor)
// are read through the control itself.
bool InsideControl(const QWidget* w, const QWidget* root) {
    // Walks up from w's parent and stops once it has checked root, so views, combos and spin boxes
    // above the watched root are never counted. The check comes before the break, so a root that
    // is itself a grid, combo or spin box makes all its children count as inner parts.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p))
            return true;
        if (p == root) break;
    }
    return false;
}

// Each cell adds two strings in row-major order: its text and its check state as a number. A line
// edit placed over the cell with indexWidget wins over the item's stored text, so an edit not yet
// committed already counts as typed. A cell with no item gives an empty text and "0".
void AddGrid(QStringList& out, const QTableWidget* grid) {
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* cell = grid->item(r, c);
            const auto* editor = qobject_cast<const QLineEdit*>(grid->indexWidget(grid->model()->index(r, c)));
            out << (editor ? editor->text() : cell ? cell->text() : QString())
                << QString::number(cell ? cell->checkState() : 0);
        }
}

}  // namespace

QStringList ControlState(const QWidget* root) {
    QStringList out;
    // A null root gives an empty list, so two snapshots of nothing compare equal.
    if (!root) return out;
    QList<const QWidget*> controls{root};
    controls += root->findChildren<const QWidget*>();
    for (const QWidget* w : controls) {
        // The root is read even when it sits inside some other compound control; only the widgets
        // below it are skipped as inner parts.
        if (w != root && InsideControl(w, root)) continue;
        if (w->property(kNotTypedProperty).toBool()) continue;
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) out << edit->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            // Plain push buttons add nothing, so pressing one never counts as typing.
            if (button->isCheckable()) out << QString::number(button->isChecked());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            // Both the index and the text are kept, so typing into an editable combo counts even
            // when the index stays the same.
            out << QString::number(combo->currentIndex()) << combo->currentText();
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
            out << spin->text();
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(w)) {
            out << text->toPlainText();
        } else if (const auto* grid = qobject_cast<const QTableWidget*>(w)) {
            AddGrid(out, grid);
        } else if (const auto* list = qobject_cast<const QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                out << list->item(i)->text() << QString::number(list->item(i)->checkState());
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            // Only labels that take the focus add their text; decorative labels that change with
            // the model would otherwise look typed.
            if (label->focusPolicy() != Qt::NoFocus) out << label->text();
        }
    }
    return out;
}

void TTypedWatch::Filled(const QWidget* root) {
    root_ = root;
    filled_ = ControlState(root);
}

void TTypedWatch::Forget() {
    root_ = nullptr;
    filled_.clear();
}

// This is false before Filled, after Forget, and once the watched root is destroyed, because the
// QPointer then reads as null.
bool TTypedWatch::Typed() const { return root_ && ControlState(root_) != filled_; }

bool KeepsTyped(QWidget* window, TUserInteraction* ui, bool typed) {
    if (!typed) return false;
    TQtInteraction boxes(window);
    // The message-box interaction is built even when ui is given, but it is used only when ui is
    // null. The window stays open when the person declines to close without saving, that is, when
    // Ask returns false.
    return !(ui ? *ui : static_cast<TUserInteraction&>(boxes)).Ask(kDropTypedQuestion, "Предупреждение");
}

}  // namespace stanset
