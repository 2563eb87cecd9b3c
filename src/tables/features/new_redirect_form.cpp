/*
 * Shows the model's redirect matrix as a grid of line cells numbered row by row, and edits a cell
 * through a hidden line edit laid over it. Each show rebuilds the grid from the model's layout and
 * the stored texts, and resets edited_, one optional text per cell, set only for cells closed with
 * a text. Enter keeps a checked target in its shown form or empties a refused one. A click on
 * another cell keeps the typed text only if the check takes it. Escape, OK and closing drop an
 * open box. OK passes edited_ to the store.
 */
#include "tables/features/new_redirect_form.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "tables/features/redirects_edit.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"
#include "ui/row_search.h"

namespace stanset {

namespace {

constexpr int kColumnWidth = 70;
constexpr int kRowHeight = 20;
constexpr int kHeaderWidth = 35;

}  // namespace

TNewRedirectForm::TNewRedirectForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TNewRedirectForm");
    setWindowTitle(U("Таблица переадресаций"));

    StringGrid1 = Named(new QTableWidget, "StringGrid1", U("Таблица переадресаций"));
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setFixedWidth(kHeaderWidth);
    // The filter lets Enter on the grid open the current cell instead of reaching the view.
    StringGrid1->installEventFilter(this);

    // A child of the viewport, so a cell's visualItemRect serves as its geometry as it stands.
    AdvEdit = Named(new TAdvancedEdit(StringGrid1->viewport()), "AdvEdit", U("Номер переадресации"));
    AdvEdit->hide();
    AdvEdit->installEventFilter(this);

    HelpButton = Named(new QPushButton(U(kHelpCaption)), "HelpButton");
    CancelButton = Named(new QPushButton(U(kCancelCaption)), "CancelButton");
    OKButton = Named(new QPushButton(U("OK")), "OKButton");
    // No button becomes the default, so Enter stays with the grid and the edit box, where the
    // event filter handles it.
    for (QPushButton* b : {HelpButton, CancelButton, OKButton}) b->setAutoDefault(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(HelpButton);
    bar->addStretch(1);
    bar->addWidget(CancelButton);
    bar->addWidget(OKButton);
    // A row is found by the numbers of its lines as well as by their targets.
    Search = new TSearchField(this);
    Search->Filter(StringGrid1, {}, [this](int row) {
        QStringList texts;
        // The row header's number is the row's first line and a cell's line is that plus its
        // column, so with a header of 20 the cell in column 3 is also found by "23".
        const int first = RedirectGridOf(engine_ ? engine_->Identity.Model : std::string()).RowHeader(row);
        for (int c = 0; c < columns_; ++c) {
            texts << QString::number(first + c);
            if (const QTableWidgetItem* cell = StringGrid1->item(row, c)) texts << cell->text();
        }
        return texts;
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Search);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(bar);

    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TNewRedirectForm::OpenCell);
    // A click elsewhere takes what was typed as it stands.
    connect(StringGrid1, &QTableWidget::cellPressed, this, [this](int row, int column) {
        // Only a press on a cell other than the one being edited closes the box; the typed text is
        // checked and kept, or dropped if refused.
        if (AdvEdit->isVisible() && IndexOf(row, column) != editIndex_) CloseEdit(true);
    });
    connect(HelpButton, &QPushButton::clicked, this, &TNewRedirectForm::HelpButtonClick);
    // The button is a deliberate cancel; Escape and the close button ask first.
    connect(CancelButton, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(OKButton, &QPushButton::clicked, this, &TNewRedirectForm::OKButtonClick);
}

int TNewRedirectForm::IndexOf(int row, int column) const {
    // Row-major: with 10 columns, row 2 column 3 gives 23. A row past the grid, or -1 from a
    // missing current cell, gives -1.
    if (row < 0 || column < 0 || column >= columns_ || row >= StringGrid1->rowCount()) return -1;
    return row * columns_ + column;
}

// Every show starts over: the layout may differ with the model, an open box is dropped, and
// edited_ gets one empty slot per cell, so nothing from an earlier showing is stored on OK.
void TNewRedirectForm::showEvent(QShowEvent* event) {
    const TRedirectGrid grid = RedirectGridOf(engine_ ? engine_->Identity.Model : std::string());
    columns_ = grid.Columns;
    editIndex_ = -1;
    AdvEdit->hide();
    edited_.assign(static_cast<std::size_t>(grid.Cells()), std::nullopt);
    StringGrid1->clear();
    StringGrid1->setRowCount(grid.Rows);
    StringGrid1->setColumnCount(grid.Columns);
    QStringList rows, columns;
    for (int r = 0; r < grid.Rows; ++r) rows << QString::number(grid.RowHeader(r));
    for (int c = 0; c < grid.Columns; ++c) columns << QString::number(c);
    StringGrid1->setVerticalHeaderLabels(rows);
    StringGrid1->setHorizontalHeaderLabels(columns);
    for (int i = 0; i < grid.Cells(); ++i) {
        // The item is made first, since SetCell only writes into an item that exists.
        StringGrid1->setItem(i / grid.Columns, i % grid.Columns, new QTableWidgetItem);
        SetCell(i, RedirectCellText(*data_, i));
    }
    // Sized to the grid, the bar below it.
    const int frame = 2 * StringGrid1->frameWidth();
    // With 10 columns the width is 35 + 700 plus twice the frame.
    StringGrid1->setFixedSize(kHeaderWidth + grid.Columns * kColumnWidth + frame,
                              StringGrid1->horizontalHeader()->sizeHint().height() + grid.Rows * kRowHeight + frame);
    adjustSize();
    // The search is applied again to the rows just rebuilt.
    Search->Apply();
    if (grid.Cells() > 0) StringGrid1->setCurrentCell(0, 0);
    // typed_ gets the grid only once it holds the stored texts; reject() later asks it whether
    // anything was typed.
    typed_.Filled(StringGrid1);
    QDialog::showEvent(event);
    StringGrid1->setFocus();
}

void TNewRedirectForm::SetCell(int index, const std::string& text) {
    // A cell without an item is left as it is.
    if (QTableWidgetItem* item = StringGrid1->item(index / columns_, index % columns_)) item->setText(U(text));
}

void TNewRedirectForm::Tell(const std::string& message, const std::string& caption) {
    // The message boxes are built on each call and used only when no interaction was set.
    TQtInteraction boxes(this);
    (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(message, caption);
}

void TNewRedirectForm::OpenCell(int row, int column) {
    const int index = IndexOf(row, column);
    if (index < 0) return;
    // A box still open on another cell is closed first, keeping its text if the check takes it.
    if (AdvEdit->isVisible()) CloseEdit(true);
    if (TCheck refused = RedirectCellOpens(*data_, index)) return Tell(refused->Message, refused->Caption);
    editIndex_ = index;
    // The box starts empty rather than with the cell's text.
    AdvEdit->clear();
    AdvEdit->setGeometry(StringGrid1->visualItemRect(StringGrid1->item(row, column)));
    AdvEdit->show();
    AdvEdit->setFocus();
}

void TNewRedirectForm::CloseEdit(bool keepTyped) {
    const int index = editIndex_;
    const std::string text = AdvEdit->text().toStdString();
    // The state is reset and the box hidden before the check, so a message shown below finds no
    // box open.
    editIndex_ = -1;
    AdvEdit->clear();
    AdvEdit->hide();
    StringGrid1->setFocus();
    if (index < 0 || !keepTyped) return;
    const TRedirectText checked = CheckRedirectText(*data_, text);
    if (checked.Refused) {
        if (!checked.Refused->Message.empty()) Tell(checked.Refused->Message, checked.Refused->Caption);
        return;  // a click away discards it
    }
    // Kept as typed, not in the shown form that Enter puts in the cell.
    edited_[static_cast<std::size_t>(index)] = text;
    SetCell(index, text);
}

void TNewRedirectForm::AdvEditEnter() {
    const int index = editIndex_;
    const std::string text = AdvEdit->text().toStdString();
    editIndex_ = -1;
    AdvEdit->clear();
    AdvEdit->hide();
    StringGrid1->setFocus();
    if (index < 0) return;
    const TRedirectText checked = CheckRedirectText(*data_, text);
    if (checked.Refused && !checked.Refused->Message.empty()) Tell(checked.Refused->Message, checked.Refused->Caption);
    // Enter empties the cell of a text it does not take.
    const std::string shown = checked.Refused ? std::string() : RedirectShownText(*data_, checked.Number);
    // Recorded as an edit even when empty, unlike a refused text on a click away, which records
    // nothing.
    edited_[static_cast<std::size_t>(index)] = shown;
    SetCell(index, shown);
}

void TNewRedirectForm::AdvEditEscape() { CloseEdit(false); }

void TNewRedirectForm::OKButtonClick() {
    // An open box is dropped unchecked, so only texts already closed by Enter or a click reach the
    // store.
    if (AdvEdit->isVisible()) CloseEdit(false);
    // Without an engine nothing is stored, yet the window still closes as accepted.
    if (engine_) StoreRedirectCells(*engine_, *data_, edited_);
    accept();
}

void TNewRedirectForm::HelpButtonClick() {
    // The start folder is made current again before help opens, when one was set.
    if (!startFolder_.isEmpty()) QDir::setCurrent(startFolder_);
    if (OpenHelp) OpenHelp();
}

bool TNewRedirectForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == AdvEdit && enter) {
            AdvEditEnter();
            return true;
        }
        if (watched == AdvEdit && key == Qt::Key_Escape) {
            AdvEditEscape();
            return true;
        }
        if (watched == StringGrid1 && enter) {
            // With no current cell the index is -1 and OpenCell does nothing.
            OpenCell(StringGrid1->currentRow(), StringGrid1->currentColumn());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TNewRedirectForm::reject() {
    // An open box counts as typing only when it holds text.
    const bool typing = AdvEdit->isVisible() && !AdvEdit->text().isEmpty();
    // The window closes only when KeepsTyped returns false.
    if (!KeepsTyped(this, ui_, typing || typed_.Typed())) QDialog::reject();
}

void TNewRedirectForm::done(int result) {
    // Every accept or reject passes here, so an open box is dropped before the window closes.
    if (AdvEdit->isVisible()) CloseEdit(false);
    QDialog::done(result);
}

}  // namespace stanset
