/*
 * Lists every subscriber line and system phone of the model with its number, group, program number
 * and name, and stores edited program numbers and names back through the core's rules. Number and
 * group cells are read-only; each key in a program-number editor is judged by ProgramNumberKey,
 * name edits are seen through itemChanged, and either enables the hidden store button. FormShow
 * fills the grid with signals blocked and matches each row to the as-started data by number for
 * started_. Closing commits an open editor and stores; a refused store keeps the window open once,
 * until another edit re-arms it.
 */
#include "tables/features/prg_num_form.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "link/codecs.h"
#include "tables/features/program_numbers_edit.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"
#include "ui/row_search.h"

namespace stanset {

namespace {

constexpr int kColumnWidth = 82;
constexpr int kRowHeight = 24;

}  // namespace

// The program-number cells get an editor whose keys go through the core's key rule.
class TPrgNumDelegate : public QStyledItemDelegate {
public:
    explicit TPrgNumDelegate(TPrgNumForm* form) : QStyledItemDelegate(form), form_(form) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Recorded for every column so done() can commit an editor of either editable column; the
        // QPointer clears itself when the editor is destroyed.
        form_->editor_ = editor;
        // Only the program-number column's line edit gets the key rule.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() == TPrgNumForm::kProgramColumn)
            form_->EditorCreated(line, index.row());
        return editor;
    }

private:
    TPrgNumForm* form_;
};

TPrgNumForm::TPrgNumForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)), boxes_(std::make_unique<TQtInteraction>(this)) {
    setObjectName("TPrgNumForm");
    setWindowTitle(U("Установка программных номеров"));
    move(20, 20);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    StringGrid1 = new QTableWidget(0, kColumns, Panel1);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setAccessibleName(U("Программные номера"));
    StringGrid1->setHorizontalHeaderLabels({U("Апп.номер"), U("Группа"), U("Прогр. номер"), U("Имя АЛ")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The layout's width, or more where the header's caption would be cut.
    const QFontMetrics header = StringGrid1->horizontalHeader()->fontMetrics();
    // Header margins on both sides plus 6 pixels: a caption 90 pixels wide with a margin of 4
    // needs 104, more than the 82 default.
    const int margins = 2 * StringGrid1->style()->pixelMetric(QStyle::PM_HeaderMargin) + 6;
    for (int c = 0; c < kNameColumn; ++c)
        StringGrid1->setColumnWidth(
            c, std::max(kColumnWidth, header.horizontalAdvance(StringGrid1->horizontalHeaderItem(c)->text()) + margins));
    // Any key opens the editor on an editable cell; number and group cells never open one, as
    // FormShow gives them no editable flag.
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* delegate = new TPrgNumDelegate(this);
    StringGrid1->setItemDelegate(delegate);
    // Forgets the open editor whenever the delegate closes it, including the close done() emits.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { editor_ = nullptr; });

    Button1 = new QPushButton(U("Внести данные"), Panel1);
    Button1->setObjectName("Button1");
    Button1->setAccessibleName(U("Внести данные"));
    // Hidden, yet its enabled state tells done() whether anything is left to store.
    Button1->setEnabled(false);
    Button1->hide();
    // The click handler's result is dropped; only done() acts on a refusal.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Name edits enable storing here, program-number keys do it in eventFilter; FormShow's
        // fill goes unseen as it blocks signals.
        if (item->column() == kNameColumn) Edited();
    });
    started_ = new TStartedCells(StringGrid1);
    Search = new TSearchField(Panel1);
    Search->Filter(StringGrid1, {kNumberColumn, kProgramColumn, kNameColumn});
    // The name column is not counted: 260 leaves it room and 35 matches the strip resizeEvent
    // keeps to the grid's right.
    resize(FixedColumnsWidth() + 260 + 35, 520);
}

void TPrgNumForm::Edited() {
    Button1->setEnabled(true);
    // Any accepted edit re-arms storing on the next close after a refusal.
    refused_ = false;
}

int TPrgNumForm::FixedColumnsWidth() const {
    int width = 0;
    for (int c = 0; c < kNameColumn; ++c) width += StringGrid1->columnWidth(c);
    return width;
}

// The form's own boxes are used when no interaction was set.
TUserInteraction& TPrgNumForm::Ui() { return ui_ ? *ui_ : *boxes_; }

void TPrgNumForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TPrgNumForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Panel1->setGeometry(rect());
    const int above = Search->sizeHint().height() + 8;
    // The search field sits above the grid, at most 320 pixels wide.
    Search->setGeometry(4, 4, std::min(320, std::max(0, width() - 43)), above - 8);
    StringGrid1->setGeometry(0, above, std::max(0, width() - 35), std::max(0, height() - above));
    // The name column takes what the grid has left after the fixed columns and 30 pixels, never
    // under 82: a 565-pixel grid with 246 pixels of fixed columns leaves 289.
    StringGrid1->setColumnWidth(kNameColumn, std::max(kColumnWidth, StringGrid1->width() - FixedColumnsWidth() - 30));
    Button1->move(width() - 35 - Button1->width(), 8);
}

namespace {

// Every line and system phone of a model as the grid shows it.
std::vector<TProgramNumberRow> ShownRows(const TDataStream& d, const std::string& model) {
    std::vector<TProgramNumberRow> rows;
    for (const TPortPtr& p : d.Ports) {
        // Only line and system-phone ports are shown; empty entries and other kinds are skipped.
        if (!p || (p->Kind != kPortLine && p->Kind != kPortSTA)) continue;
        TProgramNumberRow row;
        row.Number = std::to_string(p->Number);
        row.ProgramNumber = p->Line.ProgramNumber;
        int line = -1;
        try {
            // The index is 1-based, hence the minus one; a number that does not convert leaves -1,
            // and the row then gets no group and no name.
            line = NumberToLineIndex(row.Number, model) - 1;
        } catch (const EConvertError&) {
        }
        // The group is the line's own, not the port list's copy, which no decoder fills.
        if (line >= 0 && line < static_cast<int>(d.Lines.size())) {
            const int group = d.Lines[static_cast<std::size_t>(line)].GroupIndex;
            // A group index of 2 shows as 12; a negative index leaves the cell empty.
            if (group >= 0) row.Group = std::to_string(group + 10);
        }
        if (line >= 0 && d.NamesList) row.Name = d.NamesList->NameOf(TNameFile(TNameKind::Ports), line);
        rows.push_back(std::move(row));
    }
    return rows;
}

QStringList RowTexts(const TProgramNumberRow& row) {
    return {U(row.Number), U(row.Group), U(row.ProgramNumber), U(row.Name)};
}

}  // namespace

void TPrgNumForm::FormShow() {
    rows_.clear();
    std::vector<TProgramNumberRow> started;
    if (engine_) {
        // Without an engine the grid is emptied.
        rows_ = ShownRows(*data_, engine_->Identity.Model);
        if (data_->AsStarted) started = ShownRows(*data_->AsStarted, engine_->Identity.Model);
    }
    // Signals stay blocked while filling, so itemChanged does not mark the form edited.
    const QSignalBlocker quiet(StringGrid1);
    StringGrid1->setRowCount(static_cast<int>(rows_.size()));
    const QBrush fixed = palette().button();
    // Reset to the new row count before any row is marked.
    started_->Reset(StringGrid1->rowCount());
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const TProgramNumberRow& row = rows_[static_cast<std::size_t>(r)];
        const QStringList texts = RowTexts(row);
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // The columns before the program number are read-only and drawn in the button colour.
            if (c < kProgramColumn) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(fixed);
            }
            StringGrid1->setItem(r, c, item);
        }
        // The same line as started, wherever the port list put it then.
        const auto same = std::find_if(started.begin(), started.end(),
                                       [&](const TProgramNumberRow& s) { return s.Number == row.Number; });
        if (same != started.end()) started_->SetRow(r, RowTexts(*same));
    }
    Search->Apply();
    // A fresh fill has nothing to store and no refusal pending.
    Button1->setEnabled(false);
    refused_ = false;
}

std::vector<std::string> TPrgNumForm::OtherNumbers(int row) const {
    std::vector<std::string> out;
    // Rows hidden by the search count too, and an empty program number is passed like any other
    // text.
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        if (r != row && StringGrid1->item(r, kProgramColumn)) out.push_back(S(StringGrid1->item(r, kProgramColumn)->text()));
    return out;
}

void TPrgNumForm::EditorCreated(QLineEdit* editor, int row) {
    // Kept for OtherNumbers, so the key rule compares against the other rows only.
    editedRow_ = row;
    editor->installEventFilter(this);
    auto keepOne = [editor](const QString& text) {
        const QString kept = U(ProgramNumberCellText(S(text)));
        if (kept != text) editor->setText(kept);
    };
    connect(editor, &QLineEdit::textChanged, editor, keepOne);
    // An editor opened by a key starts with the cell's text only after this returns.
    QMetaObject::invokeMethod(editor, [editor, keepOne] { keepOne(editor->text()); }, Qt::QueuedConnection);
}

bool TPrgNumForm::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(watched);
    // Only key presses in a line edit are judged; the filter is installed on program-number
    // editors alone.
    if (!editor || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    char typed = 0;
    if (key->key() == Qt::Key_Backspace) typed = kBackspace;
    else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) typed = '\r';
    else if (key->text().size() == 1 && key->text()[0].unicode() >= 0x20) {
        const char16_t ch = key->text()[0].unicode();
        // A code of 0x7F or above reaches the rule as '?'.
        typed = ch < 0x7F ? static_cast<char>(ch) : '?';
    } else {
        return QDialog::eventFilter(watched, event);  // moving the caret, Delete and the like
    }
    QString rest = editor->text();
    int at = editor->cursorPosition();
    // The selection is removed and the caret set to its start, as the typed key would replace it:
    // "1234" with "23" selected becomes "14" with the caret at 1.
    if (editor->hasSelectedText()) {
        at = editor->selectionStart();
        rest.remove(at, static_cast<int>(editor->selectedText().size()));
    }
    const TProgramNumberKey result = ProgramNumberKey(S(rest), static_cast<std::size_t>(at), typed, OtherNumbers(editedRow_));
    switch (result.Action) {
        case TProgramNumberKey::Take:
            Edited();
            // The accepted key then reaches the editor as usual.
            return QDialog::eventFilter(watched, event);
        case TProgramNumberKey::Empty:
            // The refusal is shown, the editor emptied and the key swallowed.
            Ui().Message(result.Refusal->Message, result.Refusal->Caption);
            editor->clear();
            return true;
        case TProgramNumberKey::Drop:
            // Dropped keys are swallowed with no message.
            return true;
    }
    return true;
}

bool TPrgNumForm::Button1Click() {
    // Without an engine there is nothing to store, and done() closes as after a taken store.
    if (!engine_) return true;
    // Grid rows line up with rows_ because FormShow built both from one vector; only program
    // numbers and names are taken from the cells.
    std::vector<TProgramNumberRow> rows = rows_;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        rows[static_cast<std::size_t>(r)].ProgramNumber = S(StringGrid1->item(r, kProgramColumn)->text());
        rows[static_cast<std::size_t>(r)].Name = S(StringGrid1->item(r, kNameColumn)->text());
    }
    const bool stored = StoreProgramNumberRows(*engine_, *data_, rows, Ui());
    // The numbers emptied as too short show as such, stored or not.
    const QSignalBlocker quiet(StringGrid1);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        StringGrid1->item(r, kProgramColumn)->setText(U(rows[static_cast<std::size_t>(r)].ProgramNumber));
    started_->MarkAll();
    // Only a taken store becomes the new shown state; a refused one leaves Button1 enabled for the
    // next close.
    if (stored) {
        rows_ = rows;
        Button1->setEnabled(false);
    }
    return stored;
}

void TPrgNumForm::done(int result) {
    // What an open cell editor holds belongs to the grid first.
    if (editor_) {
        QAbstractItemDelegate* delegate = StringGrid1->itemDelegate();
        // commitData writes the editor's text into its item, then closeEditor shuts it and,
        // through the constructor's connection, clears editor_.
        emit delegate->commitData(editor_);
        emit delegate->closeEditor(editor_);
    }
    // A refused store keeps the window open with what was typed; closing once more without
    // another edit leaves it, and the model keeps what it held.
    if (Button1->isEnabled() && !refused_ && !Button1Click()) {
        // An edit after this calls Edited, which clears refused_, so the next close stores again.
        refused_ = true;
        return;
    }
    refused_ = false;
    QDialog::done(result);
}

}  // namespace stanset
