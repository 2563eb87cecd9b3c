// The redirect editor through its real window, on simulator samples loaded from their
// files: the matrix of each model, the edit box over a cell and its messages, OK storing
// into the raw image and Cancel storing nothing, targets no port carries kept.
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "link/codecs.h"
#include "support/form_window.h"
#include "support/sample_config.h"
#include "tables/features/new_redirect_form.h"
#include "tables/features/redirects_edit.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

using Window = testing::FormWindow<TNewRedirectForm>;

// Cells are numbered row by row: with 10 columns, index 13 is row 1, column 3.
QString Cell(const TNewRedirectForm& f, int index) {
    const int columns = f.StringGrid1->columnCount();
    return f.StringGrid1->item(index / columns, index % columns)->text();
}

// Opens the edit box over the cell at a flat index and types the text key by key.
void Type(TNewRedirectForm& f, int index, const QString& text) {
    const int columns = f.StringGrid1->columnCount();
    f.OpenCell(index / columns, index % columns);
    QVERIFY(f.AdvEdit->isVisible());
    QTest::keyClicks(f.AdvEdit, text);
}

// Gives the first n entry indices whose State is zero or more, or fewer when the model has fewer
// such entries.
std::vector<int> Editable(const TDataStream& d, std::size_t n) {
    std::vector<int> out;
    for (int i = 0; i < d.RedirectCount && out.size() < n; ++i)
        if (d.Redirects[static_cast<std::size_t>(i)].State >= 0) out.push_back(i);
    return out;
}

// Gives the first entry whose State sign matches editable (zero or more counts as editable), or -1
// when none does.
int FirstEntry(const TDataStream& d, bool editable) {
    for (int i = 0; i < d.RedirectCount; ++i)
        if ((d.Redirects[static_cast<std::size_t>(i)].State >= 0) == editable) return i;
    return -1;
}

}  // namespace

class NewRedirectFormTest : public QObject {
    Q_OBJECT
private slots:
    void theMatrixOfEachModel();
    void enterAClickAwayAndOk();
    void cancelAndUntouchedValuesChangeNothing();
    void screenshots();
};

void NewRedirectFormTest::theMatrixOfEachModel() {
    for (const char* model : {"KVT700-1", "KVT250", "RD32", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        Window w(s);
        TNewRedirectForm& f = w.form;
        const TRedirectGrid g = RedirectGridOf(model);
        QCOMPARE(f.windowTitle(), U("Таблица переадресаций"));
        QCOMPARE(f.StringGrid1->rowCount(), g.Rows);
        QCOMPARE(f.StringGrid1->columnCount(), g.Columns);
        QCOMPARE(f.StringGrid1->verticalHeaderItem(1)->text(), QString("210"));
        QCOMPARE(f.StringGrid1->horizontalHeaderItem(g.Columns - 1)->text(), QString::number(g.Columns - 1));
        QCOMPARE(f.StringGrid1->columnWidth(0), 70);
        QCOMPARE(f.StringGrid1->rowHeight(0), 20);
        // Row header plus column header is the cell's line.
        const int index = g.Columns + 3;
        QCOMPARE(LineIndexToNumber(model, index), 213);
        QCOMPARE(Cell(f, index), U(RedirectCellText(*s.data, index)));
        for (const char* name : {"StringGrid1", "AdvEdit"}) {
            auto* control = f.findChild<QWidget*>(name);
            QVERIFY2(control && !control->accessibleName().isEmpty(), name);
        }
        QCOMPARE(f.HelpButton->text(), U("Справка"));
        QCOMPARE(f.CancelButton->text(), U("Отмена"));
        QCOMPARE(f.OKButton->text(), QString("OK"));
    }
}

void NewRedirectFormTest::enterAClickAwayAndOk() {
    SampleConfig s;
    QVERIFY(s.loaded);
    TDataStream& d = *s.data;
    const auto lines = Editable(d, 4);
    QCOMPARE(lines.size(), std::size_t{4});
    const int a = lines[0];
    // A closed entry, one whose State is negative.
    const int closed = FirstEntry(d, false);
    QVERIFY(closed >= 0);
    const std::string model = s.engine->Identity.Model;
    // The target is the number of the third editable line, a value the form accepts.
    const int target = LineIndexToNumber(model, lines[2]);
    {
        Window w(s);
        TNewRedirectForm& f = w.form;
        // Closed entries show dashes, and Return on one opens no edit box; instead it shows one
        // message.
        QCOMPARE(Cell(f, closed), U("-----"));
        const int columns = f.StringGrid1->columnCount();
        f.StringGrid1->setCurrentCell(closed / columns, closed % columns);
        QTest::keyClick(f.StringGrid1, Qt::Key_Return);
        QVERIFY(f.AdvEdit->isHidden());
        QCOMPARE(w.ui.Messages.size(), std::size_t{1});
        QCOMPARE(U(w.ui.Messages.back().first), U("Порт недоступен для данной операции"));

        // Enter: a valid text shown with its program number; "2" refused and emptied.
        Type(f, a, QString::number(target));
        QTest::keyClick(f.AdvEdit, Qt::Key_Return);
        QVERIFY(f.AdvEdit->isHidden());
        // The stored cell shows the form's display text for the target, not the raw typed digits.
        QCOMPARE(Cell(f, a), U(RedirectShownText(d, target)));
        Type(f, lines[3], "2");
        QTest::keyClick(f.AdvEdit, Qt::Key_Return);
        // "2" is refused with an error titled "Ошибка", and the cell is emptied.
        QCOMPARE(U(w.ui.Messages.back().first), U("Введен неправильный номер."));
        QCOMPARE(U(w.ui.Messages.back().second), U("Ошибка"));
        QCOMPARE(Cell(f, lines[3]), QString());

        // A click into another cell stores the text as typed.
        Type(f, lines[1], QString::number(target) + "9");
        // Pressing another cell closes the box and keeps the typed text unchecked.
        emit f.StringGrid1->cellPressed(0, 0);
        QVERIFY(f.AdvEdit->isHidden());
        QCOMPARE(Cell(f, lines[1]), QString::number(target) + "9");

        // Nothing reaches the engine until OK; the window is destroyed at the end of this scope.
        QVERIFY(!s.engine->Changed[kTabRedirects]);
        f.OKButton->click();
    }
    QVERIFY(s.engine->Changed[kTabRedirects]);
    QCOMPARE(d.Redirects[static_cast<std::size_t>(a)].Target, target);
    QCOMPARE(d.Redirects[static_cast<std::size_t>(lines[1])].Target, target);
    // The refused entry is stored as 0.
    QCOMPARE(d.Redirects[static_cast<std::size_t>(lines[3])].Target, 0);
    // Block 0 of the raw image holds, at entry a's position, the index of the target line rather
    // than its number.
    QCOMPARE(static_cast<int>(s.engine->Redirects.Block(0)[static_cast<std::size_t>(a)]), lines[2]);
}

void NewRedirectFormTest::cancelAndUntouchedValuesChangeNothing() {
    SampleConfig s;
    QVERIFY(s.loaded);
    TDataStream& d = *s.data;
    const auto lines = Editable(d, 2);
    const int a = lines[0];
    // 999 matches no port; the cell shows it as typed, and an untouched value is stored back
    // unchanged.
    d.Redirects[static_cast<std::size_t>(a)].Target = 999;  // no port: kept unless edited
    // A copy of all entries, to compare against after both windows.
    const auto held = d.Redirects;
    {
        Window w(s);
        QCOMPARE(Cell(w.form, a), QString("999"));
        Type(w.form, lines[1], "205");
        // Escape hides only the edit box; the window stays open.
        QTest::keyClick(w.form.AdvEdit, Qt::Key_Escape);
        QVERIFY(w.form.AdvEdit->isHidden());
        QVERIFY(w.form.isVisible());
        Type(w.form, lines[1], "205");
        // Cancel after typing stores nothing and leaves the flag clear.
        w.form.CancelButton->click();
    }
    QVERIFY(!s.engine->Changed[kTabRedirects]);
    {
        Window w(s);
        // A second window closed with OK and no edits writes back the same targets, the 999
        // included.
        w.form.OKButton->click();
    }
    for (int i = 0; i < d.RedirectCount; ++i)
        QCOMPARE(d.Redirects[static_cast<std::size_t>(i)].Target, held[static_cast<std::size_t>(i)].Target);
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void NewRedirectFormTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD32", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        Window w(s);
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/redirect-" + QString(model) + ".png"));
        // The first editable entry, assumed to exist in each sample.
        const int a = FirstEntry(*s.data, true);
        Type(w.form, a, "20");
        QTest::qWait(50);
        QVERIFY(w.form.grab().save(dir + "/redirect-" + QString(model) + "-edit.png"));
    }
}

QTEST_MAIN(NewRedirectFormTest)
#include "new_redirect_form_uitest.moc"
