// Every window of the program, walked as a screen reader sees it: each control a person
// operates must have a name to be spoken. The main window runs on a simulated exchange and
// opens every other window from its own menu items, so a window added to the menu is walked
// without a change here. The same walk hears every caption in one language: Russian words
// in Cyrillic letters only, and the program's own word for cancel.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <tuple>

#include "phonebooks/group_ext_num_form.h"
#include "simulator.h"
#include "support/temp_dir.h"
#include "tables/features/conf_form.h"
#include "tables/features/naveden_form.h"
#include "tables/features/new_redirect_form.h"
#include "tables/features/sta_button_form.h"
#include "ats_file.h"
#include "files/backups.h"
#include "files/constructor_form.h"
#include "tables/lines/al_group_form.h"
#include "tables/lines/all_sl_form.h"
#include "ui/form_helpers.h"
#include "ui/main_form.h"
#include "ui/port_buttons.h"

using namespace stanset;

namespace {

// What counts as a control a person operates: buttons of every kind (tool buttons of the
// tool bar included), combo boxes, line edits, spin boxes and date or time edits, grids and
// lists, sliders, tab bars, the calendar, editable text, and any other widget that takes the
// keyboard focus by Tab (the switches of the lines editor). Shown text panes that cannot be
// edited and scroll areas are not controls. A control's own parts are not controls of their
// own: the line edit of a combo or spin box, the calendar's navigation, and a grid's cells,
// headers, corner button, scroll bars and the editor Qt opens in a cell are spoken with the
// grid's name. A control the window lays over a grid's cell (a drop-down, an edit box) is
// the window's own and needs a name like any other. Menu items and the tool bar's actions
// are named by their texts.
bool Operated(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(w)) return !text->isReadOnly();
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
        qobject_cast<const QTabBar*>(w) || qobject_cast<const QCalendarWidget*>(w))
        return true;
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QMenu*>(w) ||
        qobject_cast<const QMenuBar*>(w) || w->isWindow())
        return false;
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

// A part of another control, spoken with that control's name.
bool Part(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QCalendarWidget*>(p))
            return true;
        if (auto* view = qobject_cast<const QAbstractItemView*>(p)) {
            // Laid over a cell by the window: its own control, with its own object name.
            const bool overCell = view->viewport()->isAncestorOf(w) && !w->objectName().isEmpty();
            return !overCell;
        }
    }
    return false;
}

// The name a screen reader says. Qt reports a combo box's current item as its name on
// Linux, so a combo box is named by its accessible name or by its label: a label whose
// buddy it is, or the caption of the frame it sits in.
QString SpokenName(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (!face) return {};
    if (!qobject_cast<QComboBox*>(w)) return face->text(QAccessible::Name).trimmed();
    if (!w->accessibleName().trimmed().isEmpty()) return w->accessibleName().trimmed();
    for (const auto& [label, relation] : face->relations(QAccessible::Label))
        if (!label->text(QAccessible::Name).trimmed().isEmpty()) return label->text(QAccessible::Name).trimmed();
    return {};
}

QString Describe(const QObject* o) {
    if (auto* tool = qobject_cast<const QToolButton*>(o); tool && tool->defaultAction()) o = tool->defaultAction();
    QString name = o->objectName();
    if (name.isEmpty()) {
        name = QString("<%1 without an object name").arg(o->metaObject()->className());
        if (const QObject* p = o->parent())
            name += " in " + (p->objectName().isEmpty() ? p->metaObject()->className() : p->objectName());
        name += ">";
    }
    return name;
}

// The first word of `text` that mixes Latin and Cyrillic letters, or a caption the program
// words in Russian; empty when the text is sound.
QString ForeignWord(const QString& text) {
    static const QStringList kEnglishOrOdd = {"Help", "Cancel", QString::fromUtf8("Отменить")};
    if (kEnglishOrOdd.contains(text.trimmed())) return text.trimmed();
    static const QRegularExpression kWord(QString::fromUtf8("[A-Za-zА-Яа-яЁё]+"));
    static const QRegularExpression kLatin("[A-Za-z]"), kCyrillic(QString::fromUtf8("[А-Яа-яЁё]"));
    for (auto it = kWord.globalMatch(text); it.hasNext();) {
        const QString word = it.next().captured();
        if (word.contains(kLatin) && word.contains(kCyrillic)) return word;
    }
    return {};
}

// The controls of every window walked, and those without a name (or a state not reached).
struct Walk {
    QStringList unnamed;
    QStringList foreign;  // captions in the wrong language or alphabet
    QStringList windows;
    int controls = 0;

    // `window` as it stands now; `where` names it and its state in the failures.
    void Check(QWidget* window, const QString& where) {
        windows << where;
        Language(window->windowTitle(), where, "the title");
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isVisibleTo(window)) {
                if (auto* b = qobject_cast<QAbstractButton*>(w)) Language(b->text(), where, Describe(b));
                if (auto* l = qobject_cast<QLabel*>(w)) Language(l->text(), where, Describe(l));
                if (auto* g = qobject_cast<QGroupBox*>(w)) Language(g->title(), where, Describe(g));
            }
            if (!w->isVisibleTo(window) || !Operated(w) || Part(w, window) || w->window() != window) continue;
            ++controls;
            if (SpokenName(w).isEmpty()) Fail(where, Describe(w));
        }
        // The window's menus: its menu bar and its pop-up menus, each item by its text.
        QList<QMenu*> menus = window->findChildren<QMenu*>();
        for (QMenu* menu : menus) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
            const QList<QAction*> actions = menu->actions();
            for (int i = 0; face && i < face->childCount(); ++i) {
                QAccessibleInterface* item = face->child(i);
                if (!item || item->role() == QAccessible::Separator) continue;
                ++controls;
                if (item->text(QAccessible::Name).trimmed().isEmpty())
                    Fail(where, Describe(menu) + " item " + QString::number(i) +
                                    (i < actions.size() ? " (" + Describe(actions[i]) + ")" : QString()));
            }
        }
    }
    void Language(const QString& text, const QString& where, const QString& what) {
        const QString word = ForeignWord(text);
        const QString line = where + ": " + what + " \"" + word + "\"";
        if (!word.isEmpty() && !foreign.contains(line)) foreign << line;
    }
    // A state the walk brings about that did not come.
    void Expect(bool reached, const QString& where, const QString& what) {
        if (!reached) Fail(where, what + " was not reached");
    }
    void Fail(const QString& where, const QString& what) {
        const QString line = where + ": " + what;
        if (!unnamed.contains(line)) unnamed << line;
    }
};

// Messages and questions answered without a box: a window that does not open is reported
// by the walk itself.
class QuietUI : public TQtInteraction {
public:
    void Message(const std::string&, const std::string&) override {}
    bool Ask(const std::string&, const std::string&) override { return false; }
    void OpenClockWindow(TMainClass&) override {}
};

// The main window on a simulated exchange it has read at start.
struct Bench {
    explicit Bench(const sim::SampleOptions& sample) {
        exchange = std::make_unique<sim::Simulator>(sim::MakeSample(sample));
        exchange->Start();
        TMainFormOptions options;
        options.engine = TEngineOptions{dir.Path(), exchange->SlavePath()};
        options.ui = &ui;
        options.chooseStart = [] { return 0; };
        options.chooseFile = [this](const QString&, bool) {
            return QString::fromStdString(dir.Path() + "/dat/office.ats");
        };
        form = std::make_unique<TMainForm>(std::move(options));
        form->show();
        form->FormShow();
    }
    ~Bench() {
        form.reset();
        exchange->Stop();
    }
    testing::TempDir dir;
    QuietUI ui;
    std::unique_ptr<sim::Simulator> exchange;
    std::unique_ptr<TMainForm> form;
};

// Runs `open`, and `inside` on the modal window it opens (then closes that window).
// Returns whether one was opened.
bool WithModal(const std::function<void()>& open, const std::function<void(QDialog*)>& inside) {
    QPointer<QDialog> opened;
    bool any = false;
    QWidget* before = QApplication::activeModalWidget();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == before) return;
        opened = dialog;
        any = true;
        inside(dialog);
        if (opened) opened->reject();
    });
    timer.start(0);
    open();
    return any;
}

// Brings each state of the window that shows controls of its own, walking each.
void WalkStates(Walk& walk, QDialog* window, const QString& where) {
    walk.Check(window, where);
    if (auto* f = qobject_cast<TAlGroupForm*>(window)) {
        f->OpenGroupPanel(0);
        walk.Expect(f->Front() == f->GroupScrollBox, where, "the group panel");
        walk.Check(window, where + " (group panel)");
        f->GR_GroupCallStringGridDblClick(0, 0);
        walk.Expect(f->GR_AddToGroupCallComboBox->isVisible(), where, "the call-string drop-down");
        walk.Check(window, where + " (group panel, call-string drop-down)");
        f->GR_AddToGroupCallComboBoxExit();
        walk.Expect(WithModal([&] { f->GR_GroupExtNumButton->click(); },
                              [&](QDialog* book) { WalkStates(walk, book, where + " > group phone book"); }),
                    where, "the group's phone book");
        f->Button1->click();
        const auto& buttons = f->PortButtons();
        const auto line = std::find_if(buttons.begin(), buttons.end(), [](TPortButton* b) { return b->IsLine(); });
        const auto trunk = std::find_if(buttons.begin(), buttons.end(), [](TPortButton* b) { return b->IsTrunk(); });
        walk.Expect(line != buttons.end() && trunk != buttons.end(), where, "a line and a trunk button");
        if (line != buttons.end()) {
            f->OpenPortPanel(*line);
            walk.Expect(f->Front() == f->ALScrollBox, where, "the line panel");
            walk.Check(window, where + " (line panel)");
            f->Button6->click();
        }
        if (trunk != buttons.end()) {
            f->OpenPortPanel(*trunk);
            walk.Expect(f->Front() == f->SLScrollBox, where, "the trunk panel");
            walk.Check(window, where + " (trunk panel)");
            f->Button7->click();
        }
    } else if (auto* f = qobject_cast<TAllSLForm*>(window)) {
        const std::pair<int, QWidget*> editors[] = {
            {TAllSLForm::kMGDigitColumn, f->MGDigitComboBox},     {TAllSLForm::kSLTypeColumn, f->SLTypeComboBox},
            {TAllSLForm::kAutoDialColumn, f->EnterAutoDialPanel}, {TAllSLForm::kDayColumn, f->DayNavedenComboBox},
            {TAllSLForm::kNightColumn, f->NightNavedenComboBox},  {TAllSLForm::kBlockColumn, f->BlockSLNumComboBox}};
        for (const auto& [column, editor] : editors) {
            f->StringGrid1->setCurrentCell(0, column);
            f->StringGrid1DblClick();
            walk.Expect(editor->isVisible(), where, editor->objectName());
            walk.Check(window, where + " (" + editor->objectName() + ")");
            editor->hide();
        }
    } else if (auto* f = qobject_cast<TConstructorForm*>(window)) {
        for (int column = 0; column < f->StringGrid1->columnCount() && !f->AddPlateComboBox->isVisible(); ++column)
            f->StringGrid1DblClick(1, column);
        walk.Expect(f->AddPlateComboBox->isVisible(), where, "the board drop-down");
        walk.Check(window, where + " (board drop-down)");
        f->AddPlateComboBoxExit();
    } else if (auto* f = qobject_cast<TNavedenForm*>(window)) {
        f->TablesListBoxClick(0);
        f->StringGrid1DblClick(0, 0);
        walk.Expect(f->ComboBox1->isVisible(), where, "the place drop-down");
        walk.Check(window, where + " (place drop-down)");
        f->ComboBox1->hide();
    } else if (auto* f = qobject_cast<TNewRedirectForm*>(window)) {
        const int columns = f->StringGrid1->columnCount();
        for (int cell = 0; cell < f->StringGrid1->rowCount() * columns && !f->AdvEdit->isVisible(); ++cell)
            f->OpenCell(cell / columns, cell % columns);
        walk.Expect(f->AdvEdit->isVisible(), where, "the edit box");
        walk.Check(window, where + " (edit box)");
        f->AdvEdit->hide();
    } else if (auto* f = qobject_cast<TStaButtonForm*>(window)) {
        f->MountButton->click();
        walk.Expect(f->MountListBox->isVisible(), where, "the console list");
        walk.Check(window, where + " (console list)");
        f->Keys[0]->click();
        walk.Expect(f->KeyEdit->isVisible(), where, "the key's edit box");
        walk.Check(window, where + " (key edit box)");
    } else if (auto* f = qobject_cast<TConfForm*>(window)) {
        f->ListBox1->setCurrentRow(0);
        f->SetNameClick();
        walk.Expect(f->SetNamePanel->isVisible(), where, "the name panel");
        walk.Check(window, where + " (name panel)");
        f->ESCButton->click();
    }
}

// The menu items the walk leaves: the one that ends the program and the help, which is the
// desktop's browser, not a window of the program.
const QStringList kNotWalked = {U("Выход"), U("Справка")};
// The menu items that show a panel of the main window, walked with it.
const QStringList kPanels = {U("Загрузить из файла"), U("Записать в файл"), U("Считать из АТС"), U("Записать в АТС")};

}  // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    // The start-up question, and the message and question boxes every window shows.
    void startDialogAndMessageBoxes() {
        Walk walk;
        TStartDialog dialog;
        dialog.show();
        walk.Check(&dialog, "StartDialog");
        TQtInteraction boxes;
        walk.Expect(WithModal([&] { boxes.Message("Нет связи со станцией.", ""); },
                              [&](QDialog* box) { walk.Check(box, "message box"); }),
                    "message box", "its window");
        walk.Expect(WithModal([&] { boxes.Ask("Перезаписать?", "Предупреждение"); },
                              [&](QDialog* box) { walk.Check(box, "question box"); }),
                    "question box", "its window");
        QVERIFY(walk.controls >= 5);
        QVERIFY2(walk.unnamed.isEmpty(), qPrintable(walk.unnamed.join('\n')));
        QVERIFY2(walk.foreign.isEmpty(), qPrintable(walk.foreign.join('\n')));
    }

    void everyWindow_data() {
        QTest::addColumn<QString>("model");
        QTest::newRow("KVT700-1") << "KVT700-1";
        QTest::newRow("RD16") << "RD16";
    }
    void everyWindow() {
        QFETCH(QString, model);
        Bench b({model.toStdString(), "24,7"});
        QVERIFY(b.form->Engine()->Ready);
        Walk walk;
        TMainForm& main = *b.form;
        walk.Check(&main, "TMainForm");
        const std::tuple<void (TMainForm::*)(), const TTablePanel&, const char*> panels[] = {
            {&TMainForm::ReadFromATSClick, main.ReadFromATSPanel(), "TMainForm (read panel)"},
            {&TMainForm::WriteToATSMenuClick, main.WriteToATSPanel(), "TMainForm (write panel)"},
            {&TMainForm::LoadFromFileClick, main.ReadFromFilePanel(), "TMainForm (load panel)"},
            {&TMainForm::SaveToFileClick, main.WriteToFilePanel(), "TMainForm (save panel)"}};
        for (const auto& [open, panel, where] : panels) {
            (main.*open)();
            walk.Expect(panel.Panel->isVisible(), where, "the panel");
            walk.Check(&main, where);
        }
        // The window before a write, over the write panel.
        main.WriteToATSMenuClick();
        main.WriteToATSPanel().Boxes[kTabLines]->setChecked(true);
        walk.Expect(WithModal([&] { main.WriteToATSPanel().Run->click(); },
                              [&](QDialog* w) { walk.Check(w, "WritePreviewForm"); }),
                    "WritePreviewForm", "its window");
        // A backup to list, so that the backups window shows its list.
        const TStatusAndOptions& exchange = main.Engine()->Identity;
        const auto folder = std::filesystem::path(b.dir.Path()) / "backups" /
                            BackupFolderName(exchange.Model, exchange.Serial);
        std::filesystem::create_directories(folder);
        sim::SaveAtsFile(b.exchange->State(), (folder / "2026-12-13_10-00-00.ats").string());

        for (QAction* title : main.menuBar()->actions()) {
            QMenu* menu = title->menu();
            main.UpdateMenu(menu);
            for (QAction* item : menu->actions()) {
                if (item->isSeparator() || !item->isEnabled() || kNotWalked.contains(item->text())) continue;
                const QString where = item->text();
                const bool window =
                    WithModal([&] { item->trigger(); },
                              [&](QDialog* w) { WalkStates(walk, w, where + " [" + w->objectName() + "]"); });
                walk.Expect(window || kPanels.contains(where), where, "its window");
            }
        }
        qInfo().noquote() << model << "windows walked:" << walk.windows.size() << "controls:" << walk.controls;
        QVERIFY2(walk.unnamed.isEmpty(), qPrintable("without a name:\n" + walk.unnamed.join('\n')));
        // One language: Russian captions, one word for cancel, Cyrillic words in Cyrillic.
        QVERIFY2(walk.foreign.isEmpty(), qPrintable("foreign captions:\n" + walk.foreign.join('\n')));
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_uitest.moc"
