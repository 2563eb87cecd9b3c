/*
 * Builds the main window that reads, writes, loads and saves the exchange's tables and opens the
 * editing windows. Four TTablePanel frames share one layout from BuildPanel. Their Run buttons,
 * menu items and tool buttons all pass through Run, which counts busy_, turns exceptions into
 * messages, and then refreshes the not-read ticks and records an undo step. The engine, file list
 * and model are created only in FormShow, once the window is on screen. Exchange transfers go
 * through Transfer, which sets transferring_ so that stores are not recorded as steps and closing
 * is refused.
 */
#include "ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>
#include <exception>

#include "cli/write_changes.h"
#include "engine/data_stream.h"
#include "engine/table_gate.h"
#include "files/backups.h"
#include "files/config_file.h"
#include "files/options.h"
#include "link/status.h"
#include "ui/about_form.h"
#include "ui/background_job.h"
#include "ui/where_used_form.h"
#include "ui/write_preview_form.h"

#include "engine/ats_complect_form.h"
#include "engine/ats_time_form.h"
#include "files/backups_form.h"
#include "files/clear_all_form.h"
#include "files/constructor_form.h"
#include "files/options_form.h"
#include "phonebooks/bw_extnum_form.h"
#include "phonebooks/glob_extern_num_form.h"
#include "phonebooks/group_ext_num_form.h"
#include "report/config_report_form.h"
#include "tables/features/all_sys_form.h"
#include "tables/features/conf_form.h"
#include "tables/features/domofon_form.h"
#include "tables/features/ggs_form.h"
#include "tables/features/naveden_form.h"
#include "tables/features/new_redirect_form.h"
#include "tables/features/prg_num_form.h"
#include "tables/features/sta_button_form.h"
#include "tables/features/time_setting_form.h"
#include "tables/lines/al_group_form.h"
#include "tables/lines/all_sl_form.h"
#include "tables/lines/cross_alsl_form.h"
#include "ui/csv_tables_form.h"
#include "ui/form_helpers.h"

namespace stanset {

namespace {

// Indexed by table, pointing at each TDataStream Sel* flag, so SetSelection can copy a tick array
// into the model in one loop. The order must match the table indices the panels' boxes use.
constexpr std::array<bool TDataStream::*, kTableCount> kSelection = {
    &TDataStream::SelLines,       &TDataStream::SelTrunks,       &TDataStream::SelGroups,
    &TDataStream::SelDirections,  &TDataStream::SelAllSys,       &TDataStream::SelIntercoms,
    &TDataStream::SelGGS,         &TDataStream::SelRedirects,    &TDataStream::SelFlash,
    &TDataStream::SelCommonBook,  &TDataStream::SelGroupBooks,   &TDataStream::SelProgNumbers,
    &TDataStream::SelQuickConf,   &TDataStream::SelSTAKeys,      &TDataStream::SelTimeSettings,
    &TDataStream::SelBWBooks,
};

// Object names for each panel's checkboxes, by table index. BuildPanel assigns them box by box.
constexpr std::array<const char*, kTableCount> kReadBoxes = {
    "CheckBox15", "CheckBox16", "CheckBox17", "CheckBox18", "CheckBox19", "CheckBox20", "CheckBox21", "CheckBox22",
    "CheckBox23", "CheckBox24", "CheckBox25", "CheckBox26", "CheckBox27", "CheckBox28", "CheckBox57", "CheckBox61"};
constexpr std::array<const char*, kTableCount> kWriteBoxes = {
    "CheckBox1", "CheckBox2",  "CheckBox3",  "CheckBox4",  "CheckBox5",  "CheckBox6",  "CheckBox7",  "CheckBox8",
    "CheckBox9", "CheckBox10", "CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14", "CheckBox58", "CheckBox64"};
constexpr std::array<const char*, kTableCount> kLoadBoxes = {
    "CheckBox29", "CheckBox30", "CheckBox31", "CheckBox32", "CheckBox33", "CheckBox34", "CheckBox35", "CheckBox36",
    "CheckBox37", "CheckBox38", "CheckBox39", "CheckBox40", "CheckBox41", "CheckBox42", "CheckBox60", "CheckBox62"};
constexpr std::array<const char*, kTableCount> kSaveBoxes = {
    "CheckBox43", "CheckBox44", "CheckBox45", "CheckBox46", "CheckBox47", "CheckBox48", "CheckBox49", "CheckBox50",
    "CheckBox51", "CheckBox52", "CheckBox53", "CheckBox54", "CheckBox55", "CheckBox56", "CheckBox59", "CheckBox63"};

// Four texts before anything is known and four once filled, one per entry of labels_.
constexpr const char* kInitialLabels[4] = {"Название АТС :  ", "Версия рабочей программы : ", "Заводской номер :  ",
                                           "Буфер тарификации соединений : заполнено  "};
constexpr const char* kFilledLabels[4] = {"Название АТС : ", "Версия рабочей программы: ", "Заводской номер : ",
                                          "Буфер тарификации соединений. Заполнено "};

constexpr const char* kNoTableTicked = "Не отмечено ни одной таблицы.";
constexpr const char* kNoLinkWithStation = "Нет связи со станцией.";
constexpr const char* kReadReopenFailed =
    "Исключение! Возникла проблема при открытии СОМ-порта. Проверьте номер СОМ-порта и не открыт-ли он другой "
    "программой. (3).";
constexpr const char* kReadOpenFailed =
    "Исключение! Возникла проблема при открытии СОМ-порта. Проверьте номер СОМ-порта и не открыт-ли он другой "
    "программой. (2)";
constexpr const char* kWriteReopenFailed = "Исключение! Какая-то ...проблема при открытии СОМ-порта (3).";
constexpr const char* kWriteOpenFailed = "Исключение! Какая-то проблема при открытии СОМ-порта.(2)";
constexpr const char* kFileFilter = "Файлы конфигурации мини-АТС (*.ats)";
constexpr const char* kReading = "Чтение АТС...";
constexpr const char* kReadStart = "чтением из АТС";
constexpr const char* kWriting = "Запись в АТС...";
constexpr const char* kNotReadHint = "Таблица не прочитана из АТС: прочитайте её снова";
constexpr const char* kUnkeptChanges = "Есть изменения, не записанные в АТС или в файл. Выйти без записи?";

// One flag per table, read from the panel's checkboxes in table order.
std::array<bool, kTableCount> Ticks(const TTablePanel& panel) {
    std::array<bool, kTableCount> ticks{};
    for (int t = 0; t < kTableCount; ++t) ticks[t] = panel.Boxes[t]->isChecked();
    return ticks;
}

bool AnyTicked(const TTablePanel& panel) {
    const auto ticks = Ticks(panel);
    return std::find(ticks.begin(), ticks.end(), true) != ticks.end();
}

// Skips null ports and returns true at the first port of the given kind.
bool HasPortOfKind(const TDataStream& data, std::uint16_t kind) {
    for (const TPortPtr& port : data.Ports)
        if (port && port->Kind == kind) return true;
    return false;
}


// Windows that can take the program's messages send them through the same door as the rest.
template <typename Form>
void AttachInteraction(Form& form, TUserInteraction* ui) {
    // Compiles to nothing for forms that have no SetInteraction.
    if constexpr (requires { form.SetInteraction(ui); }) form.SetInteraction(ui);
}

}  // namespace

// A title bar without close buttons and two buttons. Choice gives 0 for reading from the exchange
// and 1 for working with a file.
TStartDialog::TStartDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      read_(new QPushButton(U("Читаем данные из АТС"), this)),
      file_(new QPushButton(U("Работаем с файлом"), this)) {
    setObjectName("StartDialog");
    setWindowTitle(U(kAppTitle) + U("  Варианты загрузки."));
    setFixedSize(297, 108);
    setContentsMargins(5, 5, 5, 5);
    // Centres the 273-wide buttons: (297-273)/2 = 12 from the left. With two 25-high rows 36
    // apart, the top is (108-25-36)/2 = 23.
    const int left = (width() - 273) / 2;
    const int top = (height() - 25 - 36) / 2;
    read_->setObjectName("ReadButton");
    file_->setObjectName("FileButton");
    read_->setGeometry(left, top, 273, 25);
    file_->setGeometry(left, top + 36, 273, 25);
    // Enter picks reading from the exchange.
    read_->setDefault(true);
    connect(read_, &QPushButton::clicked, this, [this] {
        choice_ = 0;
        accept();
    });
    connect(file_, &QPushButton::clicked, this, [this] {
        choice_ = 1;
        accept();
    });
}

// A ui given in the options is used; otherwise the window owns a TQtInteraction. The engine is not
// built here but in FormShow, after showing.
TMainForm::TMainForm(TMainFormOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
    setObjectName("TMainForm");
    if (options_.ui) {
        ui_ = options_.ui;
    } else {
        ownUi_ = std::make_unique<TQtInteraction>(this);
        ui_ = ownUi_.get();
    }
    ui_->SetParent(this);
    setWindowTitle(U(kAppTitle));
    resize(780, 620);

    auto* central = new QWidget(this);
    central->setObjectName("Central");
    setCentralWidget(central);

    BuildMenus();
    BuildToolBar();
    BuildStatusArea();
    read_ = BuildPanel("ReadFromATSPanel", "Чтение данных из АТС", kReadBoxes, "MarkAkkButton", "ReadFromATSButton",
                       "Считать из АТС", "CancelButtonR", "StatusBar4");
    write_ = BuildPanel("WriteToATSPanel", "Запись данных в АТС", kWriteBoxes, "Button1", "WriteToATS",
                        "Записать в АТС", "CancelButtonW", "StatusBar5");
    load_ = BuildPanel("ReadFromFilePanel", "Чтение данных из файла", kLoadBoxes, "Button4", "Button5",
                       "Прочитать файл", "Button6", "StatusBar2");
    save_ = BuildPanel("WriteToFilePanel", "Запись данных в файл", kSaveBoxes, "Button7", "Button9",
                       "Записать в файл", "Button8", "StatusBar1");

    auto* readBar = new QProgressBar(read_.Panel);
    readBar->setObjectName("FromATSProgressBar");
    read_.Bar = readBar;
    auto* writeBar = new QProgressBar(write_.Panel);
    writeBar->setObjectName("ToATSProgressBar");
    write_.Bar = writeBar;
    // Only the read and write panels have a bar. It starts empty at 0 of 0..1, and index 2 places
    // it after the heading and the table list, above the status bar.
    for (TTablePanel* p : {&read_, &write_}) {
        p->Bar->setRange(0, 1);
        p->Bar->setValue(0);
        static_cast<QVBoxLayout*>(p->Panel->layout())->insertWidget(2, p->Bar);
    }

    // The load panel shows the chosen path in a selectable label inside a scroll area, inserted
    // right after the heading.
    auto* scroll = new QScrollArea(load_.Panel);
    scroll->setObjectName("ScrollBox1");
    label14_ = new QLabel(scroll);
    label14_->setObjectName("Label14");
    label14_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label14_->setContentsMargins(4, 2, 4, 2);
    scroll->setWidget(label14_);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(label14_->sizeHint().height() + 24);
    static_cast<QVBoxLayout*>(load_.Panel->layout())->insertWidget(1, scroll);

    // All four panels start hidden at the same top-left spot. ShowPanel shows one of them at a
    // time.
    for (TTablePanel* p : {&read_, &write_, &load_, &save_}) {
        p->Panel->adjustSize();
        p->Panel->move(10, 8);
        p->Panel->hide();
    }
    CentrePanel1();

    // Each Run button goes through Run, so a failure in its handler becomes a message and the
    // not-read ticks and history are refreshed afterwards.
    connect(read_.Run, &QPushButton::clicked, this, [this] { Run([this] { ReadFromATSButtonClick(); }); });
    connect(write_.Run, &QPushButton::clicked, this, [this] { Run([this] { WriteToATSClick(); }); });
    connect(load_.Run, &QPushButton::clicked, this, [this] { Run([this] { Button5Click(); }); });
    connect(save_.Run, &QPushButton::clicked, this, [this] { Run([this] { Button9Click(); }); });
}

TMainForm::~TMainForm() = default;

// busy_ is a count rather than a flag, and closeEvent refuses to close while it is above zero.
// Only std::exception is turned into a message.
void TMainForm::Run(const std::function<void()>& handler) {
    // A handler that fails unexpectedly tells the person and leaves the window working.
    ++busy_;
    try {
        handler();
    } catch (const std::exception& e) {
        ui_->Message(std::string("Непредвиденная ошибка: ") + e.what(), "Ошибка");
    }
    --busy_;
    // Whatever the handler did (a read, a load, a window that cleared or built tables).
    ShowNotRead();
    RecordStep();
}

// Every box starts ticked and is placed in columns of eight: box i goes to row i%8, column i/8, so
// the sixteen tables fill two columns.
TTablePanel TMainForm::BuildPanel(const char* name, const char* title,
                                  const std::array<const char*, kTableCount>& boxNames, const char* markName,
                                  const char* runName, const char* runCaption, const char* leaveName,
                                  const char* statusName) {
    TTablePanel p;
    p.Panel = new QFrame(centralWidget());
    p.Panel->setObjectName(name);
    p.Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p.Panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(p.Panel);

    auto* heading = new QLabel(U(title), p.Panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto* body = new QHBoxLayout;
    auto* group = new QGroupBox(U("Список таблиц"), p.Panel);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    for (int i = 0; i < kTableCount; ++i) {
        auto* box = new QCheckBox(U(TableCaption(i)), group);
        box->setObjectName(boxNames[i]);
        box->setChecked(true);
        grid->addWidget(box, i % 8, i / 8);
        p.Boxes[i] = box;
    }
    body->addWidget(group);

    auto* buttons = new QVBoxLayout;
    p.MarkAll = new QPushButton(U("Отметить все"), p.Panel);
    p.MarkAll->setObjectName(markName);
    p.Run = new QPushButton(U(runCaption), p.Panel);
    p.Run->setObjectName(runName);
    p.Leave = new QPushButton(U("Уйти"), p.Panel);
    p.Leave->setObjectName(leaveName);
    for (QPushButton* b : {p.MarkAll, p.Run, p.Leave}) {
        b->setMinimumWidth(130);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    body->addLayout(buttons);
    layout->addLayout(body);

    p.Status = new QStatusBar(p.Panel);
    p.Status->setObjectName(statusName);
    p.Status->setSizeGripEnabled(false);
    layout->addWidget(p.Status);

    // The pointer array is copied into the lambda, because p is returned by value and its own
    // address does not last.
    const auto boxes = p.Boxes;
    connect(p.MarkAll, &QPushButton::clicked, this, [boxes] {
        // The first box that can be ticked decides; a table not read stays unticked.
        const auto first = std::find_if(boxes.begin(), boxes.end(), [](QCheckBox* b) { return b->isEnabled(); });
        // Toggles from the first enabled box. If it is unticked, every enabled box is ticked and
        // disabled ones stay unticked. If it is ticked, all are unticked. With none enabled, the
        // first box decides.
        const bool tick = !(first != boxes.end() ? *first : boxes[0])->isChecked();
        for (QCheckBox* box : boxes) box->setChecked(tick && box->isEnabled());
    });
    QFrame* frame = p.Panel;
    // Leave only hides the frame; the ticks stay as they were.
    connect(p.Leave, &QPushButton::clicked, frame, &QWidget::hide);
    return p;
}

// Every item of the menu bar and what it opens; a row without a caption is a separator.
struct TMainForm::TMenuRow {
    // Index into kMenus and menus_.
    int menu;
    const char* caption;
    // Decides in UpdateMenu when the item is enabled.
    TItemGate gate;
    // The member called through Open, after the port check.
    void (TMainForm::*open)();
    std::uint16_t needsPort = 0;     // a port kind the exchange must have, else `missing`
    const char* missing = nullptr;
};

// The lines-and-groups editor opens a group's phone book over itself, on that book.
template <>
void TMainForm::OpenEditor<TAlGroupForm>() {
    if (!engine_ || !MayOpen<TAlGroupForm>()) return;
    TAlGroupForm form(engine_.get(), data_, this);
    AttachInteraction(form, ui_);
    // Passes the editor itself, so a place in its own tables is shown there and not in a second
    // editor.
    form.FindUses = [this, &form](TRefKind kind, int number) { ShowWhereUsed(kind, number, &form); };
    AtShow(form);
    form.OpenGroupBook = [this, &form](int book) {
        if (!MayOpen<TGroupExtNumForm>()) return;
        TGroupExtNumForm books(engine_.get(), data_, &form);
        AttachInteraction(books, ui_);
        books.SetTag(book);
        books.move(20, 20);
        // The group book opens as a child of the editor at 20,20 inside it, after the same MayOpen
        // check a menu item makes.
        books.exec();
    };
    form.exec();
}

// Builds menus and items from two static tables. items_ keeps a pointer to each static row, which
// stays valid for the whole run.
void TMainForm::BuildMenus() {
    using enum TItemGate;
    static constexpr const char* kMenus[] = {"Файлы и АТС        ", "АЛ и СЛ        ", "ГГС, СТА, Домофоны        ",
                                             "Разное        ",      "Настройки",       "     Помощь"};
    // clang-format off
    static constexpr TMenuRow kRows[] = {
        {0, "Создать файл",                        Always,    &TMainForm::NewFileMenuItemClick},
        {0, "Загрузить из файла",                  Always,    &TMainForm::LoadFromFileClick},
        {0, "Записать в файл",                     Ready,     &TMainForm::SaveToFileClick},
        {0, "Считать из АТС",                      Always,    &TMainForm::ReadFromATSClick},
        {0, "Записать в АТС",                      Ready,     &TMainForm::WriteToATSMenuClick},
        {0, "Резервные копии АТС…",                Always,    &TMainForm::BackupsClick},
        {0, "Выдать отчет о конфигурации в файл",  Ready,     &TMainForm::OpenEditor<TConfigReportForm>},
        {0, nullptr,                               Always,    nullptr},
        {0, "Выход",                               Always,    &TMainForm::Quit},
        {1, "Группы, АЛ и СЛ",                     Ready,     &TMainForm::OpenEditor<TAlGroupForm>},
        {1, "Одновременное программирование СЛ",   Ready,     &TMainForm::OpenEditor<TAllSLForm>, kPortTrunk, "В АТС отсутствуют СЛ"},
        {1, "Программные номера",                  Ready,     &TMainForm::OpenEditor<TPrgNumForm>},
        {1, "Таблица переадресаций",               Ready,     &TMainForm::OpenEditor<TNewRedirectForm>},
        {1, "Таблицы наведения",                   Ready,     &TMainForm::OpenEditor<TNavedenForm>},
        {1, "Программная перекроссировка АЛ и СЛ", Ready,     &TMainForm::OpenEditor<TCrossALSLForm>},
        {1, nullptr,                               Always,    nullptr},
        {1, "Где используется номер…",             Ready,     &TMainForm::OpenWhereUsed},
        {2, "ГГС",                                 Ready,     &TMainForm::OpenEditor<TGGSForm>},
        {2, "Домофоны",                            Ready,     &TMainForm::OpenIntercoms},
        {2, "Программирование кнопок СТА",         Ready,     &TMainForm::OpenEditor<TStaButtonForm>, kPortSTA, "В АТС отсутствуют СТА"},
        {2, "Программирование конференций",        QuickConf, &TMainForm::OpenEditor<TConfForm>},
        {3, "Общесистемные установки",             Ready,     &TMainForm::OpenEditor<TAllSysForm>},
        {3, "Временные установки",                 Ready,     &TMainForm::OpenTimeSettings},
        {3, "Установка времени и даты",            Ready,     &TMainForm::OpenEditor<TATSTimeForm>},
        {3, "Общая записная книжка",               Ready,     &TMainForm::OpenEditor<TGlobExternNumForm>},
        {3, "Групповые записные книжки",           Ready,     &TMainForm::OpenEditor<TGroupExtNumForm>},
        {3, "Черные и белые списки",               BWBooks,   &TMainForm::OpenEditor<TBW_extnum_Form>},
        {3, "Чистка установок",                    Ready,     &TMainForm::OpenEditor<TClearAllForm>},
        {3, "Состав АТС",                          Ready,     &TMainForm::OpenEditor<TATSComplectForm>},
        {3, "Экспорт/импорт таблиц CSV…",          Ready,     &TMainForm::OpenEditor<TCsvTablesForm>},
        {4, "Опции программы",                     Always,    &TMainForm::OpenOptions},
        {5, "О программе",                         Always,    &TMainForm::ShowAbout},
        {5, "Изменения",                           Always,    &TMainForm::ShowChanges},
        {5, "Справка",                             Ready,     &TMainForm::OpenHelp},
    };
    // clang-format on

    for (const char* title : kMenus) menus_.push_back(menuBar()->addMenu(U(title)));
    for (const TMenuRow& row : kRows) {
        QMenu* menu = menus_[static_cast<std::size_t>(row.menu)];
        if (!row.caption) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(U(row.caption));
        // The row is captured by reference, which is valid because kRows is static.
        connect(action, &QAction::triggered, this, [this, &row] { Run([this, &row] { Open(row); }); });
        items_.push_back({action, row.gate, &row});
    }
    for (QMenu* menu : menus_) connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });

    auto* edit = new QMenu(U("Правка        "), menuBar());
    // The edit menu goes in before the second of kMenus.
    menuBar()->insertMenu(menus_[1]->menuAction(), edit);
    undo_ = edit->addAction(U("Отменить"));
    undo_->setObjectName("UndoItem");
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undo_, &QAction::triggered, this, [this] { Run([this] { UndoClick(); }); });
    redo_ = edit->addAction(U("Повторить"));
    redo_->setObjectName("RedoItem");
    redo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    connect(redo_, &QAction::triggered, this, [this] { Run([this] { RedoClick(); }); });
    // Sets the undo and redo texts and enabled states before any history exists.
    ShowHistory();
    if (QAction* find = MenuItem(U("Где используется номер…"))) {
        find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        // Enabled with the tool buttons, so that the key works before the menu is opened.
        readyTools_.push_back(find);
    }
}

// Port-gated items check the model's ports before opening. The simultaneous trunk item, with no
// trunk port present, shows its missing text and opens nothing.
void TMainForm::Open(const TMenuRow& row) {
    if (row.needsPort && !HasPortOfKind(*data_, row.needsPort)) {
        ui_->Message(row.missing, "Предупреждение");
        return;
    }
    (this->*row.open)();
}

// A tool button opens its item's window itself: the menu action may still be disabled from
// the last time its menu was opened, before there were data.
void TMainForm::OpenItem(const char* caption) {
    // Matches by caption text, so tool buttons and OpenAt must use the menu captions exactly. An
    // unknown caption does nothing.
    for (const TMenuItem& item : items_)
        if (item.action->text() == U(caption)) return Open(*item.row);
}

void TMainForm::Quit() {
    // Closed once the handler has returned: closing is refused while one runs.
    QTimer::singleShot(0, this, &QWidget::close);
}

void TMainForm::OpenOptions() {
    OpenEditor<TOptionsForm>();
    // Refreshes the port name in the status bar from the engine once the options window has
    // closed.
    if (engine_) portText_->setText(U(engine_->Identity.PortName));
}

void TMainForm::ShowAbout() { TAboutForm(this).exec(); }
void TMainForm::ShowChanges() { TAddingForm(this).exec(); }

// icon is a QStyle::StandardPixmap value passed as an int. Actions that need data are collected in
// readyTools_ for RefreshToolButtons.
QAction* TMainForm::AddToolButton(const char* name, const char* caption, int icon, std::function<void()> handler,
                                  bool needsReady) {
    auto* bar = findChild<QToolBar*>("ToolBar1");
    QAction* action = bar->addAction(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)), U(caption));
    action->setObjectName(name);
    action->setToolTip(U(caption));
    action->setStatusTip(U(caption));
    connect(action, &QAction::triggered, this, [this, handler] { Run(handler); });
    if (needsReady) readyTools_.push_back(action);
    return action;
}

void TMainForm::BuildToolBar() {
    auto* bar = addToolBar(U("Панель инструментов"));
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    AddToolButton("NewFileButton", "Создать файл", QStyle::SP_FileIcon, [this] { NewFileMenuItemClick(); }, false);
    AddToolButton("LoadFromFileButton", "Загрузить из файла", QStyle::SP_DialogOpenButton,
                  [this] { LoadFromFileClick(); }, false);
    AddToolButton("SaveToFileButton", "Записать в файл", QStyle::SP_DialogSaveButton, [this] { SaveToFileClick(); },
                  true);
    bar->addSeparator();
    AddToolButton("ReadFromATSToolButton", "Считать из АТС", QStyle::SP_ArrowDown, [this] { ReadFromATSClick(); },
                  false);
    AddToolButton("WriteToATSToolButton", "Записать в АТС", QStyle::SP_ArrowUp, [this] { WriteToATSMenuClick(); },
                  true);
    bar->addSeparator();
    AddToolButton("AlGroupButton", "Группы, АЛ и СЛ", QStyle::SP_FileDialogDetailedView,
                  [this] { OpenItem("Группы, АЛ и СЛ"); }, true);
    AddToolButton("SimTrunksButton", "Одновременное программирование СЛ", QStyle::SP_FileDialogListView,
                  [this] { OpenItem("Одновременное программирование СЛ"); }, true);
}

void TMainForm::BuildStatusArea() {
    panel1_ = new QFrame(centralWidget());
    panel1_->setObjectName("Panel1");
    panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(panel1_);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    // labels_ hold the name, program version, serial number and billing buffer texts, which
    // ShowExchangeLabels and ShowFileLabels fill.
    for (int i = 0; i < 4; ++i) {
        labels_[i] = new QLabel(U(kInitialLabels[i]), panel1_);
        labels_[i]->setObjectName(QString("Label%1").arg(i + 1));
        layout->addWidget(labels_[i]);
    }
    statusBar3_ = statusBar();
    statusBar3_->setObjectName("StatusBar3");
    // Status tips of menus and tool buttons are temporary messages; the port stays beside them.
    portText_ = new QLabel(statusBar3_);
    portText_->setObjectName("StatusBar3Panel");
    statusBar3_->addPermanentWidget(portText_);
    notReadText_ = new QLabel(statusBar3_);
    notReadText_->setObjectName("NotReadText");
    // A normal status bar widget is hidden while a temporary message shows, whereas the permanent
    // port label stays visible.
    statusBar3_->addWidget(notReadText_);
    doneText_ = new QLabel(statusBar3_);
    doneText_->setObjectName("DoneText");
    statusBar3_->addWidget(doneText_, 1);
    CentrePanel1();
}

QAction* TMainForm::MenuItem(const QString& caption) const {
    for (const TMenuItem& item : items_)
        if (item.action->text() == caption) return item.action;
    return nullptr;
}

// Runs each time a menu is about to show and touches only that menu's items. Without an engine,
// the flags are made from empty model and version strings.
void TMainForm::UpdateMenu(QMenu* menu) {
    const bool ready = engine_ && engine_->Ready;
    const TTableVerRWFlags flags = MakeTableVerRWFlags(engine_ ? engine_->Identity.Model : std::string(),
                                                       engine_ ? engine_->Identity.Version : std::string());
    for (const TMenuItem& item : items_) {
        if (!menu->actions().contains(item.action)) continue;
        bool enabled = ready;
        // Always ignores readiness. QuickConf and BWBooks need readiness plus the table flags for
        // the model and version.
        switch (item.gate) {
            case TItemGate::Always: enabled = true; break;
            case TItemGate::Ready: break;
            case TItemGate::QuickConf: enabled = ready && flags.HasQuickConf; break;
            case TItemGate::BWBooks: enabled = ready && flags.HasBWBooks; break;
        }
        item.action->setEnabled(enabled);
    }
}

void TMainForm::RefreshToolButtons() {
    const bool ready = engine_ && engine_->Ready;
    for (QAction* action : readyTools_) action->setEnabled(ready);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Modal questions wait until the window is on screen.
    if (!shown_) QTimer::singleShot(0, this, [this] { Run([this] { FormShow(); }); });
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    CentrePanel1();
}

// Runs once. shown_ is set first, so a second showEvent before this runs does nothing more.
void TMainForm::FormShow() {
    if (shown_) return;
    shown_ = true;
    engine_ = std::make_unique<TMainClass>(*ui_, options_.engine);
    // Every store of one handler becomes one step once the handler has returned.
    engine_->Stored = [this] {
        // Stores made during a transfer are not queued; Run records the step after the transfer's
        // handler returns.
        if (transferring_) return;
        QMetaObject::invokeMethod(this, [this] { RecordStep(); }, Qt::QueuedConnection);
    };
    files_ = std::make_unique<TFileList>();
    // The model is shared, and ui_ receives it too, through SetModel.
    data_ = std::make_shared<TDataStream>(engine_->Identity.WorkDir);
    ui_->SetModel(data_);
    startDir_ = QDir::currentPath();
    portText_->setText(U(engine_->Identity.PortName));
    setWindowTitle(U(kAppTitle));

    // 0 reads from the exchange at once and 1 starts without data. options_.chooseStart can supply
    // the choice in place of the dialog.
    loadChoice_ = options_.chooseStart ? options_.chooseStart() : RunStartDialog();
    CentrePanel1();
    if (loadChoice_ == 1) {
        ShowFileLabels("");
        engine_->Ready = false;
        RefreshToolButtons();
    } else {
        ReadAtStart();
    }
    // History starts in both cases. With the file choice it carries no caption in the undo text.
    StartHistory(loadChoice_ == 1 ? "" : kReadStart);
    ShowNotRead();
}

int TMainForm::RunStartDialog() {
    TStartDialog dialog(this);
    // Centres the dialog on the available area of the window's screen.
    if (QScreen* screen = this->screen()) dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
    return dialog.Choice();
}

// Only the no-link result and non-negative results set Ready. The other negative results show
// their message and leave Ready as it was.
void TMainForm::ReadAtStart() {
    int result = kNoLink;
    Transfer(kReading, nullptr, [&](TUserInteraction& ui) {
        result = engine_->ReadAll(ui, data_);
        RememberExchange();
    });

    if (result == kNoLink) {
        ui_->Message(kNoLinkWithStation, "");
        engine_->Ready = false;
        RefreshToolButtons();
    } else if (result == -2) {
        ui_->Message("Stanset_M работает с версиями рабочей программы от 22.9 и выше.", "");
    } else if (result < 0) {
        ui_->Message("Неизвестная ошибка при чтении АТС.", "");
    } else {
        // 0: stopped or a table failed, and the engine has told which; what was read stands.
        engine_->Ready = true;
        RefreshToolButtons();
        ShowExchangeLabels();
    }
}

// The scope guard clears the progress bar and transferring_ even when work throws, so Run's catch
// leaves the window usable.
void TMainForm::Transfer(const char* title, QProgressBar* panelBar,
                         const std::function<void(TUserInteraction&)>& work) {
    transferring_ = true;
    ui_->SetProgressBar(panelBar);
    const auto over = qScopeGuard([this] {
        ui_->SetProgressBar(nullptr);
        transferring_ = false;
    });
    RunInBackground(*ui_, U(title), this, work);
}

// An empty result means the port could not be opened or the link was down, and the person has
// already been told inside.
std::optional<int> TMainForm::TransferOnPort(const char* title, QProgressBar* panelBar, const char* reopenFailed,
                                             const char* openFailed,
                                             const std::function<int(TUserInteraction&)>& operation) {
    std::optional<int> result;
    // The link check of a port reopened can take seconds on a dead line: off the window too.
    Transfer(title, panelBar, [&](TUserInteraction& ui) {
        if (!OpenPortFor(ui, reopenFailed, openFailed)) return;
        result = operation(ui);
        RememberExchange();
    });
    return result;
}

// Updates the baseline from the engine with the current time. PreviewWrite builds its change list
// from it through cli::TablesOf.
void TMainForm::RememberExchange() { baseline_.Update(*engine_, std::time(nullptr)); }

// Skipped during a transfer; Run calls it again once the handler returns.
void TMainForm::ShowNotRead() {
    if (!engine_ || transferring_) return;
    notReadText_->setText(U(NotReadStatus(*engine_)));
    // Neither written nor saved: the model holds nothing the exchange is known to have.
    for (const TTablePanel* p : {&write_, &save_}) {
        for (int t = 0; t < kTableCount; ++t) {
            QCheckBox* box = p->Boxes[t];
            const bool notRead = engine_->NotRead[t];
            // A table not read is unticked and disabled in the write and save panels, so neither
            // can send or save it, and the hint says why.
            if (notRead) box->setChecked(false);
            box->setEnabled(!notRead);
            box->setToolTip(notRead ? U(kNotReadHint) : QString());
            box->setAccessibleDescription(notRead ? U(kNotReadHint) : QString());
        }
    }
}

// Shows, for example, "Записано в АТС (14:03:22): <tables>. Резервная копия: …", with more
// appended after the table list.
void TMainForm::Tell(const QString& where, const std::array<bool, kTableCount>& tables, const QString& more) {
    doneText_->setText(where + " (" + QTime::currentTime().toString("HH:mm:ss") + "): " + U(TableList(tables)) + more);
}

void TMainForm::ShowPanel(const TTablePanel& panel) {
    for (TTablePanel* p : {&read_, &write_, &load_, &save_})
        if (p->Panel != panel.Panel) p->Panel->hide();
    panel.Panel->show();
    panel.Panel->raise();
}

void TMainForm::CopyToSelection(const TTablePanel& panel) { SetSelection(Ticks(panel)); }

// Sets the model's per-table selection flags through kSelection, one per index.
void TMainForm::SetSelection(const std::array<bool, kTableCount>& tables) {
    for (int i = 0; i < kTableCount; ++i) (*data_).*kSelection[i] = tables[i];
}

void TMainForm::ShowExchangeLabels() {
    const TStatus& s = data_->Status;
    // The exchange's own name need not say which model answers.
    const std::string version = s.Model.empty() ? s.VersionText : s.VersionText + " (" + s.Model + ")";
    const std::string texts[4] = {s.Name, version, s.Serial, s.BillingText};
    for (int i = 0; i < 4; ++i) labels_[i]->setText(U(kFilledLabels[i]) + U(texts[i]));
    CentrePanel1();
}

// The fourth label is left with its caption alone.
void TMainForm::ShowFileLabels(const std::string& model) {
    const TStatus& s = data_->Status;
    const std::string texts[3] = {model, s.VersionText, s.Serial};
    for (int i = 0; i < 3; ++i) labels_[i]->setText(U(kFilledLabels[i]) + U(texts[i]));
    labels_[3]->setText(U(kFilledLabels[3]));
    CentrePanel1();
}

// With panels ending at y 300, an area of 780×600 and panel1_ at 400×120, it goes to x 190 and y
// 300 + (600-300-120)/2 = 390. Negative gaps are clamped to 0.
void TMainForm::CentrePanel1() {
    if (!panel1_ || !centralWidget()) return;
    panel1_->adjustSize();
    // Centred below the table panels, so the exchange's figures stay in view while one is open.
    int top = 0;
    for (const TTablePanel* p : {&read_, &write_, &load_, &save_})
        if (p->Panel) top = std::max(top, p->Panel->geometry().bottom() + 1);
    const QSize area = centralWidget()->size();
    panel1_->move(std::max(0, (area.width() - panel1_->width()) / 2),
                  top + std::max(0, (area.height() - top - panel1_->height()) / 2));
}

// Labels are redrawn on accept, or on cancel when the model, version or serial changed anyway.
void TMainForm::NewFileMenuItemClick() {
    if (!engine_) return;
    const TStatus before = data_->Status;
    TConstructorForm form(engine_.get(), data_, this);
    AttachInteraction(form, ui_);
    const bool accepted = form.exec() == QDialog::Accepted;
    if (accepted) StartHistory("созданием файла");
    const TStatus& after = data_->Status;
    // A constructor left without building anything keeps the labels of what is loaded.
    if (accepted || after.Model != before.Model || after.VersionText != before.VersionText ||
        after.Serial != before.Serial)
        ShowFileLabels(after.Model);
    RefreshToolButtons();
}

// Only puts the chosen path into the load panel. Loading happens when that panel's run button is
// pressed.
void TMainForm::LoadFromFileClick() {
    const QString name = AskFileName(U("Открытие файла конфигурации мини-АТС"), false);
    if (name.isEmpty()) return;
    label14_->setText(name);
    label14_->adjustSize();
    ShowPanel(load_);
}

void TMainForm::SaveToFileClick() {
    // Refreshes the disabled not-read boxes before the panel shows.
    ShowNotRead();
    ShowPanel(save_);
}

void TMainForm::ReadFromATSClick() {
    read_.Bar->setValue(0);
    ShowPanel(read_);
}

void TMainForm::WriteToATSMenuClick() {
    if (!engine_) return;
    // Ticks exactly the tables the engine marks as changed.
    ShowWritePanel(engine_->Changed);
}

void TMainForm::ShowWritePanel(const std::array<bool, kTableCount>& ticked) {
    for (int i = 0; i < kTableCount; ++i) write_.Boxes[i]->setChecked(ticked[i]);
    ShowNotRead();
    write_.Bar->setValue(0);
    ShowPanel(write_);
}

bool TMainForm::OpenPortFor(TUserInteraction& ui, const char* reopenFailed, const char* openFailed) {
    // A port that cannot be opened is reported and the window stays: closing the program
    // here would lose the edits not yet written.
    if (engine_->Port.IsOpen()) {
        try {
            engine_->ReopenPort();
        } catch (const ECommError& e) {
            ui.Message(PortOpenFailure(reopenFailed, engine_->Identity.PortName, e.SystemError), "");
            return false;
        }
        return true;
    }
    try {
        engine_->Port.SetPortName(engine_->Identity.PortName);
        engine_->Port.Open(engine_->Identity.PortName);
    } catch (const ECommError& e) {
        ui.Message(PortOpenFailure(openFailed, engine_->Identity.PortName, e.SystemError), "");
        return false;
    }
    bool up = false;
    try {
        // Waits before the check. CheckLink must answer 1, and an exception from it counts as no
        // link.
        engine_->Port.Pause(100);
        up = engine_->Link.CheckLink() == 1;
    } catch (const ECommError&) {
    }
    if (!up) {
        ui.Message(engine_->Identity.PortName + " : нет связи с АТС.", "");
        return false;
    }
    return true;
}

void TMainForm::ReadFromATSButtonClick() {
    if (!engine_) return;
    if (!AnyTicked(read_)) {
        ui_->Message(kNoTableTicked, "");
        return;
    }
    // The ticks are copied into data_ before ReadAll receives it.
    CopyToSelection(read_);
    const std::optional<int> result = TransferOnPort(kReading, read_.Bar, kReadReopenFailed, kReadOpenFailed,
                                                     [this](TUserInteraction& ui) { return engine_->ReadAll(ui, data_); });
    // With no result the port failure has already been reported, and the panel stays open.
    if (!result) return;
    // Any read that reached the exchange restarts the history, even one that reports no link.
    StartHistory(kReadStart);
    if (*result < 0) {
        ui_->Message(kNoLinkWithStation, "");
    } else {
        // 0 as at start: the engine has told what was not read.
        engine_->Ready = true;
        RefreshToolButtons();
        ShowExchangeLabels();
    }
    read_.Panel->hide();
}

// Order matters: the preview comes first, since it may change ticks and read for comparison. Then
// the ticks are copied, and the write runs with a backup kept first.
void TMainForm::WriteToATSClick() {
    if (!engine_) return;
    if (!AnyTicked(write_)) {
        ui_->Message("Не отмечено ни одной таблицы или АТС сменили во время работы с программой", "Предупреждение");
        return;
    }
    if (!PreviewWrite()) return;
    CopyToSelection(write_);
    TWriteOptions write;
    write.readFirst = true;
    // changedOnly is read from the program options in the work folder on each write.
    write.changedOnly = ReadProgramOptions(engine_->Identity.WorkDir).ChangedBlocksOnly;
    std::string backup;
    // What the exchange held is on disk before anything is sent, or nothing is sent.
    write.keep = [this, &backup](const TExchangeSnapshot& read, std::string& reason) {
        return SaveBackup(*engine_, read, std::time(nullptr), backup, reason);
    };
    const std::optional<int> result =
        TransferOnPort(kWriting, write_.Bar, kWriteReopenFailed, kWriteOpenFailed,
                       [&](TUserInteraction& ui) { return engine_->WriteAll(ui, data_, write); });
    if (!result) return;
    // 0: the engine has said which tables were not written; they stay ticked.
    if (*result == kNoLink) ui_->Message("Нет связи с АТС", "Ошибка");
    // Only a result of 1 reports written tables, meaning those whose outcome is Done. The backup
    // path is shown relative to the work folder.
    if (*result == 1) {
        std::array<bool, kTableCount> written{};
        for (int t = 0; t < kTableCount; ++t) written[t] = engine_->Outcomes[t] == TTableOutcome::Done;
        const QString kept =
            backup.empty() ? QString()
                           : U(". Резервная копия: ") + QDir(U(engine_->Identity.WorkDir)).relativeFilePath(U(backup));
        if (std::find(written.begin(), written.end(), true) != written.end()) Tell(U("Записано в АТС"), written, kept);
    }
    write_.Panel->hide();
}

// True only when the preview was accepted. When answerPreview is set, the form is shown modelessly
// and answered by that callback.
bool TMainForm::PreviewWrite() {
    CopyToSelection(write_);
    // Listed once as the write would send them; a table unticked in the window stays listed.
    const std::array<bool, kTableCount> sending = engine_->TablesToWrite(*data_);
    TWritePreviewForm form(this);
    const auto list = [&] {
        // Rebuilt after each comparison read, so the list reflects the updated baseline.
        form.ShowChanges(cli::WriteChanges(*engine_, *data_, cli::TablesOf(baseline_, *engine_), sending));
    };
    list();
    // Ticks changed in the preview go straight to the write panel, and WriteToATSClick copies them
    // into the selection after the preview closes.
    form.TableTicked = [this](int table, bool ticked) { write_.Boxes[table]->setChecked(ticked); };
    form.ReadForComparison = [&](const std::array<bool, kTableCount>& tables) {
        const bool read = ReadForComparison(tables);
        list();
        return read;
    };
    if (!options_.answerPreview) return form.exec() == QDialog::Accepted;
    form.show();
    options_.answerPreview(form);
    return form.result() == QDialog::Accepted;
}

bool TMainForm::ReadForComparison(const std::array<bool, kTableCount>& tables) {
    // A write that stops after its own read: the exchange's tables reach the baseline, not the model.
    SetSelection(tables);
    TWriteOptions read;
    read.readFirst = true;
    read.dryRun = true;
    const std::optional<int> result =
        TransferOnPort(kReading, nullptr, kReadReopenFailed, kReadOpenFailed,
                       [&](TUserInteraction& ui) { return engine_->WriteAll(ui, data_, read); });
    if (result && *result == kNoLink) ui_->Message(kNoLinkWithStation, "");
    // True only for a result of 1; a missing result counts as false.
    return result && *result == 1;
}

void TMainForm::BackupsClick() {
    if (!engine_) return;
    // The form receives the work folder and the serial of the exchange the baseline last saw.
    TBackupsForm form(engine_->Identity.WorkDir, baseline_.Exchange().Serial, this);
    AttachInteraction(form, ui_);
    if (form.exec() != QDialog::Accepted || !form.Chosen()) return;
    RestoreBackup(*form.Chosen());
}

// A backup back in the model with exactly its tables, then the way to the exchange: the
// write panel with those tables ticked and what writing them would change.
void TMainForm::RestoreBackup(const TBackupEntry& backup) {
    // The selection is set before Load, so only the backup's tables are taken. The write panel
    // then ticks them, and the write starts with its preview.
    SetSelection(backup.tables);
    if (!Load(backup.path)) return;
    ShowWritePanel(backup.tables);
    WriteToATSClick();
}

void TMainForm::StartHistory(const char* why) {
    history_.Start(*engine_, *data_);
    data_->AsStarted = history_.StartModel(*engine_, *data_);
    // Shown in the undo text when nothing can be undone, for example "Отменить (история начата
    // загрузкой файла)". An empty why adds nothing.
    historyStart_ = *why ? U(" (история начата ") + U(why) + U(")") : QString();
    ShowHistory();
}

// Skipped without an engine or during a transfer. The menu texts change only when Record reports a
// new step.
void TMainForm::RecordStep() {
    if (!engine_ || transferring_) return;
    if (history_.Record(*engine_, *data_)) ShowHistory();
}

void TMainForm::ShowHistory() {
    undo_->setEnabled(history_.CanUndo());
    undo_->setText(history_.CanUndo() ? U("Отменить: ") + U(history_.UndoName()) : U("Отменить") + historyStart_);
    redo_->setEnabled(history_.CanRedo());
    redo_->setText(history_.CanRedo() ? U("Повторить: ") + U(history_.RedoName()) : U("Повторить"));
}

void TMainForm::UndoClick() {
    // Refused during a transfer; nothing happens when there is no step to undo.
    if (!engine_ || transferring_ || !history_.Undo(*engine_, *data_)) return;
    AfterHistoryMove();
}

void TMainForm::RedoClick() {
    if (!engine_ || transferring_ || !history_.Redo(*engine_, *data_)) return;
    AfterHistoryMove();
}

void TMainForm::AfterHistoryMove() {
    // Undoing or redoing can rewrite the names files; a failure names the folder.
    if (data_->NamesList && data_->NamesList->WriteFailed())
        ui_->Message("Не удалось записать файлы имён в папку " + TNamesList::FolderOf(engine_->Identity.WorkDir) + ".",
                     "Ошибка");
    // The write panel's ticks follow the tables now changed.
    if (write_.Panel->isVisible())
        for (int i = 0; i < kTableCount; ++i) write_.Boxes[i]->setChecked(engine_->Changed[i]);
    ShowHistory();
}

void TMainForm::Button5Click() {
    if (!engine_) return;
    if (!AnyTicked(load_)) {
        ui_->Message(kNoTableTicked, "");
        return;
    }
    CopyToSelection(load_);
    // The path is read back from the label and encoded for the file system.
    const std::string path = QFile::encodeName(label14_->text()).toStdString();
    if (!Load(path)) return;
    load_.Panel->hide();
}

// Only a successful load restarts the history and enables the ready tools. The label shows the
// file's model, falling back to the engine's.
bool TMainForm::Load(const std::string& path) {
    if (LoadConfiguration(*engine_, *data_, *files_, path, *ui_) != TLoadResult::Loaded) return false;
    StartHistory("загрузкой файла");
    ShowFileLabels(data_->Status.Model.empty() ? engine_->Identity.Model : data_->Status.Model);
    engine_->Ready = true;
    RefreshToolButtons();
    return true;
}

void TMainForm::Button9Click() {
    if (!engine_) return;
    if (!AnyTicked(save_)) {
        ui_->Message("Не выбрано ни одной таблицы.", "Уведомление");
        return;
    }
    const QString name = AskFileName(U("Запись файла конфигурации мини-АТС"), true);
    if (name.isEmpty()) return;
    CopyToSelection(save_);
    const std::string path = QFile::encodeName(name).toStdString();
    if (SaveConfiguration(*engine_, *data_, *files_, path, *ui_) != TSaveResult::Saved) return;
    // A table not read is never saved.
    std::array<bool, kTableCount> saved{};
    // A table counts as saved when it is selected and read; one ticked but not read is left out of
    // the message.
    for (int t = 0; t < kTableCount; ++t) saved[t] = (*data_).*kSelection[t] && !engine_->NotRead[t];
    save_.Panel->hide();
    Tell(U("Записано в файл ") + QFileInfo(name).fileName(), saved);
}

QString TMainForm::AskFileName(const QString& title, bool save) {
    if (options_.chooseFile) return options_.chooseFile(title, save);
    const QString work = engine_ ? U(engine_->Identity.WorkDir) : QDir::currentPath();
    // Starts in the work folder's "dat" entry. The dialog appends .ats when no suffix is typed.
    QFileDialog dialog(this, title, QDir(work).filePath("dat"), U(kFileFilter));
    dialog.setDefaultSuffix("ats");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is the save's own, with the backup it promises.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

// An empty refusal from NotReadRefusal lets the window open; anything else is shown as a warning.
bool TMainForm::MayOpen(const TWindowTables& tables) {
    if (!engine_) return false;
    const std::string refusal = NotReadRefusal(*engine_, tables);
    if (refusal.empty()) return true;
    ui_->Message(refusal, "Предупреждение");
    return false;
}

template <typename Form>
void TMainForm::OpenEditor() {
    // A place to show, if any, is scheduled by AtShow before exec, so it runs once the modal
    // window is up.
    if (!engine_ || !MayOpen<Form>()) return;
    Form form(engine_.get(), data_, this);
    AttachInteraction(form, ui_);
    // A window with a help button gets the start folder and the help.
    if constexpr (requires { form.SetStartFolder(startDir_); }) {
        form.SetStartFolder(startDir_);
        form.OpenHelp = [this] { OpenHelp(); };
    }
    AtShow(form);
    form.exec();
}

void TMainForm::OpenIntercoms() {
    if (!engine_ || !MayOpen<TDomofonForm>()) return;
    TDomofonForm form(engine_.get(), data_, this);
    AttachInteraction(form, ui_);
    // The intercom index persists between openings: it is set before the window opens and read
    // back after.
    form.SetIndex(intercom_);
    AtShow(form);
    form.exec();
    intercom_ = form.Index();
}

// The time settings also take the start folder, for their help button.
void TMainForm::OpenTimeSettings() {
    if (!engine_ || !MayOpen<TTimeSettingForm>()) return;
    TTimeSettingForm form(engine_.get(), data_, this);
    AttachInteraction(form, ui_);
    form.SetStartFolder(startDir_);
    form.OpenHelp = [this] { OpenHelp(); };
    form.exec();
}

void TMainForm::OpenWhereUsed() { ShowWhereUsed(TRefKind::None, -1, nullptr); }

void TMainForm::ShowWhereUsed(TRefKind kind, int number, TAlGroupForm* lines) {
    if (!engine_ || !data_) return;
    // Parented to the lines editor when opened from it, so it stays above that modal window.
    TWhereUsedForm where(engine_.get(), data_, lines ? static_cast<QWidget*>(lines) : this);
    if (number >= 0) where.SetNumber(kind, number);
    where.OpenPlace = [this, lines, &where](const TWherePlace& place) {
        // The lines editor it was opened from shows its own tables: a second one would edit them too.
        if (lines && (place.Table == kTabLines || place.Table == kTabTrunks || place.Table == kTabGroups)) {
            where.accept();
            ShowPlaceIn(*lines, place, EditContextOf(*engine_));
            return;
        }
        OpenAt(place);
    };
    where.exec();
}

void TMainForm::OpenAt(const TWherePlace& place) {
    static constexpr std::pair<TTableIndex, const char*> kItems[] = {
        {kTabLines, "Группы, АЛ и СЛ"},          {kTabTrunks, "Группы, АЛ и СЛ"},
        {kTabGroups, "Группы, АЛ и СЛ"},          {kTabDirections, "Таблицы наведения"},
        {kTabRedirects, "Таблица переадресаций"}, {kTabProgNumbers, "Программные номера"},
        {kTabIntercoms, "Домофоны"},              {kTabGGS, "ГГС"},
        {kTabSTAKeys, "Программирование кнопок СТА"}, {kTabQuickConf, "Программирование конференций"},
        {kTabGroupBooks, "Групповые записные книжки"}};
    // Maps a table to the menu caption of its window; tables not listed do nothing.
    const auto item = std::find_if(std::begin(kItems), std::end(kItems), [&](const auto& i) { return i.first == place.Table; });
    if (item == std::end(kItems)) return;
    // Intercom records are counted from 1 here: record 1 gives index 0, and 0 or less also gives
    // 0.
    if (place.Table == kTabIntercoms) intercom_ = std::max(0, place.Record - 1);
    const TEditContext c = EditContextOf(*engine_);
    // atShow_ is set only for this OpenItem call. The opened window's AtShow takes it, and it is
    // cleared afterwards even when nothing opened.
    atShow_ = [place, c](QDialog& form) { ShowPlaceIn(form, place, c); };
    OpenItem(item->second);
    atShow_ = nullptr;
}

void TMainForm::AtShow(QDialog& form) {
    if (!atShow_) return;
    // Moved into a zero-delay timer on the form, so it runs after exec has shown the window.
    // atShow_ is cleared so a later window does not repeat it.
    QTimer::singleShot(0, &form, [at = std::move(atShow_), &form] { at(form); });
    atShow_ = nullptr;
}

// Restores the start folder as the current one first. It then tries three places in order and
// opens the first that exists, falling back to ShowHelpWindow when the URL cannot be opened.
void TMainForm::OpenHelp() {
    if (!startDir_.isEmpty()) QDir::setCurrent(startDir_);
    const QString program = QCoreApplication::applicationDirPath();
    const QStringList places = {
        QDir(program).filePath("help.html"),
        QDir(program).filePath("../share/stanset/help.html"),
        QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath("help.html"),  // a build tree
    };
    for (const QString& place : places) {
        if (QFileInfo::exists(place)) {
            const QString file = QFileInfo(place).absoluteFilePath();
            const QUrl url = QUrl::fromLocalFile(file);
            if (!(options_.openUrl ? options_.openUrl(url) : QDesktopServices::openUrl(url))) ShowHelpWindow(file);
            return;
        }
    }
    ui_->Message("Файл справки help.html не найден рядом с программой.", "Ошибка");
}

// A desktop without a browser still has the help: in a window of the program's own, over
// the window that asked for it, which may be a modal editor.
void TMainForm::ShowHelpWindow(const QString& file) {
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    // One help window at a time. It is rebuilt when the owner has changed, for example when a
    // modal editor has opened since.
    if (help_ && help_->parentWidget() != owner) delete help_;
    if (!help_) {
        help_ = new QDialog(owner, Qt::Window);
        help_->setObjectName("HelpWindow");
        help_->setAttribute(Qt::WA_DeleteOnClose);
        auto* browser = new QTextBrowser(help_);
        browser->setObjectName("HelpBrowser");
        browser->setAccessibleName(U(kHelpCaption));
        browser->setOpenExternalLinks(true);
        auto* layout = new QVBoxLayout(help_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        help_->resize(760, 600);
    }
    auto* browser = help_->findChild<QTextBrowser*>("HelpBrowser");
    browser->setSource(QUrl::fromLocalFile(file));
    // The document's own title when it has one, else the help caption.
    help_->setWindowTitle(browser->documentTitle().isEmpty() ? U(kHelpCaption) : browser->documentTitle());
    help_->show();
    help_->raise();
    help_->activateWindow();
}

// Escape is the window's cancel: it leaves the open panel as "Уйти" does.
void TMainForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        for (TTablePanel* p : {&read_, &write_, &load_, &save_}) p->Panel->hide();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A transfer or a question under way still needs the engine.
    if (busy_ > 0 || transferring_) {
        event->ignore();
        return;
    }
    // Only unkept changes raise the question. With none, or once the person agrees, FormClose
    // shuts the engine down before the window closes.
    if (engine_ && engine_->HasUnkeptChanges()) {
        ++busy_;  // a second close while the question is open is refused
        const bool leave = ui_->Ask(kUnkeptChanges, "Предупреждение");
        --busy_;
        if (!leave) {
            event->ignore();
            return;
        }
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose() {
    // The engine shuts down through the ui before it and the file list are released; data_ is
    // kept.
    if (engine_) engine_->Shutdown(*ui_);
    engine_.reset();
    files_.reset();
}

}  // namespace stanset
