/*
 * Clears the tables the person ticks, in the engine and in the data model. The constructor builds
 * sixteen checkboxes from one array of member pointers and keeps each box both in its named member
 * and, by table index, in boxes_. Every later step reads boxes_[t] as table t. Each showing
 * unticks all boxes and disables those the engine's model and version cannot clear. The clear
 * button asks once, runs ClearTables and closes. Attach swaps engine and data for a window kept
 * between openings.
 */
#include "files/clear_all_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "files/clearing.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

// Ties the sixteen rows below and the sixteen-slot boxes_ to the number of tables.
static_assert(kTableCount == 16);

}  // namespace

TClearAllForm::TClearAllForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TClearAllForm");
    setWindowTitle(QString::fromUtf8("Чистка всех установок"));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    struct Row {
        QCheckBox** member;
        const char* name;
        const char* caption;
    };
    // Entry t must be the box of table index t, since FormShow and Button3Click hand boxes_[t]
    // over as table t. Trailing spaces in some captions are trimmed in the question.
    const Row rows[kTableCount] = {
        {&ALCheckBox, "ALCheckBox", "Установки АЛ "},
        {&SLCheckBox, "SLCheckBox", "Установки СЛ "},
        {&GroupCheckBox, "GroupCheckBox", "Установки групп"},
        {&NavedenCheckBox, "NavedenCheckBox", "Таблицы наведения"},
        {&AllSysCheckBox, "AllSysCheckBox", "Общесистемные установки"},
        {&DfCheckBox, "DfCheckBox", "Таблицы домофонов "},
        {&GGSCheckBox, "GGSCheckBox", "Таблицы ГГС"},
        {&RedirectCheckBox, "RedirectCheckBox", "Таблицы переадресаций"},
        {&FlashCheckBox, "FlashCheckBox", "Flash установки"},
        {&GlobExternNumCheckBox, "GlobExternNumCheckBox", "Общая записная книжка"},
        {&GroupExternNumCheckBox, "GroupExternNumCheckBox", "Групповые записные книжки"},
        {&PrgNumCheckBox, "PrgNumCheckBox", "Программные номера"},
        {&ConfCheckBox, "ConfCheckBox", "Быстрый сбор конференции"},
        {&STACheckBox, "STACheckBox", "Таблицы кнопок СТА"},
        {&TimeCheckBox, "TimeCheckBox", "Временные установки"},
        {&BW_ExtNumCheckBox, "BW_ExtNumCheckBox", "Белые и черные зап. книжки"},
    };
    for (int t = 0; t < kTableCount; ++t) {
        auto* box = new QCheckBox(QString::fromUtf8(rows[t].caption), content);
        box->setObjectName(rows[t].name);
        column->addWidget(box);
        *rows[t].member = box;
        boxes_[t] = box;
    }

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setWidget(content);
    ScrollBox1->setWidgetResizable(true);
    // Room for every box, so that the scroll bars stay away.
    const QSize needed = content->sizeHint();
    // The content's preferred size plus the frame on both sides and 4 pixels of slack. A 200 by
    // 400 hint with a 1-pixel frame gives 206 by 406.
    ScrollBox1->setFixedSize(needed.width() + 2 * ScrollBox1->frameWidth() + 4,
                             needed.height() + 2 * ScrollBox1->frameWidth() + 4);

    Button1 = new QPushButton("*", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("-", this);
    Button2->setObjectName("Button2");
    Button3 = new QPushButton(QString::fromUtf8("Обнулить таблицы"), this);
    Button3->setObjectName("Button3");
    // No button becomes the dialog's default, so Enter does not start a clear.
    for (QPushButton* b : {Button1, Button2, Button3}) b->setAutoDefault(false);
    // The narrow buttons are the font's line height plus 16 pixels wide, for example 30 pixels for
    // a 14-pixel font.
    const int small = Button1->fontMetrics().height() + 16;
    Button1->setFixedWidth(small);
    Button2->setFixedWidth(small);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ScrollBox1);
    layout->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &TClearAllForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TClearAllForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TClearAllForm::Button3Click);
}

void TClearAllForm::Attach(TMainClass* engine, std::shared_ptr<TDataStream> data) {
    engine_ = engine;
    data_ = std::move(data);
}

void TClearAllForm::showEvent(QShowEvent* event) {
    // Runs before every showing, so boxes ticked at an earlier opening never carry over.
    FormShow();
    QDialog::showEvent(event);
}

void TClearAllForm::FormShow() {
    std::array<bool, kTableCount> available{};
    available.fill(true);
    // With no engine, every box stays enabled.
    if (engine_) available = ClearableTables(*engine_);
    // Nothing is cleared unless the person ticks it at this opening.
    for (int t = 0; t < kTableCount; ++t) {
        boxes_[t]->setChecked(false);
        boxes_[t]->setEnabled(available[t]);
    }
}

void TClearAllForm::Button1Click() {
    for (QCheckBox* box : boxes_) box->setChecked(true);
}

void TClearAllForm::Button2Click() {
    for (QCheckBox* box : boxes_) box->setChecked(false);
}

// With no engine or data, or with no enabled box ticked, the window closes without clearing or
// asking.
void TClearAllForm::Button3Click() {
    if (engine_ && data_) {
        // A ticked box that is disabled clears nothing, so the question leaves it out.
        std::array<bool, kTableCount> ticked{};
        QStringList captions;
        for (int t = 0; t < kTableCount; ++t) {
            // The full ticked array is passed on, disabled ticks included; ClearTables skips
            // tables the engine cannot clear.
            ticked[t] = boxes_[t]->isChecked();
            if (ticked[t] && boxes_[t]->isEnabled()) captions << boxes_[t]->text().trimmed();
        }
        if (!captions.isEmpty()) {
            TQtInteraction boxes(this);
            TUserInteraction& ui = ui_ ? *ui_ : boxes;
            const QString question = U("Обнулить таблицы: ") + captions.join(", ") + U("? Отменить будет нельзя.");
            // Declining returns before accept, so the window stays open with the ticks as they
            // were.
            if (!ui.Ask(S(question), "Предупреждение")) return;
            ClearTables(*engine_, *data_, ticked);
        }
    }
    accept();
}

}  // namespace stanset
