// The technician's job through the real windows, against a simulated exchange on a
// pseudo-terminal: read it at start, change one value in every editor opened from its menu
// item, write what the panel offers, read the exchange back into a fresh program and
// compare the decoded configurations. The read-back must differ from the first read by
// exactly the values changed.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <set>

#include "cli/config_json.h"
#include "engine/data_stream.h"
#include "files/config_file.h"
#include "phonebooks/bw_extnum_form.h"
#include "phonebooks/glob_extern_num_form.h"
#include "phonebooks/group_ext_num_form.h"
#include "simulator.h"
#include "support/temp_dir.h"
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
#include "ui/book_grid.h"
#include "ui/main_form.h"
#include "ui/port_buttons.h"
#include "ui/write_preview_form.h"

using namespace stanset;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The person's answers: every message recorded, every question answered Cancel.
class ScriptedUI : public TQtInteraction {
public:
    QStringList Messages;
    void Message(const std::string& text, const std::string& caption) override {
        Messages << QString::fromStdString(caption + ": " + text);
    }
    bool Ask(const std::string& text, const std::string&) override {
        Messages << QString::fromStdString("? " + text);
        return false;
    }
    void OpenClockWindow(TMainClass&) override {}
};

// ---- what a person does in the windows ----------------------------------------------------

void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4)); }

void DoubleClickCell(QTableWidget* grid, int row, int column) {
    grid->scrollToItem(grid->item(row, column));
    const QPoint at = grid->visualItemRect(grid->item(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// Opens a cell's editor, types over its text and presses Enter.
void TypeInCell(QTableWidget* grid, int row, int column, const char* keys) {
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, column)));
    QVERIFY2(editor, "no editor opened on the cell");
    editor->selectAll();
    QTest::keyClicks(editor, keys);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

int RowWithText(const QTableWidget* grid, int column, const QString& text) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, column) && grid->item(r, column)->text() == text) return r;
    return -1;
}

void ClickItem(QListWidget* list, QListWidgetItem* item) {
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void PickNumber(QListWidget* list, int number) {
    for (int r = 0; r < list->count(); ++r)
        if (list->item(r)->data(Qt::UserRole).toInt() == number) {
            ClickItem(list, list->item(r));
            QVERIFY(list->item(r)->isSelected());
            return;
        }
    QFAIL(qPrintable(QString("%1 is not listed").arg(number)));
}

void ChooseData(QComboBox* box, const QVariant& value) {
    QVERIFY(box->isVisible());
    const int at = box->findData(value);
    QVERIFY2(at >= 0, qPrintable(value.toString() + " is not offered"));
    box->setCurrentIndex(at);
    emit box->activated(at);
}

// ---- the job: one change in every editor --------------------------------------------------

// Two lines the cross-connection exchanges, where the samples lay their ports out
// differently: in no call string, their settings differing in a value or two.
std::pair<int, int> CrossedLines(bool kvt) { return kvt ? std::pair{219, 333} : std::pair{207, 217}; }

// The window the menu item opened, as its class.
template <typename Form>
std::function<void(QWidget*, bool)> In(void (*act)(Form&, bool)) {
    return [act](QWidget* window, bool kvt) {
        auto* form = qobject_cast<Form*>(window);
        QVERIFY2(form, qPrintable(QString("the item opened ") + (window ? window->metaObject()->className() : "nothing")));
        act(*form, kvt);
    };
}

void LineDirectCall(TAlGroupForm& f, bool) {
    Click(f.PortButton(203));
    QCOMPARE(f.Front(), f.ALScrollBox);
    f.ALDirectCallEdit->selectAll();
    QTest::keyClicks(f.ALDirectCallEdit, "1034");
    Click(f.Button2);
    QCOMPARE(f.Front(), f.MainPage);
    f.close();
}

void TrunkFax(TAllSLForm& f, bool) {
    const int row = RowWithText(f.StringGrid1, 0, "202");
    QVERIFY(row >= 0);
    f.StringGrid1->setCurrentCell(row, 3);  // FAX
    QTest::keyClick(f.StringGrid1, Qt::Key_Space);
    f.close();
}

void ProgramNumber(TPrgNumForm& f, bool) {
    const int row = RowWithText(f.StringGrid1, 0, "203");
    QVERIFY(row >= 0);
    TypeInCell(f.StringGrid1, row, 2, "1877");
    f.close();
}

void RedirectTarget(TNewRedirectForm& f, bool) {
    QTableWidget* grid = f.StringGrid1;
    // A cell's line is its row's header plus its column's.
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->verticalHeaderItem(r)->text().toInt() + grid->horizontalHeaderItem(c)->text().toInt() == 205) {
                DoubleClickCell(grid, r, c);
                QVERIFY(f.AdvEdit->isVisible());
                QTest::keyClicks(f.AdvEdit, "203");
                QTest::keyClick(f.AdvEdit, Qt::Key_Return);
                Click(f.OKButton);
                return;
            }
    QFAIL("no cell for line 205");
}

void DirectionPlace(TNavedenForm& f, bool) {
    QCOMPARE(f.Current(), 0);
    DoubleClickCell(f.StringGrid1, 0, 2);
    ChooseData(f.ComboBox1, 205);
    f.close();
}

void CrossLines(TCrossALSLForm& f, bool kvt) {
    QVERIFY(f.LinesRadio->isChecked());
    PickNumber(f.ListBox1, CrossedLines(kvt).first);
    PickNumber(f.ListBox2, CrossedLines(kvt).second);
    Click(f.Button1);
    f.close();
}

void LoudspeakerAutoOff(TGGSForm& f, bool) {
    Click(f.AutoOff);
    f.close();
}

void IntercomOpening(TDomofonForm& f, bool) {
    Click(f.AllALOpening);
    f.close();
}

void PhoneKey(TStaButtonForm& f, bool) {
    QCOMPARE(f.STAListBox->currentRow(), 0);
    Click(f.Keys[2]);
    QVERIFY(f.KeyEdit->isVisible());
    QTest::keyClicks(f.KeyEdit, "711");
    QTest::keyClick(f.KeyEdit, Qt::Key_Return);
    f.close();
}

void ConferenceMember(TConfForm& f, bool) {
    QCOMPARE(f.ListBox1->currentRow(), 0);
    ClickItem(f.ListBox3, f.ListBox3->item(0));
    f.UpdateMenus();  // as its pop-up menu does when it opens
    QVERIFY(f.N2->isEnabled());
    f.N2->trigger();
    f.close();
}

void UniformTrunkLoad(TAllSysForm& f, bool) {
    Click(f.CheckBoxes[0]);
    Click(f.Button1);
}

void TimeStepUp(TTimeSettingForm& f, bool) {
    QTest::mouseClick(f.StringGrid1->viewport(), Qt::LeftButton, {},
                      f.StringGrid1->visualItemRect(f.StringGrid1->item(0, 0)).center());
    Click(f.Button5);
    Click(f.OKButton);
}

void CommonBookNumber(TGlobExternNumForm& f, bool) {
    TypeInCell(f.StringGrid1, 28, 1, "84957770099");
    Click(f.SetDataButton);
}

void GroupBookNumber(TGroupExtNumForm& f, bool) {
    TypeInCell(f.StringGrid1, 19, 1, "1019");
    Click(f.Button1);
    f.close();
}

void BlackListNumber(TBW_extnum_Form& f, bool) {
    TypeInCell(f.Grids[5], 9, 0, "66#");
    Click(f.Button1);
}

struct Edit {
    const char* item;                         // the main window's menu item
    std::function<void(QWidget*, bool)> act;  // what the person does in the window it opens
    std::vector<TTableIndex> ticks;           // what the write panel then offers
    QStringList kvt;                          // the read-back's differences on KVT700-1
    QStringList rd = {};                      // on RD16; empty: as on KVT700-1
    const char* rdLacks = nullptr;            // why RD16 has no such window
};

const std::vector<Edit>& Edits() {
    static const std::vector<Edit> edits = {
        {"Группы, АЛ и СЛ", In(LineDirectCall), {kTabLines}, {"lines 203 DirectCall: \"\" -> 1034"}},
        {"Одновременное программирование СЛ", In(TrunkFax), {kTabTrunks}, {"trunks 202 FAX: 0 -> 1"}},
        {"Программные номера", In(ProgramNumber), {kTabProgNumbers},
         {"lines 203 ProgramNumber: 11 -> 1877", "prognumbers 203 ProgramNumber: 11 -> 1877"}},
        {"Таблица переадресаций", In(RedirectTarget), {kTabRedirects}, {"redirects 205 Target: 0 -> 203"}},
        {"Таблицы наведения", In(DirectionPlace), {kTabDirections}, {"directions 1 Row1: [201,203] -> [201,203,205]"}},
        {"Программная перекроссировка АЛ и СЛ", In(CrossLines), {kTabLines, kTabGroups, kTabProgNumbers},
         {"lines 219 ProgramNumber: 1519 -> 1633", "lines 333 ProgramNumber: 1633 -> 1519",
          "prognumbers 219 ProgramNumber: 1519 -> 1633", "prognumbers 333 ProgramNumber: 1633 -> 1519"},
         {"lines 207 GroupIndex: 0 -> 1", "lines 207 ProgramNumber: 1507 -> 1517", "lines 217 GroupIndex: 1 -> 0",
          "lines 217 ProgramNumber: 1517 -> 1507", "prognumbers 207 ProgramNumber: 1507 -> 1517",
          "prognumbers 217 ProgramNumber: 1517 -> 1507"}},
        {"ГГС", In(LoudspeakerAutoOff), {kTabGGS}, {"ggs 1 AutoOff: 0 -> 1"}},
        {"Домофоны", In(IntercomOpening), {kTabIntercoms}, {"intercoms 1 AllALOpening: 1 -> 0"}},
        {"Программирование кнопок СТА", In(PhoneKey), {kTabSTAKeys}, {"stakeys 10 KeyText[2]: SL200 -> 711"},
         {"stakeys 13 KeyText[2]: 205 -> 711"}},
        {"Программирование конференций", In(ConferenceMember), {kTabQuickConf},
         {"conferences 0 MemberCount: 2 -> 3", "conferences 0 Member: [201,205] -> [201,205,203]"}, {},
         "the RD models hold no conferences: the item is disabled"},
        {"Общесистемные установки", In(UniformTrunkLoad), {kTabAllSys}, {"allsys UniformTrunkLoad: 0 -> 1"}},
        {"Временные установки", In(TimeStepUp), {kTabTimeSettings}, {"timesettings T10: 20.0 -> 25.0"}},
        {"Общая записная книжка", In(CommonBookNumber), {kTabCommonBook},
         {"commonbook 098 Number: \"\" -> 84957770099"}},
        {"Групповые записные книжки", In(GroupBookNumber), {kTabGroupBooks}, {"groupbooks 10 Numbers.089: \"\" -> 1019"}},
        {"Черные и белые списки", In(BlackListNumber), {kTabBWBooks}, {"bwbooks 59 Number: \"\" -> 66#"}},
    };
    return edits;
}

// ---- the program, started as the technician starts it -------------------------------------

struct Office {
    explicit Office(const sim::SampleOptions& sample) : exchange(sim::MakeSample(sample)) { exchange.Start(); }
    ~Office() { exchange.Stop(); }

    // The program in this working folder, the exchange read at start.
    std::unique_ptr<TMainForm> Start() {
        TMainFormOptions options;
        options.engine = TEngineOptions{dir.Path(), exchange.SlavePath()};
        options.ui = &ui;
        options.chooseStart = [] { return 0; };
        // The changes the window before the write shows, then "Записать".
        options.answerPreview = [this](TWritePreviewForm& preview) {
            for (int i = 0; i < preview.ChangesList->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* table = preview.ChangesList->topLevelItem(i);
                for (int j = 0; j < table->childCount(); ++j) previewed << table->child(j)->text(0);
            }
            preview.WriteButton->click();
        };
        auto form = std::make_unique<TMainForm>(std::move(options));
        form->show();
        form->FormShow();
        return form;
    }

    testing::TempDir dir;  // the technician's PC: one working folder, names and all
    ScriptedUI ui;
    sim::Simulator exchange;
    QStringList previewed;
};

cli::TJson Dump(const TMainForm& form) {
    cli::TJson dump = cli::DumpConfiguration(*form.Engine(), *form.Model(), {}, cli::AllTables());
    dump.erase("identity");  // the file header's, not the exchange's
    return dump;
}

QStringList Sorted(QStringList lines) {
    lines.sort();
    return lines;
}

bool Offered(TMainForm& form, QAction* item) {
    for (QMenu* menu : form.menuBar()->findChildren<QMenu*>())
        if (menu->actions().contains(item)) form.UpdateMenu(menu);
    return item->isEnabled();
}

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void everyEditorWrittenAndReadBack_data();
    void everyEditorWrittenAndReadBack();
};

void EndToEndTest::everyEditorWrittenAndReadBack_data() {
    QTest::addColumn<QString>("model");
    QTest::newRow("KVT700-1") << "KVT700-1";
    QTest::newRow("RD16") << "RD16";
}

void EndToEndTest::everyEditorWrittenAndReadBack() {
    QFETCH(QString, model);
    const bool kvt = model.startsWith("KVT");
    Office office({model.toStdString(), "24,7"});
    auto form = office.Start();
    QVERIFY(form->Engine()->Ready);
    QCOMPARE(office.ui.Messages, QStringList());
    const cli::TJson before = Dump(*form);

    QStringList expected, skipped;
    std::set<int> ticks;
    for (const Edit& e : Edits()) {
        QAction* item = form->MenuItem(U(e.item));
        QVERIFY2(item, e.item);
        if (!kvt && e.rdLacks) {
            QVERIFY2(!Offered(*form, item), e.item);
            skipped << QString("%1 (%2)").arg(U(e.item), e.rdLacks);
            continue;
        }
        QVERIFY2(Offered(*form, item), e.item);
        bool opened = false;
        QTimer::singleShot(0, form.get(), [&] {
            QWidget* window = QApplication::activeModalWidget();
            opened = window != nullptr;
            e.act(window, kvt);
            // A window left open by a failed step would hold the test.
            if (window && window->isVisible()) window->close();
        });
        item->trigger();
        if (QTest::currentTestFailed()) QFAIL(e.item);
        QVERIFY2(opened, e.item);
        QVERIFY2(office.ui.Messages.isEmpty(), qPrintable(U(e.item) + ": " + office.ui.Messages.join("; ")));
        const QStringList lines = kvt || e.rd.isEmpty() ? e.kvt : e.rd;
        // The table itself: a change the panel would not offer could never reach the exchange.
        // A line's record shows its program number, which the program-number table holds.
        for (const QString& line : lines) {
            const QString table = line.contains(" ProgramNumber:") ? "prognumbers" : line.section(' ', 0, 0);
            const auto t = std::find_if(cli::kCliTables.begin(), cli::kCliTables.end(),
                                        [&](const cli::TCliTable& c) { return table == c.name; });
            QVERIFY2(t != cli::kCliTables.end() && std::count(e.ticks.begin(), e.ticks.end(), t->index), qPrintable(line));
        }
        expected << lines;
        ticks.insert(e.ticks.begin(), e.ticks.end());
    }
    if (!skipped.isEmpty()) qInfo("%s: not on this model: %s", qPrintable(model), qPrintable(skipped.join("; ")));

    // The write panel offers what was changed; every table is written all the same.
    form->MenuItem(U("Записать в АТС"))->trigger();
    const TTablePanel& w = form->WriteToATSPanel();
    QVERIFY(w.Panel->isVisible());
    for (int t = 0; t < kTableCount; ++t) {
        QVERIFY2(w.Boxes[t]->isChecked() == (ticks.count(t) > 0), qPrintable(w.Boxes[t]->text()));
        if (!w.Boxes[t]->isChecked()) Click(w.Boxes[t]);
    }
    Click(w.Run);
    QCOMPARE(office.ui.Messages, QStringList());
    QVERIFY(!w.Panel->isVisible());
    // Told before it was sent: against the read at start, exactly what was changed.
    QCOMPARE(Sorted(office.previewed), Sorted(expected));
    form->close();
    form.reset();

    // A fresh program on the same exchange and working folder.
    auto fresh = office.Start();
    QVERIFY(fresh->Engine()->Ready);
    QCOMPARE(office.ui.Messages, QStringList());
    QStringList diff;
    for (const std::string& line : cli::DiffConfigurations(before, Dump(*fresh))) diff << QString::fromStdString(line);
    QCOMPARE(Sorted(diff), Sorted(expected));
    fresh->close();
}

QTEST_MAIN(EndToEndTest)
#include "end_to_end_uitest.moc"
