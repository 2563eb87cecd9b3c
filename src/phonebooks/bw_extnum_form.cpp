/*
 * Edits the white and black books in one dialog, with one single-column grid per section. Every
 * section but the last goes into the white group box and the last into the black one. Fill copies
 * d.BWBook.Numbers into the grids, where row j of section s shows entry s * kBWSectionEntries + j,
 * then records that state in typed_ so reject and the CSV import can tell whether cells were
 * changed. Button1Click gathers every grid's column in section order into one flat list for
 * StoreBWBookEdit. A refusal is shown as a message and keeps the dialog open.
 */
#include "phonebooks/bw_extnum_form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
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

namespace {

constexpr const char* kGridNames[kBWSections] = {"W1_StringGrid", "W2_StringGrid", "W3_StringGrid",
                                                 "W4_StringGrid", "W5_StringGrid", "B_StringGrid"};
constexpr const char* kGridCaptions[kBWSections] = {"1-я секция белой книжки", "2-я секция белой книжки",
                                                    "3-я секция белой книжки", "4-я секция белой книжки",
                                                    "5-я секция белой книжки", "Черная книжка"};

// Builds a grid of kBWSectionEntries rows and one number column. It is given a fixed size so every
// row shows with no scroll bars: the width is the 12-pixel row header plus the column plus both
// frame edges, and the height is the rows times the default row height plus the frame. With a
// frame width of 1, for example, the frame adds 2 pixels to each dimension.
TBookGrid* SectionGrid(QWidget* parent, int section) {
    auto* grid = new TBookGrid(kBWSectionEntries, 1, 0, kBWNumberLength, parent);
    grid->setObjectName(kGridNames[section]);
    grid->setAccessibleName(U(kGridCaptions[section]));
    grid->horizontalHeader()->hide();
    // The fixed first column, empty.
    grid->setVerticalHeaderLabels(QStringList(kBWSectionEntries, QString()));
    // This must match the 12 added into the width in setFixedSize below, or the column would be
    // clipped.
    grid->verticalHeader()->setFixedWidth(12);
    grid->setColumnWidth(0, grid->NumberWidth(60));
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * grid->frameWidth();
    grid->setFixedSize(12 + grid->columnWidth(0) + frame, kBWSectionEntries * grid->verticalHeader()->defaultSectionSize() + frame);
    return grid;
}

}  // namespace

TBW_extnum_Form::TBW_extnum_Form(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TBW_extnum_Form");
    setWindowTitle(U("Белые и черная записные книжки"));

    GroupBox1 = new QGroupBox(U("1,2,3,4 и 5-я секции белой книжки"));
    GroupBox1->setObjectName("GroupBox1");
    GroupBox2 = new QGroupBox(U("Черная книжка"));
    GroupBox2->setObjectName("GroupBox2");
    auto* white = new QHBoxLayout(GroupBox1);
    auto* black = new QHBoxLayout(GroupBox2);
    // The ternary puts each section but the last into the white box, so the last section always
    // lands in the black one.
    for (int s = 0; s < kBWSections; ++s) {
        Grids[static_cast<std::size_t>(s)] = SectionGrid(this, s);
        (s + 1 < kBWSections ? white : black)->addWidget(Grids[static_cast<std::size_t>(s)]);
    }

    Button1 = new QPushButton(U("Внести данные"));
    Button1->setObjectName("Button1");
    Button1->setAutoDefault(false);

    auto* books = new QHBoxLayout;
    books->addWidget(GroupBox1);
    books->addWidget(GroupBox2);
    // The first callback lets an import be refused while typed cells differ from the stored book.
    // The second reloads every grid from data_ after an import.
    Csv = std::make_unique<TCsvTransfer>(this, engine_, data_, kTabBWBooks, [this] { return typed_.Typed(); },
                                         [this] { Fill(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Csv->ExportButton);
    buttons->addWidget(Csv->ImportButton);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    Search = new TSearchField(this);
    // Each section is filtered on its only column.
    for (TBookGrid* grid : Grids) Search->Filter(grid, {0});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Search);
    layout->addLayout(books);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TBW_extnum_Form::Button1Click);
}

// Fill runs on every show, so the grids always start from what data_ holds at that moment.
void TBW_extnum_Form::showEvent(QShowEvent* event) {
    Fill();
    QDialog::showEvent(event);
}

// The lambda captures the flat entry index by value. For example, section 2, row 3 reads entry 2 *
// kBWSectionEntries + 3.
void TBW_extnum_Form::Fill() {
    for (int s = 0; s < kBWSections; ++s)
        for (int j = 0; j < kBWSectionEntries; ++j)
            Grids[static_cast<std::size_t>(s)]->FillRow(j, *data_, [at = s * kBWSectionEntries + j](const TDataStream& d) {
                return QStringList{U(d.BWBook.Numbers[static_cast<std::size_t>(at)])};
            });
    Search->Apply();
    typed_.Filled(this);
}

void TBW_extnum_Form::reject() {
    if (!KeepsTyped(this, ui_, typed_.Typed())) QDialog::reject();
}

// CommitEditing runs first so an open cell editor's text is included in Column(0). Appending grids
// in array order keeps each list index equal to the entry index used by Fill.
void TBW_extnum_Form::Button1Click() {
    if (!engine_) return;
    std::vector<std::string> numbers;
    for (TBookGrid* grid : Grids) {
        grid->CommitEditing();
        for (const std::string& n : grid->Column(0)) numbers.push_back(n);
    }
    if (TCheck refused = StoreBWBookEdit(*engine_, *data_, numbers)) {
        TQtInteraction boxes(this);
        (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(refused->Message, refused->Caption);
        return;
    }
    accept();
}

}  // namespace stanset
