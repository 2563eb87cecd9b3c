/*
 * Puts the engine's messages, questions and progress before the person at the PC. Messages and
 * questions are modal message boxes on the stored parent, with the program's title when the
 * caption is empty. Progress clamps its numbers into the bar that is set, if any. The clock window
 * opens on the model handed in, or on a new one built from the engine's work directory, and when
 * the clock form's header is not there at build time it shows a notice instead.
 */
#include "ui/qt_interaction.h"

#include <QMessageBox>
#include <QProgressBar>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "ui/form_helpers.h"
#include "ui/main_form.h"

#if __has_include("engine/ats_time_form.h")
#include "engine/ats_time_form.h"
// Defined only when the clock form's header can be included; OpenClockWindow picks its branch by
// it.
#define STANSET_HAS_CLOCK_WINDOW 1
#endif

namespace stanset {

namespace {

// A message without a caption of its own bears the program's title: an empty title leaves
// the window manager to make one up.
QString Caption(const std::string& caption) {
    return QString::fromStdString(caption.empty() ? std::string(kAppTitle) : caption);
}

template <typename Form>
void Prepare(Form& form, TUserInteraction* ui, const TExchangeClock& clock) {
    // Each call is compiled only when the form has that member, so forms lacking one are still
    // accepted.
    if constexpr (requires { form.SetInteraction(ui); }) form.SetInteraction(ui);
    if constexpr (requires { form.ShowExchangeClock(clock); }) form.ShowExchangeClock(clock);
}

}  // namespace

void TQtInteraction::Message(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, Caption(caption), QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.exec();
}

bool TQtInteraction::Ask(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, Caption(caption), QString::fromStdString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, parent_);
    // Enter confirms.
    box.setDefaultButton(QMessageBox::Ok);
    // Worded here, not by Qt's translations, which may not be installed.
    box.button(QMessageBox::Cancel)->setText(U(kCancelCaption));
    // Closing the box or pressing Cancel both give false.
    return box.exec() == QMessageBox::Ok;
}

void TQtInteraction::Progress(int position, int maximum) {
    if (bar_) {
        // A maximum of zero or less becomes 1, so Progress(3, 0) shows a full bar rather than an
        // empty range.
        bar_->setMaximum(maximum > 0 ? maximum : 1);
        // The position is clamped into the range: Progress(-2, 10) shows 0 and Progress(14, 10)
        // shows 10.
        bar_->setValue(position < 0 ? 0 : (position > bar_->maximum() ? bar_->maximum() : position));
    }
}

void TQtInteraction::OpenClockWindow(TMainClass& engine) {
#ifdef STANSET_HAS_CLOCK_WINDOW
    // Without a model from SetModel, a fresh TDataStream is built on the engine's work directory
    // just for this window.
    auto data = data_ ? data_ : std::make_shared<TDataStream>(engine.Identity.WorkDir);
    TATSTimeForm form(&engine, data, parent_);
    Prepare(form, this, data->Clock);
    form.exec();
#else
    (void)engine;
    Message("Окно установки времени и даты ещё не входит в эту версию программы.", "Уведомление");
#endif
}

}  // namespace stanset
