/*
 * Provides a Qt dialog for the direction tables: a list of tables, a grid of one table's places,
 * and that table's name. Choosing a list row stores any pending name and shows the chosen table.
 * Double-clicking a cell lays a combo box of direction choices over it; choosing an item sends the
 * change through ChangeDirectionPlace and redraws the grid from the data. current_ is the shown
 * table (-1 before showing), shown_ its copy, and comboRow_/comboColumn_ the cell under edit.
 */
#include "tables/features/naveden_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "tables/features/directions_edit.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

constexpr int kColumnWidth = 82;

}  // namespace

// engine_ may be null; showEvent and the combo handler check it.
TNavedenForm::TNavedenForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TNavedenForm");
    setWindowTitle(U("Программирование таблиц наведения"));
    move(40, 30);

    Panel1Caption = Named(new QLabel(U("Список таблиц")), "Panel1");
    TablesListBox = Named(new QListWidget, "TablesListBox", U("Список таблиц"));
    Panel1Caption->setBuddy(TablesListBox);
    TablesListBox->setMinimumWidth(160);

    Label1 = Named(new QLabel(U("Таблица наведения")), "Label1");
    Label2 = Named(new QLabel, "Label2");
    StringGrid1 = Named(new QTableWidget(DirectionTables::kRows, DirectionTables::kPlaces), "StringGrid1",
                        U("Таблица наведения"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    // Cells are never edited in place; every change goes through the combo box.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * StringGrid1->frameWidth();
    // The fixed size fits exactly kPlaces columns and kRows rows plus the frame, so turning the
    // scroll bars off hides no cell.
    StringGrid1->setFixedSize(DirectionTables::kPlaces * kColumnWidth + frame,
                              DirectionTables::kRows * StringGrid1->verticalHeader()->defaultSectionSize() + frame);
    // Items are created up front so that ShowTable can set their text without null checks.
    for (int r = 0; r < DirectionTables::kRows; ++r)
        for (int c = 0; c < DirectionTables::kPlaces; ++c) StringGrid1->setItem(r, c, new QTableWidgetItem);

    // A child of the dialog rather than of a layout, so setGeometry can float it over the grid. It
    // stays hidden until a double-click.
    ComboBox1 = Named(new QComboBox(this), "ComboBox1", U("Абонент"));
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox1->hide();
    // Both widgets are filtered so that Escape drops the combo instead of closing the dialog.
    ComboBox1->installEventFilter(this);
    StringGrid1->installEventFilter(this);

    Label3 = Named(new QLabel(U("Имя таблицы наведения:")), "Label3");
    NavedenNameEdit = Named(new QLineEdit, "NavedenNameEdit", U("Имя таблицы наведения:"));
    Label3->setBuddy(NavedenNameEdit);

    auto* left = new QVBoxLayout;
    left->addWidget(Panel1Caption);
    left->addWidget(TablesListBox, 1);
    auto* heading = new QHBoxLayout;
    heading->addWidget(Label1);
    heading->addWidget(Label2);
    heading->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(heading);
    right->addWidget(StringGrid1);
    right->addWidget(Label3);
    right->addWidget(NavedenNameEdit);
    right->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);

    connect(TablesListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 from clearing, and the row already shown, are ignored.
        if (row >= 0 && row != current_) TablesListBoxClick(row);
    });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TNavedenForm::StringGrid1DblClick);
    connect(ComboBox1, &QComboBox::activated, this, &TNavedenForm::ComboBox1Change);
    connect(NavedenNameEdit, &QLineEdit::returnPressed, this, &TNavedenForm::NavedenNameEditEnter);
    // Also fires on focus loss, so leaving the edit stores the name.
    connect(NavedenNameEdit, &QLineEdit::editingFinished, this, &TNavedenForm::StoreName);
}

void TNavedenForm::showEvent(QShowEvent* event) {
    const int tables = engine_ ? DirectionTableCount(*engine_) : 0;
    ComboBox1->clear();
    // The blank first item carries 0, meaning no direction. The other items carry their direction
    // numbers, which findData looks up.
    ComboBox1->addItem(QString(), 0);
    for (int n : DirectionChoices(*data_)) ComboBox1->addItem(U(DirectionCellText(*data_, n)), n);
    // With current_ at -1, setCurrentRow(0) can reach TablesListBoxClick. If the row was already 0
    // no signal comes, so ShowTable(0) follows either way, and Label2 is then overwritten with
    // "1".
    current_ = -1;
    FillList();
    if (tables > 0) {
        TablesListBox->setCurrentRow(0);
        ShowTable(0);
        Label2->setText("1");  // without the list's leading zero until an item is chosen
    } else {
        // With no tables, the grid and name edit are disabled, and StoreName then does nothing.
        Label2->clear();
        NavedenNameEdit->clear();
        NavedenNameEdit->setEnabled(false);
        StringGrid1->setEnabled(false);
    }
    QDialog::showEvent(event);
}

void TNavedenForm::FillList() {
    const int tables = engine_ ? DirectionTableCount(*engine_) : 0;
    // Signals are blocked so that rebuilding the list triggers no table change; the old row is
    // restored when it still exists.
    const QSignalBlocker quiet(TablesListBox);
    const int row = TablesListBox->currentRow();
    TablesListBox->clear();
    for (int i = 0; i < tables; ++i) {
        // Without a names list, every item is built with an empty name.
        const std::string name = data_->NamesList ? data_->NamesList->NameOf(TNameFile(TNameKind::Naveden), i) : "";
        TablesListBox->addItem(U(DirectionListItem(i + 1, name)));
    }
    if (row >= 0 && row < tables) TablesListBox->setCurrentRow(row);
}

void TNavedenForm::ShowTable(int table) {
    // Hidden first, so that an open combo cannot apply its cell to the newly shown table.
    HideCombo();
    current_ = table;
    shown_ = data_->Directions.Tables[static_cast<std::size_t>(table)];
    for (int r = 0; r < DirectionTables::kRows; ++r)
        for (int c = 0; c < DirectionTables::kPlaces; ++c)
            StringGrid1->item(r, c)->setText(
                U(DirectionCellText(*data_, shown_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
    NavedenNameEdit->setText(
        data_->NamesList ? U(data_->NamesList->NameOf(TNameFile(TNameKind::Naveden), table)) : QString());
    // Cleared so that a freshly loaded name does not count as an edit.
    NavedenNameEdit->setModified(false);
}

void TNavedenForm::TablesListBoxClick(int item) {
    if (item < 0 || item >= TablesListBox->count()) return;
    // Stores the name before ShowTable changes current_, so the name goes to the table it was
    // typed for.
    StoreName();
    ShowTable(item);
    // The number as the list shows it, leading zero included.
    Label2->setText(U(DirectionListItem(item + 1, "")).trimmed());
}

void TNavedenForm::StringGrid1DblClick(int row, int column) {
    if (current_ < 0 || row < 0 || column < 0) return;
    comboRow_ = row;
    comboColumn_ = column;
    const QRect cell = StringGrid1->visualRect(StringGrid1->model()->index(row, column));
    // Over the cell, as wide as its longest item, inside the window.
    const QPoint at = StringGrid1->viewport()->mapTo(this, cell.topLeft());
    const QSize hint = ComboBox1->sizeHint();
    const int w = std::max(cell.width(), hint.width());
    // The x position is clamped to stay inside the dialog. With width 500, w 120 and a cell at x
    // 450, the combo goes to x 380.
    ComboBox1->setGeometry(std::max(0, std::min(at.x(), width() - w)), at.y(), w, std::max(cell.height(), hint.height()));
    const int number = shown_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    // Empty or negative cells select the blank item, and a number missing from the list also falls
    // back to item 0.
    const int item = ComboBox1->findData(number < 1 ? 0 : number);
    ComboBox1->setCurrentIndex(item < 0 ? 0 : item);
    ComboBox1->show();
    ComboBox1->raise();
    ComboBox1->setFocus();
}

void TNavedenForm::ComboBox1Change(int item) {
    // Without a table, a cell under edit or an engine, the combo is simply dropped.
    if (current_ < 0 || comboRow_ < 0 || item < 0 || !engine_) return HideCombo();
    const int number = ComboBox1->itemData(item).toInt();
    // Copied before HideCombo resets both to -1.
    const int row = comboRow_, column = comboColumn_;
    HideCombo();
    StoreName();
    // Refusals go through ui_ when it is set, and otherwise through message boxes on this dialog.
    if (TCheck refused = ChangeDirectionPlace(*engine_, *data_, current_, shown_, row, column, number)) {
        TQtInteraction boxes(this);
        (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(refused->Message, refused->Caption);
    }
    // Redrawn from the data whether the change was taken or refused.
    ShowTable(current_);
    StringGrid1->setFocus();
}

void TNavedenForm::HideCombo() {
    comboRow_ = comboColumn_ = -1;
    if (ComboBox1->isVisible()) ComboBox1->hide();
}

void TNavedenForm::StoreName() {
    // Does nothing before a table is shown, without a names list, or while the edit is disabled.
    if (current_ < 0 || !data_->NamesList || !NavedenNameEdit->isEnabled()) return;
    const std::string name = NavedenNameEdit->text().toStdString();
    const TNameFile file(TNameKind::Naveden);
    // An unchanged name stores nothing.
    if (name == data_->NamesList->NameOf(file, current_)) return;
    if (TCheck refused = CheckName(name)) {
        // Said once: the edit goes back to the name held.
        NavedenNameEdit->setText(U(data_->NamesList->NameOf(file, current_)));
        TQtInteraction boxes(this);
        (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(refused->Message, refused->Caption);
        return;
    }
    data_->NamesList->StoreName(file, current_, name);
}

void TNavedenForm::NavedenNameEditEnter() {
    StoreName();
    // Rebuilt so the list item shows the new name.
    FillList();
    NavedenNameEdit->selectAll();
    TablesListBox->setFocus();
}

bool TNavedenForm::eventFilter(QObject* watched, QEvent* event) {
    // Escape drops the drop-down; it does not close the window.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Focus returns to the grid only when the combo was open.
        if (ComboBox1->isVisible()) StringGrid1->setFocus();
        HideCombo();
        return true;
    }
    // Leaving the drop-down (not for its own pop-up list) drops it without a change.
    if (watched == ComboBox1 && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        HideCombo();
    return QDialog::eventFilter(watched, event);
}

void TNavedenForm::closeEvent(QCloseEvent* event) {
    // The close button stores the pending name; done covers accept and reject.
    StoreName();
    QDialog::closeEvent(event);
}

void TNavedenForm::done(int result) {
    StoreName();
    QDialog::done(result);
}

}  // namespace stanset
