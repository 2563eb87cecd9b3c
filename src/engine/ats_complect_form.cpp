/*
 * A fixed-size dialog shows the exchange's board composition as a read-only grid: a heading row, a
 * numbering column, and for each board its type, factory number, software version and firmware
 * date. The constructor builds and sizes the grid once. FormShow refills the data cells from the
 * shared data stream each time the dialog is shown, so after Attach the next showing reads the new
 * stream.
 */
#include "engine/ats_complect_form.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/data_stream.h"

namespace stanset {

namespace {

// A cell of the heading row or the number column: looks like a heading, takes no input.
QTableWidgetItem* FixedCell(const QString& text, const QPalette& palette) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(palette.button());
    item->setForeground(palette.buttonText());
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QTableWidgetItem* DataCell(const std::string& text) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

TATSComplectForm::TATSComplectForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TATSComplectForm");
    setWindowTitle(QString::fromUtf8("Состав АТС"));

    StringGrid1 = new QTableWidget(kRows, kColumns, this);
    StringGrid1->setObjectName("StringGrid1");
    // The grid is the whole window; it is named as the menu item that opens it, in Cyrillic
    // letters throughout (the title's first letter is a Latin C).
    StringGrid1->setAccessibleName(QString::fromUtf8("Состав АТС"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const QStringList headings = {QString::fromUtf8("№"), QString::fromUtf8("Тип платы"),
                                  QString::fromUtf8("Зав. номер"), QString::fromUtf8("Версия ПО"),
                                  QString::fromUtf8("Дата прошивки")};
    const QFontMetrics metrics(StringGrid1->font());
    for (int c = 0; c < kColumns; ++c) {
        StringGrid1->setItem(0, c, FixedCell(headings[c], palette()));
        // Wide enough for the heading and for a date such as 28.12.2023.
        const int wide = std::max(metrics.horizontalAdvance(headings[c]), metrics.horizontalAdvance("28.12.2023"));
        // The number column stays 30 pixels wide; every other column gets the wider of its heading
        // and the sample date, plus 16 pixels of padding.
        StringGrid1->setColumnWidth(c, c == 0 ? 30 : wide + 16);
    }
    // Row r shows board r - 1, so boards are numbered from 0 below the heading row.
    for (int r = 1; r < kRows; ++r) StringGrid1->setItem(r, 0, FixedCell(QString::number(r - 1), palette()));
    for (int r = 0; r < kRows; ++r) StringGrid1->setRowHeight(r, metrics.height() + 8);

    // The exact size is the frame on both sides plus every column and row, plus one pixel, so that
    // with scroll bars off every cell fits without scrolling.
    int width = 2 * StringGrid1->frameWidth(), height = 2 * StringGrid1->frameWidth();
    for (int c = 0; c < kColumns; ++c) width += StringGrid1->columnWidth(c);
    for (int r = 0; r < kRows; ++r) height += StringGrid1->rowHeight(r);
    StringGrid1->setFixedSize(width + 1, height + 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(StringGrid1);
    // The dialog then takes the grid's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TATSComplectForm::Attach(TMainClass* engine, std::shared_ptr<TDataStream> data) {
    engine_ = engine;
    data_ = std::move(data);
}

void TATSComplectForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TATSComplectForm::FormShow() {
    // Every data cell is blanked first, so boards from an earlier showing do not remain when the
    // composition is shorter or there is no stream.
    for (int r = 1; r < kRows; ++r)
        for (int c = 1; c < kColumns; ++c) StringGrid1->setItem(r, c, DataCell({}));
    if (!data_) return;
    // The grid has rows for 15 boards; a longer composition shows its first 15.
    const int shown = std::clamp<int>(data_->CompositionCount, 0, std::min<int>(kRows - 1, data_->Composition.size()));
    for (int i = 0; i < shown; ++i) {
        const TATSConfig& board = data_->Composition[i];
        StringGrid1->setItem(i + 1, 1, DataCell(board.BoardName));
        StringGrid1->setItem(i + 1, 2, DataCell(board.FactoryNumber));
        StringGrid1->setItem(i + 1, 3, DataCell(board.SoftVersion));
        StringGrid1->setItem(i + 1, 4, DataCell(board.FirmwareDate));
    }
}

}  // namespace stanset
