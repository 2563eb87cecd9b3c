/*
 * A dialog for editing quick conferences with three lists: the conferences, the members of the
 * chosen one, and the lines it can still take. Each list's right-click menu holds one action: name
 * the conference, remove a member, or add a line. current_ holds the conference whose members are
 * shown. ShowConference refills both member lists through the conferences_edit functions, and
 * UpdateMenus then enables or disables the actions. Adding and removing change data_'s records at
 * once. Names go to data_->NamesList. done encodes the table once per showing through
 * CloseConferences.
 */
#include "tables/features/conf_form.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "tables/features/conferences_edit.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

// The action is owned by the widget, and switching the widget to ActionsContextMenu makes its
// right-click menu list exactly the actions added to it.
QAction* Item(QWidget* owner, const char* name, const char* text) {
    auto* a = new QAction(U(text), owner);
    a->setObjectName(name);
    owner->addAction(a);
    owner->setContextMenuPolicy(Qt::ActionsContextMenu);
    return a;
}

}  // namespace

TConfForm::TConfForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("TConfForm");
    setWindowTitle(U("Программирование конференций"));
    move(20, 30);

    GroupBox1 = Named(new QGroupBox(U("Конференции")), "GroupBox1");
    ListBox1 = Named(new QListWidget, "ListBox1", U("Конференции"));
    GroupBox2 = Named(new QGroupBox(U("АЛ ")), "GroupBox2");
    ListBox2 = Named(new QListWidget, "ListBox2", U("АЛ"));
    ListBox2->setToolTip(U("Список АЛ выбранной конференции"));
    GroupBox3 = Named(new QGroupBox(U("Все АЛ")), "GroupBox3");
    ListBox3 = Named(new QListWidget, "ListBox3", U("Все АЛ"));
    ListBox3->setToolTip(U("Список всех доступных АЛ в данной АТС"));
    // The filter lets eventFilter refresh the action conditions before any list's menu opens.
    for (QListWidget* list : {ListBox1, ListBox2, ListBox3}) {
        list->setMinimumSize(150, 260);
        list->installEventFilter(this);
    }
    for (auto [box, list] : {std::pair{GroupBox1, ListBox1}, std::pair{GroupBox2, ListBox2},
                             std::pair{GroupBox3, ListBox3}}) {
        auto* l = new QVBoxLayout(box);
        l->addWidget(list);
    }
    SetName = Item(ListBox1, "SetName", "Задать имя для выбранной конференции");
    N1 = Item(ListBox2, "N1", "Удалить АЛ из конференции");
    N2 = Item(ListBox3, "N2", "Добавить АЛ в выбранную конференцию");

    // Laid over the lists while a name is typed.
    SetNamePanel = Named(new QFrame(this), "SetNamePanel");
    SetNamePanel->setFrameShape(QFrame::Panel);
    SetNamePanel->setFrameShadow(QFrame::Raised);
    SetNamePanel->setAutoFillBackground(true);
    SetNameEdit = Named(new QLineEdit, "SetNameEdit", U("Имя конференции"));
    // Filtered so that Escape in the name field closes only the panel, not the dialog.
    SetNameEdit->installEventFilter(this);
    SetNameButton = Named(new QPushButton(U("OK")), "SetNameButton");
    SetNameButton->setAutoDefault(false);
    ESCButton = Named(new QPushButton(U(kCancelCaption)), "ESCButton");
    ESCButton->setAutoDefault(false);
    auto* panel = new QHBoxLayout(SetNamePanel);
    panel->addWidget(SetNameEdit, 1);
    panel->addWidget(SetNameButton);
    panel->addWidget(ESCButton);
    SetNamePanel->hide();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addWidget(GroupBox3);

    // Row -1 comes from clearing the list, and re-selecting the shown conference is ignored, so a
    // refill keeps the member lists and their selections.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != current_) ShowConference(row);
    });
    // A change of selection in the member lists only affects whether remove and add are enabled.
    connect(ListBox2, &QListWidget::currentRowChanged, this, &TConfForm::UpdateMenus);
    connect(ListBox3, &QListWidget::currentRowChanged, this, &TConfForm::UpdateMenus);
    connect(SetName, &QAction::triggered, this, &TConfForm::SetNameClick);
    connect(N1, &QAction::triggered, this, &TConfForm::N1Click);
    connect(N2, &QAction::triggered, this, &TConfForm::N2Click);
    // Enter in the name field confirms just as OK does.
    connect(SetNameEdit, &QLineEdit::returnPressed, this, &TConfForm::SetNameButtonClick);
    connect(SetNameButton, &QPushButton::clicked, this, &TConfForm::SetNameButtonClick);
    connect(ESCButton, &QPushButton::clicked, this, &TConfForm::ESCButtonClick);
}

void TConfForm::showEvent(QShowEvent* event) {
    // closed_ is reset so the next done encodes again; current_ -1 marks that no conference is
    // shown yet.
    closed_ = false;
    current_ = -1;
    FillConferences();
    if (ListBox1->count() > 0) {
        // Signals are blocked so the row change does not call ShowConference through the lambda as
        // well; it is called once explicitly.
        const QSignalBlocker quiet(ListBox1);
        ListBox1->setCurrentRow(0);
        ShowConference(0);
    } else {
        // With no conferences, current_ stays -1 and every action is disabled.
        ListBox2->clear();
        ListBox3->clear();
        UpdateMenus();
    }
    QDialog::showEvent(event);
    ListBox1->setFocus();
}

void TConfForm::FillConferences() {
    // Without an engine the list stays empty.
    const int count = engine_ ? ConferencesShown(*engine_) : 0;
    // Signals are blocked during the refill so clearing and restoring the row never reach
    // ShowConference; after a rename the same row is selected again without reloading the member
    // lists.
    const QSignalBlocker quiet(ListBox1);
    const int row = ListBox1->currentRow();
    ListBox1->clear();
    for (int k = 0; k < count; ++k) {
        // Without a names list every conference is listed with an empty name.
        const std::string name = data_->NamesList ? data_->NamesList->NameOf(TNameFile(TNameKind::Conferences), k) : "";
        ListBox1->addItem(U(ConferenceListItem(k, name)));
    }
    // The previous row is restored only when it still exists.
    if (row >= 0 && row < count) ListBox1->setCurrentRow(row);
}

void TConfForm::ShowConference(int index) {
    current_ = index;
    // Blocked so that clearing does not call UpdateMenus once per list; it runs once at the end.
    const QSignalBlocker quiet2(ListBox2), quiet3(ListBox3);
    ListBox2->clear();
    ListBox3->clear();
    if (engine_) {
        for (const TConferenceItem& m : ConferenceMembers(*engine_, *data_, index)) {
            auto* item = new QListWidgetItem(U(m.Text), ListBox2);
            // The number is kept in the item's data because the text may carry a program number;
            // N2Click reads it from there.
            item->setData(Qt::UserRole, m.Number);
        }
        for (const TConferenceItem& m : ConferenceCandidates(*engine_, *data_, index)) {
            auto* item = new QListWidgetItem(U(m.Text), ListBox3);
            item->setData(Qt::UserRole, m.Number);
        }
    }
    UpdateMenus();
}

void TConfForm::UpdateMenus() {
    // chosen is checked first, so ConferenceHasRoom never dereferences a null engine.
    const bool chosen = engine_ && current_ >= 0;
    SetName->setEnabled(chosen);
    N1->setEnabled(chosen && ListBox2->currentRow() >= 0);
    N2->setEnabled(chosen && ListBox3->currentRow() >= 0 && ConferenceHasRoom(*engine_, *data_, current_));
}

void TConfForm::Tell(const std::string& message, const std::string& caption) {
    TQtInteraction boxes(this);
    (ui_ ? *ui_ : static_cast<TUserInteraction&>(boxes)).Message(message, caption);
}

void TConfForm::N2Click() {
    // The conditions are evaluated again before acting, so a trigger whose condition no longer
    // holds does nothing.
    UpdateMenus();
    if (!N2->isEnabled()) return;
    const int row = ListBox3->currentRow();
    const int number = ListBox3->item(row)->data(Qt::UserRole).toInt();
    if (TCheck refused = AddConferenceMember(*engine_, *data_, current_, number))
        return Tell(refused->Message, refused->Caption);
    ShowConference(current_);
    // The next line to add is where the added one was.
    if (ListBox3->count() > 0) ListBox3->setCurrentRow(std::min(row, ListBox3->count() - 1));
}

void TConfForm::N1Click() {
    UpdateMenus();
    if (!N1->isEnabled()) return;
    // The row is passed as the place because ConferenceMembers lists members in record order.
    const int row = ListBox2->currentRow();
    if (TCheck refused = RemoveConferenceMember(*engine_, *data_, current_, row))
        return Tell(refused->Message, refused->Caption);
    ShowConference(current_);
    if (ListBox2->count() > 0) ListBox2->setCurrentRow(std::min(row, ListBox2->count() - 1));
}

void TConfForm::SetNameClick() {
    if (current_ < 0) return;
    // The panel sits at a fixed spot over the lists and is at least 360 pixels wide, or the
    // conference list's width plus 140.
    SetNamePanel->setGeometry(30, 20, std::max(360, ListBox1->width() + 140), SetNamePanel->sizeHint().height());
    SetNamePanel->show();
    SetNamePanel->raise();
    SetNameEdit->setFocus();
}

void TConfForm::SetNameButtonClick() {
    // On a refused name the panel stays open with the typed text so it can be corrected.
    if (TCheck refused = CheckName(SetNameEdit->text().toStdString())) return Tell(refused->Message, refused->Caption);
    if (current_ >= 0 && data_->NamesList)
        data_->NamesList->StoreName(TNameFile(TNameKind::Conferences), current_, SetNameEdit->text().toStdString());
    HideNamePanel();
    // The list is refilled to show the new name; FillConferences keeps the selected row.
    FillConferences();
    ListBox1->setFocus();
}

void TConfForm::ESCButtonClick() {
    HideNamePanel();
    ListBox1->setFocus();
}

void TConfForm::HideNamePanel() {
    // Cleared so the next opening starts with an empty field.
    SetNameEdit->clear();
    SetNamePanel->hide();
}

bool TConfForm::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the Escape, so the dialog's reject never sees it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        watched == SetNameEdit) {
        HideNamePanel();
        return true;
    }
    // A list's pop-up shows its items' conditions of the moment.
    if (event->type() == QEvent::ContextMenu) UpdateMenus();
    return QDialog::eventFilter(watched, event);
}

void TConfForm::done(int result) {
    // Every way of closing passes through done; closed_ makes sure the table is encoded only once
    // per showing, and only when there is an engine.
    if (!closed_ && engine_) {
        closed_ = true;
        CloseConferences(*engine_, *data_);
    }
    QDialog::done(result);
}

}  // namespace stanset
