/*
 * A dialog that edits the intercoms in the shared TDataStream one at a time. PrintInfoClick fills
 * the controls from data_->Intercoms[index_] and keeps that record in shown_. Button3Click reads
 * the controls back, stores the name in the names list, hands the edited record to
 * StoreIntercomEdit, and reloads shown_. Previous and next store first and then move. Closing
 * stores once more and refreshes the attached ports. The open-code edit passes its key presses
 * through eventFilter.
 */
#include "tables/features/domofon_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "tables/features/intercoms_edit.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

// The empty item, the offered values, and the stored value as an item of its own when the
// list does not offer it, so that it stays unless the person picks another.
void FillBox(QComboBox* box, const std::vector<std::pair<std::string, std::string>>& items, const std::string& stored) {
    // The blocker keeps currentIndexChanged from firing while the list is rebuilt.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QString(), QString());
    // An empty stored value selects the leading empty item; otherwise the index stays -1 until a
    // matching value turns up.
    int at = stored.empty() ? 0 : -1;
    for (const auto& [value, text] : items) {
        // The match's index is the count before it is added. Example: stored "3" with values "1"
        // and "3" gives the empty item at 0, "1" at 1 and "3" at 2, so at is 2.
        if (value == stored) at = box->count();
        box->addItem(U(text), U(value));
    }
    if (at < 0) {
        at = box->count();
        box->addItem(U(stored), U(stored));
    }
    box->setCurrentIndex(at);
}

// Reads the item's data, not its text, so the empty item gives "".
std::string Value(const QComboBox* box) { return S(box->currentData().toString()); }

}  // namespace

TDomofonForm::TDomofonForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TDomofonForm");
    setWindowTitle(U("Программирование параметров домофонов"));
    move(20, 30);

    Label1 = Named(new QLabel(U("Домофон № ")), "Label1");
    Label5 = Named(new QLabel, "Label5");
    Label2 = Named(new QLabel(U("Имя домофона: ")), "Label2");
    DfNameEdit = Named(new QLineEdit, "DfNameEdit", U("Имя домофона:"));

    GroupBox1 = Named(new QGroupBox(U("Триггерные установки домофона")), "GroupBox1");
    // The caption also serves as the box's accessible name.
    auto check = [](const char* name, const char* caption) { return Named(new QCheckBox(U(caption)), name, U(caption)); };
    AllALOpening = check("AllALOpening", "Разрешение включения замка всем АЛ");
    ResetInCall = check("ResetInCall", "Разрешение отбоя входящего вызова при невозможности его приема");
    DTMFOpening = check("DTMFOpening", "Использование тонального набора для открывания");
    auto* switches = new QVBoxLayout(GroupBox1);
    for (QCheckBox* b : {AllALOpening, ResetInCall, DTMFOpening}) switches->addWidget(b);

    GroupBox2 = Named(new QGroupBox(U("Цифровые установки домофона")), "GroupBox2");
    auto* digits = new QGridLayout(GroupBox2);
    auto row = [&](int at, const char* caption, const char* labelName, QWidget* control) {
        auto* label = Named(new QLabel(U(caption)), labelName);
        // The buddy ties the label to its control, and the control takes the caption as its
        // accessible name.
        label->setBuddy(control);
        control->setAccessibleName(U(caption));
        digits->addWidget(label, at, 0);
        digits->addWidget(control, at, 1);
    };
    LinkPortBox = Named(new QComboBox, "LinkPortBox");
    OpenCodeEdit = Named(new QLineEdit, "OpenCodeEdit");
    DayTableBox = Named(new QComboBox, "DayTableBox");
    NightTableBox = Named(new QComboBox, "NightTableBox");
    row(0, "Порт приписки домофона", "Label3", LinkPortBox);
    row(1, "Код открывания", "Label4", OpenCodeEdit);
    row(2, "Дневная таблица наведения", "Label6", DayTableBox);
    row(3, "Ночная таблица наведения", "Label7", NightTableBox);
    LinkPortBox->setMinimumContentsLength(10);
    // Installing the filter routes the edit's key presses through eventFilter.
    OpenCodeEdit->installEventFilter(this);

    Button1 = Button("Button1", U("Предыдущий"));
    Button2 = Button("Button2", U("Следующий"));
    // Button3 and PrintInfo are hidden but still connected; their slots run as the dialog's own
    // store and refresh steps.
    Button3 = Button("Button3", U("Внести данные"), this);
    PrintInfo = Button("PrintInfo", U("Вывод инфы о текущем домофоне"), this);
    Button3->hide();
    PrintInfo->hide();
    LayOutRecordPages(this, Label1, Label5, Label2, DfNameEdit, GroupBox1, GroupBox2, Button1, Button2);

    connect(Button1, &QPushButton::clicked, this, &TDomofonForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TDomofonForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TDomofonForm::Button3Click);
    connect(PrintInfo, &QPushButton::clicked, this, &TDomofonForm::PrintInfoClick);
}

void TDomofonForm::showEvent(QShowEvent* event) {
    // Resetting closed_ lets Close store again after the dialog is reopened.
    closed_ = false;
    // The intercom of the last opening, unless the exchange now has fewer.
    const int count = engine_ ? IntercomsShown(*engine_, *data_) : 0;
    // Example: index 5 with 3 intercoms becomes 2; with none it becomes 0, which PrintInfoClick
    // treats as nothing to show.
    index_ = std::clamp(index_, 0, std::max(count - 1, 0));
    PrintInfoClick();
    QDialog::showEvent(event);
}

void TDomofonForm::PrintInfoClick() {
    const int count = engine_ ? IntercomsShown(*engine_, *data_) : 0;
    // With no intercom to show, the controls are disabled, shown_ is a default record and the
    // number label is blank.
    const bool any = index_ >= 0 && index_ < count;
    for (QWidget* w : std::initializer_list<QWidget*>{DfNameEdit, GroupBox1, GroupBox2, Button1, Button2})
        w->setEnabled(any);
    shown_ = any ? data_->Intercoms[static_cast<std::size_t>(index_)] : TDf{};
    Label5->setText(any ? QString::number(index_ + 1) : QString());

    std::vector<std::pair<std::string, std::string>> ports, tables;
    // Port items carry the port number as their value and the choice's text as their label; table
    // items use the same string for both.
    for (const TPortChoice& c : IntercomPortChoices(*data_)) ports.emplace_back(std::to_string(c.Number), c.Text);
    if (engine_)
        for (const std::string& t : IntercomTableChoices(*engine_)) tables.emplace_back(t, t);
    FillBox(LinkPortBox, ports, shown_.LinkPort);
    FillBox(DayTableBox, tables, shown_.DayTable);
    FillBox(NightTableBox, tables, shown_.NightTable);
    AllALOpening->setChecked(shown_.AllALOpening != 0);
    ResetInCall->setChecked(shown_.ResetInCall != 0);
    DTMFOpening->setChecked(shown_.DTMFOpening != 0);
    OpenCodeEdit->setText(U(shown_.OpenCode));
    DfNameEdit->setText(any && data_->NamesList ? U(data_->NamesList->NameOf(TNameFile(TNameKind::Df), index_)) : QString());
}

void TDomofonForm::Button3Click() {
    // Nothing is stored without an engine or when the index lies outside the intercoms shown.
    if (!engine_ || index_ < 0 || index_ >= IntercomsShown(*engine_, *data_)) return;
    if (data_->NamesList) {
        const std::string name = S(DfNameEdit->text());
        const TNameFile file(TNameKind::Df);
        // A refused name is reported and the edit reverts to the held name. An accepted name is
        // stored only if it differs, and that happens even when the intercom store below refuses.
        if (TCheck refused = CheckName(name)) {
            TQtInteraction boxes(this);
            (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(refused->Message, refused->Caption);
            DfNameEdit->setText(U(data_->NamesList->NameOf(file, index_)));
        } else if (name != data_->NamesList->NameOf(file, index_)) {
            data_->NamesList->StoreName(file, index_, name);
        }
    }
    TDf edited = shown_;
    // A switch keeps its value unless its box is changed.
    for (auto [box, field] : {std::pair{AllALOpening, &TDf::AllALOpening}, std::pair{ResetInCall, &TDf::ResetInCall},
                              std::pair{DTMFOpening, &TDf::DTMFOpening}})
        if (box->isChecked() != (shown_.*field != 0)) edited.*field = box->isChecked() ? 1 : 0;
    edited.LinkPort = Value(LinkPortBox);
    edited.DayTable = Value(DayTableBox);
    edited.NightTable = Value(NightTableBox);
    edited.OpenCode = S(OpenCodeEdit->text());
    if (TCheck refused = StoreIntercomEdit(*engine_, *data_, index_, edited)) {
        TQtInteraction boxes(this);
        (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(refused->Message, refused->Caption);
    }
    // shown_ is reloaded from the data even after a refusal, but only the open-code edit is
    // refilled, so a refused code shows the held one again.
    shown_ = data_->Intercoms[static_cast<std::size_t>(index_)];
    OpenCodeEdit->setText(U(shown_.OpenCode));
}

void TDomofonForm::Button2Click() {
    Button3Click();
    // Stores first, then moves forward unless the last intercom is shown, then refills.
    if (engine_ && index_ + 1 < IntercomsShown(*engine_, *data_)) ++index_;
    PrintInfoClick();
}

void TDomofonForm::Button1Click() {
    Button3Click();
    // Stores first, then moves back unless the first intercom is shown, then refills.
    if (index_ > 0) --index_;
    PrintInfoClick();
}

void TDomofonForm::Close() {
    // The guard makes repeated calls before the next showing store and refresh only once.
    if (closed_) return;
    closed_ = true;
    Button3Click();
    if (engine_) RefreshAttachedPorts(*engine_, *data_);
}

void TDomofonForm::done(int result) {
    // Close runs before QDialog::done, so edits are stored on accept and reject alike.
    Close();
    QDialog::done(result);
}

// Returning true swallows the key press.
bool TDomofonForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == OpenCodeEdit && event->type() == QEvent::KeyPress) {
        // Keys that type nothing (Delete, arrows, Escape) pass; Backspace too, so that a typo
        // can be undone.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Text that is not exactly one character gives 0 and passes.
        const char16_t c = text.size() == 1 ? text[0].unicode() : 0;
        // Control characters below space and DEL pass. Any character above 0x7E, such as Cyrillic,
        // is blocked, and a printable ASCII character passes only if OpenCodeKeyAccepted allows
        // it.
        if (c >= u' ' && c != 0x7F && (c > 0x7E || !OpenCodeKeyAccepted(static_cast<char>(c)))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace stanset
