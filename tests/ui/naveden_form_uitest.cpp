// The direction-table editor through its real window, on simulator samples loaded from
// their files: the list, the grid and its drop-down reach the core's rules, a chosen place
// reaches the raw image and the changed flag, Escape and values it cannot offer change
// nothing.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTableWidget>
#include <QTest>

#include "support/form_window.h"
#include "support/sample_config.h"
#include "tables/features/directions_edit.h"
#include "tables/features/naveden_form.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

using Table = DirectionTables::Table;
using Bytes = std::vector<std::uint8_t>;
// Copies table i's raw payload out of the engine into a byte vector, so QCOMPARE can set it
// against a literal byte list.
Bytes Held(const TMainClass& e, int i) {
    const auto p = e.Directions.Payload(i);
    return {p.begin(), p.end()};
}

using Window = testing::FormWindow<TNavedenForm>;

// Reads the five cell texts of grid row r in column order; each cell is assumed to hold an item,
// because item() would give null otherwise and the ->text() call would fail.
QStringList Row(const TNavedenForm& f, int r) {
    QStringList out;
    for (int c = 0; c < 5; ++c) out << f.StringGrid1->item(r, c)->text();
    return out;
}

// Double-clicks a place and picks the drop-down item of a number (0: the empty item).
void Choose(TNavedenForm& f, int row, int column, int number) {
    f.StringGrid1DblClick(row, column);
    QVERIFY(f.ComboBox1->isVisible());
    // findData matches the item's data, not its text, so number 0 finds the leading empty item; if
    // the number is not offered, QVERIFY returns from this helper only and the calling test
    // carries on.
    const int at = f.ComboBox1->findData(number);
    QVERIFY(at >= 0);
    f.ComboBox1->setCurrentIndex(at);
    // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so the
    // signal is emitted by hand to reach the form's handler.
    emit f.ComboBox1->activated(at);
}

}  // namespace

class NavedenFormTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAndTheirNames();
    void aChosenPlaceReachesTheRulesAndTheImage();
    void escapeAndValuesItCannotOfferChangeNothing();
    void namesFromTheEditReachTheList();
    void screenshots();
};

void NavedenFormTest::controlsAndTheirNames() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // Table 0 becomes a single row of 201 and 203, and table index 1 gets a name, before the
    // window is built, so the form fills its list and grid from these values.
    s.data->Directions.Tables[0] = {{{201, 203}}};
    s.data->NamesList->StoreName(TNameKind::Naveden, 1, "Склад");
    Window w(s);
    TNavedenForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Программирование таблиц наведения"));
    QCOMPARE(f.Panel1Caption->text(), U("Список таблиц"));
    QCOMPARE(f.Label1->text(), U("Таблица наведения"));
    QCOMPARE(f.Label3->text(), U("Имя таблицы наведения:"));
    for (const char* name : {"TablesListBox", "StringGrid1", "ComboBox1", "NavedenNameEdit"}) {
        auto* control = f.findChild<QWidget*>(name);
        QVERIFY2(control && !control->accessibleName().isEmpty(), name);
    }
    const int tables = DirectionTableCount(*s.engine);
    QVERIFY(tables > 1);
    QCOMPARE(f.TablesListBox->count(), tables);
    // A list entry is the one-based table number in two digits, two spaces, then the name; table 0
    // has no name, so its text ends in the spaces.
    QCOMPARE(f.TablesListBox->item(0)->text(), U("01  "));
    QCOMPARE(f.TablesListBox->item(1)->text(), U("02  Склад"));
    QCOMPARE(f.Label2->text(), U("1"));
    QCOMPARE(f.StringGrid1->rowCount(), 4);
    QCOMPARE(f.StringGrid1->columnCount(), 5);
    QCOMPARE(f.StringGrid1->columnWidth(0), 82);
    QVERIFY(f.ComboBox1->isHidden());
    // A cell shows the number followed by a parenthesised part; the third cell is empty because
    // the row holds only two numbers.
    QVERIFY(f.StringGrid1->item(0, 0)->text().startsWith("201 ("));
    QCOMPARE(f.StringGrid1->item(0, 2)->text(), QString());

    // The drop-down: the empty item, then subscriber lines and system phones.
    QCOMPARE(f.ComboBox1->itemText(0), QString());
    const std::vector<int> choices = DirectionChoices(*s.data);
    // One more item than the choices, for the leading empty item.
    QCOMPARE(f.ComboBox1->count(), static_cast<int>(choices.size()) + 1);
    QCOMPARE(f.ComboBox1->itemText(1), U(DirectionCellText(*s.data, choices[0]).c_str()));

    // Selecting the second list row makes table index 1 current and shows its number and name.
    f.TablesListBox->setCurrentRow(1);
    QCOMPARE(f.Current(), 1);
    QCOMPARE(f.Label2->text(), U("02"));
    QCOMPARE(f.NavedenNameEdit->text(), U("Склад"));
}

void NavedenFormTest::aChosenPlaceReachesTheRulesAndTheImage() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // Choosing 205 in row 0, column 2 gives the row 207, 203, 205, which is stored sorted as 203,
    // 205, 207; the empty second row ends the table, so the row holding 210 is dropped.
    s.data->Directions.Tables[0] = {{{207, 203}, {}, {210}}};
    Window w(s);
    TNavedenForm& f = w.form;
    Choose(f, 0, 2, 205);
    QVERIFY(f.ComboBox1->isHidden());
    // Sorted, the rows after the empty second row dropped, on screen as in the model.
    QCOMPARE(s.data->Directions.Tables[0], (Table{{{203, 205, 207}}}));
    QVERIFY(Row(f, 0)[0].startsWith("203 (") && Row(f, 0)[1].startsWith("205 (") && Row(f, 0)[2].startsWith("207 ("));
    QCOMPARE(Row(f, 2)[0], QString());
    QCOMPARE(Held(*s.engine, 0), (Bytes{4, 6, 8, 0, 0, 0, 0}));
    // The changed flag is set only by this store, not by opening the window.
    QVERIFY(s.engine->Changed[kTabDirections]);

    // Emptying column 0 removes 203, and the remaining numbers move left to 205, 207.
    Choose(f, 0, 0, 0);  // the empty item
    QCOMPARE(s.data->Directions.Tables[0], (Table{{{205, 207}}}));
    QVERIFY(w.ui.Messages.empty());
}

void NavedenFormTest::escapeAndValuesItCannotOfferChangeNothing() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // Numbers from a file that no port has, one of them too long for a three-digit cell.
    s.data->Directions.Tables[0] = {{{999, 1203}, {201}}};
    Window w(s);
    TNavedenForm& f = w.form;
    QCOMPARE(Row(f, 0)[0], U("999 ()"));
    QCOMPARE(Row(f, 0)[1], U("1203 ()"));

    f.StringGrid1DblClick(1, 1);
    QVERIFY(f.ComboBox1->isVisible());
    // Escape hides only the drop-down; the form stays open and the flag stays clear.
    QTest::keyClick(f.ComboBox1, Qt::Key_Escape);
    QVERIFY(f.ComboBox1->isHidden());
    QVERIFY(f.isVisible());
    QVERIFY(!s.engine->Changed[kTabDirections]);

    const std::vector<int> choices = DirectionChoices(*s.data);
    // The choice is the first offered number above 201, so the stored row reads 201 then that
    // number, while row 0's unofferable values stay as they were.
    const auto next = std::find_if(choices.begin(), choices.end(), [](int n) { return n > 201; });
    QVERIFY(next != choices.end());
    Choose(f, 1, 1, *next);
    QCOMPARE(s.data->Directions.Tables[0], (Table{{{999, 1203}, {201, *next}}}));
    QVERIFY(w.ui.Messages.empty());
}

void NavedenFormTest::namesFromTheEditReachTheList() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window w(s);
    TNavedenForm& f = w.form;
    // Row 2 is table index 2, listed as 03.
    f.TablesListBox->setCurrentRow(2);
    f.NavedenNameEdit->setFocus();
    f.NavedenNameEdit->setText(U("Ночь"));
    // Return stores the name, rewrites the list entry, keeps the row selected and selects the
    // edit's text.
    QTest::keyClick(f.NavedenNameEdit, Qt::Key_Return);
    QCOMPARE(s.data->NamesList->NameOf(TNameKind::Naveden, 2), std::string("Ночь"));
    QCOMPARE(f.TablesListBox->item(2)->text(), U("03  Ночь"));
    QCOMPARE(f.TablesListBox->currentRow(), 2);
    QVERIFY(f.NavedenNameEdit->hasSelectedText());

    // Moving to another table stores a name typed without Enter.
    f.NavedenNameEdit->setText(U("День"));
    // Changing the list row stores the typed name into the table that was current before.
    f.TablesListBox->setCurrentRow(0);
    QCOMPARE(s.data->NamesList->NameOf(TNameKind::Naveden, 2), std::string("День"));
    // Names do not set the direction table's changed flag.
    QVERIFY(!s.engine->Changed[kTabDirections]);
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void NavedenFormTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    // Without a folder in the variable the test is skipped.
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        s.data->NamesList->StoreName(TNameKind::Naveden, 0, "Приемная");
        Window w(s);
        // The waits let the window paint before each grab.
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/naveden-" + QString(model) + ".png"));
        w.form.StringGrid1DblClick(1, 1);
        QTest::qWait(50);
        QVERIFY(w.form.grab().save(dir + "/naveden-" + QString(model) + "-dropdown.png"));
    }
}

QTEST_MAIN(NavedenFormTest)
#include "naveden_form_uitest.moc"
