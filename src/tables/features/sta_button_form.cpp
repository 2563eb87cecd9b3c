/*
 * A dialog for programming system-phone keys. The user picks a phone from a list, sees the texts
 * of that phone's key table on a grid of buttons, retypes a key through an edit box that covers
 * it, and binds the table to a console through a pop-up list. PrintDataClick refills the phone
 * list from data_ and runs STAListBoxClick, which resolves table_ through KeyTableOf and calls
 * ShowTable to refresh the keys, the binding caption and the binding list. Edits go to
 * StoreKeyText and StoreConsoleBinding, and done runs CloseKeyTables once per showing.
 */
#include "tables/features/sta_button_form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "tables/features/key_tables_edit.h"
#include "ui/form_helpers.h"
#include "ui/port_buttons.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

// Example texts for the examples box, one label each.
constexpr const char* kExamples[] = {
    "Номер АЛ - \"201\" (\"123\")",        "Номер СЛ - \"SL202\" (\"SL02\")", "Номер конференции - \"Conf1\"",
    "Номер из зап. кн. - \"061\"",         "Номер ГГС - \"55\", \"541\" ",    "Номер группы - \"710\"",
    "Номер направления - \"01\", \"9\"",
};
// Split across three labels, which are added after the examples and a small gap.
constexpr const char* kNote[] = {"Отображается максимально возможное ", "число клавиш, то есть 48(как у консоли). В ",
                                 "СТА же, клавиш может быть 12 или 24."};

// Item data of the unbind entry, and the binding passed to ConsoleCaption when no table is
// selected.
constexpr int kUnbind = -1;

}  // namespace

TStaButtonForm::TStaButtonForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TStaButtonForm");
    setWindowTitle(U("Программирование кнопок СТА"));
    move(20, 30);

    PanelCaption = Named(new QLabel(U("Выберите СТА (консоль)")), "Panel1");
    STAListBox = Named(new QListWidget, "STAListBox", U("Выберите СТА (консоль)"));
    PanelCaption->setBuddy(STAListBox);
    STAListBox->setFixedWidth(140);

    KeysBox = Named(new QGroupBox(U("Клавиши СТА")), "GroupBox1");
    for (int b = 0; b < kKeysPerTable; ++b) {
        auto* key = Named(new TPortButton(KeysBox), QString("Key%1").arg(b + 1));
        // Four keys per row, 54 px apart across and 27 px down; key b = 5 lands in column 1, row
        // 1, at (74, 47).
        key->setGeometry(20 + 54 * (b % 4), 20 + 27 * (b / 4), 52, 22);
        key->setAccessibleName(U("Клавиша ") + QString::number(b + 1));
        // b is captured by value, so each button reports its own index.
        connect(key, &QPushButton::clicked, this, [this, b] { KeyClick(b); });
        Keys[static_cast<std::size_t>(b)] = key;
    }
    // This is the top of the row just below the last key; for 48 keys it is 20 + 27·12 = 344.
    const int keysBottom = 20 + 27 * (kKeysPerTable / 4);
    MountButton = Named(new QPushButton(U("Нет привязки"), KeysBox), "MountButton");
    MountButton->setGeometry(20, keysBottom + 4, 214, 24);
    // The filter lets Escape close the binding list while this button has focus.
    MountButton->installEventFilter(this);
    MountListBox = Named(new QListWidget(KeysBox), "MountListBox", U("Привязка консоли"));
    // The list sits directly above the mount button, over the lower 150 px of the key grid, and
    // stays hidden until MountButtonClick shows it.
    MountListBox->setGeometry(20, keysBottom - 150, 214, 150);
    MountListBox->hide();
    MountListBox->installEventFilter(this);
    KeysBox->setFixedSize(254, keysBottom + 40);

    // Hidden until KeyClick lays it over the clicked key.
    KeyEdit = Named(new TButtonEdit(KeysBox), "ButtonEdit", U("Значение клавиши"));
    KeyEdit->hide();

    ExamplesBox = Named(new QGroupBox(U("Примеры записи значений кнопок")), "GroupBox2");
    auto* examples = new QVBoxLayout(ExamplesBox);
    int n = 1;
    for (const char* text : kExamples) examples->addWidget(Named(new QLabel(U(text)), QString("Label%1").arg(n++)));
    examples->addSpacing(8);
    for (const char* text : kNote) examples->addWidget(Named(new QLabel(U(text)), QString("Label%1").arg(n++)));
    examples->addStretch(1);

    // Hidden; both its click and every showEvent run the same refill.
    PrintData = Named(new QPushButton(U("Вывод инфы, по активации и по показу формы"), this), "PrintData");
    PrintData->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(PanelCaption);
    left->addWidget(STAListBox, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(KeysBox);
    layout->addWidget(ExamplesBox);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(STAListBox, &QListWidget::currentRowChanged, this, &TStaButtonForm::STAListBoxClick);
    connect(KeyEdit, &TButtonEdit::Entered, this, &TStaButtonForm::KeyEntered);
    connect(MountButton, &QPushButton::clicked, this, &TStaButtonForm::MountButtonClick);
    connect(MountListBox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { MountListBoxDblClick(MountListBox->row(item)); });
    connect(PrintData, &QPushButton::clicked, this, &TStaButtonForm::PrintDataClick);
}

void TStaButtonForm::showEvent(QShowEvent* event) {
    // Re-arms done so the close step runs once for this showing.
    closed_ = false;
    PrintDataClick();
    QDialog::showEvent(event);
}

void TStaButtonForm::Tell(const std::string& message, const std::string& caption) {
    TQtInteraction boxes(this);
    (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(message, caption);
}

void TStaButtonForm::PrintDataClick() {
    {
        // Blocks currentRowChanged so clearing and refilling don't call STAListBoxClick for each
        // change; it is called once, explicitly, below.
        const QSignalBlocker quiet(STAListBox);
        STAListBox->clear();
        for (const TStaItem& i : StaChoices(*data_)) {
            auto* item = new QListWidgetItem(U(i.Text), STAListBox);
            // The phone number rides on the item; STAListBoxClick reads it back.
            item->setData(Qt::UserRole, i.Number);
        }
        if (STAListBox->count() > 0) STAListBox->setCurrentRow(0);
    }
    // While false, FillMountList passes 0 instead of selected_. It is restored afterwards, so
    // later clicks pass the selected phone.
    chosen_ = false;
    STAListBoxClick();
    chosen_ = true;
}

void TStaButtonForm::STAListBoxClick() {
    // Closes a pending key edit and the binding list before the table changes under them.
    KeyEdit->Drop();
    MountListBox->hide();
    // This happens when the list is empty. table_ = -1 makes ShowTable blank and disable every key
    // and the mount button.
    if (STAListBox->currentRow() < 0) {
        table_ = -1;
        selected_ = 0;
        ShowTable();
        // With an empty list the message appears even while the window is hidden; with a non-empty
        // list it appears only when the window is visible.
        if (isVisible() || STAListBox->count() == 0) Tell("Вы не выбрали СТА!", "Ошибка");
        return;
    }
    selected_ = STAListBox->currentItem()->data(Qt::UserRole).toInt();
    // Without an engine no table can be edited.
    table_ = engine_ ? KeyTableOf(*engine_, selected_) : -1;
    ShowTable();
}

void TStaButtonForm::ShowTable() {
    // t is null exactly when table_ < 0, and it indexes data_->STAButtons otherwise.
    const TSTAButtonTable* t = table_ >= 0 ? &data_->STAButtons[static_cast<std::size_t>(table_)] : nullptr;
    for (int b = 0; b < kKeysPerTable; ++b) {
        TPortButton* key = Keys[static_cast<std::size_t>(b)];
        key->setText(t ? U(t->KeyText[static_cast<std::size_t>(b)]) : QString());
        key->setEnabled(t != nullptr);
    }
    MountButton->setEnabled(t != nullptr);
    MountButton->setText(U(ConsoleCaption(*data_, t ? t->ConsoleBinding : kUnbind)));
    // Rebuilt so the offered consoles match the current phone and table.
    FillMountList();
}

void TStaButtonForm::FillMountList() {
    MountListBox->clear();
    // The unbind entry always comes first, carrying kUnbind.
    auto* unbind = new QListWidgetItem(U("Отвязать"), MountListBox);
    unbind->setData(Qt::UserRole, kUnbind);
    // Until the person chooses a phone, every phone is offered, the shown one too.
    for (const TStaItem& i : ConsoleChoices(*data_, chosen_ ? selected_ : 0)) {
        auto* item = new QListWidgetItem(U(i.Text), MountListBox);
        item->setData(Qt::UserRole, i.Number);
    }
}

void TStaButtonForm::KeyClick(int key) {
    // Clicks are ignored when no table is selected or the index is outside the grid.
    if (table_ < 0 || key < 0 || key >= kKeysPerTable) return;
    MountListBox->hide();
    // KeyEntered stores into the key recorded here.
    key_ = key;
    KeyEdit->Cover(Keys[static_cast<std::size_t>(key)]);
}

void TStaButtonForm::KeyEntered(const QString& text) {
    // With no table, no key or no engine, the edit is just closed.
    if (table_ < 0 || key_ < 0 || !engine_) return KeyEdit->Drop();
    const TKeyStore r = StoreKeyText(*engine_, *data_, table_, key_, text.toStdString());
    // A notice is shown first, even when the same call also refuses the text.
    if (r.Notice) Tell(r.Notice->Message, r.Notice->Caption);
    // On refusal the edit stays open, emptied and focused, on the same key_, so the user can
    // retype.
    if (r.Refused) {
        Tell(r.Refused->Message, r.Refused->Caption);
        KeyEdit->clear();
        KeyEdit->setFocus();
        return;
    }
    // The text is read back from data_ after storing, so the button shows what was stored rather
    // than what was typed.
    Keys[static_cast<std::size_t>(key_)]->setText(
        U(data_->STAButtons[static_cast<std::size_t>(table_)].KeyText[static_cast<std::size_t>(key_)]));
    KeyEdit->Drop();
}

void TStaButtonForm::MountButtonClick() {
    if (table_ < 0) return;
    KeyEdit->Drop();
    // Rebuilt before showing so the entries reflect the current phone.
    FillMountList();
    MountListBox->show();
    MountListBox->raise();
    MountListBox->setFocus();
}

void TStaButtonForm::MountListBoxDblClick(int item) {
    // The row is validated, since the item may have vanished between the click and this call.
    if (table_ < 0 || item < 0 || item >= MountListBox->count() || !engine_) return;
    const int binding = MountListBox->item(item)->data(Qt::UserRole).toInt();
    if (TCheck refused = StoreConsoleBinding(*engine_, *data_, table_, binding))
        Tell(refused->Message, refused->Caption);
    // The caption comes from the stored binding whether or not the store was refused, so it always
    // shows what data_ holds.
    MountButton->setText(U(ConsoleCaption(*data_, data_->STAButtons[static_cast<std::size_t>(table_)].ConsoleBinding)));
    MountListBox->hide();
}

bool TStaButtonForm::eventFilter(QObject* watched, QEvent* event) {
    // Escape on the list or the button hides a visible list and is consumed; all other events take
    // the default path.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == MountListBox || watched == MountButton) && MountListBox->isVisible()) {
        MountListBox->hide();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TStaButtonForm::done(int result) {
    // closed_ keeps CloseKeyTables to one call per showing. A negative result is reported, and
    // QDialog::done runs in every case.
    if (!closed_ && engine_) {
        closed_ = true;
        KeyEdit->Drop();
        if (CloseKeyTables(*engine_, *data_) < 0) Tell("Error 3", "Error");
    }
    QDialog::done(result);
}

}  // namespace stanset
