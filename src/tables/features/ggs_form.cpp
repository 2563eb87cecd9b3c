/*
 * Edits the loudspeaker channels one at a time in a dialog bound to the shared TDataStream.
 * PrintInfoClick copies the record at index_ into shown_ and fills the widgets from it.
 * Button1Click writes the widgets back through StoreLoudspeakerEdit and the names list, then
 * reloads shown_ from the model. The step buttons store before they move, showEvent starts each
 * showing at the first channel, and done stores a last time and rebuilds the port kinds, at most
 * once per showing through closed_.
 */
#include "tables/features/ggs_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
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

// The engine may be null, which makes the channel count 0 and leaves the controls disabled. Each
// refresh dereferences data, so it must not be null.
TGGSForm::TGGSForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TGGSForm");
    setWindowTitle(U("Программирование каналов ГГС"));
    move(20, 30);

    Label1 = Named(new QLabel(U("ГГС №")), "Label1");
    Label3 = Named(new QLabel, "Label3");
    Label2 = Named(new QLabel(U("Имя ГГС :")), "Label2");
    GGSNameEdit = Named(new QLineEdit, "GGSNameEdit", U("Имя ГГС"));

    GroupBox1 = Named(new QGroupBox(U("Цифровые установки канала ГГС")), "GroupBox1");
    auto* portLabel = Named(new QLabel(U("Порт приписки канала ГГС")), "Label4");
    LinkPortBox = Named(new QComboBox, "LinkPortBox", U("Порт приписки канала ГГС"));
    LinkPortBox->setMinimumContentsLength(10);
    portLabel->setBuddy(LinkPortBox);
    auto* digits = new QHBoxLayout(GroupBox1);
    digits->addWidget(portLabel);
    digits->addWidget(LinkPortBox, 1);

    GroupBox2 = Named(new QGroupBox(U("Триггерные установки канала ГГС")), "GroupBox2");
    AutoOff = Named(new QCheckBox(U("Запрет автоматического отключения ГГС")), "AutoOff",
                    U("Запрет автоматического отключения ГГС"));
    (new QVBoxLayout(GroupBox2))->addWidget(AutoOff);

    PrevButton = Button("PrevButton", U("Предыдущий"));
    NextButton = Button("NextButton", U("Следующий"));
    // The two hidden buttons are not handed to LayOutRecordPages, so the dialog is passed to them
    // here. Their slots are public and are called directly by the other handlers.
    Button1 = Button("Button1", U("Внести данные"), this);
    PrintInfo = Button("PrintInfo", U("Вывод инфы о текущем канале ГГС"), this);
    Button1->hide();
    PrintInfo->hide();
    LayOutRecordPages(this, Label1, Label3, Label2, GGSNameEdit, GroupBox1, GroupBox2, PrevButton, NextButton);

    connect(PrevButton, &QPushButton::clicked, this, &TGGSForm::PrevButtonClick);
    connect(NextButton, &QPushButton::clicked, this, &TGGSForm::NextButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TGGSForm::Button1Click);
    connect(PrintInfo, &QPushButton::clicked, this, &TGGSForm::PrintInfoClick);
}

// Each showing starts again at channel 1 and clears closed_, so the next done() stores and
// refreshes again.
void TGGSForm::showEvent(QShowEvent* event) {
    closed_ = false;
    index_ = 0;
    PrintInfoClick();
    QDialog::showEvent(event);
}

// With index_ outside 0..count-1, including a count of 0, the edit controls and both step buttons
// are disabled and shown_ becomes a default TGGS.
void TGGSForm::PrintInfoClick() {
    const int count = engine_ ? LoudspeakersShown(*engine_, *data_) : 0;
    const bool any = index_ >= 0 && index_ < count;
    for (QWidget* w : std::initializer_list<QWidget*>{GGSNameEdit, GroupBox1, GroupBox2, PrevButton, NextButton})
        w->setEnabled(any);
    shown_ = any ? data_->GGS[static_cast<std::size_t>(index_)] : TGGS{};
    Label3->setText(any ? QString::number(index_ + 1) : QString());

    // A port the list does not offer stays as an item of its own unless another is picked.
    const QSignalBlocker quiet(LinkPortBox);
    LinkPortBox->clear();
    // Item 0 has empty text and empty data; it stands for no port and is chosen when the record
    // holds none.
    LinkPortBox->addItem(QString(), QString());
    // -1 means the stored port is not yet found. With LinkPort "205" and choices 201 and 205, item
    // 0 is the empty item and 201 is item 1, so 205 becomes item 2 and at is set to 2.
    int at = shown_.LinkPort.empty() ? 0 : -1;
    for (const TPortChoice& c : LoudspeakerPortChoices(*data_)) {
        if (std::to_string(c.Number) == shown_.LinkPort) at = LinkPortBox->count();
        LinkPortBox->addItem(U(c.Text), QString::number(c.Number));
    }
    // The stored port is added with its own text as data, so storing an untouched box writes it
    // back as it was.
    if (at < 0) {
        at = LinkPortBox->count();
        LinkPortBox->addItem(U(shown_.LinkPort), U(shown_.LinkPort));
    }
    LinkPortBox->setCurrentIndex(at);
    AutoOff->setChecked(shown_.AutoOff != 0);
    GGSNameEdit->setText(any && data_->NamesList ? U(data_->NamesList->NameOf(TNameFile(TNameKind::GGS), index_))
                                                 : QString());
}

void TGGSForm::Button1Click() {
    if (!engine_ || index_ < 0 || index_ >= LoudspeakersShown(*engine_, *data_)) return;
    TGGS edited = shown_;
    edited.LinkPort = S(LinkPortBox->currentData().toString());
    // Only a changed check box rewrites AutoOff. A stored 2 shows the box checked and stays 2
    // while the box is left alone.
    if (AutoOff->isChecked() != (shown_.AutoOff != 0)) edited.AutoOff = AutoOff->isChecked() ? 1 : 0;
    // Refusals go to the interaction set by SetInteraction, or to Qt message boxes when none is
    // set.
    if (TCheck refused = StoreLoudspeakerEdit(*engine_, *data_, index_, edited)) {
        TQtInteraction boxes(this);
        (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(refused->Message, refused->Caption);
    }
    // Reloaded so the next refresh and the next store work from what the model now holds.
    shown_ = data_->GGS[static_cast<std::size_t>(index_)];
    if (data_->NamesList) {
        const std::string name = S(GGSNameEdit->text());
        const TNameFile file(TNameKind::GGS);
        // A refused name is reported and the editor shows the stored name again. An accepted name
        // is stored only when it differs.
        if (TCheck refused = CheckName(name)) {
            TQtInteraction boxes(this);
            (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(refused->Message, refused->Caption);
            GGSNameEdit->setText(U(data_->NamesList->NameOf(file, index_)));
        } else if (name != data_->NamesList->NameOf(file, index_)) {
            data_->NamesList->StoreName(file, index_, name);
        }
    }
}

void TGGSForm::NextButtonClick() {
    // Stores first so the edits of the channel being left are kept. On the last channel the index
    // stays and the same channel is reloaded.
    Button1Click();
    if (engine_ && index_ + 1 < LoudspeakersShown(*engine_, *data_)) ++index_;
    PrintInfoClick();
}

void TGGSForm::PrevButtonClick() {
    Button1Click();
    if (index_ > 0) --index_;
    PrintInfoClick();
}

void TGGSForm::done(int result) {
    // done() can be reached more than once in one showing; closed_ limits the final store and
    // RefreshAttachedPorts to the first call.
    if (!closed_) {
        closed_ = true;
        Button1Click();
        if (engine_) RefreshAttachedPorts(*engine_, *data_);
    }
    QDialog::done(result);
}

}  // namespace stanset
