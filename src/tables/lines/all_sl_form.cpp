/*
 * Edits every trunk of the exchange at once in a grid with one row per trunk port number: column 0
 * holds the number, then come eighteen flag columns, then the MG digit, trunk type, auto-dial, day
 * table, night table and blocked partner. Each show refills the grid from the data stream and
 * records every cell's text in shown_. Every close goes through done, which stores each row whose
 * cells differ from that record and then encodes the trunk lines. Cells are never typed into: a
 * double click, Enter or Space toggles a flag or lays a combo box or the auto-dial panel over the
 * cell. With several rows selected, a flag, digit, type or table choice is stored for all of them
 * at once, and a blocking partner goes to the model as soon as it is chosen.
 */
#include "tables/lines/all_sl_form.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <string>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "link/codecs.h"
#include "tables/lines/trunk_lines_edit.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"
#include "ui/row_search.h"

namespace stanset {

namespace {

// Columns 1-18: the flags in the order of their headers.
constexpr std::uint8_t TSL::*kFlagColumns[] = {
    nullptr,          &TSL::OutgoingCall, &TSL::AutoOFFSL, &TSL::FAX,   &TSL::TarINCall,
    &TSL::ToneDial,   &TSL::ReplacementSignal, &TSL::RetreatInCall, &TSL::DISA, &TSL::NotInterCityTar,
    &TSL::OFFDISAForRetreatSignal, &TSL::SignalToSLForDISA, &TSL::ActivePauseAfter8, &TSL::Dir01, &TSL::Dir02,
    &TSL::Dir03,      &TSL::Dir04,        &TSL::Dir05,     &TSL::Dir9};
// kFlagColumns is indexed by the grid column itself, with slot 0 left null for the number column,
// so only columns 1 to this value may index it.
constexpr int kLastFlagColumn = 18;

// Pixel widths that sum to 804; the constructor makes the window 120 wider than that, 924.
constexpr int kWidths[TAllSLForm::kColumns] = {60, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 25,
                                               30, 30, 30, 30, 30, 30, 25, 25, 80, 35, 35, 64};
// The twelve trigger flags by number, the six directions in quotes, then 01-06 for the number
// settings, keyed to the three legend boxes.
constexpr const char* kHeaders[TAllSLForm::kColumns] = {
    "",     "1",    "2",    "3",    "4",    "5",    "6",    "7",    "8",  "9",  "10", "11", "12",
    "'01'", "'02'", "'03'", "'04'", "'05'", "'9'", "01", "02", "03", "04", "05", "06"};

// One entry per line of the first legend box; the number before "=" matches the header of flag
// columns 1-12.
constexpr const char* kTriggerLegend[] = {
    "1=Запрет исходящей связи",
    "2=Разрешение автоотключения СЛ",
    "3=Режим \"Факс\"",
    "4=Разрешение тарификации входящих соединений",
    "5=Разрешение тонального набора",
    "6=Разрешение замещения сигнала",
    "7=Разрешение  отбоя входящего вызова",
    "8=Включение режима \"DISA\"",
    "9=Запрет тарификации немеждугородних исходящих соединений",
    "10=Запрет контроля сигнала \"ОТБОЙ\" при включенном режиме \"DISA\"",
    "11=Разрешение подачи сигнала в СЛ при вкл. DISA",
    "12=Запрет паузы после цифры межгорода при автонаборе"};
constexpr const char* kDirectionLegend[] = {"'01'=Направление 01", "'02'=Направление 02", "'03'=Направление 03",
                                            "'04'=Направление 04", "'05'=Направление 05", "'9'=Направление 9"};
constexpr const char* kNumberLegend[] = {"01=Цифра межгорода",         "02=Тип СЛ",
                                         "03=Буфер автонабора",        "04=Дневная таблица наведения",
                                         "05=Ночная таблица наведения", "06=Номер сблокированной линии"};

// A flag value of 1 shows "X", 0 shows an empty cell, and any other value shows its number (2
// shows "2"); only "X" is read back as 1 when stored.
QString FlagText(std::uint8_t v) { return v == 1 ? "X" : v == 0 ? QString() : QString::number(v); }
// -1 means no table or partner and shows as an empty cell; an empty day or night cell is read back
// as -1.
QString OptionalText(int v) { return v == -1 ? QString() : QString::number(v); }

// A cell's decimal value; false for a cell that holds no number.
bool Decimal(const QString& text, int& out) {
    bool ok = false;
    // On failure out is left untouched, so callers that ignore the result keep the record's old
    // value; " 7 " gives 7, while "" or "X" gives false.
    const int v = text.trimmed().toInt(&ok);
    if (ok) out = v;
    return ok;
}

// Builds a titled box holding one read-only, unwrapped text with one entry per line; the title
// also serves as the text's accessible name, and name plus "Memo" becomes its object name.
template <std::size_t N>
QGroupBox* Legend(const char* title, const char* const (&lines)[N], const QString& name) {
    auto* box = new QGroupBox(U(title));
    box->setObjectName(name);
    auto* memo = new QPlainTextEdit(box);
    memo->setObjectName(name + "Memo");
    memo->setAccessibleName(U(title));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList text;
    for (const char* line : lines) text << U(line);
    memo->setPlainText(text.join('\n'));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(memo);
    return box;
}

}  // namespace

TAllSLForm::TAllSLForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)), boxes_(std::make_unique<TQtInteraction>(this)) {
    setObjectName("TAllSLForm");
    setWindowTitle(U("Одновременное программирование СЛ"));

    Legends = {Legend("Триггерные установки", kTriggerLegend, "TriggerLegend"),
               Legend("Направления", kDirectionLegend, "DirectionLegend"),
               Legend("Цифровые установки", kNumberLegend, "NumberLegend")};
    // The three legends sit side by side above the grid and share its width 5:2:3.
    auto* legends = new QHBoxLayout;
    legends->addWidget(Legends[0], 5);
    legends->addWidget(Legends[1], 2);
    legends->addWidget(Legends[2], 3);

    StringGrid1 = new QTableWidget(0, kColumns);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setAccessibleName(U("Одновременное программирование СЛ"));
    StringGrid1->verticalHeader()->hide();
    // With no edit triggers, cells change only through StringGrid1DblClick and the editors laid
    // over the cells.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The filter turns Enter and Space on the grid into the double-click handler.
    StringGrid1->installEventFilter(this);
    QStringList headers;
    for (const char* h : kHeaders) headers << U(h);
    StringGrid1->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < kColumns; ++c) StringGrid1->setColumnWidth(c, kWidths[c]);
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
    started_ = new TStartedCells(StringGrid1);

    // The editors laid over a cell when it is opened.
    QWidget* over = StringGrid1->viewport();
    // Each editor is a hidden child of the viewport, so ShowOver can place it over a cell in
    // viewport coordinates; the filter lets Escape and loss of focus close it.
    auto combo = [&](const char* name, const char* label) {
        auto* box = new QComboBox(over);
        box->setObjectName(name);
        box->setAccessibleName(U(label));
        box->hide();
        box->installEventFilter(this);
        return box;
    };
    MGDigitComboBox = combo("MGDigitComboBox", "Цифра межгорода");
    SLTypeComboBox = combo("SLTypeComboBox", "Тип СЛ");
    DayNavedenComboBox = combo("DayNavedenComboBox", "Дневная таблица наведения");
    NightNavedenComboBox = combo("NightNavedenComboBox", "Ночная таблица наведения");
    BlockSLNumComboBox = combo("BlockSLNumComboBox", "Номер сблокированной линии");
    const std::pair<QComboBox*, int> cellCombos[] = {{MGDigitComboBox, kMGDigitColumn},
                                                     {SLTypeComboBox, kSLTypeColumn},
                                                     {DayNavedenComboBox, kDayColumn},
                                                     {NightNavedenComboBox, kNightColumn}};
    // With two or more rows selected, a choice is stored at once for all of them; otherwise it
    // only sets the current row's cell, which is stored on closing. Either way the box then hides.
    for (auto [box, column] : cellCombos) {
        connect(box, &QComboBox::activated, this, [this, box, column](int index) {
            QTableWidgetItem* item = StringGrid1->item(StringGrid1->currentRow(), column);
            if (item && !ApplyToSelectedRows(column, box->itemText(index))) item->setText(box->itemText(index));
            HideEditor(box);
        });
    }
    // The partner goes its own way because blocking is written to the model when chosen, not
    // through the cell.
    connect(BlockSLNumComboBox, &QComboBox::activated, this,
            [this](int index) { BlockSLNumChosen(BlockSLNumComboBox->itemText(index)); });

    EnterAutoDialPanel = new QFrame(over);
    EnterAutoDialPanel->setObjectName("EnterAutoDialPanel");
    EnterAutoDialPanel->setFrameShape(QFrame::Panel);
    EnterAutoDialPanel->setFrameShadow(QFrame::Raised);
    EnterAutoDialPanel->setAutoFillBackground(true);
    EnterAutoDialLabel = new QLabel(EnterAutoDialPanel);
    EnterAutoDialLabel->setObjectName("EnterAutoDialLabel");
    EnterAutoDialEdit = new QLineEdit(EnterAutoDialPanel);
    EnterAutoDialEdit->setObjectName("EnterAutoDialEdit");
    EnterAutoDialEdit->setAccessibleName(U("Автонабор СЛ"));
    EnterAutoDialEdit->installEventFilter(this);
    EnterAutoDialLabel->setBuddy(EnterAutoDialEdit);
    auto* panel = new QHBoxLayout(EnterAutoDialPanel);
    panel->setContentsMargins(4, 2, 4, 2);
    panel->addWidget(EnterAutoDialLabel);
    panel->addWidget(EnterAutoDialEdit);
    EnterAutoDialPanel->hide();

    // Both buttons stay hidden: showEvent runs Button2Click and done runs SetDataButtonClick.
    Button2 = new QPushButton(U("Вывести данные в грид"), this);
    Button2->setObjectName("Button2");
    Button2->hide();
    SetDataButton = new QPushButton(U("Внести данные"), this);
    SetDataButton->setObjectName("SetDataButton");
    SetDataButton->hide();
    connect(Button2, &QPushButton::clicked, this, &TAllSLForm::Button2Click);
    connect(SetDataButton, &QPushButton::clicked, this, &TAllSLForm::SetDataButtonClick);

    // A trunk is found by its name too, which the grid does not show.
    Search = new TSearchField(this);
    // A row matches on its number or on the name of any trunk port with that number; a port's name
    // is looked up at its LineIndex - 1.
    Search->Filter(StringGrid1, {kNumberColumn}, [this](int row) {
        QStringList names;
        const QTableWidgetItem* number = StringGrid1->item(row, kNumberColumn);
        for (const TPortPtr& p : data_->Ports)
            if (number && p && p->Kind == kPortTrunk && QString::number(p->Number) == number->text() && data_->NamesList)
                names << U(data_->NamesList->NameOf(TNameKind::Ports, p->LineIndex - 1));
        return names;
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(legends);
    layout->addWidget(Search);
    layout->addWidget(StringGrid1, 1);
    int width = 0;
    for (int w : kWidths) width += w;
    resize(width + 120, 660);
}

// Messages go to the interaction set from outside, otherwise to the window's own message boxes
// held in boxes_.
TUserInteraction& TAllSLForm::Ui() { return ui_ ? *ui_ : *boxes_; }

void TAllSLForm::showEvent(QShowEvent* event) {
    // Each show puts the window at the top-left and refills the grid, dropping any cell text that
    // was not stored.
    move(0, 0);
    Button2Click();
    QDialog::showEvent(event);
}

void TAllSLForm::Button2Click() {
    // ctx_ is rebuilt on every fill; with no engine a default context is used, and every store
    // path then returns early.
    ctx_ = engine_ ? EditContextOf(*engine_) : TEditContext{};
    auto fill = [](QComboBox* box, const QStringList& items) {
        box->clear();
        box->addItems(items);
    };
    // The table and partner lists start with an empty entry that clears the cell; with a
    // DirectionCount of 3 the table list is "", "1", "2", "3".
    QStringList digits, types, tables{QString()}, partners{QString()};
    for (int d = 0; d <= 9; ++d) digits << QString::number(d);
    for (int t = 1; t <= 4; ++t) types << QString::number(t);
    for (int t = 1; t <= ctx_.DirectionCount; ++t) tables << QString::number(t);
    const std::vector<int> trunks = TrunkPortNumbers(*data_);
    for (int n : trunks) partners << QString::number(n);
    fill(MGDigitComboBox, digits);
    fill(SLTypeComboBox, types);
    fill(DayNavedenComboBox, tables);
    fill(NightNavedenComboBox, tables);
    fill(BlockSLNumComboBox, partners);

    // With no trunk the grid keeps one empty row.
    StringGrid1->setRowCount(std::max<int>(1, static_cast<int>(trunks.size())));
    started_->Reset(StringGrid1->rowCount());
    // shown_ holds each cell's text as filled; SetDataButtonClick writes only cells whose text now
    // differs from it.
    shown_.assign(static_cast<std::size_t>(StringGrid1->rowCount()), std::vector<QString>(kColumns));
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (c == kNumberColumn) item->setBackground(palette().button());
            StringGrid1->setItem(r, c, item);
        }
    // A number with no trunk index keeps only its number and empty cells, and every store path
    // skips such rows.
    for (std::size_t r = 0; r < trunks.size(); ++r) {
        const int row = static_cast<int>(r);
        StringGrid1->item(row, kNumberColumn)->setText(QString::number(trunks[r]));
        const int t = TrunkOfNumber(ctx_, trunks[r]);
        if (t >= 0) {
            const QStringList texts = RowTexts(trunks[r], data_->Trunks[static_cast<std::size_t>(t)]);
            for (int c = 0; c < kColumns; ++c) StringGrid1->item(row, c)->setText(texts[c]);
            // When data_ holds the values as started, row texts built the same way from them go to
            // started_.
            if (data_->AsStarted) started_->SetRow(row, RowTexts(trunks[r], data_->AsStarted->Trunks[static_cast<std::size_t>(t)]));
        }
        for (int c = 0; c < kColumns; ++c) shown_[r][static_cast<std::size_t>(c)] = StringGrid1->item(row, c)->text();
    }
    // Reapplies the search filter to the new rows.
    Search->Apply();
}

// Returns 25 texts in column order: the number, the 18 flags, then MG digit, type, auto-dial, day
// table, night table and partner.
QStringList TAllSLForm::RowTexts(int number, const TSL& sl) const {
    QStringList texts;
    texts << QString::number(number);
    for (int c = 1; c <= kLastFlagColumn; ++c) texts << FlagText(sl.*kFlagColumns[c]);
    // Without GateB the pause flag shows "-", and SetDataButtonClick never writes that column.
    if (!ctx_.GateB()) texts[kPauseColumn] = "-";
    texts << QString::number(sl.MGDigit) << QString::number(sl.SLType) << U(sl.AutoDial) << OptionalText(sl.DayTable)
          << OptionalText(sl.NightTable) << OptionalText(sl.BlockedWith);
    return texts;
}

void TAllSLForm::ShowOver(QWidget* editor) {
    QTableWidgetItem* item = StringGrid1->currentItem();
    if (!item) return;
    QRect cell = StringGrid1->visualItemRect(item);
    // The editor is at least as wide as it asks for, and the auto-dial panel gets 60 more than its
    // hint so that both the label and the edit fit.
    cell.setWidth(std::max(cell.width(), editor->sizeHint().width()));
    if (editor == EnterAutoDialPanel) {
        cell.setHeight(EnterAutoDialPanel->sizeHint().height());
        cell.setWidth(std::max(cell.width(), EnterAutoDialPanel->sizeHint().width() + 60));
        // Kept inside the grid: moved up by its own height at the bottom.
        if (cell.bottom() > StringGrid1->viewport()->height()) cell.translate(0, -cell.height());
    }
    // Shifted left so that its right edge stays inside the viewport.
    if (cell.right() > StringGrid1->viewport()->width()) cell.moveRight(StringGrid1->viewport()->width() - 1);
    editor->setGeometry(cell);
    editor->show();
    editor->raise();
    if (editor == EnterAutoDialPanel) EnterAutoDialEdit->setFocus();
    else editor->setFocus();
}

void TAllSLForm::HideEditor(QWidget* editor) {
    // Each combo box returns to its first item and the auto-dial edit is emptied, so a closed
    // editor keeps nothing; focus goes back to the grid for the keyboard.
    if (auto* box = qobject_cast<QComboBox*>(editor)) box->setCurrentIndex(0);
    if (editor == EnterAutoDialPanel) EnterAutoDialEdit->clear();
    editor->hide();
    StringGrid1->setFocus();
}

void TAllSLForm::StringGrid1DblClick() {
    const int row = StringGrid1->currentRow(), column = StringGrid1->currentColumn();
    QTableWidgetItem* item = StringGrid1->currentItem();
    // Column 0, and rows with an empty number such as the placeholder row of a grid with no
    // trunks, open nothing.
    if (!item || row < 0 || column < 1 || StringGrid1->item(row, kNumberColumn)->text().isEmpty()) return;
    if (column <= kLastFlagColumn) {
        // Any text other than "X", such as "2" or "-", toggles to "X", and "X" toggles to empty.
        const QString next = item->text() == "X" ? QString() : QString("X");
        // A false result means fewer than two rows are selected; then only this cell changes, and
        // it is stored on closing.
        if (!ApplyToSelectedRows(column, next)) item->setText(next);
        return;
    }
    switch (column) {
        case kAutoDialColumn:
            // The label names the trunk, since the panel hides the row's number cell it is laid
            // over.
            EnterAutoDialLabel->setText(U("Автонабор СЛ № ") + StringGrid1->item(row, kNumberColumn)->text());
            ShowOver(EnterAutoDialPanel);
            break;
        case kMGDigitColumn: ShowOver(MGDigitComboBox); break;
        case kSLTypeColumn: ShowOver(SLTypeComboBox); break;
        case kDayColumn: ShowOver(DayNavedenComboBox); break;
        case kNightColumn: ShowOver(NightNavedenComboBox); break;
        case kBlockColumn: ShowOver(BlockSLNumComboBox); break;
        default: break;
    }
}

// Returns false to leave the edit to the caller: fewer than two distinct rows selected, no engine,
// or a partner or auto-dial column. True means the edit was handled, stored or refused, and the
// caller must not set the cell.
bool TAllSLForm::ApplyToSelectedRows(int column, const QString& text) {
    std::vector<int> rows;
    for (const QModelIndex& at : StringGrid1->selectionModel()->selectedIndexes())
        if (std::find(rows.begin(), rows.end(), at.row()) == rows.end()) rows.push_back(at.row());
    // Several selected cells in one row count as one row.
    if (rows.size() < 2 || !engine_) return false;
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int, TSL>> edited;
    std::vector<int> stored;  // the rows of `edited`
    for (int r : rows) {
        int number = 0;
        // Rows with no number or no trunk index stay out of edited, and their cells keep their
        // text.
        if (!Decimal(StringGrid1->item(r, kNumberColumn)->text(), number)) continue;
        const int t = TrunkOfNumber(ctx_, number);
        if (t < 0) continue;
        TSL sl = data_->Trunks[static_cast<std::size_t>(t)];
        if (column <= kLastFlagColumn) sl.*kFlagColumns[column] = text == "X" ? 1 : 0;
        else if (column == kMGDigitColumn) Decimal(text, sl.MGDigit);
        else if (column == kSLTypeColumn) Decimal(text, sl.SLType);
        else if (column == kDayColumn || column == kNightColumn) {
            int& table = column == kDayColumn ? sl.DayTable : sl.NightTable;
            // An empty table cell is stored as -1, no table.
            if (text.isEmpty()) table = -1;
            else Decimal(text, table);
        } else return false;  // the partner and the auto-dial belong to one row
        edited.emplace_back(t, sl);
        stored.push_back(r);
    }
    // Every row or none; the cells of the rows stored show the model and count as filled.
    const std::vector<TTrunkRefusal> refused = StoreTrunks(*engine_, *data_, edited);
    if (!refused.empty()) {
        std::string lines;
        for (const TTrunkRefusal& x : refused)
            lines += (lines.empty() ? "" : "\n") + std::to_string(TrunkIndexToNumber(ctx_.Model, x.Trunk)) + ": " +
                     x.Refusal.Message;
        Ui().Message("Ничего не изменено:\n" + lines, refused.front().Refusal.Caption.empty() ? "Ошибка"
                                                                                              : refused.front().Refusal.Caption);
        // Returns true although nothing changed, so the caller leaves the current cell as it was
        // too.
        return true;
    }
    // Without GateB the pause column keeps showing "-", whatever was toggled.
    const QString shown = column == kPauseColumn && !ctx_.GateB() ? QString("-") : text;
    for (int r : stored) {
        StringGrid1->item(r, column)->setText(shown);
        // Updating shown_ marks these cells unchanged, so closing does not store them a second
        // time.
        shown_[static_cast<std::size_t>(r)][static_cast<std::size_t>(column)] = shown;
    }
    return true;
}

void TAllSLForm::BlockSLNumChosen(const QString& partner) {
    const int row = StringGrid1->currentRow();
    // Needs a current row with a number and an engine. An empty partner leaves p at -1, which
    // unblocks; a partner that is not a number does nothing. The editor hides in every case.
    if (row >= 0 && StringGrid1->item(row, kNumberColumn) && engine_) {
        int number = 0, p = -1;
        if (Decimal(StringGrid1->item(row, kNumberColumn)->text(), number) &&
            (partner.isEmpty() || Decimal(partner, p))) {
            // Refused without a word: the row's own number, or a partner blocked with another.
            if (!SetTrunkBlocking(ctx_, *data_, TrunkOfNumber(ctx_, number), p)) RefreshBlocking();
        }
    }
    HideEditor(BlockSLNumComboBox);
}

// The partners live in the model as soon as they are chosen; the column follows it.
void TAllSLForm::RefreshBlocking() {
    // Also sets shown_ for the partner column, which SetDataButtonClick never reads.
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        int number = 0;
        if (!Decimal(StringGrid1->item(r, kNumberColumn)->text(), number)) continue;
        const int t = TrunkOfNumber(ctx_, number);
        if (t < 0) continue;
        const QString text = OptionalText(data_->Trunks[static_cast<std::size_t>(t)].BlockedWith);
        StringGrid1->item(r, kBlockColumn)->setText(text);
        shown_[static_cast<std::size_t>(r)][kBlockColumn] = text;
    }
}

bool TAllSLForm::eventFilter(QObject* watched, QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress;
    const int code = key ? static_cast<QKeyEvent*>(event)->key() : 0;
    const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
    // On the grid, Enter in any column from 1 and Space in the columns before the MG digit act as
    // a double click and are eaten; other keys move as usual.
    if (watched == StringGrid1 && key) {
        const int column = StringGrid1->currentColumn();
        // Enter opens every editor of the row, so that the keyboard reaches them all.
        if ((enter && column >= 1) || (code == Qt::Key_Space && column >= 1 && column < kMGDigitColumn)) {
            StringGrid1DblClick();
            return true;
        }
    }
    if (auto* box = qobject_cast<QComboBox*>(watched)) {
        if (key && code == Qt::Key_Escape) {
            HideEditor(box);
            return true;
        }
        // Loss of focus closes the box, but not while its own list is popped up, since the list
        // takes focus.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            box->isVisible() && !box->view()->isVisible())
            HideEditor(box);
    }
    if (watched == EnterAutoDialEdit) {
        // Loss of focus drops the typed text. When Enter has already hidden the panel, the focus
        // moving to the grid finds it hidden and does nothing more.
        if (event->type() == QEvent::FocusOut && EnterAutoDialPanel->isVisible()) HideEditor(EnterAutoDialPanel);
        if (key) {
            const auto* k = static_cast<QKeyEvent*>(event);
            if (enter) {
                // Enter writes only the current cell, even with several rows selected; the text is
                // stored on closing.
                if (QTableWidgetItem* item = StringGrid1->currentItem()) item->setText(EnterAutoDialEdit->text());
                HideEditor(EnterAutoDialPanel);
                return true;
            }
            if (code == Qt::Key_Escape) {
                HideEditor(EnterAutoDialPanel);
                return true;
            }
            // Each key goes to AcceptAutoDialKey as one char: Backspace as kBackspace, printable
            // ASCII as itself, any other printable character as '?'. A refused key is eaten, so
            // the edit stays as it was.
            char typed = 0;
            if (code == Qt::Key_Backspace) typed = kBackspace;
            else if (k->text().size() == 1 && k->text()[0].unicode() >= 0x20)
                typed = k->text()[0].unicode() < 0x7F ? static_cast<char>(k->text()[0].unicode()) : '?';
            else return false;  // the caret and the like
            return !AcceptAutoDialKey(ctx_, S(EnterAutoDialEdit->text()), typed);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAllSLForm::SetDataButtonClick() {
    if (!engine_) return;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        int number = 0;
        if (!Decimal(StringGrid1->item(r, kNumberColumn)->text(), number)) continue;
        const int t = TrunkOfNumber(ctx_, number);
        if (t < 0) continue;
        const auto& was = shown_[static_cast<std::size_t>(r)];
        // A cell left as it was filled keeps the record's value, whatever it shows.
        auto changed = [&](int c) { return StringGrid1->item(r, c)->text() != was[static_cast<std::size_t>(c)]; };
        auto text = [&](int c) { return StringGrid1->item(r, c)->text(); };
        TSL edited = data_->Trunks[static_cast<std::size_t>(t)];
        // A flag is written only where its text differs from shown_: "X" becomes 1 and anything
        // else 0, so a flag filled as "2" and left alone stays 2.
        for (int c = 1; c <= kLastFlagColumn; ++c) {
            if (!changed(c) || (c == kPauseColumn && !ctx_.GateB())) continue;
            edited.*kFlagColumns[c] = text(c) == "X" ? 1 : 0;
        }
        for (auto [column, member] : {std::pair{int(kMGDigitColumn), &TSL::MGDigit}, std::pair{int(kSLTypeColumn), &TSL::SLType}})
            if (changed(column)) Decimal(text(column), edited.*member);
        if (changed(kAutoDialColumn)) edited.AutoDial = S(text(kAutoDialColumn));
        for (auto [column, member] : {std::pair{int(kDayColumn), &TSL::DayTable}, std::pair{int(kNightColumn), &TSL::NightTable}}) {
            if (!changed(column)) continue;
            if (text(column).isEmpty()) edited.*member = -1;
            else Decimal(text(column), edited.*member);
        }
        // Each row is stored on its own; a refusal names the trunk, and the loop goes on with the
        // other rows.
        if (TCheck refused = StoreTrunk(*engine_, *data_, t, edited))
            Ui().Message(S(StringGrid1->item(r, kNumberColumn)->text()) + ": " + refused->Message, refused->Caption);
    }
    // Stored even when nothing changed: the trunks are then ticked for writing.
    EncodeTrunkLines(*engine_, *data_);
    // After this every cell counts as unchanged, including the cells of refused rows.
    for (int r = 0; r < StringGrid1->rowCount(); ++r)
        for (int c = 0; c < kColumns; ++c)
            shown_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = StringGrid1->item(r, c)->text();
}

// Every way of closing, accept or reject, stores the grid first.
void TAllSLForm::done(int result) {
    SetDataButtonClick();
    QDialog::done(result);
}

}  // namespace stanset
