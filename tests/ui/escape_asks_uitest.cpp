// Escape is each editor's cancel: over values typed and not yet stored it asks first, "no"
// keeps the window with what was typed, "yes" closes it with the model as it was, and with
// nothing typed it closes at once. The close button is the same loss and asks alike.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "link/codecs.h"
#include "phonebooks/bw_extnum_form.h"
#include "phonebooks/glob_extern_num_form.h"
#include "phonebooks/group_ext_num_form.h"
#include "support/book_typing.h"
#include "support/sample_config.h"
#include "tables/features/all_sys_form.h"
#include "tables/features/new_redirect_form.h"
#include "tables/features/redirects_edit.h"
#include "tables/features/time_setting_form.h"
#include "tables/lines/al_group_form.h"
#include "ui/form_helpers.h"
#include "ui/typed_watch.h"
#include "ui/port_buttons.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;
using stanset::testing::TypeInto;

namespace {

// How a person reaches a field of one window and types into it.
struct Case {
    // Called after open() in the first and last rounds of EscapeAsks, so it may rely on what open
    // prepared.
    std::function<QWidget*()> field;   // the field, where Escape goes when nothing is typed
    // Its result is held in a QPointer and must be non-null; a widget destroyed while typing would
    // fail that check.
    std::function<QWidget*()> type;    // types a value; where the person then presses Escape
    std::function<bool()> showsTyped;  // the typed value is still on screen
    // Checked only once, after the "yes" answer has closed the window.
    std::function<bool()> modelAsBefore;
    // May be left empty; EscapeAsks calls it only when set, and BookCell leaves it empty.
    std::function<void()> open;        // besides showing the window: the field made ready
};

// One window on a sample, its question answered by a script.
template <typename Form>
struct On {
    // The body runs after every member is built, so ui exists when its address is handed to the
    // form; the form's question then goes to ui instead of a real dialog.
    On() { form.SetInteraction(&ui); }
    SampleConfig s;
    // Built from s, which must stay declared above form because members are initialised in
    // declaration order.
    Form form{s.engine.get(), s.data};
    RecordingUI ui;
};

// Runs three rounds on one window, counting questions across them: Escape with nothing typed adds
// none; in the "no" round Escape and close add one each, giving 2; in the "yes" round Escape adds
// a third.
template <typename Form>
void EscapeAsks(On<Form>& on, const Case& c) {
    QVERIFY(on.s.loaded);
    QDialog& w = on.form;
    const auto open = [&] {
        w.show();
        // Makes the form the active window, so the key clicks are delivered inside it.
        QApplication::setActiveWindow(&w);
        if (c.open) c.open();
    };
    const auto escape = [](QWidget* at) { QTest::keyClick(at, Qt::Key_Escape); };

    open();
    escape(c.field());
    QVERIFY2(!w.isVisible(), "nothing typed: Escape closes at once");
    QVERIFY(on.ui.Questions.empty());

    open();
    QPointer<QWidget> at = c.type();
    QVERIFY(at);
    // The scripted answer "no" must keep the window and what was typed.
    on.ui.Answer = false;
    escape(at);
    QVERIFY(w.isVisible());
    QCOMPARE(on.ui.Questions, std::vector<std::string>{kDropTypedQuestion});
    QVERIFY(c.showsTyped());
    // close() asks the same question; the answer is still "no", so the window stays open.
    w.close();
    QVERIFY(w.isVisible());
    QCOMPARE(on.ui.Questions.size(), std::size_t{2});
    QVERIFY(c.showsTyped());

    // The window is not reopened here: the value typed in the second round is still pending, so
    // this Escape asks again.
    on.ui.Answer = true;
    escape(c.field());
    QVERIFY(!w.isVisible());
    QCOMPARE(on.ui.Questions.size(), std::size_t{3});
    QVERIFY(c.modelAsBefore());
    // A value-initialised std::array<bool, kTableCount>{} is all false, so this requires that the
    // engine flagged no table as changed.
    QCOMPARE(on.s.engine->Changed, (std::array<bool, kTableCount>{}));
}

// Overloads the imported grid-cell TypeInto by its argument list. selectAll makes the keys replace
// the field's text: a field holding "12" ends as "98", not "1298".
QWidget* TypeInto(QLineEdit* edit, const QString& keys) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, keys);
    return edit;
}

// A book grid's cell typed into; Escape goes to the open cell editor.
Case BookCell(TBookGrid* grid, int row, int column, const QString& keys, std::function<bool()> modelAsBefore) {
    // The grid itself is the Escape target when nothing is typed; the grid-cell TypeInto returns
    // the widget that Escape goes to after typing.
    return {[grid] { return grid; }, [=] { return TypeInto(grid, row, column, keys); },
            [=] { return grid->item(row, column)->text() == keys; }, std::move(modelAsBefore), {}};
}

}  // namespace

class EscapeAsksTest : public QObject {
    Q_OBJECT
private slots:
    void linesEditorPanels_data();
    void linesEditorPanels();
    void commonBook();
    void groupBooks();
    void blackAndWhiteBooks();
    void systemWide();
    void timeSettings();
    void redirects();
};

// Each row runs linesEditorPanels once with that panel name.
void EscapeAsksTest::linesEditorPanels_data() {
    QTest::addColumn<QString>("panel");
    QTest::newRow("line") << "line";
    QTest::newRow("group") << "group";
    QTest::newRow("trunk") << "trunk";
}

void EscapeAsksTest::linesEditorPanels() {
    QFETCH(QString, panel);
    On<TAlGroupForm> on;
    TAlGroupForm& f = on.form;
    const TDataStream& d = *on.s.data;
    const TEditContext ctx = EditContextOf(*on.s.engine);
    // Stays 0 unless some line port resolves through LineOfNumber; the !line test keeps the first
    // such port.
    int line = 0;
    for (const TPortPtr& p : d.Ports)
        if (!line && p->Kind == kPortLine && LineOfNumber(ctx, p->Number) >= 0) line = p->Number;
    // front() needs the sample to have at least one trunk port.
    const int trunk = TrunkPortNumbers(d).front();
    // Copies taken before anything is typed, so modelAsBefore compares against the untouched
    // tables.
    const auto lines = d.Lines;
    const auto groups = d.Groups;
    const auto trunks = d.Trunks;
    QLineEdit* field = panel == "line" ? f.ALDirectCallEdit : panel == "group" ? f.GR_DirectCallEdit : f.SL_AutoDialEdit;
    Case c;
    // The group panel opens by index 2; the line and trunk panels open through their port buttons.
    c.open = [&] {
        if (panel == "group") f.OpenGroupPanel(2);
        else f.OpenPortPanel(f.PortButton(panel == "line" ? line : trunk));
    };
    c.field = [&] { return field; };
    c.type = [&] { return TypeInto(field, "98"); };
    // The typed text counts as shown only while a panel, not the main page, is in front.
    c.showsTyped = [&] { return f.Front() != f.MainPage && field->text() == "98"; };
    c.modelAsBefore = [&] { return d.Lines == lines && d.Groups == groups && d.Trunks == trunks; };
    EscapeAsks(on, c);
}

void EscapeAsksTest::commonBook() {
    On<TGlobExternNumForm> on;
    const auto numbers = on.s.data->CommonBook->Numbers;
    EscapeAsks(on, BookCell(on.form.StringGrid1, 0, 1, "98", [&] { return on.s.data->CommonBook->Numbers == numbers; }));
}

void EscapeAsksTest::groupBooks() {
    On<TGroupExtNumForm> on;
    // Joins the numbers of every group book in book order, so a change in any book alters the
    // result.
    const auto numbers = [&] {
        std::vector<std::string> out;
        for (const auto& book : on.s.data->GroupBooks) out.insert(out.end(), book.Numbers.begin(), book.Numbers.end());
        return out;
    };
    const auto books = numbers();
    // A comment is typed and stored alike.
    EscapeAsks(on, BookCell(on.form.StringGrid1, 3, 2, "Kassa 2", [&] {
                   // The name of entry 3 in group book 0, which is the row typed into, must also
                   // still be empty.
                   return numbers() == books &&
                          on.s.data->NamesList->NameOf(TNameFile(TNameKind::GroupBook, 0), 3).empty();
               }));
}

void EscapeAsksTest::blackAndWhiteBooks() {
    On<TBW_extnum_Form> on;
    const auto numbers = on.s.data->BWBook.Numbers;
    // Types into row 9, column 0 of grid 5.
    EscapeAsks(on, BookCell(on.form.Grids[5], 9, 0, "98", [&] { return on.s.data->BWBook.Numbers == numbers; }));
}

void EscapeAsksTest::systemWide() {
    On<TAllSysForm> on;
    QCheckBox* box = on.form.CheckBoxes[0];
    const auto raw = on.s.engine->AllSys.Bytes;
    bool ticked = false;
    Case c;
    // The state is recorded on each opening, so showsTyped holds whichever way the click toggles
    // the box.
    c.open = [&] { ticked = box->isChecked(); };
    c.field = [&] { return box; };
    c.type = [&] {
        box->click();
        return box;
    };
    c.showsTyped = [&] { return box->isChecked() != ticked; };
    c.modelAsBefore = [&] { return on.s.engine->AllSys.Bytes == raw; };
    EscapeAsks(on, c);
}

void EscapeAsksTest::timeSettings() {
    On<TTimeSettingForm> on;
    TTimeSettingForm& f = on.form;
    const auto raw = on.s.engine->TimeSettings.Bytes;
    const auto value = [&] { return f.StringGrid1->item(0, 3)->text(); };
    QString shown;
    Case c;
    c.open = [&] { shown = value(); };
    c.field = [&] { return f.StringGrid1; };
    // Steps the value up; if it did not change, for example because it is already at the top of
    // its range, it steps down instead, so the value always differs from the recorded one.
    c.type = [&] {
        f.StringGrid1->selectRow(0);
        f.StepSelected(+1);
        if (value() == shown) f.StepSelected(-1);
        return f.StringGrid1;
    };
    c.showsTyped = [&] { return value() != shown; };
    c.modelAsBefore = [&] { return on.s.engine->TimeSettings.Bytes == raw; };
    EscapeAsks(on, c);

    // The cancel button is a deliberate cancel: it asks nothing.
    f.show();
    c.type();
    // This window is shown again after EscapeAsks, with a new value typed before the click.
    f.CancelButton->click();
    QVERIFY(!f.isVisible());
    // The count stays at the 3 questions left by EscapeAsks, so the button asked nothing.
    QCOMPARE(on.ui.Questions.size(), std::size_t{3});
}

void EscapeAsksTest::redirects() {
    On<TNewRedirectForm> on;
    TNewRedirectForm& f = on.form;
    const TDataStream& d = *on.s.data;
    std::vector<int> editable;
    // Collects the first two redirects whose State is not negative; the first is edited, the
    // second's line number becomes the typed target.
    for (int i = 0; i < d.RedirectCount && editable.size() < 2; ++i)
        if (d.Redirects[static_cast<std::size_t>(i)].State >= 0) editable.push_back(i);
    QCOMPARE(editable.size(), std::size_t{2});
    const int cell = editable[0];
    const int target = LineIndexToNumber(on.s.engine->Identity.Model, editable[1]);
    const auto targets = [&] {
        std::vector<int> out;
        for (const RedirectEntry& r : d.Redirects) out.push_back(r.Target);
        return out;
    };
    const auto before = targets();
    const auto item = [&] {
        const int columns = f.StringGrid1->columnCount();
        // Maps the flat redirect index to a grid cell: with 5 columns, index 7 is row 1, column 2.
        return f.StringGrid1->item(cell / columns, cell % columns);
    };
    Case c;
    c.field = [&] { return f.StringGrid1; };
    c.type = [&] {
        f.OpenCell(item()->row(), item()->column());
        QTest::keyClicks(f.AdvEdit, QString::number(target));
        // Return commits the typed number to the grid cell only; modelAsBefore shows that the
        // stored targets stay unchanged until the grid's values are stored.
        QTest::keyClick(f.AdvEdit, Qt::Key_Return);
        return f.StringGrid1;
    };
    // The cell must show the text RedirectShownText gives for the typed target.
    c.showsTyped = [&] { return item()->text() == U(RedirectShownText(d, target)); };
    c.modelAsBefore = [&] { return targets() == before; };
    EscapeAsks(on, c);
}

QTEST_MAIN(EscapeAsksTest)
#include "escape_asks_uitest.moc"
