/*
 * Edits one group book at a time. A list of groups on the left selects which book the grid shows,
 * and switching rows runs GroupNumListBoxClick and then ShowBook. book_ holds the book on screen,
 * which lets the CSV callback redraw it after an import. Button1 is enabled by a key press, a cell
 * edit or a selection, and disabled again after a successful store. Unlike the other editors,
 * storing keeps the dialog open.
 */
#include "phonebooks/group_ext_num_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "phonebooks/book_edit.h"
#include "ui/book_grid.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"
#include "ui/row_search.h"

namespace stanset {

TGroupExtNumForm::TGroupExtNumForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TGroupExtNumForm");
    setWindowTitle(U("Программирование групповых записных книжек"));

    Label1 = new QLabel(U("Список групп"));
    Label1->setObjectName("Label1");
    GroupNumListBox = new QListWidget;
    GroupNumListBox->setObjectName("GroupNumListBox");
    GroupNumListBox->setAccessibleName(U("Список групп"));
    Label1->setBuddy(GroupNumListBox);
    GroupNumListBox->setFixedWidth(150);

    StringGrid1 = new TBookGrid(kGroupBookEntries, 3, 1, kBookNumberLength, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setAccessibleName(U("Групповая записная книжка"));
    StringGrid1->setHorizontalHeaderLabels({QString(), U("Номер телефона"), U("Комментарий")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 30);
    StringGrid1->setColumnWidth(1, StringGrid1->NumberWidth(128));
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    Button1 = new QPushButton(U("Внести данные"));
    Button1->setObjectName("Button1");
    Button1->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(GroupNumListBox, 1);
    Csv = std::make_unique<TCsvTransfer>(this, engine_, data_, kTabGroupBooks, [this] { return typed_.Typed(); },
                                         [this] { ShowBook(book_); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Csv->ExportButton);
    buttons->addWidget(Csv->ImportButton);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    Search = new TSearchField(this);
    Search->Filter(StringGrid1, {1, 2});
    auto* right = new QVBoxLayout;
    right->addWidget(Search);
    right->addWidget(StringGrid1, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(643, 568 - 20);

    connect(GroupNumListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) GroupNumListBoxClick(row);
    });
    connect(StringGrid1, &TBookGrid::KeyPressed, this, [this] { Button1->setEnabled(true); });
    connect(StringGrid1, &QTableWidget::itemChanged, this, [this] { Button1->setEnabled(true); });
    connect(Button1, &QPushButton::clicked, this, &TGroupExtNumForm::Button1Click);
}

void TGroupExtNumForm::showEvent(QShowEvent* event) {
    {
        // Blocking signals stops clear, addItem and setCurrentRow from each calling ShowBook
        // through currentRowChanged. ShowBook then runs once after the block ends.
        const QSignalBlocker quiet(GroupNumListBox);
        GroupNumListBox->clear();
        for (int g = 0; g < kGroupBooks; ++g) {
            // With no names list, every item shows its number and an empty name.
            const std::string name = data_->NamesList ? data_->NamesList->NameOf(TNameFile(TNameKind::Groups), g) : "";
            GroupNumListBox->addItem(U(GroupBookItem(g, name)));
        }
        // tag_ picks the first book shown, and any value outside [0, kGroupBooks) falls back to
        // book 0.
        const int book = tag_ >= 0 && tag_ < kGroupBooks ? tag_ : 0;
        GroupNumListBox->setCurrentRow(book);
    }
    ShowBook(GroupNumListBox->currentRow());
    QDialog::showEvent(event);
}

void TGroupExtNumForm::ShowBook(int book) {
    // Out-of-range values are ignored, such as the -1 returned by GroupBookOfItem.
    if (book < 0 || book >= kGroupBooks) return;
    StringGrid1->CommitEditing();  // an open editor would write its text into the new book
    // Blocking itemChanged during the fill keeps filling from enabling Button1.
    const QSignalBlocker quiet(StringGrid1);
    book_ = book;
    for (int r = 0; r < kGroupBookEntries; ++r)
        StringGrid1->FillRow(r, *data_, [r, book](const TDataStream& d) {
            const bool held = r < GroupBookShown(d, book);
            return QStringList{U(BookEntryCode(r)),
                               held ? U(d.GroupBooks[static_cast<std::size_t>(book)].Numbers[static_cast<std::size_t>(r)])
                                    : QString(),
                               held && d.NamesList ? U(d.NamesList->NameOf(TNameFile(TNameKind::GroupBook, book), r))
                                                   : QString()};
        });
    Search->Apply();
    typed_.Filled(StringGrid1);
}

void TGroupExtNumForm::reject() {
    if (!KeepsTyped(this, ui_, typed_.Typed())) QDialog::reject();
}

void TGroupExtNumForm::GroupNumListBoxClick(int item) {
    if (item < 0 || item >= GroupNumListBox->count()) return;
    // The book is parsed from the item's text rather than taken from the row index. The two match
    // only while items are listed in book order.
    const int book = GroupBookOfItem(GroupNumListBox->item(item)->text().toStdString());
    ShowBook(book);
    Button1->setEnabled(true);
}

void TGroupExtNumForm::Button1Click() {
    if (!engine_) return;
    // With no current item the empty string parses to -1, and the click does nothing.
    const int book = GroupBookOfItem(GroupNumListBox->currentItem() ? GroupNumListBox->currentItem()->text().toStdString()
                                                                    : std::string());
    if (book < 0) return;
    StringGrid1->CommitEditing();
    const int shown = GroupBookShown(*data_, book);
    std::vector<std::string> numbers = StringGrid1->Column(1);
    const std::vector<std::string> comments = StringGrid1->Column(2);
    // Rows at or past GroupBookShown are shown but never stored.
    numbers.resize(static_cast<std::size_t>(shown));
    // A comment the names files cannot hold stops the store before anything is stored.
    TCheck refused;
    for (int i = 0; i < shown && !refused; ++i) refused = CheckName(comments[static_cast<std::size_t>(i)]);
    if (!refused) refused = StoreGroupBookEdit(*engine_, *data_, book, numbers);
    if (refused) {
        TQtInteraction boxes(this);
        (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(refused->Message, refused->Caption);
        return;
    }
    if (data_->NamesList) {
        const TNameFile file(TNameKind::GroupBook, book);
        for (int i = 0; i < shown; ++i)
            if (comments[static_cast<std::size_t>(i)] != data_->NamesList->NameOf(file, i))
                data_->NamesList->StoreName(file, i, comments[static_cast<std::size_t>(i)]);
    }
    ShowBook(book);  // as stored: upper-cased
    // Stays disabled until the next edit or selection.
    Button1->setEnabled(false);
}

}  // namespace stanset
