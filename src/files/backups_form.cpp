/*
 * Shows the dated backups below a working folder and lets the person pick one to restore or
 * delete. Refresh fills entries_ from ListBackups, either for the one serial number or, with the
 * box ticked, for every exchange. It stores each row's index into entries_ in that row's user
 * data, and Chosen maps the selected row back through that index, so entries_ must stay as it is
 * between a Refresh and the use of Chosen. The restore button only accepts the dialog and the
 * caller reads Chosen afterwards, while deleting removes the file here and lists again.
 */
#include "files/backups_form.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <tuple>

#include "engine/table_gate.h"
#include "files/config_file.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

constexpr const char* kTitle = "Резервные копии АТС";

// Text of the exchange column: the name the exchange gave when the backup was made, or model and
// serial joined by a dash when it gave none, so model "M" with serial "42" shows "M-42".
QString ExchangeOf(const TBackupEntry& b) {
    return U(b.exchangeName.empty() ? b.model + "-" + b.serial : b.exchangeName);
}

}  // namespace

TBackupsForm::TBackupsForm(std::string workDir, std::string serial, QWidget* parent)
    : QDialog(parent), workDir_(std::move(workDir)), serial_(std::move(serial)) {
    setObjectName("BackupsForm");
    setWindowTitle(U(kTitle));
    resize(820, 420);

    AllBox = Named(new QCheckBox(U("Все АТС"), this), "AllExchangesBox");
    // Without a known exchange there is nothing narrower to show.
    AllBox->setChecked(serial_.empty());
    // Disabled as well as ticked, so the person cannot switch to a one-exchange list that would
    // have no serial to filter by.
    AllBox->setEnabled(!serial_.empty());

    BackupList = Named(new QTreeWidget(this), "BackupList", U(kTitle));
    BackupList->setHeaderLabels({U("Дата и время"), U("АТС"), U("Таблицы"), U("Размер")});
    BackupList->setRootIsDecorated(false);
    BackupList->setUniformRowHeights(true);
    BackupList->setSelectionMode(QAbstractItemView::SingleSelection);
    BackupList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only the tables column takes spare width, and the others fit their contents; without the
    // next line the size column would stretch too.
    BackupList->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    BackupList->header()->setStretchLastSection(false);
    EmptyLabel = Named(new QLabel(U("Резервных копий нет."), this), "EmptyLabel");

    RestoreButton = Button("RestoreButton", U("Восстановить"), this);
    DeleteButton = Button("DeleteButton", U("Удалить"), this);
    CloseButton = Button("CloseButton", U("Закрыть"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RestoreButton);
    buttons->addWidget(DeleteButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AllBox);
    layout->addWidget(BackupList, 1);
    // The list and the label share the stretch, and Refresh makes exactly one of them visible.
    layout->addWidget(EmptyLabel, 1, Qt::AlignCenter);
    layout->addLayout(buttons);

    connect(AllBox, &QCheckBox::toggled, this, [this] { Refresh(); });
    connect(BackupList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(RestoreButton, &QPushButton::clicked, this, [this] {
        // Closes only with a row chosen, so a caller that sees the dialog accepted always finds a
        // backup in Chosen.
        if (Chosen()) accept();
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    // The first filling also selects the newest row and sets the buttons.
    Refresh();
}

void TBackupsForm::Refresh() {
    const bool all = AllBox->isChecked();
    // ListBackups gives newest first, and an empty serial lists every exchange.
    entries_ = ListBackups(workDir_, all ? std::string() : serial_);
    // Each exchange's backups together, newest first within it.
    if (all)
        std::stable_sort(entries_.begin(), entries_.end(), [](const TBackupEntry& a, const TBackupEntry& b) {
            // stable_sort keeps ListBackups' newest-first order among equal keys. The serial is
            // compared as text and before the model, so serial "10" sorts before "9".
            return std::tie(a.serial, a.model) < std::tie(b.serial, b.model);
        });
    // The old rows go first: their stored indices point into the entries_ just replaced.
    BackupList->clear();
    QList<QTreeWidgetItem*> rows;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const TBackupEntry& b = entries_[i];
        // The size is rounded up to whole KB: 1 byte shows 1, 1024 shows 1 and 1025 shows 2. %L1
        // adds the locale's digit grouping.
        auto* row = new QTreeWidgetItem({QDateTime::fromSecsSinceEpoch(b.time).toString("dd.MM.yyyy HH:mm:ss"),
                                         ExchangeOf(b), U(TableList(b.tables)),
                                         U("%L1 КБ").arg((b.size + 1023) / 1024)});
        row->setToolTip(0, U(b.relative));
        row->setToolTip(1, U(b.model + "-" + b.serial));
        row->setToolTip(2, row->text(2));
        row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        // Chosen reads the entry back through this index, not through the row's position.
        row->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        rows << row;
    }
    BackupList->addTopLevelItems(rows);
    BackupList->setVisible(!entries_.empty());
    EmptyLabel->setVisible(entries_.empty());
    // Selecting the first row enables the buttons at once; with no rows, UpdateButtons disables
    // them.
    if (!rows.isEmpty()) BackupList->setCurrentItem(rows.first());
    UpdateButtons();
}

// Returns a pointer into entries_, which the next Refresh invalidates. It is null with no
// selection or an index outside entries_.
const TBackupEntry* TBackupsForm::Chosen() const {
    const QList<QTreeWidgetItem*> chosen = BackupList->selectedItems();
    if (chosen.isEmpty()) return nullptr;
    const auto i = chosen.first()->data(0, Qt::UserRole).toULongLong();
    return i < entries_.size() ? &entries_[i] : nullptr;
}

void TBackupsForm::DeleteClick() {
    const TBackupEntry* chosen = Chosen();
    if (!chosen) return;
    TQtInteraction boxes(this);
    // The local message-box interaction is used only when no interaction was set.
    TUserInteraction& ui = ui_ ? *ui_ : boxes;
    if (!ui.Ask("Удалить резервную копию " + chosen->relative + "?", "Предупреждение")) return;
    std::error_code ec;
    // remove returns false without an error when the file is already gone; only a real error is
    // reported. The list is made again either way, so a vanished file drops out of it.
    if (!std::filesystem::remove(chosen->path, ec) && ec)
        ui.Message("Резервная копия " + chosen->relative + " не удалена: " + SystemReason(ec.value()) + ".", "Ошибка");
    Refresh();
}

// Restore and delete both need a chosen row, so both follow the selection.
void TBackupsForm::UpdateButtons() {
    const bool chosen = Chosen() != nullptr;
    RestoreButton->setEnabled(chosen);
    DeleteButton->setEnabled(chosen);
}

}  // namespace stanset
