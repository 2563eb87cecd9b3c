// The all-trunks grid through its real window, on simulator samples loaded from their
// files: its cells, combos and auto-dial panel reach the trunk rules, and closing stores
// the grid into the raw image and ticks the trunks for writing.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include "support/sample_config.h"
#include "tables/lines/all_sl_form.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

// Test fixture that builds the all-trunks form over one loaded sample, attaches the recording UI
// and shows the window; the blocking links are cleared in the model after the form is constructed
// but before show().
struct Window {
    explicit Window(SampleConfig& s) : sample(s), form(s.engine.get(), s.data) {
        // No trunk blocked to start with.
        for (TSL& sl : s.data->Trunks) sl.BlockedWith = -1;
        form.SetInteraction(&ui);
        form.show();
    }
    // Linear search over column 0 for the row whose text is the trunk number in decimal; returns
    // -1 when no row matches, and Cell and Go pass that row on unchecked, so tests use numbers the
    // sample contains.
    int RowOf(int number) const {
        for (int r = 0; r < form.StringGrid1->rowCount(); ++r)
            if (form.StringGrid1->item(r, 0)->text() == QString::number(number)) return r;
        return -1;
    }
    QString Cell(int number, int column) const { return form.StringGrid1->item(RowOf(number), column)->text(); }
    void Go(int number, int column) { form.StringGrid1->setCurrentCell(RowOf(number), column); }
    // Key presses go to the grid, so they act on whatever cell Go made current.
    void Key(Qt::Key key) { QTest::keyClick(form.StringGrid1, key); }
    // Opens the combo of the current cell and chooses an item.
    void Choose(QComboBox* box, const QString& item) {
        // Return on the grid opens the combo for the current cell; emitting activated directly
        // stands in for a user pick, and the combo must close again once the choice is taken. A
        // failed QVERIFY here returns from this helper only, but still marks the test as failed.
        Key(Qt::Key_Return);
        QVERIFY(box->isVisible());
        const int index = box->findText(item);
        QVERIFY(index >= 0);
        emit box->activated(index);
        QVERIFY(!box->isVisible());
    }
    // Maps a trunk number to its index in Trunks through the engine's edit context and returns a
    // reference, so a test can change the model before closing or read what closing stored.
    TSL& Trunk(int number) {
        return sample.data->Trunks[static_cast<std::size_t>(TrunkOfNumber(EditContextOf(*sample.engine), number))];
    }

    // Members are built in this order, so the form is constructed from the sample before ui
    // exists; ui is attached in the constructor body instead.
    SampleConfig& sample;
    TAllSLForm form;
    RecordingUI ui;
};

}  // namespace

class AllSLFormTest : public QObject {
    Q_OBJECT
private slots:
    void gridAndLegends();
    void blockingGoesThroughTheTrunkRule();
    void flagsAutoDialAndCombosAreStoredOnClosing();
    void oldFirmwareShowsButKeepsThePause();
    void screenshots();
};

// The real window's layout: 25 columns, header texts, a column width, one row per trunk port
// number, the legend texts, and every combo hidden until a cell asks for it.
void AllSLFormTest::gridAndLegends() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window w(s);
    TAllSLForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Одновременное программирование СЛ"));
    QCOMPARE(f.pos(), QPoint(0, 0));
    QTableWidget* grid = f.findChild<QTableWidget*>("StringGrid1");
    QVERIFY(grid && !grid->accessibleName().isEmpty());
    QCOMPARE(grid->columnCount(), 25);
    QCOMPARE(grid->horizontalHeaderItem(13)->text(), QString("'01'"));
    QCOMPARE(grid->horizontalHeaderItem(24)->text(), QString("06"));
    QCOMPARE(grid->columnWidth(21), 80);
    QCOMPARE(grid->rowCount(), static_cast<int>(TrunkPortNumbers(*s.data).size()));
    QCOMPARE(f.Legends[0]->title(), U("Триггерные установки"));
    QVERIFY(f.Legends[0]->findChild<QPlainTextEdit*>()->toPlainText().contains(U("7=Разрешение  отбоя входящего вызова")));
    QVERIFY(f.Legends[2]->findChild<QPlainTextEdit*>()->toPlainText().endsWith(U("06=Номер сблокированной линии")));
    for (const char* name : {"MGDigitComboBox", "SLTypeComboBox", "DayNavedenComboBox", "NightNavedenComboBox",
                             "BlockSLNumComboBox"}) {
        auto* box = f.findChild<QComboBox*>(name);
        QVERIFY2(box && box->isHidden() && !box->accessibleName().isEmpty(), name);
    }
    QCOMPARE(f.MGDigitComboBox->count(), 10);
    QCOMPARE(f.DayNavedenComboBox->itemText(0), QString());
    // One item per direction plus the empty first item, so with 4 directions the combo holds 5
    // items.
    QCOMPARE(f.DayNavedenComboBox->count(), s.engine->Identity.DirectionCount + 1);
    QVERIFY(f.EnterAutoDialPanel->isHidden() && !f.EnterAutoDialEdit->accessibleName().isEmpty());
    // Leaving without a change still stores and ticks the trunks.
    f.close();
    QVERIFY(s.engine->Changed[kTabTrunks]);
}

// Column 24 holds the blocked-with number. Blocking is a pair rule: linking 202 to 204 fills both
// cells, a trunk already paired or the trunk's own number is refused, and clearing one side clears
// the other.
void AllSLFormTest::blockingGoesThroughTheTrunkRule() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window w(s);
    w.Go(202, 24);
    w.Choose(w.form.BlockSLNumComboBox, "204");
    QCOMPARE(w.Cell(202, 24), QString("204"));
    QCOMPARE(w.Cell(204, 24), QString("202"));
    w.Go(206, 24);
    w.Choose(w.form.BlockSLNumComboBox, "204");  // 204 is blocked with 202: refused
    QCOMPARE(w.Cell(206, 24), QString());
    w.Choose(w.form.BlockSLNumComboBox, "206");  // its own number
    QCOMPARE(w.Cell(206, 24), QString());
    // After a refused choice the combo falls back to its first item.
    QCOMPARE(w.form.BlockSLNumComboBox->currentIndex(), 0);
    // Refusals are silent: the recording UI received no message.
    QVERIFY(w.ui.Messages.empty());
    w.Go(204, 24);
    w.Choose(w.form.BlockSLNumComboBox, "");
    QCOMPARE(w.Cell(204, 24), QString());
    QCOMPARE(w.Cell(202, 24), QString());
    w.Go(206, 24);
    w.Choose(w.form.BlockSLNumComboBox, "208");
    w.form.close();
    // Only close() writes the grid back, so the 206–208 pair and the unlinked 202 are checked on
    // the model afterwards.
    QCOMPARE(w.Trunk(206).BlockedWith, 208);
    QCOMPARE(w.Trunk(208).BlockedWith, 206);
    QCOMPARE(w.Trunk(202).BlockedWith, -1);
}

// Flags toggle by Space or double click, and combos set MGDigit and the day and night tables.
// Column 21 opens the auto-dial panel, where Return commits the text and Escape discards it.
void AllSLFormTest::flagsAutoDialAndCombosAreStoredOnClosing() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window w(s);
    const TSL before = w.Trunk(202);
    w.Go(202, 3);  // FAX, by Space
    w.Key(Qt::Key_Space);
    w.Go(202, 18);  // Dir9, by a double click
    w.form.StringGrid1DblClick();
    w.Go(202, 19);
    w.Choose(w.form.MGDigitComboBox, "3");
    w.Go(202, 22);
    w.Choose(w.form.DayNavedenComboBox, "2");
    w.Go(202, 23);
    // The empty item of the night combo is stored as -1 on closing.
    w.Choose(w.form.NightNavedenComboBox, "");

    w.Go(202, 21);
    w.Key(Qt::Key_Return);
    QVERIFY(w.form.EnterAutoDialPanel->isVisible());
    QCOMPARE(w.form.EnterAutoDialLabel->text(), U("Автонабор СЛ № 202"));
    QTest::keyClicks(w.form.EnterAutoDialEdit, "12#x34567890");
    // The edit drops the "x" and takes at most eight characters: 1, 2, #, 3, 4, 5, 6, 7 fill it,
    // and the trailing 8, 9, 0 are ignored.
    QCOMPARE(w.form.EnterAutoDialEdit->text(), QString("12#34567"));  // eight at most, no "x"
    QTest::keyClick(w.form.EnterAutoDialEdit, Qt::Key_Return);
    QVERIFY(!w.form.EnterAutoDialPanel->isVisible());
    QCOMPARE(w.Cell(202, 21), QString("12#34567"));
    w.Go(204, 21);
    w.Key(Qt::Key_Return);
    QTest::keyClicks(w.form.EnterAutoDialEdit, "99");
    QTest::keyClick(w.form.EnterAutoDialEdit, Qt::Key_Escape);  // leaves the cell as it was
    QCOMPARE(w.Cell(204, 21), QString::fromStdString(w.Trunk(204).AutoDial));
    // Escape also empties the edit, so the next opening starts blank.
    QVERIFY(w.form.EnterAutoDialEdit->text().isEmpty());

    w.form.close();
    TSL& after = w.Trunk(202);
    // The flags hold 0 or 1, so 1 - before is the toggled value.
    QCOMPARE(int(after.FAX), 1 - before.FAX);
    QCOMPARE(int(after.Dir9), 1 - before.Dir9);
    QCOMPARE(after.MGDigit, 3);
    QCOMPARE(after.DayTable, 2);
    QCOMPARE(after.NightTable, -1);
    QCOMPARE(after.AutoDial, std::string("12#34567"));
    // A column the test never touched keeps its model value through closing.
    QCOMPARE(after.SLType, before.SLType);
    QVERIFY(s.engine->Changed[kTabTrunks]);
    // The raw image holds it: decoded again, the model comes back.
    after = TSL{};
    DecodeTrunkLines(*s.engine, *s.data);
    QCOMPARE(w.Trunk(202).AutoDial, std::string("12#34567"));
    QCOMPARE(w.Trunk(202).DayTable, 2);
}

// With this sample the pause-after-8 cell still displays and toggles, but closing keeps the
// model's 0. A FAX value of 2, which no flag cell can show, also survives because its cell is
// never changed.
void AllSLFormTest::oldFirmwareShowsButKeepsThePause() {
    SampleConfig s({"KVT700-1", "24,3"});
    QVERIFY(s.loaded);
    Window w(s);
    w.Trunk(202).ActivePauseAfter8 = 0;
    QCOMPARE(w.Cell(202, 12), QString("-"));
    w.Go(202, 12);
    w.Key(Qt::Key_Space);
    QCOMPARE(w.Cell(202, 12), QString("X"));
    // A value the grid cannot show as a flag stays unless its cell is changed.
    w.Trunk(204).FAX = 2;
    w.form.close();
    QCOMPARE(int(w.Trunk(202).ActivePauseAfter8), 0);
    QCOMPARE(int(w.Trunk(204).FAX), 2);
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void AllSLFormTest::screenshots() {
    // Runs only when STANSET_FORM_SHOTS names a folder. For each model it saves the plain window,
    // the blocking combo open on the first row, and the auto-dial panel with typed digits.
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        Window w(s);
        // The waits let the window and popups paint before grab().
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/allsl-" + QString(model) + ".png"));
        // The first row's number is read from the grid, so Go works whatever numbering the model
        // uses.
        const int first = w.form.StringGrid1->item(0, 0)->text().toInt();
        w.Go(first, 24);
        w.Key(Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY(w.form.grab().save(dir + "/allsl-combo-" + QString(model) + ".png"));
        QTest::keyClick(w.form.BlockSLNumComboBox, Qt::Key_Escape);
        w.Go(first, 21);
        w.Key(Qt::Key_Return);
        QTest::keyClicks(w.form.EnterAutoDialEdit, "8123");
        QTest::qWait(50);
        QVERIFY(w.form.grab().save(dir + "/allsl-autodial-" + QString(model) + ".png"));
        // Closes through reject() rather than close().
        w.form.reject();
    }
}

QTEST_MAIN(AllSLFormTest)
#include "all_sl_form_uitest.moc"
