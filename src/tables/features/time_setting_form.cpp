/*
 * A dialog for editing time parameters in a grid with label, default, step, value and description
 * columns. On each show, Button3Click copies data_->TimeSettings into staged_ and builds rows_,
 * the parameter behind each grid row. Typing a value (ValueTyped) or pressing +/- (StepSelected)
 * changes only staged_, and ShowRow then redraws that row. OK hands staged_ to StoreTimeSettings
 * and accepts. Escape or closing asks first through KeepsTyped. filling_ makes ValueTyped ignore
 * the itemChanged signals that the code's own setText calls raise.
 */
#include "tables/features/time_setting_form.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "tables/features/time_settings_edit.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

// Column indices; kColumns sizes the arrays and bounds the loops.
enum TColumn { kLabel, kDefault, kStep, kValue, kDescription, kColumns };
// Minimum widths; the constructor widens any column whose header text needs more.
constexpr int kWidths[kColumns] = {72, 105, 55, 90, 800};
const char* const kHeaders[kColumns] = {"Параметр", "По умолчанию(сек.)", "Шаг(сек.)", "Значение(сек.)",
                                        "Краткое описание параметра"};
constexpr int kRowHeight = 19;
// Rows for parameters below this index are listed whatever the edit context.
constexpr int kFixedRows = 24;  // T10 .. T33

}  // namespace

TTimeSettingForm::TTimeSettingForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TTimeSettingForm");
    setWindowTitle(U("Программирование временных установок"));
    setMaximumSize(910, 670);
    move(30, 25);

    StringGrid1 = Named(new QTableWidget(0, kColumns), "StringGrid1", U("Временные установки"));
    QFont small = StringGrid1->font();
    // The grid and its header use 90% of the default font size.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    StringGrid1->setFont(small);
    StringGrid1->horizontalHeader()->setFont(small);
    QStringList headers;
    for (const char* h : kHeaders) headers << U(h);
    StringGrid1->setHorizontalHeaderLabels(headers);
    // The description column is wider than the window: its header starts where its texts do.
    StringGrid1->horizontalHeaderItem(kDescription)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The header texts stay whole in any font.
    const QFontMetrics metrics(small);
    for (int c = 0; c < kColumns; ++c)
        StringGrid1->setColumnWidth(c, std::max(kWidths[c], metrics.horizontalAdvance(headers[c]) + 24));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only a value cell takes typing (F2 or a double click); everything else is shown.
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The filter turns typed "+" and "-" into steps.
    StringGrid1->installEventFilter(this);
    // setText also raises itemChanged; ValueTyped relies on filling_ to skip those.
    connect(StringGrid1, &QTableWidget::itemChanged, this, &TTimeSettingForm::ValueTyped);

    GroupBox1 = Named(new QGroupBox(U("Увеличить/уменьшить параметр на \"шаг\"")), "GroupBox1");
    Button6 = Button("Button6", "-");
    Button6->setAccessibleName(U("Уменьшить параметр на шаг"));
    Button5 = Button("Button5", "+");
    Button5->setAccessibleName(U("Увеличить параметр на шаг"));
    HelpButton = Button("HelpButton", U(kHelpCaption));
    auto* steps = new QHBoxLayout(GroupBox1);
    steps->addWidget(Button6);
    steps->addWidget(Button5);
    steps->addWidget(HelpButton);
    CancelButton = Button("CancelButton", U(kCancelCaption));
    OKButton = Button("OKButton", "OK");
    QFont bold = OKButton->font();
    bold.setBold(true);
    OKButton->setFont(bold);
    Button3 = Button("Button3", U("Вывод данных"));
    // Reparented to the dialog because it sits in no layout.
    Button3->setParent(this);
    Button3->hide();

    auto* bar = new QHBoxLayout;
    bar->addWidget(GroupBox1);
    bar->addStretch(1);
    bar->addWidget(CancelButton, 0, Qt::AlignBottom);
    bar->addSpacing(12);
    bar->addWidget(OKButton, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(bar);
    resize(910, 650);

    connect(Button6, &QPushButton::clicked, this, [this] { StepSelected(-1); });
    connect(Button5, &QPushButton::clicked, this, [this] { StepSelected(+1); });
    connect(HelpButton, &QPushButton::clicked, this, &TTimeSettingForm::HelpButtonClick);
    // The button is a deliberate cancel; Escape and the close button ask first.
    connect(CancelButton, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(OKButton, &QPushButton::clicked, this, &TTimeSettingForm::OKButtonClick);
    connect(Button3, &QPushButton::clicked, this, &TTimeSettingForm::Button3Click);
}

int TTimeSettingForm::ParameterOfRow(int row) const {
    // Out-of-range rows give -1; with 26 rows, row 30 gives -1.
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(row)] : -1;
}

void TTimeSettingForm::showEvent(QShowEvent* event) {
    // Filled when shown, not on every activation, so that switching windows keeps edits.
    Button3Click();
    QDialog::showEvent(event);
}

void TTimeSettingForm::Button3Click() {
    // Without an engine a default context is used.
    ctx_ = engine_ ? EditContextOf(*engine_) : TEditContext{};
    // Edits work on this copy; data_ is untouched until OK.
    staged_ = data_->TimeSettings;
    rows_.clear();
    // Parameters below kFixedRows are always listed; later ones only when the context offers them.
    for (int k = 0; k < kTimeParameters; ++k)
        if (k < kFixedRows || TimeParameterOffered(ctx_, k)) rows_.push_back(k);

    // Suppresses ValueTyped while items are created and filled.
    filling_ = true;
    StringGrid1->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const TTimeParameter& p = kTimeParameterTable[static_cast<std::size_t>(rows_[static_cast<std::size_t>(r)])];
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem;
            // Only the value column stays editable.
            if (c != kValue) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == kLabel) item->setText(U(p.Label));
            if (c == kDescription) item->setText(U(p.Description));
            if (c != kLabel && c != kDescription) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            StringGrid1->setItem(r, c, item);
        }
        ShowRow(r);
    }
    filling_ = false;
    if (StringGrid1->rowCount() > 0) StringGrid1->selectRow(0);
    // typed_ gets the freshly filled grid; its Typed() result is what reject passes to KeepsTyped.
    typed_.Filled(StringGrid1);
}

void TTimeSettingForm::reject() {
    // The dialog stays open when KeepsTyped returns true.
    if (!KeepsTyped(this, ui_, typed_.Typed())) QDialog::reject();
}

void TTimeSettingForm::ShowRow(int row) {
    const int k = ParameterOfRow(row);
    if (k < 0) return;
    const auto i = static_cast<std::size_t>(k);
    // The caller's state is restored on exit: Button3Click calls this with filling_ already set,
    // ValueTyped without it.
    const bool filling = filling_;
    filling_ = true;
    // The default is DefaultSteps × Step, via TimeDefault.
    StringGrid1->item(row, kDefault)->setText(U(TimeValueText(TimeDefault(staged_, k))));
    StringGrid1->item(row, kStep)->setText(U(TimeValueText(staged_.Step[i])));
    StringGrid1->item(row, kValue)->setText(U(TimeValueText(staged_.Value[i])));
    // A value that is not its default marks its whole row.
    const bool changed = TimeValueChanged(staged_, k);
    for (int c = 0; c < kColumns; ++c) ShowChanged(StringGrid1->item(row, c), changed);
    filling_ = filling;
}

void TTimeSettingForm::StepSelected(int direction) {
    const int row = StringGrid1->currentRow();
    const int k = ParameterOfRow(row);
    if (k < 0) return;
    // The value moves in place, and the row is redrawn only when a step was taken; at a limit
    // nothing changes.
    if (StepTimeValue(staged_, k, direction, staged_.Value[static_cast<std::size_t>(k)])) ShowRow(row);
}

void TTimeSettingForm::ValueTyped(QTableWidgetItem* item) {
    // Ignores the code's own writes and edits outside the value column.
    if (filling_ || !item || item->column() != kValue) return;
    const int row = item->row();
    const int k = ParameterOfRow(row);
    if (k < 0) return;
    double seconds = 0;
    if (!ParseTimeValue(item->text().toStdString(), seconds)) {
        // Unparsable text leaves staged_ as it was; the ShowRow below puts the staged value back
        // in the cell.
        Say("Исключение №1 при внесении данных в DataStream", "Ошибка");
    } else if (TCheck refused = CheckTimeValue(ctx_, data_->TimeSettings, k, seconds)) {
        Say(refused->Message, refused->Caption);
    } else {
        staged_.Value[static_cast<std::size_t>(k)] = static_cast<float>(seconds);
    }
    // Always redrawn, so the cell shows the formatted staged value; typing "1.5" leaves "1,50".
    ShowRow(row);
}

bool TTimeSettingForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Consumed, so the grid does not also handle the key.
        if (text == "+" || text == "-") {
            StepSelected(text == "+" ? +1 : -1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTimeSettingForm::OKButtonClick() {
    // Without an engine the dialog closes as accepted without storing anything.
    if (engine_) StoreTimeSettings(*engine_, *data_, staged_);
    accept();
}

void TTimeSettingForm::HelpButtonClick() {
    // The start folder becomes current again before the help opens, when one was set.
    if (!startFolder_.isEmpty()) QDir::setCurrent(startFolder_);
    if (OpenHelp) OpenHelp();
}

void TTimeSettingForm::Say(const std::string& text, const std::string& caption) {
    TQtInteraction boxes(this);
    // Messages go to ui_ when set, otherwise to message boxes that exist only for this call.
    TUserInteraction& ui = ui_ ? *ui_ : boxes;
    ui.Message(text, caption);
}

}  // namespace stanset
