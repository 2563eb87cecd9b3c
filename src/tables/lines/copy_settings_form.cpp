/*
 * Builds a dialog that copies one line's settings onto other lines. The constructor fills the
 * target list once from the lines table. The range edit selects items in that list. The copy
 * button gathers the ticked parts and the selected targets and hands them to cli::CopyIntoModel.
 * Every message goes through Tell. Each list item carries its line number under Qt::UserRole,
 * which RangeButtonClick and Targets read back. A stored copy accepts the dialog; otherwise the
 * refusals appear below the lists and the dialog stays open.
 */
#include "tables/lines/copy_settings_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "cli/copy_command.h"
#include "engine/data_stream.h"
#include "engine/editing.h"
#include "engine/fields.h"
#include "engine/main_class.h"
#include "files/names_list.h"
#include "ui/csv_transfer.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

// Pairs a copy-part flag with its checkbox's object name and caption. The constructor and
// CopyButtonClick index kPartBoxes and PartBoxes by the same k, so both must keep the same length
// and order.
struct TPartBox {
    cli::TCopyPart part;
    const char* name;
    const char* caption;
};
constexpr TPartBox kPartBoxes[] = {
    {cli::kCopyTriggers, "TriggersCheckBox", "Триггерные установки с собственными флагами"},
    {cli::kCopyClosedTrunks, "ClosedTrunksCheckBox", "Закрытые СЛ"},
    {cli::kCopyPriority, "PriorityCheckBox", "Приоритет"},
    {cli::kCopyGGS, "GGSCheckBox", "Номер ГГС"},
    {cli::kCopyIntercoms, "IntercomsCheckBox", "Доступ к домофонам"}};

// Appended to every complaint RangeButtonClick makes about an unparsable range.
constexpr const char* kRangeExample = "Пример: 201-229, 240";

}  // namespace

TCopySettingsForm::TCopySettingsForm(TMainClass* engine, std::shared_ptr<TDataStream> data, int source,
                                     QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)), source_(source) {
    setObjectName("TCopySettingsForm");
    setWindowTitle(U("Копировать установки линии %1").arg(source));

    auto* targetsLabel = new QLabel(U("Линии, на которые копировать:"), this);
    TargetList = Named(new QListWidget(this), "TargetList", U("Линии, на которые копировать"));
    TargetList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    targetsLabel->setBuddy(TargetList);
    // Without an engine or data the list stays empty, and CopyButtonClick returns at once as well.
    if (engine_ && data_) {
        // The lines a copy takes, as the command-line tool knows them.
        const TEditContext c = EditContextOf(*engine_);
        const TTableFields& lines = *FieldsOf(kTabLines);
        for (int number : lines.Numbers(c, *data_)) {
            // The source line is never its own target, and lines that are not Reachable are
            // skipped.
            if (number == source_ || !lines.Reachable(c, *data_, number)) continue;
            const int i = LineOfNumber(c, number);
            // A missing names list or a negative line index leaves the name empty, so the item
            // shows the bare number, such as "240".
            const std::string name = data_->NamesList && i >= 0 ? data_->NamesList->NameOf(TNameKind::Ports, i) : "";
            auto* item = new QListWidgetItem(name.empty() ? QString::number(number)
                                                          : QString("%1  %2").arg(number).arg(U(name)));
            // Only this number is matched by RangeButtonClick and returned by Targets; the item
            // text is for display.
            item->setData(Qt::UserRole, number);
            TargetList->addItem(item);
        }
    }

    auto* rangeLabel = new QLabel(U("Диапазон:"), this);
    RangeEdit = Named(new QLineEdit(this), "RangeEdit", U("Диапазон"));
    RangeEdit->setPlaceholderText(U("201-229, 240"));
    rangeLabel->setBuddy(RangeEdit);
    RangeButton = Button("RangeButton", U("Выбрать"), this);
    connect(RangeButton, &QPushButton::clicked, this, [this] { RangeButtonClick(); });
    connect(RangeEdit, &QLineEdit::returnPressed, this, [this] { RangeButtonClick(); });

    auto* parts = Named(new QGroupBox(U("Что копировать"), this), "PartsGroupBox");
    auto* partsLayout = new QVBoxLayout(parts);
    for (std::size_t k = 0; k < PartBoxes.size(); ++k) {
        PartBoxes[k] = Named(new QCheckBox(U(kPartBoxes[k].caption), parts), kPartBoxes[k].name);
        // Every part starts ticked, so a copy takes all five parts unless some are unticked.
        PartBoxes[k]->setChecked(true);
        partsLayout->addWidget(PartBoxes[k]);
    }
    partsLayout->addStretch(1);

    RefusalLabel = Named(new QLabel(this), "RefusalLabel");
    RefusalLabel->setWordWrap(true);
    RefusalList = Named(new QListWidget(this), "RefusalList", U("Отказы"));
    RefusalList->setSelectionMode(QAbstractItemView::NoSelection);
    RefusalLabel->setBuddy(RefusalList);
    // The refusal label and list stay hidden until a copy is refused.
    RefusalLabel->hide();
    RefusalList->hide();

    CopyButton = Button("CopyButton", U("Копировать"), this);
    CancelButton = Button("CancelButton", U(kCancelCaption), this);
    connect(CopyButton, &QPushButton::clicked, this, &TCopySettingsForm::CopyButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* range = new QHBoxLayout;
    range->addWidget(rangeLabel);
    range->addWidget(RangeEdit, 1);
    range->addWidget(RangeButton);
    auto* left = new QVBoxLayout;
    left->addWidget(targetsLabel);
    left->addWidget(TargetList, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(parts);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CopyButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(range);
    layout->addWidget(RefusalLabel);
    layout->addWidget(RefusalList);
    layout->addLayout(buttons);
    resize(620, 420);
}

void TCopySettingsForm::Tell(const QString& text) {
    // A message-box interaction is built on each call, but it is used only when no interaction was
    // set.
    TQtInteraction boxes(this);
    (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(S(text), "Ошибка");
}

bool TCopySettingsForm::RangeButtonClick() {
    std::vector<int> numbers;
    std::string error, bad;
    if (!cli::ParseNumberRanges(S(RangeEdit->text()), numbers, error, &bad)) {
        // Three cases are told apart: an empty edit, a parse failure that names no bad piece (an
        // empty slot between commas), or a piece that is neither a number nor a range.
        const QString why = RangeEdit->text().trimmed().isEmpty() ? U("Не указано ни одного номера линии. ")
                            : bad.empty() ? U("Между запятыми нет номера линии. ")
                                          : U("«%1» — не номер линии и не диапазон номеров. ").arg(U(bad));
        Tell(why + U(kRangeExample));
        return false;
    }
    // The source itself is left out, as the tool leaves it out.
    numbers.erase(std::remove(numbers.begin(), numbers.end(), source_), numbers.end());
    QList<QListWidgetItem*> chosen;
    QStringList strangers;
    // Each number is searched linearly by its UserRole value. For "201-203" with 202 absent from
    // the list, Tell reports "202" and the old selection is kept.
    for (int n : numbers) {
        QListWidgetItem* found = nullptr;
        for (int row = 0; row < TargetList->count() && !found; ++row)
            if (TargetList->item(row)->data(Qt::UserRole).toInt() == n) found = TargetList->item(row);
        if (found) chosen << found;
        else strangers << QString::number(n);
    }
    // One unknown number rejects the whole range before the selection is touched.
    if (!strangers.isEmpty()) {
        Tell(U("Нет абонентских линий с номерами: %1.").arg(strangers.join(", ")));
        return false;
    }
    // The range replaces the selection rather than adding to it. A range naming only the source
    // clears the selection and still returns true.
    TargetList->clearSelection();
    for (QListWidgetItem* item : chosen) item->setSelected(true);
    if (!chosen.isEmpty()) TargetList->scrollToItem(chosen.front());
    return true;
}

// The order is the list's order, not the order the range was typed in.
std::vector<int> TCopySettingsForm::Targets() const {
    std::vector<int> out;
    for (int row = 0; row < TargetList->count(); ++row)
        if (TargetList->item(row)->isSelected()) out.push_back(TargetList->item(row)->data(Qt::UserRole).toInt());
    return out;
}

void TCopySettingsForm::CopyButtonClick() {
    if (!engine_ || !data_) return;
    // The flags of the ticked boxes are ORed; ticking only Priority and GGS gives kCopyPriority |
    // kCopyGGS.
    unsigned parts = 0;
    for (std::size_t k = 0; k < PartBoxes.size(); ++k)
        if (PartBoxes[k]->isChecked()) parts |= kPartBoxes[k].part;
    const std::vector<int> targets = Targets();
    // The targets are checked before the parts, so with neither chosen only the target message is
    // shown.
    if (targets.empty()) return Tell(U("Не выбрано ни одной линии, на которую копировать."));
    if (!parts) return Tell(U("Не отмечено, что копировать."));

    const cli::TCopyOutcome copied =
        cli::CopyIntoModel(*engine_, *data_, HeldTables(*engine_), false, source_, targets, parts);
    RefusalList->clear();
    // An overall error replaces the per-target refusals, so the list then holds that one row.
    if (!copied.error.empty()) {
        RefusalList->addItem(U(copied.error));
    } else {
        for (const std::string& refusal : copied.refusals) RefusalList->addItem(U(refusal));
    }
    if (copied.Stored()) {
        accept();
        return;
    }
    // The count shown is the list's row count, so an overall error counts as one.
    RefusalLabel->setText(U("Ничего не скопировано. Отказано линиям: %1").arg(RefusalList->count()));
    RefusalLabel->show();
    RefusalList->show();
}

}  // namespace stanset
