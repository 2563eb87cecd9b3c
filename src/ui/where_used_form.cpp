/*
 * A dialog that lists every place a number is used and opens a place in its editor. Editing the
 * number first guesses its kind and then searches; picking a kind by hand searches again. Search
 * fills places_ and PlacesList in the same order, so a list row is also an index into places_. A
 * double-click passes that place to OpenPlace and then searches again, because the editor may have
 * changed the data. ShowPlaceIn stands on its own: it finds which editor it was given by
 * dynamic_cast and moves that editor's selection to the place's record.
 */
#include "ui/where_used_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/table_gate.h"
#include "link/codecs.h"
#include "phonebooks/group_ext_num_form.h"
#include "tables/features/conf_form.h"
#include "tables/features/ggs_form.h"
#include "tables/features/naveden_form.h"
#include "tables/features/new_redirect_form.h"
#include "tables/features/prg_num_form.h"
#include "tables/features/sta_button_form.h"
#include "tables/lines/al_group_form.h"
#include "tables/lines/groups.h"
#include "ui/form_helpers.h"
#include "ui/port_buttons.h"

namespace stanset {

namespace {

// The kinds in the order of the box.
constexpr TRefKind kKinds[] = {TRefKind::Line, TRefKind::Trunk, TRefKind::Group};

}  // namespace

TWhereUsedForm::TWhereUsedForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("WhereUsedForm");
    setWindowTitle(U("Где используется номер"));

    auto* numberLabel = new QLabel(U("Номер:"), this);
    NumberEdit = Named(new QLineEdit(this), "NumberEdit", U("Номер"));
    // Up to five digits are accepted, and the empty text too. An empty text makes toInt fail, so
    // Search then shows the prompt.
    NumberEdit->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,5}"), NumberEdit));
    numberLabel->setBuddy(NumberEdit);
    KindBox = Named(new QComboBox(this), "KindBox", U("Что это за номер"));
    KindBox->addItems({U("Абонентская линия или СТА"), U("Соединительная линия"), U("Группа")});
    PlacesList = Named(new QListWidget(this), "PlacesList", U("Где используется"));
    PlacesList->setMinimumSize(360, 240);
    StatusLabel = Named(new QLabel(this), "StatusLabel");
    StatusLabel->setWordWrap(true);
    CloseButton = Button("CloseButton", U("Закрыть"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(numberLabel);
    top->addWidget(NumberEdit);
    top->addWidget(KindBox, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(StatusLabel, 1);
    bottom->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(U("Двойной щелчок открывает место в его окне."), this));
    layout->addWidget(PlacesList, 1);
    layout->addLayout(bottom);

    // textEdited fires only on the person's edits, not on setText, so SetNumber picks the kind
    // itself. GuessKind runs first so that Search uses the guessed kind.
    connect(NumberEdit, &QLineEdit::textEdited, this, [this] {
        GuessKind();
        Search();
    });
    // activated fires only when the person picks an entry, so the setCurrentIndex calls in
    // GuessKind and SetNumber do not start a second search.
    connect(KindBox, &QComboBox::activated, this, [this] { Search(); });
    connect(PlacesList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { PlaceActivated(PlacesList->row(item)); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // The edit box is still empty here, so the status starts as the "Введите номер." prompt.
    Search();
}

// The clamp maps -1, an empty box, to Line, so the index into kKinds always stays in range.
TRefKind TWhereUsedForm::Kind() const { return kKinds[std::clamp(KindBox->currentIndex(), 0, 2)]; }

void TWhereUsedForm::SetNumber(TRefKind kind, int number) {
    NumberEdit->setText(QString::number(number));
    // A kind that is not in kKinds leaves the box to GuessKind, which looks at the number just
    // set.
    const auto at = std::find(std::begin(kKinds), std::end(kKinds), kind);
    if (at != std::end(kKinds)) KindBox->setCurrentIndex(static_cast<int>(at - std::begin(kKinds)));
    else GuessKind();
    Search();
}

// Lines and trunks share numbers on some models: the port of the number decides, and a
// number of the groups' range is a group.
void TWhereUsedForm::GuessKind() {
    bool ok = false;
    const int number = NumberEdit->text().toInt(&ok);
    // Without a number or without data, the box keeps the kind it shows.
    if (!ok || !data_) return;
    TRefKind kind = TRefKind::Line;
    // The group range is half-open, [kFirstNumber, kFirstNumber + kSlots), and is checked before
    // any port. A number with no port, or whose port is not a trunk, stays Line.
    if (number >= groups::kFirstNumber && number < groups::kFirstNumber + groups::kSlots) kind = TRefKind::Group;
    else if (TPortPtr* p = FindPort(*data_, number); p && (*p)->Kind == kPortTrunk) kind = TRefKind::Trunk;
    // The kind is always one of kKinds here, so the subtraction gives a valid index, 0 to 2.
    KindBox->setCurrentIndex(static_cast<int>(std::find(std::begin(kKinds), std::end(kKinds), kind) - std::begin(kKinds)));
}

void TWhereUsedForm::Search() {
    // Both are cleared before anything can fail, so an early return leaves an empty list that
    // matches an empty places_.
    PlacesList->clear();
    places_.clear();
    bool ok = false;
    const int number = NumberEdit->text().toInt(&ok);
    if (!engine_ || !data_ || !ok) {
        StatusLabel->setText(U("Введите номер."));
        return;
    }
    std::array<bool, kTableCount> tables{};
    // Only the tables the engine has read are searched; the status line below names the others.
    for (int t = 0; t < kTableCount; ++t) tables[static_cast<std::size_t>(t)] = !engine_->NotRead[t];
    places_ = WhereUsed(EditContextOf(*engine_), *data_, tables, Kind(), number);
    for (const TWherePlace& p : places_) {
        auto* item = new QListWidgetItem(U(PlaceText(p)), PlacesList);
        item->setToolTip(U(TableCaption(p.Table)));
    }
    // For example, three places read "Мест: 3".
    QString status = places_.empty() ? U("Номер нигде не используется.") : U("Мест: %1").arg(places_.size());
    // A table not read was not searched: say so rather than answer for it.
    if (const std::string unread = NotReadStatus(*engine_); !unread.empty()) status += U(" ") + U(unread);
    StatusLabel->setText(status);
    // The first place is selected so that Enter opens it at once.
    if (!places_.empty()) PlacesList->setCurrentRow(0);
}

void TWhereUsedForm::PlaceActivated(int row) {
    // A stale row, or a dialog with no OpenPlace set, does nothing.
    if (row < 0 || row >= static_cast<int>(places_.size()) || !OpenPlace) return;
    // A copy is taken, so the place passed on stays valid even if places_ is refilled while
    // OpenPlace runs.
    const TWherePlace place = places_[static_cast<std::size_t>(row)];
    OpenPlace(place);
    // The editor may have changed what is used where.
    if (isVisible()) {
        Search();
        PlacesList->setCurrentRow(std::min(row, PlacesList->count() - 1));
    }
}

namespace {

template <typename Form>
Form* As(QDialog& w) {
    // This gives null for any other type of editor, so the chain below tries each form in turn.
    return dynamic_cast<Form*>(&w);
}

// The element of a list field a place names: "KeyText[2]" gives 2, else -1.
int ElementOf(const std::string& field) {
    // "KeyText[2]" leaves "2]", and stoi stops at the bracket, giving 2. "KeyText[]" throws
    // invalid_argument and a huge index throws out_of_range; both give -1.
    const auto open = field.find('[');
    if (open == std::string::npos) return -1;
    try {
        return std::stoi(field.substr(open + 1));
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace

void ShowPlaceIn(QDialog& editor, const TWherePlace& place, const TEditContext& c) {
    const int record = place.Record;
    if (auto* f = As<TAlGroupForm>(editor)) {
        // A group is opened by its slot, the group number minus kFirstNumber. Any other table
        // opens the port button of the record, and only when that button is enabled.
        if (place.Table == kTabGroups) f->OpenGroupPanel(record - groups::kFirstNumber);
        else if (TPortButton* b = f->PortButton(record); b && b->isEnabled()) f->OpenPortPanel(b);
    } else if (auto* f = As<TNavedenForm>(editor)) {
        // The record is taken as 1-based here, so record 1 selects row 0.
        if (record >= 1 && record <= f->TablesListBox->count()) {
            f->TablesListBox->setCurrentRow(record - 1);
            f->TablesListBoxClick(record - 1);
        }
    } else if (auto* f = As<TStaButtonForm>(editor)) {
        // The record is an STA index, turned into its phone number for this model. The first list
        // entry whose text starts with that number is selected, and the editor is told about the
        // click.
        const QString phone = QString::number(STAIndexToNumber(record, c.Model));
        for (int i = 0; i < f->STAListBox->count(); ++i) {
            if (!f->STAListBox->item(i)->text().startsWith(phone)) continue;
            f->STAListBox->setCurrentRow(i);
            f->STAListBoxClick();
            break;
        }
        // The key is focused only when the field names an element in range and that key widget
        // exists.
        if (const int key = ElementOf(place.Field); key >= 0 && key < static_cast<int>(f->Keys.size()) && f->Keys[static_cast<std::size_t>(key)])
            f->Keys[static_cast<std::size_t>(key)]->setFocus();
    } else if (auto* f = As<TNewRedirectForm>(editor)) {
        // The grid's first row and first column are headers, so a data cell (r, col) is shown at
        // (r + 1, col + 1). A negative index selects nothing. When several cells match, the last
        // one stays current.
        const int index = LineOfNumber(c, record);
        for (int r = 0; r + 1 < f->StringGrid1->rowCount(); ++r)
            for (int col = 0; col + 1 < f->StringGrid1->columnCount(); ++col)
                if (index >= 0 && f->IndexOf(r, col) == index) f->StringGrid1->setCurrentCell(r + 1, col + 1);
    } else if (auto* f = As<TPrgNumForm>(editor)) {
        // Rows are matched on the text of the number column, and the program column of the
        // matching row is made current.
        for (int r = 0; r < f->StringGrid1->rowCount(); ++r) {
            const QTableWidgetItem* item = f->StringGrid1->item(r, TPrgNumForm::kNumberColumn);
            if (item && item->text() == QString::number(record)) f->StringGrid1->setCurrentCell(r, TPrgNumForm::kProgramColumn);
        }
    } else if (auto* f = As<TConfForm>(editor)) {
        // Here the record is a 0-based row of the list.
        if (record >= 0 && record < f->ListBox1->count()) f->ListBox1->setCurrentRow(record);
    } else if (auto* f = As<TGGSForm>(editor)) {
        // The window starts at channel 1 and pages one by one.
        for (int i = 1; i < record; ++i) f->NextButtonClick();
    } else if (auto* f = As<TGroupExtNumForm>(editor)) {
        // A group book is found the same way as a group panel: the group number minus
        // kFirstNumber.
        const int book = record - groups::kFirstNumber;
        if (book >= 0 && book < f->GroupNumListBox->count()) {
            f->GroupNumListBox->setCurrentRow(book);
            f->GroupNumListBoxClick(book);
        }
    }
}

}  // namespace stanset
