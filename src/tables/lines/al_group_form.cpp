/*
 * Implements the dialog for editing groups, subscriber lines (АЛ) and trunk lines (СЛ). A main
 * page shows one button per group on the left and one button per port of `data_->Ports` on the
 * right. Three editing panels sit in the same stacked layout as the main page. Pressing a group
 * recolours the line ports by membership, and clicking a port or double-clicking a group fills the
 * matching panel from the record in `data_`. A panel's confirm button copies the stored record and
 * lays the changed controls over the copy. It then checks the name, stores the record through the
 * engine and stores the name last. The members `panelGroup_`, `panelLine_`, `panelTrunk_`,
 * `panelButton_` and `popupButton_` carry the open record between these steps, and `built_` pairs
 * each FormShow with one FormClose.
 */
#include "tables/lines/al_group_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "phonebooks/group_ext_num_form.h"
#include "tables/lines/copy_settings_form.h"
#include "tables/lines/groups_edit.h"
#include "tables/lines/subscriber_lines_edit.h"
#include "tables/lines/trunk_lines_edit.h"
#include "ui/form_helpers.h"
#include "ui/port_buttons.h"
#include "ui/qt_interaction.h"
#include "ui/row_search.h"

namespace stanset {

namespace {

// Count of group buttons and group slots; every loop over `groupButtons_` and every group range
// check uses it.
constexpr int kGroups = groups::kSlots;
// Smallest width of a cell of the group call-string grid; BuildGroupPanel widens it further if the
// font needs more room.
constexpr int kCallCellWidth = 65;
// In the line panel the closed-trunk rows wrap into a new block of grid columns after this many
// rows.
constexpr int kTrunkRowsPerColumn = 21;

// The names of the controls of trigger k: the value box is named after the trigger, the
// switch and the group's box after the trigger without its _OFF / _ON.
constexpr std::array<const char*, lines::kTriggerCount> kTriggerNames{
    "SecondJoining_OFF", "DTMF_ON", "RequiresCallSignal_OFF", "Df01", "Df02", "Df03", "Df04", "Redirect_OFF",
    "NonWorry_ON", "GGSUse_OFF", "UsePipeOfOrder_OFF", "InterceptVoidCall_OFF", "AllGGSUse_ON", "SLOutput_OFF",
    "MGOutput_OFF", "MNOutput_OFF", "AutoDialer_OFF", "FAXRegime_ON", "RusSTA_ON", "w_extnum_1th", "w_extnum_2th",
    "w_extnum_3th", "w_extnum_4th", "w_extnum_5th", "b_extnum"};

// The triggers of the trigger boxes, in their order on screen (the intercoms have a box
// of their own).
constexpr int kPanelTriggers[] = {0, 1, 2, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// Example: "SecondJoining_OFF" gives "SecondJoining" and "DTMF_ON" gives "DTMF"; a name with
// neither suffix, such as "Df02" or "b_extnum", comes back whole.
QString SwitchBase(int k) {
    QString name = kTriggerNames[static_cast<std::size_t>(k)];
    if (name.endsWith("_OFF")) name.chop(4);
    else if (name.endsWith("_ON")) name.chop(3);
    return name;
}

// The group panel shows its own caption for InterceptVoidCall_OFF; every other trigger uses the
// shared caption from `lines::kTriggerCaptions`, which the line panel uses too.
QString GroupTriggerCaption(int k) {
    if (k == lines::InterceptVoidCall_OFF) return U("Запрет перехвата определенного вызова");
    return U(lines::kTriggerCaptions[static_cast<std::size_t>(k)]);
}

// Marks set by RecolourLines: blue for a line in the pressed group, black for a line in another
// group, grey for a line in no valid group, and purple for every trunk.
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);
const QColor kBlack(0, 0, 0);
const QColor kPurple(128, 0, 128);


// A captioned check box; Named gives it its object name and uses the caption as its accessible
// text.
QCheckBox* Box(const QString& name, const QString& caption, QWidget* parent = nullptr) {
    return Named(new QCheckBox(caption, parent), name, caption);
}

// The group's value beside a line's: shown, never edited, and as legible as the rest.
QCheckBox* GroupValueBox(const QString& name, const QString& accessible, QWidget* parent = nullptr) {
    // Disabled so that clicks cannot change it. The group's value is only reflected here and is
    // filled in again by OpenLinePanel.
    auto* box = Named(new QCheckBox(parent), name, accessible);
    box->setEnabled(false);
    QPalette p = box->palette();
    // Qt draws disabled text and base in greyed colours; copying the Active colour of these three
    // roles into the Disabled group keeps the box readable.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::Base})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    box->setPalette(p);
    return box;
}

// AdjustToContents sizes the combo to its longest item, and the minimum of four characters keeps
// short lists such as "0"…"9" from making it too narrow.
QComboBox* Combo(const QString& name, const QString& caption) {
    auto* c = Named(new QComboBox, name, caption);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setMinimumContentsLength(4);
    return c;
}

// Single selection matters because the intercept popup menus act on `currentItem()` only.
QListWidget* List(const QString& name, const QString& caption) {
    auto* l = Named(new QListWidget, name, caption);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

// The caption is drawn on the frame; Named here gets only the object name.
QGroupBox* Frame(const QString& name, const QString& caption) { return Named(new QGroupBox(caption), name); }

// Panel headings are bold and 1.15 times the default point size.
QLabel* Heading(const QString& text) {
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    l->setFont(f);
    return l;
}

// A port panel as both kinds show it: the heading with the port's number, the name row,
// the panel's columns and its two buttons, in a scroll box of its own.
QScrollArea* PortPanel(QWidget* panel, const char* scrollName, const QString& heading, QLabel* number,
                       const QString& nameCaption, QLineEdit* name, QLayout* columns, QPushButton* confirm,
                       QPushButton* cancel) {
    // The heading row holds the caption, a gap of 20 and then the port number label, followed by
    // stretch.
    auto* title = new QHBoxLayout;
    title->addWidget(Heading(heading));
    title->addSpacing(20);
    title->addWidget(number);
    title->addStretch();
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(nameCaption));
    nameRow->addWidget(name, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(title);
    layout->addLayout(nameRow);
    // The columns take all extra height, so the button row stays at the bottom.
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    auto* box = Named(new QScrollArea, scrollName);
    box->setWidget(panel);
    // A resizable widget fills the scroll box while room allows; once the box is smaller than the
    // panel's size hint, it scrolls.
    box->setWidgetResizable(true);
    return box;
}

// A combo offers its items; a value it does not offer is shown as one more item, so that
// confirming keeps it. Which item was shown is remembered to tell a change.
void FillCombo(QComboBox* c, const QStringList& items, const QString& value) {
    // Signals are blocked while the combo is cleared and refilled, so the index changes made here
    // reach no connected slot.
    c->blockSignals(true);
    c->clear();
    c->addItems(items);
    // Example: value "12" among items "0"…"9" is not found, so "12" is appended at index 10 and
    // shown. An empty value that is not already among the items is appended as an empty item.
    int i = c->findText(value, Qt::MatchExactly);
    if (i < 0) {
        c->addItem(value);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
    // Remembers which index was shown on filling; ComboChanged compares against it, and the
    // confirm handlers write a combo's field only when the index moved.
    c->setProperty("shown", i);
    c->blockSignals(false);
}

// An untouched combo therefore leaves the stored field as it was, even when the text shown (an
// appended value, or an empty item) would not parse back to the same number.
bool ComboChanged(const QComboBox* c) { return c->currentIndex() != c->property("shown").toInt(); }

// Inclusive range. Example: `Numbers(0, 3)` gives "0","1","2","3". With `from > to`, such as a GGS
// count of 0 giving `Numbers(0, -1)`, the list is empty and FillCombo then shows only the current
// value.
QStringList Numbers(int from, int to) {
    QStringList out;
    for (int n = from; n <= to; ++n) out << QString::number(n);
    return out;
}

// "", "1" ... the exchange's direction tables.
QStringList TableItems(int count) { return QStringList{QString()} + Numbers(1, std::min(count, 255)); }

// Both 0 and -1 show as the empty item; any other value shows as its number. Example: 0 → "", -1 →
// "", 4 → "4", -2 → "-2".
QString TableText(int table) { return table <= 0 && table >= -1 ? QString() : QString::number(table); }

// A key typed into a field with a rule of its own: printable characters go to the rule,
// together with the text they would join (without the selection they replace).
bool DropKey(QLineEdit* edit, QKeyEvent* event, const std::function<bool(std::string_view, char)>& accept) {
    const QString typed = event->text();
    if (typed.isEmpty()) return false;
    QString before = edit->text();
    if (edit->hasSelectedText()) before.remove(edit->selectionStart(), edit->selectedText().size());
    std::string text = before.toStdString();
    for (const QChar ch : typed) {
        const char16_t u = ch.unicode();
        // Backspace asks the rule with kBackspace and is swallowed when the rule refuses it.
        if (u == 0x08) return !accept(text, kBackspace);
        if (u < 0x20 || u == 0x7f) return false;  // editing and navigation keys
        // Characters beyond printable ASCII are always swallowed, and printable ones are swallowed
        // when the rule refuses them.
        if (u > 0x7e || !accept(text, static_cast<char>(u))) return true;
        text += static_cast<char>(u);
    }
    // An event whose text is empty or made only of control characters reaches the field untouched,
    // so cursor movement and deletion keep working.
    return false;
}

// Parses the shown text. An empty item or any text that is not an integer gives `none`. Example:
// "7" → 7, "" → none.
int ValueOf(const QComboBox* c, int none) {
    const QString t = c->currentText();
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n : none;
}

}  // namespace

// ---- TSwitchLabel -------------------------------------------------------------------

TSwitchLabel::TSwitchLabel(QWidget* parent) : QLabel(parent) {
    // Takes keyboard focus so that Space can toggle it. The width fits "->" plus 12 pixels, and a
    // new label starts out following the group.
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFixedWidth(fontMetrics().horizontalAdvance("->") + 12);
    SetFollows(true);
}

// The state lives in the label's text: "->" means the value follows the group's, and blank means
// the line keeps a value of its own.
bool TSwitchLabel::Follows() const { return text() == "->"; }

void TSwitchLabel::SetFollows(bool follows) {
    setText(follows ? "->" : "  ");
    // The accessible description mirrors the arrow so the state is also exposed without the visual
    // text; it is empty when the line has its own value.
    setAccessibleDescription(follows ? "->" : QString());
}

// The state is flipped before `toggled` is emitted, so slots connected to it (the underSwitch
// lambdas in the panels) already read the new state.
void TSwitchLabel::Toggle() {
    SetFollows(!Follows());
    emit toggled();
}

void TSwitchLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click toggles only an enabled label; the base class still receives the event.
    if (isEnabled()) Toggle();
    QLabel::mouseDoubleClickEvent(event);
}

void TSwitchLabel::keyPressEvent(QKeyEvent* event) {
    // Space toggles an enabled label and is consumed; every other key, and Space on a disabled
    // label, goes to QLabel.
    if (event->key() == Qt::Key_Space && isEnabled()) {
        Toggle();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

// ---- the window ---------------------------------------------------------------------

TAlGroupForm::TAlGroupForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    // The constructor builds every widget once. FormShow fills the port buttons and the panels
    // each time the dialog is shown.
    setObjectName("TAlGroupForm");
    setWindowTitle(U("Программирование групп и АЛ"));

    // The port area: the groups on the left, the ports to the right, the strip below.
    MainPage = Named(new QWidget, "MainPage");
    GroupsPanel = Named(new QWidget, "GroupsPanel");
    GroupsScrollBox = Named(new QScrollArea, "GroupsScrollBox");
    GroupsScrollBox->setWidget(GroupsPanel);
    GroupsScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PortsPanel = Named(new QWidget, "PortsPanel");
    ScrollBox1 = Named(new QScrollArea, "ScrollBox1");
    ScrollBox1->setWidget(PortsPanel);
    App_PrgSpeedButton = Button("App_PrgSpeedButton", U("Прг. номер"));
    App_PrgSpeedButton->setCheckable(true);
    GroupNameEdit = Named(new QLineEdit, "GroupNameEdit", U("Имя группы : "));
    GroupNameEdit->setReadOnly(true);
    auto* strip = new QHBoxLayout;
    strip->addWidget(App_PrgSpeedButton);
    strip->addSpacing(12);
    strip->addWidget(new QLabel(U("Имя группы : ")));
    strip->addWidget(GroupNameEdit, 1);
    // The CSV transfer gets two callbacks: one that asks whether a panel holds typed but
    // unconfirmed input, and one that rebuilds the window through FormShow after a transfer.
    Csv = std::make_unique<TCsvTransfer>(this, engine_, data_, kTabLines, [this] { return typed_.Typed(); },
                                         [this] { FormShow(); });
    Search = new TSearchField(this);
    // Every change of the query re-marks the found ports; Return opens the next found port in
    // turn.
    connect(Search->Edit, &QLineEdit::textChanged, this, &TAlGroupForm::MarkFound);
    connect(Search->Edit, &QLineEdit::returnPressed, this, &TAlGroupForm::OpenNextFound);
    strip->addSpacing(12);
    strip->addWidget(Search, 1);
    strip->addSpacing(12);
    strip->addWidget(Csv->ExportButton);
    strip->addWidget(Csv->ImportButton);
    auto* page = new QGridLayout(MainPage);
    page->addWidget(GroupsScrollBox, 0, 0);
    page->addWidget(ScrollBox1, 0, 1);
    page->addLayout(strip, 1, 0, 1, 2);
    page->setColumnStretch(1, 1);
    page->setRowStretch(0, 1);
    connect(App_PrgSpeedButton, &QPushButton::toggled, this, &TAlGroupForm::App_PrgSpeedButtonClick);

    // The line port menu has a submenu with one action per group, captioned with the group's shown
    // number (the slot plus `groups::kFirstNumber`).
    InsertALToGroupPopupMenu = Named(new QMenu(this), "InsertALToGroupPopupMenu");
    QMenu* into = InsertALToGroupPopupMenu->addMenu(U("Включить в группу->"));
    for (int g = 0; g < kGroups; ++g) {
        QAction* item = into->addAction(QString::number(g + groups::kFirstNumber));
        // `g` is captured by value. The port is read from `popupButton_` when the action fires,
        // and the context-menu handler set by BuildPorts sets that member just before the menu
        // opens.
        connect(item, &QAction::triggered, this, [this, g] { IncludeLineInGroup(popupButton_, g); });
    }
    WhereUsedItem = new QAction(U("Где используется номер…"), this);
    WhereUsedItem->setObjectName("WhereUsedItem");
    // One action serves both menus. It does nothing while the FindUses hook is unset, and
    // BuildPorts enables it only when the hook is set. The kind passed depends on whether the
    // right-clicked port is a trunk.
    connect(WhereUsedItem, &QAction::triggered, this, [this] {
        if (popupButton_ && FindUses)
            FindUses(popupButton_->IsTrunk() ? TRefKind::Trunk : TRefKind::Line, popupButton_->Number);
    });
    InsertALToGroupPopupMenu->addAction(WhereUsedItem);
    // Copies the settings of the right-clicked line port; it is offered on line ports only.
    CopySettingsItem = InsertALToGroupPopupMenu->addAction(U("Копировать установки на…"));
    CopySettingsItem->setObjectName("CopySettingsItem");
    connect(CopySettingsItem, &QAction::triggered, this, [this] {
        if (popupButton_) CopySettingsTo(popupButton_->Number);
    });
    TrunkPopupMenu = Named(new QMenu(this), "TrunkPopupMenu");
    // The trunk menu holds only the shared where-used action; the same QAction object sits in both
    // menus.
    TrunkPopupMenu->addAction(WhereUsedItem);
    BuildGroups();

    // The panels must exist before the stacked layout is made, since `GroupScrollBox`,
    // `ALScrollBox` and `SLScrollBox` are created inside these builders.
    BuildGroupPanel();
    BuildLinePanel();
    BuildTrunkPanel();

    // The stacked layout on the dialog shows one page at a time: the main page, then the group,
    // line and trunk panels. ShowPanel and HidePanels switch between them.
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(MainPage);
    pages_->addWidget(GroupScrollBox);
    pages_->addWidget(ALScrollBox);
    pages_->addWidget(SLScrollBox);
    pages_->setCurrentWidget(MainPage);
}

TAlGroupForm::~TAlGroupForm() = default;

void TAlGroupForm::BuildGroups() {
    // Button sizes come from bold metrics, so a caption still fits when a button is drawn bold.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The width fits the widest expected group caption plus 18 pixels, and is never under 80; the
    // height is at least 22.
    const int width = std::max(80, metrics.horizontalAdvance(U("Группа 29")) + 18);
    const int height = std::max(22, metrics.height() + 8);
    for (int g = 0; g < kGroups; ++g) {
        auto* b = new TGroupButton(g, GroupsPanel);
        b->setObjectName(QString("GroupButton%1").arg(g + groups::kFirstNumber));
        // Buttons are placed by hand in one column with a gap of 5. Example: with height 22,
        // button g sits at y = g·27 + 3.
        b->setGeometry(10, g * (height + 5) + 3, width, height);
        // A single click goes through GroupButtonClick; a double click opens the group's panel
        // directly.
        connect(b, &QPushButton::clicked, this, [this, g] { GroupButtonClick(g); });
        connect(b, &TGroupButton::doubleClicked, this, [this, g] { OpenGroupPanel(g); });
        groupButtons_[static_cast<std::size_t>(g)] = b;
    }
    // The panel is sized to hold all buttons, and the scroll box is made just wide enough for it
    // plus the frames and a vertical scroll bar. The horizontal bar is off, so only vertical
    // scrolling happens.
    GroupsPanel->setFixedSize(width + 20, kGroups * (height + 5) + 8);
    GroupsScrollBox->setFixedWidth(GroupsPanel->width() + 2 * GroupsScrollBox->frameWidth() +
                                   GroupsScrollBox->verticalScrollBar()->sizeHint().width());
}

// ---- the group panel ----

void TAlGroupForm::BuildGroupPanel() {
    GroupPanel = Named(new QWidget, "GroupPanel");
    GR_NumLabel = Named(Heading(U("Группа № ")), "GR_NumLabel");
    GR_NameEdit = Named(new QLineEdit, "GR_NameEdit", U("Имя группы : "));

    GR_TriggerGroupBox = Frame("GR_TriggerGroupBox", U("Триггерные установки группы"));
    auto* triggers = new QVBoxLayout(GR_TriggerGroupBox);
    triggers->setSpacing(2);
    // Only the triggers in kPanelTriggers get a box here. The intercom triggers Df01…Df04 are
    // edited through `GR_DfCheckListBox` instead, and `GR_TriggerBoxes` is indexed by trigger
    // number.
    for (int k : kPanelTriggers) {
        const QString name = QString("GR_%1CheckBox").arg(kTriggerNames[static_cast<std::size_t>(k)]);
        auto* box = Box(name, GroupTriggerCaption(k));
        triggers->addWidget(box);
        GR_TriggerBoxes[static_cast<std::size_t>(k)] = box;
    }
    GR_GroupExtNumButton = Button("GR_GroupExtNumButton", U("Просмотреть групповую записную книжку"));
    connect(GR_GroupExtNumButton, &QPushButton::clicked, this, &TAlGroupForm::GR_GroupExtNumButtonClick);

    auto* digits = Frame("GR_DigitGroupBox", U("Цифровые установки группы"));
    GR_PriorityComboBox = Combo("GR_PriorityComboBox", U("Приоритет"));
    GR_GGSComboBox = Combo("GR_GGSComboBox", U("Номер ГГС"));
    GR_DirectCallEdit = Named(new QLineEdit, "GR_DirectCallEdit", U("Прямой вызов"));
    // The filter sends every key typed here through AcceptGroupDirectCallKey (see eventFilter).
    GR_DirectCallEdit->installEventFilter(this);
    auto* digitGrid = new QGridLayout(digits);
    digitGrid->addWidget(new QLabel(U("Приоритет")), 0, 0);
    digitGrid->addWidget(GR_PriorityComboBox, 0, 1);
    digitGrid->addWidget(new QLabel(U("Номер ГГС")), 1, 0);
    digitGrid->addWidget(GR_GGSComboBox, 1, 1);
    digitGrid->addWidget(new QLabel(U("Прямой вызов")), 2, 0);
    digitGrid->addWidget(GR_DirectCallEdit, 2, 1);
    // Wide enough for six digits, plus 16 pixels of padding.
    GR_DirectCallEdit->setFixedWidth(GR_DirectCallEdit->fontMetrics().horizontalAdvance("000000") + 16);

    // Wraps a list in a framed group box with the given object name and caption.
    auto listBox = [](const char* boxName, const QString& caption, QListWidget* list) {
        auto* frame = Frame(boxName, caption);
        auto* l = new QVBoxLayout(frame);
        l->addWidget(list);
        return frame;
    };
    GR_DfCheckListBox = List("GR_DfCheckListBox", U("Домофоны"));
    GR_SLOFFCheckListBox = List("GR_SLOFFCheckListBox", U("Запрет выхода на СЛ"));
    GR_GroupALListBox = List("GR_GroupALListBox", U("Абоненты"));
    const int listWidth = fontMetrics().horizontalAdvance(U("Домофон 00")) + 60;
    for (QListWidget* l : {GR_DfCheckListBox, GR_SLOFFCheckListBox, GR_GroupALListBox}) l->setMinimumWidth(listWidth);
    // The intercom list is fixed at five text lines high.
    GR_DfCheckListBox->setFixedHeight(fontMetrics().height() * 5);

    GR_CallStringGroupBox = Frame("GR_CallStringGroupBox", U("1. Строка группового вызова"));
    // One row with one cell per call place. Cells cannot be edited in place; they change only
    // through the drop-down combo placed over a cell.
    GR_GroupCallStringGrid = Named(new QTableWidget(1, groups::kCallPlaces), "GR_GroupCallStringGrid",
                                   U("1. Строка группового вызова"));
    GR_GroupCallStringGrid->horizontalHeader()->hide();
    GR_GroupCallStringGrid->verticalHeader()->hide();
    GR_GroupCallStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GR_GroupCallStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    GR_GroupCallStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GR_GroupCallStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A line with a program number of four digits fits its cell.
    const int cellWidth = std::max(kCallCellWidth, fontMetrics().horizontalAdvance("000 (0000)") + 14);
    const int cellHeight = fontMetrics().height() + 10;
    for (int c = 0; c < groups::kCallPlaces; ++c) GR_GroupCallStringGrid->setColumnWidth(c, cellWidth);
    GR_GroupCallStringGrid->setRowHeight(0, cellHeight);
    // Fixed to exactly the width of all cells plus the frames, so that no scroll bar is ever
    // needed.
    GR_GroupCallStringGrid->setFixedSize(groups::kCallPlaces * cellWidth + 2 * GR_GroupCallStringGrid->frameWidth() + 1,
                                         cellHeight + 2 * GR_GroupCallStringGrid->frameWidth() + 1);
    // The filter gives the grid Enter, F2 and Escape handling (see eventFilter).
    GR_GroupCallStringGrid->installEventFilter(this);
    // The combo is a child of the grid's viewport, so the cell rectangle from `visualRect` can be
    // used directly as its geometry. It stays hidden until a cell is double-clicked.
    GR_AddToGroupCallComboBox = Named(new QComboBox(GR_GroupCallStringGrid->viewport()), "GR_AddToGroupCallComboBox",
                                      U("1. Строка группового вызова"));
    GR_AddToGroupCallComboBox->hide();
    // The filter closes the drop-down on Escape and when the focus leaves it (see eventFilter).
    GR_AddToGroupCallComboBox->installEventFilter(this);
    (new QVBoxLayout(GR_CallStringGroupBox))->addWidget(GR_GroupCallStringGrid);
    connect(GR_GroupCallStringGrid, &QTableWidget::cellDoubleClicked, this,
            &TAlGroupForm::GR_GroupCallStringGridDblClick);
    // A single click on any cell closes a drop-down that is open.
    connect(GR_GroupCallStringGrid, &QTableWidget::cellClicked, this, &TAlGroupForm::GR_AddToGroupCallComboBoxExit);
    // `activated` fires only on a pick by the user, not on the programmatic `clear`/`addItem` in
    // GR_GroupCallStringGridDblClick.
    connect(GR_AddToGroupCallComboBox, &QComboBox::activated, this, &TAlGroupForm::GR_AddToGroupCallComboBoxChange);

    GR_NavedenGroupBox = Frame("GR_NavedenGroupBox", U("2. Таблицы наведения группового вызова"));
    GR_DayNavedenComboBox = Combo("GR_DayNavedenComboBox", U("Дневная таблица наведения"));
    GR_NightNavedenComboBox = Combo("GR_NightNavedenComboBox", U("Ночная таблица наведения"));
    auto* naveden = new QGridLayout(GR_NavedenGroupBox);
    naveden->addWidget(new QLabel(U("Дневная таблица наведения")), 0, 0);
    naveden->addWidget(GR_DayNavedenComboBox, 0, 1);
    naveden->addWidget(new QLabel(U("Ночная таблица наведения")), 1, 0);
    naveden->addWidget(GR_NightNavedenComboBox, 1, 1);
    // Every 200 ms the timer re-checks whether the current call string lets the direction tables
    // be chosen. OpenGroupPanel starts it and HidePanels stops it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &TAlGroupForm::Timer1Timer);

    GR_AdditionalInterceptListBox = List("GR_AdditionalInterceptListBox", U("Группы для дополнительного перехвата"));
    GR_AllGroupForAddingListBox = List("GR_AllGroupForAddingListBox", U("Список групп для добавления"));
    for (QListWidget* l : {GR_AdditionalInterceptListBox, GR_AllGroupForAddingListBox}) {
        // Each intercept list opens its own menu at the clicked point.
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        l->setMinimumWidth(listWidth);
    }
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    AddToInterceptList = PopupMenu1->addAction(U("Добавить группу в список доп. перехвата"));
    AddToInterceptList->setObjectName("AddToInterceptList");
    AdditionalInterceptPopupMenu = Named(new QMenu(this), "AdditionalInterceptPopupMenu");
    DeleteGroup = AdditionalInterceptPopupMenu->addAction(U("Удалить группу"));
    DeleteGroup->setObjectName("DeleteGroup");
    // The enabled state of each action is recomputed just before its menu shows.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TAlGroupForm::PopupMenu1Popup);
    connect(AdditionalInterceptPopupMenu, &QMenu::aboutToShow, this, &TAlGroupForm::AdditionalInterceptPopupMenuPopup);
    connect(AddToInterceptList, &QAction::triggered, this, &TAlGroupForm::AddToInterceptListClick);
    connect(DeleteGroup, &QAction::triggered, this, &TAlGroupForm::DeleteGroupClick);
    // For an item view the requested position is in viewport coordinates, so it is mapped from the
    // viewport.
    connect(GR_AllGroupForAddingListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(GR_AllGroupForAddingListBox->viewport()->mapToGlobal(at));
    });
    connect(GR_AdditionalInterceptListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        AdditionalInterceptPopupMenu->popup(GR_AdditionalInterceptListBox->viewport()->mapToGlobal(at));
    });
    auto* intercept = new QHBoxLayout;
    intercept->addWidget(listBox("GR_InterceptGroupBox", U("Группы для дополнительного перехвата"),
                                 GR_AdditionalInterceptListBox));
    intercept->addWidget(listBox("GR_AddingGroupBox", U("Список групп для добавления"), GR_AllGroupForAddingListBox));

    // Confirm (Button4) and cancel (Button1) of the group panel.
    Button4 = Button("Button4", U("Внести данные"));
    Button1 = Button("Button1", U(kCancelCaption));
    connect(Button4, &QPushButton::clicked, this, &TAlGroupForm::Button4Click);
    connect(Button1, &QPushButton::clicked, this, &TAlGroupForm::Button1Click);

    auto* name = new QHBoxLayout;
    name->addWidget(GR_NumLabel);
    name->addSpacing(20);
    name->addWidget(new QLabel(U("Имя группы : ")));
    name->addWidget(GR_NameEdit, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(GR_TriggerGroupBox);
    left->addWidget(GR_GroupExtNumButton);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(digits);
    middle->addWidget(listBox("GR_DfGroupBox", U("Домофоны"), GR_DfCheckListBox));
    middle->addWidget(listBox("GR_SLOFFGroupBox", U("Запрет выхода на СЛ"), GR_SLOFFCheckListBox), 1);
    auto* right = new QVBoxLayout;
    right->addWidget(listBox("GR_GroupALGroupBox", U("Абоненты"), GR_GroupALListBox), 1);
    right->addWidget(GR_CallStringGroupBox);
    right->addWidget(GR_NavedenGroupBox);
    right->addLayout(intercept, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button4);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(GroupPanel);
    layout->addLayout(name);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // This scroll box is the page that the stacked layout shows for the group panel.
    GroupScrollBox = Named(new QScrollArea, "GroupScrollBox");
    GroupScrollBox->setWidget(GroupPanel);
    GroupScrollBox->setWidgetResizable(true);
}

// ---- the line panel ----

void TAlGroupForm::BuildLinePanel() {
    ALPanel = Named(new QWidget, "ALPanel");
    ALNumLabel = Named(Heading(QString()), "ALNumLabel");
    ALNameEdit = Named(new QLineEdit, "ALNameEdit", U("Имя АЛ :"));

    // Builds one row of three widgets: the group's value (read-only), the follow switch, and the
    // line's own value. The row is stored in `triggerRows_` under its trigger number.
    auto makeRow = [this](int k, QGridLayout* grid, int row) {
        const QString base = SwitchBase(k);
        const QString caption = U(lines::kTriggerCaptions[static_cast<std::size_t>(k)]);
        TSwitchRow r;
        r.Trigger = k;
        r.Group = GroupValueBox(QString("AL_%1_SwitchCheckBox").arg(base), U("Группа: ") + caption);
        r.Switch = Named(new TSwitchLabel, QString("AL_%1_SwitchLabel").arg(base), caption);
        r.Value = Box(QString("AL_%1CheckBox").arg(kTriggerNames[static_cast<std::size_t>(k)]), caption);
        QCheckBox* value = r.Value;
        TSwitchLabel* sw = r.Switch;
        // After a toggle of the switch or a click on the box, the box is set to what
        // ValueUnderSwitch returns for the switch's state (own = not following) and the box's
        // current check. Using the box as the connection context ties both connections to its
        // lifetime.
        auto underSwitch = [sw, value] { value->setChecked(ValueUnderSwitch(!sw->Follows(), value->isChecked())); };
        connect(sw, &TSwitchLabel::toggled, value, underSwitch);
        connect(value, &QCheckBox::clicked, value, underSwitch);
        grid->addWidget(r.Group, row, 0);
        grid->addWidget(r.Switch, row, 1);
        grid->addWidget(r.Value, row, 2);
        triggerRows_[static_cast<std::size_t>(k)] = r;
    };

    AL_TriggerGroupBox = Frame("AL_TriggerGroupBox", U("Триггерные установки АЛ"));
    AL_TriggerGroupBox->setToolTip(U("В левом столбце - соответствующие групповые установки"));
    auto* triggerGrid = new QGridLayout(AL_TriggerGroupBox);
    triggerGrid->setVerticalSpacing(2);
    int row = 0;
    // One row per trigger in kPanelTriggers, in screen order, numbered from 0.
    for (int k : kPanelTriggers) makeRow(k, triggerGrid, row++);
    triggerGrid->setColumnStretch(2, 1);

    AL_DfGroupBox = Frame("AL_DfGroupBox", U("Домофонов"));
    AL_DfGroupBox->setToolTip(U("Разрешение открытия замков домофонов"));
    auto* dfGrid = new QGridLayout(AL_DfGroupBox);
    dfGrid->setVerticalSpacing(2);
    // The four intercom rows Df01…Df04 go into their own box as rows 0…3.
    for (int k = lines::Df01; k <= lines::Df04; ++k) makeRow(k, dfGrid, k - lines::Df01);
    dfGrid->setColumnStretch(2, 1);

    auto* digits = Frame("AL_DigitGroupBox", U("Цифровые установки АЛ"));
    ALPriorityComboBox = Combo("ALPriorityComboBox", U("Приоритет"));
    ALGGSComboBox = Combo("ALGGSComboBox", U("Номер ГГС"));
    ALDirectCallEdit = Named(new QLineEdit, "ALDirectCallEdit", U("Прямой вызов"));
    // Wide enough for seven digits, one more than the group's field allows.
    ALDirectCallEdit->setFixedWidth(ALDirectCallEdit->fontMetrics().horizontalAdvance("0000000") + 16);
    ALDirectCallEdit->installEventFilter(this);
    // These labels show the group's priority, GGS number and direct call beside the line's own
    // values; OpenLinePanel fills them.
    AL_GRPriorityLabel = Named(new QLabel, "AL_GRPriorityLabel");
    AL_GRGGSLabel = Named(new QLabel, "AL_GRGGSLabel");
    AL_GRDirCallLabel = Named(new QLabel, "AL_GRDirCallLabel");
    auto* digitGrid = new QGridLayout(digits);
    digitGrid->addWidget(new QLabel(U("Приоритет")), 0, 0);
    digitGrid->addWidget(ALPriorityComboBox, 0, 1);
    digitGrid->addWidget(AL_GRPriorityLabel, 0, 2);
    digitGrid->addWidget(new QLabel(U("Номер ГГС")), 1, 0);
    digitGrid->addWidget(ALGGSComboBox, 1, 1);
    digitGrid->addWidget(AL_GRGGSLabel, 1, 2);
    digitGrid->addWidget(new QLabel(U("Прямой вызов")), 2, 0);
    digitGrid->addWidget(ALDirectCallEdit, 2, 1);
    digitGrid->addWidget(AL_GRDirCallLabel, 2, 2);
    // Reserves room for the widest group value label.
    digitGrid->setColumnMinimumWidth(2, fontMetrics().horizontalAdvance(U("Группа: 00000")) + 8);

    AL_SLOffGroupBox = Frame("AL_SLOffGroupBox", U("Закрытые СЛ"));
    // The grid is kept in a member because OpenLinePanel adds one row per trunk each time the
    // panel opens, and RemoveTrunkRows deletes those rows.
    trunkGrid_ = new QGridLayout(AL_SLOffGroupBox);
    trunkGrid_->setVerticalSpacing(2);
    trunkGrid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    Button2 = Button("Button2", U("Внести данные"));
    Button6 = Button("Button6", U(kCancelCaption));
    connect(Button2, &QPushButton::clicked, this, &TAlGroupForm::Button2Click);
    connect(Button6, &QPushButton::clicked, this, &TAlGroupForm::Button6Click);

    auto* middle = new QVBoxLayout;
    middle->addWidget(AL_DfGroupBox);
    middle->addWidget(digits);
    middle->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addWidget(AL_TriggerGroupBox, 0, Qt::AlignTop);
    columns->addLayout(middle);
    columns->addWidget(AL_SLOffGroupBox, 0, Qt::AlignTop);
    columns->addStretch();
    ALScrollBox = PortPanel(ALPanel, "ALScrollBox", U("Программирование АЛ"), ALNumLabel, U("Имя АЛ :"), ALNameEdit,
                            columns, Button2, Button6);
}

// ---- the trunk panel ----

void TAlGroupForm::BuildTrunkPanel() {
    SLPanel = Named(new QWidget, "SLPanel");
    SLNumLabel = Named(Heading(QString()), "SLNumLabel");
    SLNameEdit = Named(new QLineEdit, "SLNameEdit", U("Имя СЛ :"));

    auto* digits = Frame("SL_DigitGroupBox", U("Цифровые установки СЛ"));
    SL_DayNavedenComboBox = Combo("SL_DayNavedenComboBox", U("Дневная таблица наведения"));
    SL_NightNavedenComboBox = Combo("SL_NightNavedenComboBox", U("Ночная таблица наведения"));
    SL_TypeComboBox = Combo("SL_TypeComboBox", U("Тип СЛ"));
    SL_MGDigitComboBox = Combo("SL_MGDigitComboBox", U("Цифра межгорода"));
    SL_AutoDialEdit = Named(new QLineEdit, "SL_AutoDialEdit", U("Автонабор"));
    SL_AutoDialEdit->setFixedWidth(SL_AutoDialEdit->fontMetrics().horizontalAdvance("PPPPPPPPPP") + 16);
    SL_AutoDialEdit->installEventFilter(this);
    SL_BlockComboBox = Combo("SL_BlockComboBox", U("Сблокирована с СЛ :"));
    auto* digitGrid = new QGridLayout(digits);
    // Each pair puts a caption in column 0 and its control, aligned left, in column 1, one row per
    // pair in this order.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Дневная таблица наведения", SL_DayNavedenComboBox}, {"Ночная таблица наведения", SL_NightNavedenComboBox},
        {"Тип СЛ", SL_TypeComboBox},                          {"Цифра межгорода", SL_MGDigitComboBox},
        {"Автонабор", SL_AutoDialEdit},                       {"Сблокирована с СЛ :", SL_BlockComboBox},
    };
    int row = 0;
    for (const auto& [caption, control] : rows) {
        digitGrid->addWidget(new QLabel(U(caption)), row, 0);
        digitGrid->addWidget(control, row++, 1, Qt::AlignLeft);
    }

    auto* flags = Frame("SL_TriggerGroupBox", U("Триггерные установки СЛ"));
    auto* flagColumn = new QVBoxLayout(flags);
    flagColumn->setSpacing(2);
    // Each entry holds the address of a member pointer; the loop creates the box and stores it
    // through that pointer, so the members are set once this loop has run.
    const std::pair<QCheckBox**, std::pair<const char*, const char*>> flagBoxes[] = {
        {&SL_OutgoingCallCheckBox, {"SL_OutgoingCallCheckBox", "Запрет исходящей связи по СЛ"}},
        {&SL_AutoOFFSLCheckBox, {"SL_AutoOFFSLCheckBox", "Разрешение автоотключения СЛ"}},
        {&SL_FAXCheckBox, {"SL_FAXCheckBox", "Режим \"Факс\""}},
        {&SL_TarINCallCheckBox, {"SL_TarINCallCheckBox", "Разрешение тарификации вх. соединений"}},
        {&SL_ToneDialCheckBox, {"SL_ToneDialCheckBox", "Разрешение тонального набора"}},
        {&SL_ReplacementSignalCheckBox, {"SL_ReplacementSignalCheckBox", "Разрешение замещения сигнала"}},
        {&SL_RetreatInCallCheckBox, {"SL_RetreatInCallCheckBox", "Разрешение отбоя вх. вызова"}},
        {&SL_DISACheckBox, {"SL_DISACheckBox", "Режим DISA"}},
        {&SL_NotInterCityTarCheckBox, {"SL_NotInterCityTarCheckBox", "Запрет тариф. немеждугородних исх. соединений"}},
        {&SL_OFFDISAForRetreatSignalCheckBox,
         {"SL_OFFDISAForRetreatSignalCheckBox", "Запрет откл. DISA при обнаружении сигнала \"Отбой\""}},
        {&SL_SignalToSLForDISACheckBox,
         {"SL_SignalToSLForDISACheckBox", "Разрешение подачи сигнала в СЛ при вкл. DISA"}},
        {&SL_ActivePauseAfter8CheckBox,
         {"SL_ActivePauseAfter8CheckBox", "Запрет паузы после цифры межгорода при автонаборе"}},
    };
    for (const auto& [member, text] : flagBoxes) {
        *member = Box(text.first, U(text.second));
        flagColumn->addWidget(*member);
    }

    auto* directions = Frame("SL_DirGroupBox", U("Направления"));
    auto* dirRow = new QHBoxLayout(directions);
    // The direction boxes are captioned only with their direction digits; the accessible name adds
    // a word before the caption so the box is identifiable without the visual frame.
    const std::pair<QCheckBox**, const char*> dirBoxes[] = {
        {&SL_Dir9CheckBox, "9"},    {&SL_Dir01CheckBox, "01"}, {&SL_Dir02CheckBox, "02"},
        {&SL_Dir03CheckBox, "03"}, {&SL_Dir04CheckBox, "04"}, {&SL_Dir05CheckBox, "05"},
    };
    for (const auto& [member, caption] : dirBoxes) {
        *member = Box(QString("SL_Dir%1CheckBox").arg(caption), caption);
        (*member)->setAccessibleName(U("Направление ") + caption);
        dirRow->addWidget(*member);
    }
    dirRow->addStretch();

    Button3 = Button("Button3", U("Внести данные"));
    Button7 = Button("Button7", U(kCancelCaption));
    connect(Button3, &QPushButton::clicked, this, &TAlGroupForm::Button3Click);
    connect(Button7, &QPushButton::clicked, this, &TAlGroupForm::Button7Click);

    auto* left = new QVBoxLayout;
    left->addWidget(digits);
    left->addWidget(directions);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(flags, 0, Qt::AlignTop);
    columns->addStretch(1);
    SLScrollBox = PortPanel(SLPanel, "SLScrollBox", U("Программирование СЛ"), SLNumLabel, U("Имя СЛ :"), SLNameEdit,
                            columns, Button3, Button7);
}

// ---- showing and closing ----

void TAlGroupForm::reject() {
    // The dialog closes only when KeepsTyped, given the interaction and whether a panel holds
    // typed input, returns false.
    if (!KeepsTyped(this, ui_, typed_.Typed())) QDialog::reject();
}

void TAlGroupForm::showEvent(QShowEvent* event) {
    // Only shows and hides made by the program rebuild or tear down the window; spontaneous ones
    // from the window system, such as restoring a minimised window, do not.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TAlGroupForm::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) FormClose();
    QDialog::hideEvent(event);
}

void TAlGroupForm::FormShow() {
    // A second FormShow without a FormClose in between (after a CSV transfer or a copy of
    // settings) first tears the window down, so everything is rebuilt from the current data.
    if (built_) FormClose();
    built_ = true;
    // The context is read before BuildPorts because port placement, the enabled state of ports,
    // and the line and trunk lookups all depend on it.
    if (engine_) ctx_ = EditContextOf(*engine_);
    BuildPorts();
    MarkFound();
    RecolourGroups();
    App_PrgSpeedButton->setChecked(false);
    HidePanels();
    // Without a screen, a 1280×1024 area is assumed.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    move(screen.topLeft() + QPoint(20, 20));
    FitToMainPage();
    // Group 0 starts pressed, and its members are coloured.
    PressGroup(0);
    ShowGroupMembers(0);
}

void TAlGroupForm::FormClose() {
    // Guarded by `built_`, so a second call without a FormShow in between does nothing.
    if (!built_) return;
    built_ = false;
    // The call-string drop-down is closed and the trunk rows are deleted before the port buttons
    // go.
    GR_AddToGroupCallComboBoxExit();
    RemoveTrunkRows();
    HidePanels();
    ClearPorts();
}

void TAlGroupForm::ClearPorts() {
    // Both pointers into `portButtons_` are cleared before the buttons are deleted, so no later
    // handler can reach a deleted button.
    popupButton_ = nullptr;
    panelButton_ = nullptr;
    for (TPortButton* b : portButtons_) delete b;
    portButtons_.clear();
}

// Builds the tooltip shown on a port. Line, trunk and STA ports use the port name at `lineIndex -
// 1`, since LineIndex counts from 1. An intercom or GGS port uses the name of the first record
// whose LinkPort text equals the port number. Example: port 205 matches an intercom whose LinkPort
// is "205".
QString TAlGroupForm::PortHint(const TPortButton& button, int kind, int lineIndex) const {
    if (!data_ || !data_->NamesList) return {};
    const TNamesList& names = *data_->NamesList;
    const std::string number = std::to_string(button.Number);
    switch (kind) {
    case kPortLine:
    case kPortTrunk:
    case kPortSTA:
        return U(names.NameOf(TNameKind::Ports, lineIndex - 1));
    case kPortIntercom:
        // The search is bounded by both the declared count and the vector's size, whichever is
        // smaller.
        for (int d = 0; d < std::min<int>(data_->IntercomCount, static_cast<int>(data_->Intercoms.size())); ++d)
            if (data_->Intercoms[static_cast<std::size_t>(d)].LinkPort == number)
                return U(names.NameOf(TNameKind::Df, d));
        return {};
    case kPortGGS:
        for (int c = 0; c < std::min<int>(data_->GGSCount, static_cast<int>(data_->GGS.size())); ++c)
            if (data_->GGS[static_cast<std::size_t>(c)].LinkPort == number) return U(names.NameOf(TNameKind::GGS, c));
        return {};
    default:
        return {};
    }
}

void TAlGroupForm::BuildPorts() {
    ClearPorts();
    if (!data_) return;
    // Eight buttons per row when `ctx_.Rd()` is true, ten otherwise.
    const int perRow = ctx_.Rd() ? 8 : 10;
    // Captions turn bold while a group is pressed; they must fit then too.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const TPortPtr& p : data_->Ports) {
        if (!p) continue;
        const QString prefix = U(p->KindText);
        // Each caption is measured both with the port number and with the line's program number,
        // since the program-number button switches between the two.
        widest = std::max({widest, metrics.horizontalAdvance(prefix + QString::number(p->Number)),
                           metrics.horizontalAdvance(prefix + U(p->Line.ProgramNumber))});
    }
    // Buttons are at least 55×25 and always 14 pixels wider than the widest caption.
    const int width = std::max(55, widest + 14);
    const int height = std::max(25, metrics.height() + 10);

    int created = 0, right = 0, bottom = 0;
    portButtons_.reserve(data_->Ports.size());
    for (const TPortPtr& p : data_->Ports) {
        if (!p) continue;
        auto* b = new TPortButton(PortsPanel);
        b->Kind = p->Kind;
        b->Row = p->Board;
        b->Number = p->Number;
        b->LineIndex = p->LineIndex;
        b->Prefix = U(p->KindText);
        b->AppNumber = QString::number(p->Number);
        if (b->IsLine()) b->PrgNumber = U(p->Line.ProgramNumber);
        b->setObjectName(QString("Port%1").arg(p->Number));
        b->ShowNumber(false);
        b->setToolTip(PortHint(*b, p->Kind, p->LineIndex));
        // The column comes from the count of buttons created so far and the row from the port's
        // board. Example: with 10 per row, the 12th button created goes to column 1 (11 % 10), on
        // the row of its board.
        const int column = created++ % perRow;
        const QRect at(column * (width + 1) + 10, b->Row * (height + 2) + 10, width, height);
        b->setGeometry(at);
        // The rightmost and lowest edges reached decide the size of the ports panel at the end.
        right = std::max(right, at.right());
        bottom = std::max(bottom, at.bottom());
        bool opens = false;
        // The context-menu handler records the button in `popupButton_` before the menu opens, so
        // the menu's actions know which port they act on. It also refreshes the where-used action
        // from the current hook.
        const auto popupOn = [this, b](QMenu* menu) {
            b->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(b, &QWidget::customContextMenuRequested, this, [this, b, menu](const QPoint& at) {
                popupButton_ = b;
                WhereUsedItem->setEnabled(static_cast<bool>(FindUses));
                menu->popup(b->mapToGlobal(at));
            });
        };
        // Only ports that map to a line or trunk record become enabled and get a menu and a click
        // handler; every other port, including intercom and GGS ports, stays disabled.
        if (b->IsLine()) {
            opens = LineOfNumber(ctx_, b->Number) >= 0;
            if (opens) popupOn(InsertALToGroupPopupMenu);
        } else if (b->IsTrunk()) {
            opens = TrunkOfNumber(ctx_, b->Number) >= 0;
            if (opens) popupOn(TrunkPopupMenu);
        }
        b->setEnabled(opens);
        if (opens) connect(b, &QPushButton::clicked, this, [this, b] { OpenPortPanel(b); });
        b->show();
        portButtons_.push_back(b);
    }
    PortsPanel->setFixedSize(right + 6, bottom + 6);
}

// Sizes the window to fit the main page without scrolling: the margins, the groups column, the
// spacing, the ports panel and the scroll frame across; the taller panel, the frame, the spacing
// and the strip's height down. It is capped at the screen's size less 40 across and 60 down.
void TAlGroupForm::FitToMainPage() {
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    const QMargins m = MainPage->layout()->contentsMargins();
    const int spacing = std::max(6, static_cast<QGridLayout*>(MainPage->layout())->horizontalSpacing());
    const int frame = 2 * ScrollBox1->frameWidth();
    const int stripHeight = std::max(App_PrgSpeedButton->sizeHint().height(), GroupNameEdit->sizeHint().height());
    const int width = m.left() + m.right() + GroupsScrollBox->width() + spacing + PortsPanel->width() + frame;
    const int height = m.top() + m.bottom() + std::max(GroupsPanel->height(), PortsPanel->height()) + frame + spacing +
                       stripHeight;
    resize(std::min(width, screen.width() - 40), std::min(height, screen.height() - 60));
}

void TAlGroupForm::ShowPanel(QScrollArea* panel) {
    // Any open call-string drop-down is closed before the page changes.
    GR_AddToGroupCallComboBoxExit();
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    // The panel's preferred size plus 20 by 40 pixels of room.
    const QSize want = panel->widget()->sizeHint() + QSize(20, 40);
    // Never smaller than the window is: the ports behind keep their room.
    resize(std::min(std::max(want.width(), width()), screen.width() - 40),
           std::min(std::max(want.height(), height()), screen.height() - 30));
    pages_->setCurrentWidget(panel);
    panel->raise();
    panel->widget()->setFocus();
}

// Returns to the main page and resets the open-panel indices to -1, which makes a later confirm
// handler return at once. It also forgets the typed-input state.
void TAlGroupForm::HidePanels() {
    GR_AddToGroupCallComboBoxExit();
    Timer1->stop();
    typed_.Forget();
    pages_->setCurrentWidget(MainPage);
    panelGroup_ = panelLine_ = panelTrunk_ = -1;
    panelButton_ = nullptr;
    // Back from a port found: Enter in the search field goes on to the next.
    if (!Search->Query().trimmed().isEmpty()) Search->Edit->setFocus();
}

QWidget* TAlGroupForm::Front() const { return pages_->currentWidget(); }

TPortButton* TAlGroupForm::PortButton(int number) const {
    for (TPortButton* b : portButtons_)
        if (b->Number == number) return b;
    return nullptr;
}

// ---- groups and lines on the port area ----

int TAlGroupForm::PressedGroup() const {
    for (int g = 0; g < kGroups; ++g)
        if (groupButtons_[static_cast<std::size_t>(g)]->isChecked()) return g;
    return -1;
}

// Leaves exactly the given group pressed; a value outside 0…kGroups−1 leaves none pressed.
void TAlGroupForm::PressGroup(int group) {
    for (int g = 0; g < kGroups; ++g) groupButtons_[static_cast<std::size_t>(g)]->setChecked(g == group);
}

// `clicked` is emitted after the check state has flipped. If the button is now checked, it becomes
// the only pressed group and its members are coloured. If the click unchecked it, the group's
// panel opens instead.
void TAlGroupForm::GroupButtonClick(int group) {
    if (group < 0 || group >= kGroups) return;
    if (groupButtons_[static_cast<std::size_t>(group)]->isChecked()) {
        PressGroup(group);
        ShowGroupMembers(group);
    } else {
        OpenGroupPanel(group);
    }
}

void TAlGroupForm::ShowGroupMembers(int group) {
    if (!data_ || group < 0 || group >= kGroups) return;
    // The strip's read-only field shows the group's stored name; an empty name is shown when there
    // is no names list.
    GroupNameEdit->setText(U(data_->NamesList ? data_->NamesList->NameOf(TNameKind::Groups, group) : std::string()));
    RecolourLines();
}

void TAlGroupForm::RecolourLines() {
    // With no pressed group, the colours stay as they are.
    const int g = PressedGroup();
    if (!data_ || g < 0) return;
    for (TPortButton* b : portButtons_) {
        if (b->IsTrunk()) {
            b->Mark(kPurple);
        } else if (b->IsLine()) {
            const int line = LineOfNumber(ctx_, b->Number);
            if (line < 0) continue;
            const int in = data_->Lines[static_cast<std::size_t>(line)].GroupIndex;
            // Example with group 2 pressed: a line with GroupIndex 2 is blue, one with 5 is black,
            // and one with -1, or with an index beyond the group count, is grey.
            b->Mark(in == g ? kBlue : (in < 0 || in >= kGroups) ? kGrey : kBlack);
        }
    }
}

// The group buttons show whether each group has members; with no data, every group is marked as
// having none.
void TAlGroupForm::RecolourGroups() {
    for (int g = 0; g < kGroups; ++g)
        groupButtons_[static_cast<std::size_t>(g)]->SetHasMembers(data_ && GroupHasMembers(ctx_, *data_, g));
}

// Moves the right-clicked line to a group; `stanset::IncludeLineInGroup` stores the move at once.
// A non-empty TCheck is a refusal, which is shown, and the window is left unchanged.
void TAlGroupForm::IncludeLineInGroup(TPortButton* button, int group) {
    if (!engine_ || !data_ || !button) return;
    const int line = LineOfNumber(ctx_, button->Number);
    if (line < 0) return;
    if (TCheck refused = stanset::IncludeLineInGroup(*engine_, *data_, line, group)) {
        ShowRefusal(*refused);
        return;
    }
    // The move is stored at once; the line is shown among its new group's members.
    PressGroup(group);
    ShowGroupMembers(group);
    RecolourGroups();
}

// While the button is checked, line ports show their program numbers instead of their port
// numbers.
void TAlGroupForm::App_PrgSpeedButtonClick(bool program) {
    for (TPortButton* b : portButtons_)
        if (b->IsLine()) b->ShowNumber(program);
}

void TAlGroupForm::OpenPortPanel(TPortButton* button) {
    if (!button || !data_) return;
    if (button->IsLine()) {
        const int line = LineOfNumber(ctx_, button->Number);
        if (line >= 0) OpenLinePanel(button, line);
    } else if (button->IsTrunk()) {
        const int trunk = TrunkOfNumber(ctx_, button->Number);
        if (trunk >= 0) OpenTrunkPanel(button, trunk);
    }
}

// Messages go through the interaction set from outside when there is one, and otherwise through a
// Qt message box parented to this dialog.
void TAlGroupForm::ShowRefusal(const TRefusal& refusal) {
    TQtInteraction boxes(this);
    TUserInteraction& ui = ui_ ? *ui_ : boxes;
    ui.Message(refusal.Message, refusal.Caption);
}

// Recomputes the tooltip of every button with this port number; because the search also matches
// tooltips, the found marks are redone as well.
void TAlGroupForm::UpdateHints(int number) {
    for (TPortButton* b : portButtons_)
        if (b->Number == number) b->setToolTip(PortHint(*b, b->Kind, b->LineIndex));
    MarkFound();  // a name stored may now be found, or no longer
}

// A blank query marks nothing. Otherwise a port is found when SearchFinds matches the query
// against its port number, its program number or its tooltip.
void TAlGroupForm::MarkFound() {
    const QString query = Search->Query();
    for (TPortButton* b : portButtons_)
        b->SetFound(!query.trimmed().isEmpty() && SearchFinds({b->AppNumber, b->PrgNumber, b->toolTip()}, query));
}

// Opens found, enabled ports one after another, in the order the buttons were created, wrapping
// around at the end. Example: with 101, 102 and 105 found and 105 opened last, 101 opens next.
// When the last opened port is not among those found, the first one opens.
void TAlGroupForm::OpenNextFound() {
    std::vector<TPortButton*> found;
    for (TPortButton* b : portButtons_)
        if (b->Found() && b->isEnabled()) found.push_back(b);
    if (found.empty()) return;
    auto next = found.begin();
    for (auto it = found.begin(); it != found.end(); ++it)
        if ((*it)->Number == foundOpened_) next = std::next(it) == found.end() ? found.begin() : std::next(it);
    foundOpened_ = (*next)->Number;
    (*next)->click();
}

// The copy-settings dialog runs through the OpenCopySettings hook when one is set, and as a modal
// dialog otherwise.
void TAlGroupForm::CopySettingsTo(int number) {
    if (!engine_ || !data_) return;
    TCopySettingsForm copy(engine_, data_, number, this);
    copy.SetInteraction(ui_);
    if (OpenCopySettings) OpenCopySettings(copy);
    else copy.exec();
    // The ports and their hints show what was stored.
    if (copy.result() == QDialog::Accepted) FormShow();
}

// A line or STA port shows as "number (program number)", e.g. "101 (2101)"; anything else shows as
// its bare number. CallStringCells reads the first three characters back, so "101 (2101)" yields
// 101.
QString TAlGroupForm::LineText(int number) const {
    if (data_)
        for (const TPortPtr& p : data_->Ports)
            if (p && p->Number == number && (p->Kind == kPortLine || p->Kind == kPortSTA))
                return QString("%1 (%2)").arg(number).arg(U(p->Line.ProgramNumber));
    return QString::number(number);
}

// ---- the group panel ----

void TAlGroupForm::OpenGroupPanel(int g) {
    if (!engine_ || !data_ || g < 0 || g >= kGroups) return;
    const TGroup& group = data_->Groups[static_cast<std::size_t>(g)];
    panelGroup_ = g;
    callStringTouched_ = interceptTouched_ = false;
    GR_NumLabel->setText(U("Группа № ") + QString::number(g + groups::kFirstNumber));
    GR_NameEdit->setText(U(data_->NamesList ? data_->NamesList->NameOf(TNameKind::Groups, g) : std::string()));

    for (int k : kPanelTriggers) {
        QCheckBox* box = GR_TriggerBoxes[static_cast<std::size_t>(k)];
        box->setChecked(group.Trigger[static_cast<std::size_t>(k)] != 0);
        // Every trigger shows its stored value, but only those that GroupTriggerEditable allows
        // can be changed.
        box->setEnabled(GroupTriggerEditable(ctx_, k));
    }

    // One item per intercom of the exchange; only the first ones reach a trigger.
    GR_DfCheckListBox->clear();
    // One item per intercom of the exchange. Only the first four can be checkable, and only when
    // their trigger is editable. Example: with 6 intercoms, items 4 and 5 are listed but disabled.
    for (int d = 0; d < ctx_.IntercomCount; ++d) {
        auto* item = new QListWidgetItem(U("Домофон ") + QString::number(d), GR_DfCheckListBox);
        const int k = lines::Df01 + d;
        if (d < 4 && GroupTriggerEditable(ctx_, k)) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(group.Trigger[static_cast<std::size_t>(k)] ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setFlags(Qt::NoItemFlags);
        }
    }

    GR_SLOFFCheckListBox->clear();
    // Each item keeps its trunk index in UserRole, -1 when the port maps to no trunk record, and
    // such an item is disabled. Button4Click reads the index back from there.
    for (int number : TrunkPortNumbers(*data_)) {
        auto* item = new QListWidgetItem(QString::number(number), GR_SLOFFCheckListBox);
        const int t = TrunkOfNumber(ctx_, number);
        item->setData(Qt::UserRole, t);
        if (t >= 0) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(group.SLOff[static_cast<std::size_t>(t)] ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setFlags(Qt::NoItemFlags);
        }
    }

    // Priority offers 0–9 and the GGS number 0 up to the exchange's count minus one; a stored
    // value outside those lists is appended by FillCombo.
    FillCombo(GR_PriorityComboBox, Numbers(0, 9), QString::number(group.Priority));
    FillCombo(GR_GGSComboBox, Numbers(0, ctx_.GGSCount - 1), QString::number(group.GGSNumber));
    GR_DirectCallEdit->setText(U(group.DirectCall));

    GR_GroupALListBox->clear();
    for (int number : GroupMemberNumbers(ctx_, *data_, g)) GR_GroupALListBox->addItem(LineText(number));

    FillCallString(CallStringPlaces(group));

    FillCombo(GR_DayNavedenComboBox, TableItems(ctx_.DirectionCount), TableText(group.DayTable));
    FillCombo(GR_NightNavedenComboBox, TableItems(ctx_.DirectionCount), TableText(group.NightTable));

    std::vector<int> intercept;
    // Empty slots (0) are dropped, and the groups are listed in ascending order.
    for (std::uint16_t n : group.Intercept)
        if (n > 0) intercept.push_back(n);
    std::sort(intercept.begin(), intercept.end());
    FillIntercept(intercept);

    // The book button is usable only when a handler for it is set.
    GR_GroupExtNumButton->setEnabled(static_cast<bool>(OpenGroupBook));
    // Called once now so the direction-table box has the right state before the first tick 200 ms
    // later.
    Timer1Timer();
    Timer1->start();
    // The baseline is taken after every control is filled, so only what the user types afterwards
    // counts as typed.
    typed_.Filled(GroupPanel);
    ShowPanel(GroupScrollBox);
}

// Each cell shows LineText of its number and keeps the number in UserRole; a value of 0 or less
// leaves the cell empty with 0 stored.
void TAlGroupForm::FillCallString(const std::array<int, 5>& numbers) {
    for (int c = 0; c < groups::kCallPlaces; ++c) {
        const int n = numbers[static_cast<std::size_t>(c)];
        auto* item = new QTableWidgetItem(n > 0 ? LineText(n) : QString());
        item->setData(Qt::UserRole, n > 0 ? n : 0);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        GR_GroupCallStringGrid->setItem(0, c, item);
    }
}

// Reads the call string back from the cells' texts, not from UserRole. Example: "101 (2101)" →
// 101, an empty cell → 0.
std::array<int, 5> TAlGroupForm::CallStringCells() const {
    std::array<int, 5> out{};
    for (int c = 0; c < groups::kCallPlaces; ++c) {
        const QTableWidgetItem* item = GR_GroupCallStringGrid->item(0, c);
        out[static_cast<std::size_t>(c)] = item && !item->text().isEmpty() ? item->text().left(3).toInt() : 0;
    }
    return out;
}

// Opens a drop-down over the double-clicked cell, listing an empty item and then the group's
// current members. No item is preselected, so the first pick fires `activated`.
void TAlGroupForm::GR_GroupCallStringGridDblClick(int row, int column) {
    if (panelGroup_ < 0 || row != 0 || column < 0 || column >= groups::kCallPlaces) return;
    callColumn_ = column;
    GR_AddToGroupCallComboBox->clear();
    GR_AddToGroupCallComboBox->addItem(QString());
    for (int number : GroupMemberNumbers(ctx_, *data_, panelGroup_))
        GR_AddToGroupCallComboBox->addItem(LineText(number));
    GR_AddToGroupCallComboBox->setCurrentIndex(-1);
    const QRect cell = GR_GroupCallStringGrid->visualRect(GR_GroupCallStringGrid->model()->index(0, column));
    const int width = std::max(cell.width(), GR_AddToGroupCallComboBox->sizeHint().width());
    // The combo is at least as wide as its size hint and is shifted left to stay inside the
    // viewport. Example: a viewport 325 wide, a cell at 260 and a combo 90 wide give left =
    // min(260, 235) = 235.
    const int left = std::max(0, std::min(cell.left(), GR_GroupCallStringGrid->viewport()->width() - width));
    GR_AddToGroupCallComboBox->setGeometry(left, cell.top(), width, cell.height());
    GR_AddToGroupCallComboBox->show();
    GR_AddToGroupCallComboBox->raise();
    GR_AddToGroupCallComboBox->setFocus();
    GR_AddToGroupCallComboBox->showPopup();
}

// Index 0 is the empty item, so picking it writes 0 and clears the place. NormalizeCallString then
// rewrites the whole string before it is shown again.
void TAlGroupForm::GR_AddToGroupCallComboBoxChange(int index) {
    if (index >= 0 && callColumn_ >= 0 && callColumn_ < groups::kCallPlaces) {
        std::array<int, 5> cells = CallStringCells();
        cells[static_cast<std::size_t>(callColumn_)] = GR_AddToGroupCallComboBox->itemText(index).left(3).toInt();
        NormalizeCallString(cells);
        FillCallString(cells);
        // Marks the call string for storing; Button4Click writes it only when this flag is set.
        callStringTouched_ = true;
    }
    GR_AddToGroupCallComboBoxExit();
}

// The column is forgotten even when the combo is already hidden, so a late `activated` cannot
// write into a cell.
void TAlGroupForm::GR_AddToGroupCallComboBoxExit() {
    callColumn_ = -1;
    if (!GR_AddToGroupCallComboBox->isVisible()) return;
    GR_AddToGroupCallComboBox->hidePopup();
    GR_AddToGroupCallComboBox->hide();
    GR_GroupCallStringGrid->setFocus();
}

// The direction-table box is usable only when GroupTablesChoosable accepts the current call
// string; setEnabled is called only when the state actually changes.
void TAlGroupForm::Timer1Timer() {
    const bool free = GroupTablesChoosable(CallStringCells());
    if (GR_NavedenGroupBox->isEnabled() != free) GR_NavedenGroupBox->setEnabled(free);
}

// Rebuilds both lists: the chosen intercept groups, and the groups that GroupsForAdding still
// offers for that list.
void TAlGroupForm::FillIntercept(const std::vector<int>& list) {
    GR_AdditionalInterceptListBox->clear();
    for (int n : list) GR_AdditionalInterceptListBox->addItem(QString::number(n));
    GR_AllGroupForAddingListBox->clear();
    for (int n : GroupsForAdding(list)) GR_AllGroupForAddingListBox->addItem(QString::number(n));
}

std::vector<int> TAlGroupForm::InterceptList() const {
    std::vector<int> out;
    for (int r = 0; r < GR_AdditionalInterceptListBox->count(); ++r)
        out.push_back(GR_AdditionalInterceptListBox->item(r)->text().toInt());
    return out;
}

// Adding is offered only for a selected item whose group CanAddToIntercept allows for the current
// list.
void TAlGroupForm::PopupMenu1Popup() {
    const QListWidgetItem* selected = GR_AllGroupForAddingListBox->currentItem();
    AddToInterceptList->setEnabled(selected && selected->isSelected() &&
                                   CanAddToIntercept(InterceptList(), selected->text().toInt()));
}

void TAlGroupForm::AdditionalInterceptPopupMenuPopup() {
    const QListWidgetItem* selected = GR_AdditionalInterceptListBox->currentItem();
    DeleteGroup->setEnabled(selected && selected->isSelected());
}

// The enabled state is recomputed against the current lists before acting. AddToIntercept may
// still refuse, and then nothing changes.
void TAlGroupForm::AddToInterceptListClick() {
    PopupMenu1Popup();
    const QListWidgetItem* selected = GR_AllGroupForAddingListBox->currentItem();
    if (!AddToInterceptList->isEnabled() || !selected) return;
    std::vector<int> list = InterceptList();
    if (!AddToIntercept(list, selected->text().toInt())) return;
    FillIntercept(list);
    interceptTouched_ = true;
}

void TAlGroupForm::DeleteGroupClick() {
    // As in AddToInterceptListClick, the action proceeds only with a selected item.
    AdditionalInterceptPopupMenuPopup();
    const QListWidgetItem* selected = GR_AdditionalInterceptListBox->currentItem();
    if (!DeleteGroup->isEnabled() || !selected) return;
    std::vector<int> list = InterceptList();
    DeleteFromIntercept(list, selected->text().toInt());
    FillIntercept(list);
    // After a deletion there is room again, so adding is re-enabled until the next menu check.
    AddToInterceptList->setEnabled(true);
    interceptTouched_ = true;
}

void TAlGroupForm::GR_GroupExtNumButtonClick() {
    if (!OpenGroupBook || panelGroup_ < 0) return;
    // The book is a table of its own, which this window does not need.
    if (engine_) {
        // A non-empty text means a table the book needs is not read; it is shown as a warning and
        // the book stays closed.
        const std::string refused = NotReadRefusal(*engine_, TGroupExtNumForm::kTables);
        if (!refused.empty()) {
            ShowRefusal({refused, "Предупреждение"});
            return;
        }
    }
    OpenGroupBook(panelGroup_);
}

void TAlGroupForm::Button4Click() {
    const int g = panelGroup_;
    if (!engine_ || !data_ || g < 0) return;
    // The edit starts from the stored group, so fields this panel does not show are stored as they
    // were.
    TGroup edited = data_->Groups[static_cast<std::size_t>(g)];
    // Only editable triggers are taken from the boxes; the others keep their stored values.
    for (int k : kPanelTriggers)
        if (GroupTriggerEditable(ctx_, k))
            edited.Trigger[static_cast<std::size_t>(k)] = GR_TriggerBoxes[static_cast<std::size_t>(k)]->isChecked();
    // Item d of the intercom list stands for trigger Df01 + d; only checkable items among the
    // first four are read.
    for (int d = 0; d < std::min(GR_DfCheckListBox->count(), 4); ++d) {
        const QListWidgetItem* item = GR_DfCheckListBox->item(d);
        if (item->flags() & Qt::ItemIsUserCheckable)
            edited.Trigger[static_cast<std::size_t>(lines::Df01 + d)] = item->checkState() == Qt::Checked;
    }
    for (int r = 0; r < GR_SLOFFCheckListBox->count(); ++r) {
        const QListWidgetItem* item = GR_SLOFFCheckListBox->item(r);
        // The trunk index comes from the item's UserRole; items without a trunk record (-1) are
        // skipped.
        const int t = item->data(Qt::UserRole).toInt();
        if (t >= 0 && t < lines::kTrunkSlots)
            edited.SLOff[static_cast<std::size_t>(t)] = item->checkState() == Qt::Checked;
    }
    // Each combo value is written only if the user changed its selection; text that does not parse
    // becomes 0.
    if (ComboChanged(GR_PriorityComboBox)) edited.Priority = static_cast<std::uint8_t>(ValueOf(GR_PriorityComboBox, 0));
    if (ComboChanged(GR_GGSComboBox)) edited.GGSNumber = static_cast<std::uint8_t>(ValueOf(GR_GGSComboBox, 0));
    // The direct call is always taken from the field, changed or not.
    edited.DirectCall = GR_DirectCallEdit->text().toStdString();
    if (ComboChanged(GR_DayNavedenComboBox))
        edited.DayTable = static_cast<std::uint8_t>(ValueOf(GR_DayNavedenComboBox, 0));
    if (ComboChanged(GR_NightNavedenComboBox))
        edited.NightTable = static_cast<std::uint8_t>(ValueOf(GR_NightNavedenComboBox, 0));
    // The call string and the intercept list are written only when they were edited on this
    // opening of the panel.
    if (callStringTouched_) {
        const std::array<int, 5> cells = CallStringCells();
        std::copy(cells.begin(), cells.end(), edited.CallString.begin());
    }
    if (interceptTouched_) {
        const std::vector<int> list = InterceptList();
        // The intercept slots are cleared first, then filled in list order; entries beyond the
        // array's size are not stored.
        edited.Intercept.fill(0);
        for (std::size_t k = 0; k < list.size() && k < edited.Intercept.size(); ++k)
            edited.Intercept[k] = static_cast<std::uint16_t>(list[k]);
    }
    // The name is checked before anything is stored, so a refused name leaves both the record and
    // the name as they were, and the panel stays open.
    if (TCheck refused = CheckName(GR_NameEdit->text().toStdString())) {
        ShowRefusal(*refused);
        return;
    }
    if (TCheck refused = StoreGroup(*engine_, *data_, g, edited)) {
        ShowRefusal(*refused);
        return;
    }
    // The name is stored only after the record was accepted, and only if it differs from the
    // stored one.
    if (data_->NamesList) {
        const std::string name = GR_NameEdit->text().toStdString();
        if (name != data_->NamesList->NameOf(TNameKind::Groups, g))
            data_->NamesList->StoreName(TNameKind::Groups, g, name);
    }
    // After storing, the window returns to the main page with this group pressed and its members
    // coloured.
    HidePanels();
    PressGroup(g);
    ShowGroupMembers(g);
}

// Cancel stores nothing; the group whose panel was open is pressed again.
void TAlGroupForm::Button1Click() {
    const int g = panelGroup_;
    HidePanels();
    if (g >= 0) {
        PressGroup(g);
        ShowGroupMembers(g);
    }
}

// ---- the line panel ----

void TAlGroupForm::OpenLinePanel(TPortButton* button, int i) {
    const TAL& al = data_->Lines[static_cast<std::size_t>(i)];
    const int g = al.GroupIndex;
    // `group` is null when the line belongs to no valid group; the group value labels then show
    // only their prefix.
    const TGroup* group = g >= 0 && g < kGroups ? &data_->Groups[static_cast<std::size_t>(g)] : nullptr;
    panelLine_ = i;
    panelButton_ = button;

    // The heading shows the port number, the program number and the group's shown number, or a
    // dash when the line is in no group.
    ALNumLabel->setText(button->AppNumber + " (" + button->PrgNumber + U(") , группа ") +
                        (g >= 0 ? QString::number(g + groups::kFirstNumber) : QString(" -")));
    ALNameEdit->setText(U(data_->NamesList ? data_->NamesList->NameOf(TNameKind::Ports, i) : std::string()));
    const QString prefix = U("Группа: ");
    AL_GRPriorityLabel->setText(prefix + (group ? QString::number(group->Priority) : QString()));
    AL_GRGGSLabel->setText(prefix + (group ? QString::number(group->GGSNumber) : QString()));
    AL_GRDirCallLabel->setText(prefix + (group ? U(group->DirectCall) : QString()));

    // A trigger that LineTriggerEditable does not allow is shown unchecked, with a blank switch,
    // and disabled. An editable one shows the group's value, the line's own value, and an arrow
    // when the line follows the group.
    for (TSwitchRow& r : triggerRows_) {
        const auto k = static_cast<std::size_t>(r.Trigger);
        const bool editable = LineTriggerEditable(ctx_, r.Trigger);
        r.Group->setChecked(editable && group && group->Trigger[k]);
        r.Switch->SetFollows(editable && !al.TriggerOwn[k]);
        r.Value->setChecked(editable && al.Trigger[k]);
        r.Switch->setEnabled(editable);
        r.Value->setEnabled(editable);
    }

    FillCombo(ALPriorityComboBox, Numbers(0, 9), QString::number(al.Priority));
    FillCombo(ALGGSComboBox, Numbers(0, ctx_.GGSCount - 1), QString::number(al.GGSNumber));
    ALDirectCallEdit->setText(U(al.DirectCall));

    // The trunk rows are rebuilt each time the panel opens, because the set of trunks comes from
    // the current data.
    RemoveTrunkRows();
    const std::vector<int> trunks = TrunkPortNumbers(*data_);
    for (std::size_t n = 0; n < trunks.size(); ++n) {
        TSwitchRow r;
        r.Number = trunks[n];
        r.Trunk = TrunkOfNumber(ctx_, r.Number);
        // For a port with no trunk record, the index is clamped to 0 so the arrays can still be
        // indexed. Such a row shows unchecked values, a following switch, and is disabled.
        const auto t = static_cast<std::size_t>(std::max(r.Trunk, 0));
        const bool known = r.Trunk >= 0;
        const QString caption = QString::number(r.Number);
        r.Group = GroupValueBox(QString("AL_SLOff%1_SwitchCheckBox").arg(r.Number), U("Группа: ") + caption,
                                AL_SLOffGroupBox);
        r.Group->setChecked(known && group && group->SLOff[t]);
        r.Switch = Named(new TSwitchLabel(AL_SLOffGroupBox), QString("AL_SLOff%1_SwitchLabel").arg(r.Number), caption);
        r.Switch->SetFollows(!known || !al.SLOffOwn[t]);
        r.Switch->setEnabled(known);
        r.Value = Box(QString("AL_SLOff%1CheckBox").arg(r.Number), caption, AL_SLOffGroupBox);
        r.Value->setChecked(known && al.SLOff[t]);
        r.Value->setEnabled(known);
        QCheckBox* value = r.Value;
        TSwitchLabel* sw = r.Switch;
        auto underSwitch = [sw, value] { value->setChecked(ValueUnderSwitch(!sw->Follows(), value->isChecked())); };
        connect(sw, &TSwitchLabel::toggled, value, underSwitch);
        connect(value, &QCheckBox::clicked, value, underSwitch);
        // Rows wrap every 21 trunks into a new block of four grid columns. Example: trunk n = 25
        // lands in row 4, columns 4–6, and column 3 becomes a gap of at least 12 pixels.
        const int row = static_cast<int>(n) % kTrunkRowsPerColumn;
        const int column = static_cast<int>(n) / kTrunkRowsPerColumn * 4;
        trunkGrid_->addWidget(r.Group, row, column);
        trunkGrid_->addWidget(r.Switch, row, column + 1);
        trunkGrid_->addWidget(r.Value, row, column + 2);
        if (column > 0) trunkGrid_->setColumnMinimumWidth(column - 1, 12);
        trunkRows_.push_back(r);
    }
    // The closed-trunks box is hidden when the exchange has no trunk ports.
    AL_SLOffGroupBox->setVisible(!trunkRows_.empty());
    typed_.Filled(ALPanel);
    ShowPanel(ALScrollBox);
}

// Deleting the widgets also takes them out of `trunkGrid_`; the next opening starts from an empty
// grid.
void TAlGroupForm::RemoveTrunkRows() {
    for (TSwitchRow& r : trunkRows_) {
        delete r.Group;
        delete r.Switch;
        delete r.Value;
    }
    trunkRows_.clear();
}

void TAlGroupForm::Button2Click() {
    const int i = panelLine_;
    if (!engine_ || !data_ || i < 0) return;
    // Starts from the stored line, so unshown fields are kept.
    TAL edited = data_->Lines[static_cast<std::size_t>(i)];
    for (const TSwitchRow& r : triggerRows_) {
        if (!LineTriggerEditable(ctx_, r.Trigger)) continue;
        const auto k = static_cast<std::size_t>(r.Trigger);
        edited.Trigger[k] = r.Value->isChecked();
        // A trigger counts as the line's own whenever its switch does not follow the group; its
        // value is stored either way.
        edited.TriggerOwn[k] = !r.Switch->Follows();
    }
    for (const TSwitchRow& r : trunkRows_) {
        // Rows whose port has no trunk record are skipped.
        if (r.Trunk < 0 || r.Trunk >= lines::kTrunkSlots) continue;
        const auto t = static_cast<std::size_t>(r.Trunk);
        edited.SLOff[t] = r.Value->isChecked();
        edited.SLOffOwn[t] = !r.Switch->Follows();
    }
    if (ComboChanged(ALPriorityComboBox)) edited.Priority = static_cast<std::uint8_t>(ValueOf(ALPriorityComboBox, 0));
    if (ComboChanged(ALGGSComboBox)) edited.GGSNumber = static_cast<std::uint8_t>(ValueOf(ALGGSComboBox, 0));
    edited.DirectCall = ALDirectCallEdit->text().toStdString();
    // The name is checked before storing; a refusal leaves the panel open and nothing stored.
    if (TCheck refused = CheckName(ALNameEdit->text().toStdString())) {
        ShowRefusal(*refused);
        return;
    }
    if (TCheck refused = StoreLine(*engine_, *data_, i, edited)) {
        ShowRefusal(*refused);
        return;
    }
    if (data_->NamesList) {
        const std::string name = ALNameEdit->text().toStdString();
        if (name != data_->NamesList->NameOf(TNameKind::Ports, i))
            data_->NamesList->StoreName(TNameKind::Ports, i, name);
    }
    // The port's tooltip shows the line's name, so it is refreshed after the name may have
    // changed.
    if (panelButton_) UpdateHints(panelButton_->Number);
    // The trunk rows are deleted before the window returns to the main page.
    RemoveTrunkRows();
    HidePanels();
}

void TAlGroupForm::Button6Click() {
    RemoveTrunkRows();
    HidePanels();
}

// ---- the trunk panel ----

void TAlGroupForm::OpenTrunkPanel(TPortButton* button, int t) {
    // Fills the trunk panel. The port name sits at the button's LineIndex − 1, as in PortHint.
    const TSL& sl = data_->Trunks[static_cast<std::size_t>(t)];
    panelTrunk_ = t;
    panelButton_ = button;
    SLNumLabel->setText(button->AppNumber);
    SLNameEdit->setText(
        U(data_->NamesList ? data_->NamesList->NameOf(TNameKind::Ports, button->LineIndex - 1) : std::string()));

    // A table of -1 shows as the empty item; any other value shows its number and is appended by
    // FillCombo if the list lacks it.
    FillCombo(SL_DayNavedenComboBox, TableItems(ctx_.DirectionCount),
              sl.DayTable == -1 ? QString() : QString::number(sl.DayTable));
    FillCombo(SL_NightNavedenComboBox, TableItems(ctx_.DirectionCount),
              sl.NightTable == -1 ? QString() : QString::number(sl.NightTable));
    FillCombo(SL_TypeComboBox, Numbers(1, 4), QString::number(sl.SLType));
    FillCombo(SL_MGDigitComboBox, Numbers(0, 9), QString::number(sl.MGDigit));
    SL_AutoDialEdit->setText(U(sl.AutoDial));
    // The partner list is an empty item followed by every trunk port number, this trunk's own
    // included; a BlockedWith of -1 shows as the empty item.
    QStringList partners{QString()};
    for (int number : TrunkPortNumbers(*data_)) partners << QString::number(number);
    FillCombo(SL_BlockComboBox, partners, sl.BlockedWith == -1 ? QString() : QString::number(sl.BlockedWith));

    // The same boxes, in the same order, as the list Button3Click reads back.
    const std::pair<QCheckBox*, std::uint8_t> flags[] = {
        {SL_OutgoingCallCheckBox, sl.OutgoingCall},   {SL_AutoOFFSLCheckBox, sl.AutoOFFSL},
        {SL_FAXCheckBox, sl.FAX},                     {SL_TarINCallCheckBox, sl.TarINCall},
        {SL_ToneDialCheckBox, sl.ToneDial},           {SL_ReplacementSignalCheckBox, sl.ReplacementSignal},
        {SL_RetreatInCallCheckBox, sl.RetreatInCall}, {SL_DISACheckBox, sl.DISA},
        {SL_NotInterCityTarCheckBox, sl.NotInterCityTar},
        {SL_OFFDISAForRetreatSignalCheckBox, sl.OFFDISAForRetreatSignal},
        {SL_SignalToSLForDISACheckBox, sl.SignalToSLForDISA}, {SL_Dir9CheckBox, sl.Dir9},
        {SL_Dir01CheckBox, sl.Dir01}, {SL_Dir02CheckBox, sl.Dir02}, {SL_Dir03CheckBox, sl.Dir03},
        {SL_Dir04CheckBox, sl.Dir04}, {SL_Dir05CheckBox, sl.Dir05},
    };
    for (const auto& [box, value] : flags) box->setChecked(value != 0);
    // The pause-after-eight setting is shown and editable only when `ctx_.GateB()` is true;
    // otherwise it is shown unchecked and disabled.
    SL_ActivePauseAfter8CheckBox->setChecked(ctx_.GateB() && sl.ActivePauseAfter8);
    SL_ActivePauseAfter8CheckBox->setEnabled(ctx_.GateB());
    typed_.Filled(SLPanel);
    ShowPanel(SLScrollBox);
}

void TAlGroupForm::Button3Click() {
    const int t = panelTrunk_;
    if (!engine_ || !data_ || t < 0) return;
    // Starts from the stored trunk; every flag box is then written back, checked or not.
    TSL edited = data_->Trunks[static_cast<std::size_t>(t)];
    const std::pair<std::uint8_t*, QCheckBox*> flags[] = {
        {&edited.OutgoingCall, SL_OutgoingCallCheckBox},   {&edited.AutoOFFSL, SL_AutoOFFSLCheckBox},
        {&edited.FAX, SL_FAXCheckBox},                     {&edited.TarINCall, SL_TarINCallCheckBox},
        {&edited.ToneDial, SL_ToneDialCheckBox},           {&edited.ReplacementSignal, SL_ReplacementSignalCheckBox},
        {&edited.RetreatInCall, SL_RetreatInCallCheckBox}, {&edited.DISA, SL_DISACheckBox},
        {&edited.NotInterCityTar, SL_NotInterCityTarCheckBox},
        {&edited.OFFDISAForRetreatSignal, SL_OFFDISAForRetreatSignalCheckBox},
        {&edited.SignalToSLForDISA, SL_SignalToSLForDISACheckBox}, {&edited.Dir9, SL_Dir9CheckBox},
        {&edited.Dir01, SL_Dir01CheckBox}, {&edited.Dir02, SL_Dir02CheckBox}, {&edited.Dir03, SL_Dir03CheckBox},
        {&edited.Dir04, SL_Dir04CheckBox}, {&edited.Dir05, SL_Dir05CheckBox},
    };
    for (const auto& [field, box] : flags) *field = box->isChecked();
    // Without GateB the stored value is kept, since the box was forced unchecked on opening.
    if (ctx_.GateB()) edited.ActivePauseAfter8 = SL_ActivePauseAfter8CheckBox->isChecked();
    // An empty table or partner item becomes -1; a type or trunk-code digit that does not parse
    // keeps its stored value.
    if (ComboChanged(SL_DayNavedenComboBox)) edited.DayTable = ValueOf(SL_DayNavedenComboBox, -1);
    if (ComboChanged(SL_NightNavedenComboBox)) edited.NightTable = ValueOf(SL_NightNavedenComboBox, -1);
    if (ComboChanged(SL_TypeComboBox)) edited.SLType = ValueOf(SL_TypeComboBox, edited.SLType);
    if (ComboChanged(SL_MGDigitComboBox)) edited.MGDigit = ValueOf(SL_MGDigitComboBox, edited.MGDigit);
    edited.AutoDial = SL_AutoDialEdit->text().toStdString();
    if (ComboChanged(SL_BlockComboBox)) edited.BlockedWith = ValueOf(SL_BlockComboBox, -1);
    if (TCheck refused = CheckName(SLNameEdit->text().toStdString())) {
        ShowRefusal(*refused);
        return;
    }
    if (TCheck refused = StoreTrunk(*engine_, *data_, t, edited)) {
        ShowRefusal(*refused);
        return;
    }
    // The name is stored and the tooltip refreshed only while the panel's port button is still
    // known.
    if (data_->NamesList && panelButton_) {
        const int index = panelButton_->LineIndex - 1;
        const std::string name = SLNameEdit->text().toStdString();
        if (name != data_->NamesList->NameOf(TNameKind::Ports, index))
            data_->NamesList->StoreName(TNameKind::Ports, index, name);
        UpdateHints(panelButton_->Number);
    }
    HidePanels();
}

void TAlGroupForm::Button7Click() { HidePanels(); }

// ---- keys ----

bool TAlGroupForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == GR_DirectCallEdit)
            return DropKey(GR_DirectCallEdit, key, AcceptGroupDirectCallKey) || QDialog::eventFilter(watched, event);
        if (watched == ALDirectCallEdit)
            return DropKey(ALDirectCallEdit, key, AcceptLineDirectCallKey) || QDialog::eventFilter(watched, event);
        // The autodial rule also gets `ctx_`, because AcceptAutoDialKey takes the edit context
        // along with the text and the key.
        if (watched == SL_AutoDialEdit)
            return DropKey(SL_AutoDialEdit, key,
                           [this](std::string_view text, char ch) { return AcceptAutoDialKey(ctx_, text, ch); }) ||
                   QDialog::eventFilter(watched, event);
        // Escape closes the open drop-down and is consumed; with the drop-down closed, Escape
        // reaches the dialog, which runs reject.
        if ((watched == GR_AddToGroupCallComboBox || watched == GR_GroupCallStringGrid) &&
            key->key() == Qt::Key_Escape && GR_AddToGroupCallComboBox->isVisible()) {
            GR_AddToGroupCallComboBoxExit();
            return true;
        }
        // The drop-down from the keyboard as from a double click.
        if (watched == GR_GroupCallStringGrid && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                                                  key->key() == Qt::Key_F2)) {
            // Opens the drop-down at the current column, or at column 0 when no cell is current.
            GR_GroupCallStringGridDblClick(0, std::max(0, GR_GroupCallStringGrid->currentColumn()));
            return true;
        }
    } else if (watched == GR_AddToGroupCallComboBox && event->type() == QEvent::FocusOut &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Its own drop-down list taking the focus is not leaving the combo.
        const QWidget* now = QApplication::focusWidget();
        // A focus loss closes the drop-down unless the focus moved into the combo's own popup
        // window.
        if (!now || now->window() != GR_AddToGroupCallComboBox->view()->window()) GR_AddToGroupCallComboBoxExit();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace stanset
