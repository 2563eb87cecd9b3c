// The tables each editor window declares, through the one gate the main window opens them
// by: a window on a table not read stays shut and says which table.
#include <QPushButton>
#include <QTest>

#include "engine/ats_complect_form.h"
#include "engine/ats_time_form.h"
#include "engine/table_gate.h"
#include "files/clear_all_form.h"
#include "files/constructor_form.h"
#include "files/options_form.h"
#include "phonebooks/bw_extnum_form.h"
#include "phonebooks/glob_extern_num_form.h"
#include "phonebooks/group_ext_num_form.h"
#include "support/offline_engine.h"
#include "support/sample_config.h"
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

using namespace stanset;

// Registers the window's table declaration with Qt's meta-type system, so test data columns can
// carry it and QFETCH can read it back.
Q_DECLARE_METATYPE(stanset::TWindowTables)

class WindowTablesTest : public QObject {
    Q_OBJECT
private slots:
    void aTableNotReadShutsItsWindows_data();
    void aTableNotReadShutsItsWindows();
    void windowsOnNoTableAlwaysOpen_data();
    void windowsOnNoTableAlwaysOpen();
    void theLinesEditorNeedsWhatItShows();
    void theLinesEditorOpensNoBookNotRead();
};

// Each row pairs a window's table declaration with one table it depends on. The row name joins the
// window with the table's caption, so a failure shows which pair it was.
void WindowTablesTest::aTableNotReadShutsItsWindows_data() {
    QTest::addColumn<TWindowTables>("window");
    QTest::addColumn<int>("table");
    // Several rows use the same window, once for each table it needs; the lines editor, for
    // example, appears four times.
    const auto row = [](const char* name, TWindowTables window, int table) {
        QTest::addRow("%s/%s", name, TableCaption(table)) << window << table;
    };
    row("lines", TAlGroupForm::kTables, kTabLines);
    row("lines", TAlGroupForm::kTables, kTabIntercoms);
    row("lines", TAlGroupForm::kTables, kTabGGS);
    row("lines", TAlGroupForm::kTables, kTabProgNumbers);
    row("trunks", TAllSLForm::kTables, kTabTrunks);
    row("program numbers", TPrgNumForm::kTables, kTabProgNumbers);
    row("program numbers", TPrgNumForm::kTables, kTabLines);
    row("redirects", TNewRedirectForm::kTables, kTabRedirects);
    row("directions", TNavedenForm::kTables, kTabDirections);
    row("cross-connection", TCrossALSLForm::kTables, kTabProgNumbers);
    row("cross-connection", TCrossALSLForm::kTables, kTabGroups);
    row("loudspeakers", TGGSForm::kTables, kTabGGS);
    row("loudspeakers", TGGSForm::kTables, kTabIntercoms);
    row("intercoms", TDomofonForm::kTables, kTabIntercoms);
    row("intercoms", TDomofonForm::kTables, kTabGGS);
    row("keys", TStaButtonForm::kTables, kTabSTAKeys);
    row("conferences", TConfForm::kTables, kTabQuickConf);
    row("system-wide", TAllSysForm::kTables, kTabAllSys);
    row("time settings", TTimeSettingForm::kTables, kTabTimeSettings);
    row("common book", TGlobExternNumForm::kTables, kTabCommonBook);
    row("group books", TGroupExtNumForm::kTables, kTabGroupBooks);
    row("black and white books", TBW_extnum_Form::kTables, kTabBWBooks);
}

void WindowTablesTest::aTableNotReadShutsItsWindows() {
    QFETCH(TWindowTables, window);
    QFETCH(int, table);
    // Only the one table is marked as not read in an offline engine, so the refusal must be caused
    // by that table.
    testing::Offline o;
    o.e.NotRead[static_cast<std::size_t>(table)] = true;
    const std::string refusal = NotReadRefusal(o.e, window);
    // The refusal text must name the table's caption. Finding the caption also proves the text is
    // not empty.
    QVERIFY2(refusal.find(TableCaption(table)) != std::string::npos, refusal.c_str());
}

// These windows declare no tables, so nothing should block them from opening.
void WindowTablesTest::windowsOnNoTableAlwaysOpen_data() {
    QTest::addColumn<TWindowTables>("window");
    QTest::newRow("clearing") << TClearAllForm::kTables;
    QTest::newRow("constructor") << TConstructorForm::kTables;
    QTest::newRow("composition") << TATSComplectForm::kTables;
    QTest::newRow("clock") << TATSTimeForm::kTables;
    QTest::newRow("options") << TOptionsForm::kTables;
}

void WindowTablesTest::windowsOnNoTableAlwaysOpen() {
    QFETCH(TWindowTables, window);
    testing::Offline o;
    // Marks every table as not read; the refusal must still be empty.
    o.e.NotRead.fill(true);
    QVERIFY(NotReadRefusal(o.e, window).empty());
}

// The lines editor must decode every table it displays and encode the ones it writes. The
// cross-connection window must also encode the program numbers table.
void WindowTablesTest::theLinesEditorNeedsWhatItShows() {
    const TWindowTables w = TAlGroupForm::kTables;
    for (int t : {kTabLines, kTabGroups, kTabIntercoms, kTabGGS, kTabProgNumbers})
        QVERIFY2(Holds(w.decodes, t), TableCaption(t));
    for (int t : {kTabLines, kTabGroups, kTabTrunks}) QVERIFY2(Holds(w.encodes, t), TableCaption(t));
    QVERIFY(Holds(TCrossALSLForm::kTables.encodes, kTabProgNumbers));
}

// The group's phone book opens over the lines editor, which does not need it: the book's
// own declaration keeps it shut.
void WindowTablesTest::theLinesEditorOpensNoBookNotRead() {
    testing::SampleConfig s;
    QVERIFY(s.loaded);
    // Only the group books are marked as not read, and the lines editor itself does not depend on
    // them.
    s.engine->NotRead[kTabGroupBooks] = true;
    TAlGroupForm f(s.engine.get(), s.data);
    testing::RecordingUI ui;
    f.SetInteraction(&ui);
    int opened = 0;
    // The book opener is replaced with a counter, so the test can tell whether the book would have
    // opened.
    f.OpenGroupBook = [&](int) { ++opened; };
    f.show();
    // The group panel for group 0 must be open before its phone-book button can be clicked.
    f.OpenGroupPanel(0);
    f.GR_GroupExtNumButton->click();
    // The book's own declaration refuses the open: the counter stays at 0 and one message names
    // the group books table.
    QCOMPARE(opened, 0);
    QCOMPARE(ui.Messages.size(), std::size_t{1});
    QVERIFY(ui.Messages[0].first.find(TableCaption(kTabGroupBooks)) != std::string::npos);
    // Once the table counts as read, the same click opens the book.
    s.engine->NotRead[kTabGroupBooks] = false;
    f.GR_GroupExtNumButton->click();
    QCOMPARE(opened, 1);
    f.Button1->click();
}

QTEST_MAIN(WindowTablesTest)
#include "window_tables_uitest.moc"
