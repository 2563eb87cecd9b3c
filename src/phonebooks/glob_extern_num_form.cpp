/*
 * Edits the common book in a three-column grid of code, number and comment. Fill shows numbers and
 * comments only for rows below CommonBookShown and leaves the rest blank. SetDataButtonClick
 * checks every shown comment first, then stores the numbers through StoreCommonBookEdit, and only
 * then writes the changed comments to the names list before closing. typed_ records the filled
 * grid so reject and the CSV import know whether cells were changed.
 */
#include "phonebooks/glob_extern_num_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "phonebooks/book_edit.h"
#include "ui/book_grid.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"
#include "ui/row_search.h"

namespace stanset {

TGlobExternNumForm::TGlobExternNumForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TGlobExternNumForm");
    setWindowTitle(U("Программирование общей записной книжки"));

    // The grid has one row per possible entry and three columns, with column 0 holding the entry
    // code.
    StringGrid1 = new TBookGrid(kCommonBookEntries, 3, 1, kBookNumberLength, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setAccessibleName(U("Общая записная книжка"));
    StringGrid1->setHorizontalHeaderLabels({QString(), U("Номер телефона"), U("Комментарий")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setColumnWidth(0, 30);
    StringGrid1->setColumnWidth(1, StringGrid1->NumberWidth(128));
    StringGrid1->setColumnWidth(2, 450);
    // The comment takes what the window gives beyond the other two.
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    SetDataButton = new QPushButton(U("Внести данные"));
    SetDataButton->setObjectName("SetDataButton");
    SetDataButton->setAutoDefault(false);

    Csv = std::make_unique<TCsvTransfer>(this, engine_, data_, kTabCommonBook, [this] { return typed_.Typed(); },
                                         [this] { Fill(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Csv->ExportButton);
    buttons->addWidget(Csv->ImportButton);
    buttons->addStretch(1);
    buttons->addWidget(SetDataButton);
    buttons->addSpacing(27 - 9);  // 27 pixels from the right edge with the layout's margin
    Search = new TSearchField(this);
    Search->Filter(StringGrid1, {1, 2});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Search);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);

    const int frame = 2 * StringGrid1->frameWidth();
    const int gridHeight = StringGrid1->horizontalHeader()->sizeHint().height() +
                           kCommonBookEntries * StringGrid1->verticalHeader()->defaultSectionSize() + frame;
    // The width adds the code column's 30, the number column, the comment column's 450, the frame,
    // two 9-pixel layout margins and a scroll bar width. The height caps the grid at 760 pixels
    // and adds the button plus three 9-pixel gaps and 4 pixels.
    resize(30 + StringGrid1->columnWidth(1) + 450 + frame + 2 * 9 + StringGrid1->verticalScrollBar()->sizeHint().width(),
           std::min(gridHeight, 760) + SetDataButton->sizeHint().height() + 3 * 9 + 4);

    connect(SetDataButton, &QPushButton::clicked, this, &TGlobExternNumForm::SetDataButtonClick);
}

void TGlobExternNumForm::showEvent(QShowEvent* event) {
    Fill();
    QDialog::showEvent(event);
}

void TGlobExternNumForm::Fill() {
    for (int r = 0; r < kCommonBookEntries; ++r)
        StringGrid1->FillRow(r, *data_, [r](const TDataStream& d) {
            // Rows at or past the shown count get blank number and comment cells.
            const bool held = r < CommonBookShown(d);
            return QStringList{U(BookEntryCode(r)),
                               held ? U(d.CommonBook->Numbers[static_cast<std::size_t>(r)]) : QString(),
                               held && d.NamesList ? U(d.NamesList->NameOf(TNameFile(TNameKind::CommonBook), r))
                                                   : QString()};
        });
    Search->Apply();
    typed_.Filled(StringGrid1);
}

void TGlobExternNumForm::reject() {
    if (!KeepsTyped(this, ui_, typed_.Typed())) QDialog::reject();
}

void TGlobExternNumForm::SetDataButtonClick() {
    if (!engine_) return;
    StringGrid1->CommitEditing();
    const int shown = CommonBookShown(*data_);
    // All comments are read, but only the first shown ones are checked or stored.
    std::vector<std::string> numbers = StringGrid1->Column(1);
    const std::vector<std::string> comments = StringGrid1->Column(2);
    // Rows past the record's count are shown but not stored.
    numbers.resize(static_cast<std::size_t>(shown));
    // A comment the names files cannot hold stops the store before anything is stored.
    TCheck refused;
    // The loop stops at the first comment CheckName refuses, and that refusal is the one reported.
    for (int i = 0; i < shown && !refused; ++i) refused = CheckName(comments[static_cast<std::size_t>(i)]);
    if (!refused) refused = StoreCommonBookEdit(*engine_, *data_, numbers);
    if (refused) {
        TQtInteraction boxes(this);
        (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(refused->Message, refused->Caption);
        return;
    }
    // Comments are written only after the numbers were accepted, and only where they differ from
    // the stored name. With no names list, typed comments are dropped.
    if (data_->NamesList) {
        const TNameFile file(TNameKind::CommonBook);
        for (int i = 0; i < shown; ++i)
            if (comments[static_cast<std::size_t>(i)] != data_->NamesList->NameOf(file, i))
                data_->NamesList->StoreName(file, i, comments[static_cast<std::size_t>(i)]);
    }
    accept();
}

}  // namespace stanset
