// "Где используется номер…": the list the tool prints, and a place double-clicked opens its
// editor there, from the main window and from the lines editor's pop-up menu on a port.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "simulator.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/features/naveden_form.h"
#include "tables/features/sta_button_form.h"
#include "tables/lines/al_group_form.h"
#include "ui/form_helpers.h"
#include "ui/main_form.h"
#include "ui/port_buttons.h"
#include "ui/qt_interaction.h"
#include "ui/where_used_form.h"

using namespace stanset;

namespace {

class SilentUI : public TQtInteraction {
public:
    void Message(const std::string& text, const std::string& caption) override { Messages.push_back({text, caption}); }
    bool Ask(const std::string&, const std::string&) override { return true; }
    void Progress(int, int) override {}
    void OpenClockWindow(TMainClass&) override {}
    std::vector<std::pair<std::string, std::string>> Messages;
};

// The main window on the simulated exchange, read at start.
struct Bench {
    Bench() {
        exchange.Start();
        TMainFormOptions options;
        options.engine = TEngineOptions{dir.Path(), exchange.SlavePath()};
        options.ui = &ui;
        options.chooseStart = [] { return 0; };
        form = std::make_unique<TMainForm>(std::move(options));
        form->show();
        form->FormShow();
    }
    ~Bench() {
        form.reset();
        exchange.Stop();
    }
    stanset::testing::TempDir dir;
    SilentUI ui;
    sim::Simulator exchange{sim::MakeSample({})};
    std::unique_ptr<TMainForm> form;
};

template <typename Window>
Window* Modal() {
    return qobject_cast<Window*>(QApplication::activeModalWidget());
}

// Runs `inside` on the modal window once it and what was scheduled before it have run.
void Later(const std::function<void()>& inside) { QTimer::singleShot(50, inside); }

QStringList Texts(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

void Activate(TWhereUsedForm& where, const QString& place) {
    const auto found = where.PlacesList->findItems(place, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(place));
    emit where.PlacesList->itemActivated(found.first());
}

}  // namespace

class WhereUsedFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Ctrl+F's item: the number typed gives the tool's list; double-clicks open the direction
    // table, the line's panel and the phone's keys there.
    void listAndDoubleClickOpenTheEditorAtThePlace() {
        Bench b;
        QAction* item = b.form->MenuItem(U("Где используется номер…"));
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QStringList listed;
        int table = -1, line = -1, keys = -1;
        Later([&] {
            TWhereUsedForm* where = Modal<TWhereUsedForm>();
            QVERIFY(where);
            QTest::keyClicks(where->NumberEdit, "209");
            listed = Texts(*where->PlacesList);
            Later([&] {
                if (auto* f = Modal<TNavedenForm>()) {
                    table = f->Current();
                    f->close();
                }
            });
            Activate(*where, "directions 3 Row1");
            Later([&] {
                if (auto* f = Modal<TAlGroupForm>()) {
                    line = f->OpenLine();
                    f->reject();
                }
            });
            Activate(*where, "lines 209");
            Later([&] {
                if (auto* f = Modal<TStaButtonForm>()) {
                    keys = f->Table();
                    f->close();
                }
            });
            Activate(*where, "stakeys 11 KeyText[4]");
            where->CloseButton->click();
        });
        item->trigger();
        QCOMPARE(listed.mid(0, 7), QStringList({"lines 209", "redirects 209", "prognumbers 209", "groups 10 CallString",
                                                "directions 1 Row2", "directions 3 Row1", "stakeys 11 KeyText[4]"}));
        QCOMPARE(listed.size(), 15);
        QCOMPARE(table, 2);
        QCOMPARE(line, LineOfNumber(EditContextOf(*b.form->Engine()), 209));
        QCOMPARE(keys, 10);
    }

    // The lines editor's pop-up menu on a port asks about that port; a place of its own
    // tables is shown in that editor, not in a second one.
    void portMenuShowsThePlaceInTheLinesEditor() {
        Bench b;
        QString number;
        int kind = -1, group = -1;
        Later([&] {
            auto* lines = Modal<TAlGroupForm>();
            QVERIFY(lines);
            TPortButton* port = lines->PortButton(209);
            QVERIFY(port);
            emit port->customContextMenuRequested(QPoint(2, 2));
            Later([&] {
                if (auto* where = Modal<TWhereUsedForm>()) {
                    number = where->NumberEdit->text();
                    kind = where->KindBox->currentIndex();
                    Activate(*where, "groups 10 CallString");
                }
            });
            lines->InsertALToGroupPopupMenu->hide();
            lines->WhereUsedItem->trigger();
            group = lines->OpenGroup();
            lines->reject();
        });
        b.form->MenuItem(U("Группы, АЛ и СЛ"))->trigger();
        QCOMPARE(number, QString("209"));
        QCOMPARE(kind, 0);
        QCOMPARE(group, 0);
    }
};

QTEST_MAIN(WhereUsedFormTest)
#include "where_used_form_uitest.moc"
