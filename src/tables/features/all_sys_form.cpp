/*
 * A dialog that shows the eight flag bytes of the system-wide settings as check boxes and the day
 * and night mode start times as time editors. Button2Click fills the controls from the data
 * stream's AllSys record each time the window is shown, keeping that record in shown_ and telling
 * typed_ the controls are freshly filled. Button1Click builds an edited copy of shown_ that
 * changes only the fields whose control now differs, then hands it to StoreAllSys. A refusal is
 * shown and the window stays open. Escape and the close button go through reject, which can keep
 * the window open.
 */
#include "tables/features/all_sys_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "tables/features/all_sys_edit.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

// A QTime built from out-of-range parts is invalid, and Button2Click relies on that through
// isValid.
QTime ToQTime(const TTimeOfDay& t) { return QTime(t.hour, t.minute, t.second); }
TTimeOfDay FromQTime(const QTime& t) { return {t.hour(), t.minute(), t.second()}; }

}  // namespace

TAllSysForm::TAllSysForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TAllSysForm");
    setWindowTitle(U("Программирование общесистемных установок АТС"));
    move(30, 25);

    GroupBox1 = Named(new QGroupBox(U("Триггерные общесистемные установки")), "GroupBox1");
    auto* flags = new QVBoxLayout(GroupBox1);
    // The eight boxes match kFlagInfo's eight entries by index, so box i shows flag i's caption
    // and is named CheckBox1 to CheckBox8.
    for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
        const QString caption = U(allsys::kFlagInfo[i].Caption);
        CheckBoxes[i] = Named(new QCheckBox(caption), QString("CheckBox%1").arg(i + 1), caption);
        flags->addWidget(CheckBoxes[i]);
    }

    // Each picker also receives its label's text with the trailing space trimmed, so the labels
    // must exist before the pickers are made.
    auto picker = [](const QString& name, const QString& label) {
        auto* edit = Named(new QTimeEdit, name, label.trimmed());
        edit->setDisplayFormat("HH:mm:ss");
        return edit;
    };
    Label1 = Named(new QLabel(U("Время перехода на дневной режим :")), "Label1");
    Label2 = Named(new QLabel(U("Время перехода на ночной режим : ")), "Label2");
    DateTimePicker1 = picker("DateTimePicker1", Label1->text());
    DateTimePicker2 = picker("DateTimePicker2", Label2->text());
    Label1->setBuddy(DateTimePicker1);
    Label2->setBuddy(DateTimePicker2);

    Button1 = Named(new QPushButton(U("Внести данные")), "Button1", U("Внести данные"));
    QFont bold = Button1->font();
    bold.setBold(true);
    Button1->setFont(bold);
    Button1->setDefault(true);
    // Button2 is given this dialog as parent because it is never placed in a layout; it stays
    // hidden, but showEvent still calls its slot.
    Button2 = Named(new QPushButton(U("Обновление данных"), this), "Button2", U("Обновление данных"));
    Button2->setAutoDefault(false);
    Button2->hide();

    auto* times = new QGridLayout;
    times->addWidget(Label1, 0, 0);
    times->addWidget(DateTimePicker1, 0, 1);
    times->addWidget(Label2, 1, 0);
    times->addWidget(DateTimePicker2, 1, 1);
    times->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->addWidget(GroupBox1);
    layout->addLayout(times);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TAllSysForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAllSysForm::Button2Click);
}

void TAllSysForm::showEvent(QShowEvent* event) {
    // Filled when shown, not on every activation: switching windows keeps unsaved ticks.
    Button2Click();
    QDialog::showEvent(event);
}

void TAllSysForm::Button2Click() {
    shown_ = data_->AllSys;
    for (std::size_t i = 0; i < CheckBoxes.size(); ++i) CheckBoxes[i]->setChecked(shown_.*allsys::kFlagInfo[i].Field != 0);
    // Without an engine, a time unit of 6 sets the latest time.
    const QTime latest = ToQTime(LatestModeTime(engine_ ? ModeTimeUnit(*engine_) : 6));
    for (auto [edit, time] : {std::pair{DateTimePicker1, shown_.DayModeStart}, std::pair{DateTimePicker2, shown_.NightModeStart}}) {
        const QTime t = ToQTime(time);
        // The latest time the counts reach, unless the exchange already holds a later one.
        edit->setMaximumTime(t.isValid() && t > latest ? t : latest);
        // A time of day that cannot be built is shown as midnight.
        edit->setTime(t.isValid() ? t : QTime(0, 0));
    }
    adjustSize();
    // The size is capped one pixel above the fitted size, so the window cannot be enlarged.
    setMaximumSize(width() + 1, height() + 1);
    typed_.Filled(this);
}

void TAllSysForm::reject() {
    // The dialog closes only when KeepsTyped does not ask to keep the typed values.
    if (!KeepsTyped(this, ui_, typed_.Typed())) QDialog::reject();
}

void TAllSysForm::Button1Click() {
    // Starting from shown_, not the live model, means only the controls the person changed can
    // alter the stored record.
    TAllSys edited = shown_;
    for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
        std::uint8_t& flag = edited.*allsys::kFlagInfo[i].Field;
        // A value other than 0 or 1 stays unless its box is changed.
        if (CheckBoxes[i]->isChecked() != (flag != 0)) flag = CheckBoxes[i]->isChecked() ? 1 : 0;
    }
    for (auto [edit, time] : {std::pair{DateTimePicker1, &TAllSys::DayModeStart}, std::pair{DateTimePicker2, &TAllSys::NightModeStart}}) {
        const TTimeOfDay t = FromQTime(edit->time());
        // The picker's time replaces the field only when it differs from the QTime that field was
        // shown as.
        if (edit->time() != ToQTime(shown_.*time)) edited.*time = t;
    }
    if (engine_) {
        if (TCheck refused = StoreAllSys(*engine_, *data_, edited)) {
            TQtInteraction boxes(this);
            // Refusals go to the interaction set by SetInteraction, or else to message boxes owned
            // by this call.
            TUserInteraction& ui = ui_ ? *ui_ : boxes;
            ui.Message(refused->Message, refused->Caption);
            return;
        }
    }
    // Reached only after a store without refusal, or when there is no engine.
    accept();
}

}  // namespace stanset
