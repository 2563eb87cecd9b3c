// Cells that show something else than the configuration as the last load left it are bold,
// in the trunk grid, the program numbers and the phone books: nothing on a fresh load,
// exactly the cell typed or stored afterwards, also in a window opened again, and values
// no control offers shown as before.
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTableWidget>
#include <QTest>

#include "engine/history.h"
#include "link/codecs.h"
#include "phonebooks/glob_extern_num_form.h"
#include "phonebooks/group_ext_num_form.h"
#include "support/book_typing.h"
#include "support/sample_config.h"
#include "tables/features/prg_num_form.h"
#include "tables/lines/all_sl_form.h"
#include "tables/lines/trunk_lines_edit.h"
#include "ui/book_grid.h"
#include "ui/form_helpers.h"
#include "ui/row_search.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;
using stanset::testing::TypeInto;

namespace {

// The sample as the main window leaves it after a load.
struct Started : SampleConfig {
    // Passes the sample choice on to SampleConfig; AsStarted stays empty until Start.
    explicit Started(sim::SampleOptions sample = {}) : SampleConfig(std::move(sample)) {}
    // Starts a history on the loaded engine and data, and keeps its start model as the baseline
    // that bold cells are compared with.
    void Start() {
        THistory h;
        h.Start(*engine, *data);
        data->AsStarted = h.StartModel(*engine, *data);
    }
};

template <typename Form>
struct Window {
    explicit Window(SampleConfig& s) : form(s.engine.get(), s.data) {
        form.SetInteraction(&ui);
        form.show();
    }
    ~Window() { form.close(); }
    Form form;
    RecordingUI ui;
};

// The bold cells of a grid as "row:column".
QStringList Bold(const QTableWidget* grid) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->item(r, c) && grid->item(r, c)->font().bold()) out << QString("%1:%2").arg(r).arg(c);
    return out;
}

QString At(int row, int column) { return QString("%1:%2").arg(row).arg(column); }

// The first row whose number column matches, or -1 when none does.
int RowOf(const QTableWidget* grid, const QString& number) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == number) return r;
    return -1;
}

// Enter commits the edit, and pending events are delivered. Editors deleted later are then
// destroyed, so the grid holds no leftover editor before the next check.
void CloseEditor(QLineEdit* editor) {
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types into a book's cell and leaves it with Enter; false when no editor opened.
bool TypeAndEnter(TBookGrid* grid, int row, int column, const QString& keys) {
    QLineEdit* editor = TypeInto(grid, row, column, keys);
    // Only the pointer's value is returned; the closed editor is never touched again.
    if (editor) CloseEditor(editor);
    return editor;
}

}  // namespace

class ChangedBoldTest : public QObject {
    Q_OBJECT
private slots:
    void nothingBoldWithoutAStart();
    void trunkFlagToggledStoredAndBack();
    void programNumberTypedAndStored();
    void commonBookNumberTypedAndStored();
    void groupBookFollowsTheBookShown();
    void screenshots();
};

void ChangedBoldTest::nothingBoldWithoutAStart() {
    Started s;
    QVERIFY(s.loaded);
    // Without Start there is no baseline, so even a toggled cell stays plain.
    QVERIFY(!s.data->AsStarted);
    Window<TAllSLForm> w(s);
    w.form.StringGrid1->setCurrentCell(0, 1);
    w.form.StringGrid1DblClick();
    QVERIFY(Bold(w.form.StringGrid1).isEmpty());
}

void ChangedBoldTest::trunkFlagToggledStoredAndBack() {
    Started s;
    QVERIFY(s.loaded);
    // Values the grid offers no choice for, as a foreign file may hold them.
    const TEditContext ctx = EditContextOf(*s.engine);
    const int first = TrunkPortNumbers(*s.data).front();
    TSL& odd = s.data->Trunks[static_cast<std::size_t>(TrunkOfNumber(ctx, first))];
    // Values outside the grid's choices, encoded before Start so that the baseline holds them.
    odd.SLType = 9;
    odd.DayTable = 77;
    EncodeTrunkLines(*s.engine, *s.data);
    s.Start();
    int row = -1;
    {
        Window<TAllSLForm> w(s);
        QTableWidget* grid = w.form.StringGrid1;
        row = RowOf(grid, QString::number(first));
        QVERIFY(row >= 0);
        QCOMPARE(grid->item(row, TAllSLForm::kSLTypeColumn)->text(), QString("9"));
        QCOMPARE(grid->item(row, TAllSLForm::kDayColumn)->text(), QString("77"));
        QCOMPARE(Bold(grid), QStringList());
        // Hidden rows are still compared.
        w.form.Search->Edit->setText("no such trunk");
        grid->setCurrentCell(row, 1);
        // The double click toggles column 1 of the current row, even though the search hides the
        // row.
        w.form.StringGrid1DblClick();
        QCOMPARE(Bold(grid), QStringList{At(row, 1)});
        w.form.StringGrid1DblClick();  // back as loaded
        QCOMPARE(Bold(grid), QStringList());
        // Third toggle: an odd count leaves the flag flipped from the baseline.
        w.form.StringGrid1DblClick();
    }  // closing stores
    // Three toggles give the baseline value XOR 1. The unusual type and day are stored unchanged.
    QCOMPARE(int(odd.OutgoingCall), s.data->AsStarted->Trunks[static_cast<std::size_t>(TrunkOfNumber(ctx, first))].OutgoingCall ^ 1);
    QCOMPARE(odd.SLType, 9);
    QCOMPARE(odd.DayTable, 77);
    // A fresh window works out bold cells from the stored data against the same baseline.
    Window<TAllSLForm> again(s);
    QCOMPARE(Bold(again.form.StringGrid1), QStringList{At(row, 1)});
}

void ChangedBoldTest::programNumberTypedAndStored() {
    Started s;
    QVERIFY(s.loaded);
    s.Start();
    int row = -1;
    {
        Window<TPrgNumForm> w(s);
        QTableWidget* grid = w.form.StringGrid1;
        QCOMPARE(Bold(grid), QStringList());
        row = RowOf(grid, "203");
        QVERIFY(row >= 0);
        grid->setCurrentCell(row, TPrgNumForm::kProgramColumn);
        // Opens the program column's editor on port 203, then clears it and types 1877.
        grid->editItem(grid->item(row, TPrgNumForm::kProgramColumn));
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, "1877");
        CloseEditor(editor);
        QCOMPARE(Bold(grid), QStringList{At(row, TPrgNumForm::kProgramColumn)});
    }  // closing stores
    QCOMPARE((*FindPort(*s.data, 203))->Line.ProgramNumber, std::string("1877"));
    Window<TPrgNumForm> again(s);
    QCOMPARE(Bold(again.form.StringGrid1), QStringList{At(row, TPrgNumForm::kProgramColumn)});
}

void ChangedBoldTest::commonBookNumberTypedAndStored() {
    Started s;
    QVERIFY(s.loaded);
    s.Start();
    {
        Window<TGlobExternNumForm> w(s);
        TBookGrid* grid = w.form.StringGrid1;
        QCOMPARE(Bold(grid), QStringList());
        // Row 3, number column.
        QVERIFY(TypeAndEnter(grid, 3, 1, "5551234"));
        // Typed, not stored: what is shown counts.
        QCOMPARE(Bold(grid), QStringList{At(3, 1)});
        // Stores the book; an empty Messages means it was accepted.
        w.form.SetDataButtonClick();
        QVERIFY(w.ui.Messages.empty());
    }
    QCOMPARE(s.data->CommonBook->Numbers[3], std::string("5551234"));
    Window<TGlobExternNumForm> again(s);
    QCOMPARE(Bold(again.form.StringGrid1), QStringList{At(3, 1)});
}

void ChangedBoldTest::groupBookFollowsTheBookShown() {
    Started s;
    QVERIFY(s.loaded);
    s.Start();
    Window<TGroupExtNumForm> w(s);
    TBookGrid* grid = w.form.StringGrid1;
    QCOMPARE(Bold(grid), QStringList());
    QVERIFY(TypeAndEnter(grid, 2, 1, "777"));
    // Stores book 0 while the window stays open.
    w.form.Button1Click();
    QCOMPARE(Bold(grid), QStringList{At(2, 1)});
    w.form.GroupNumListBox->setCurrentRow(1);  // another book, loaded as it was
    QCOMPARE(Bold(grid), QStringList());
    // Back on the first book: its stored edit is bold again.
    w.form.GroupNumListBox->setCurrentRow(0);
    QCOMPARE(Bold(grid), QStringList{At(2, 1)});
}

void ChangedBoldTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        Started s({model, "24,7"});
        QVERIFY(s.loaded);
        s.Start();
        const TEditContext ctx = EditContextOf(*s.engine);
        const int first = TrunkPortNumbers(*s.data).front();
        // Changed after Start, so the trunk and common book windows each show a bold cell.
        s.data->Trunks[static_cast<std::size_t>(TrunkOfNumber(ctx, first))].FAX ^= 1;
        s.data->CommonBook->Numbers[1] = "5551234";
        {
            Window<TAllSLForm> w(s);
            QTest::qWait(100);
            QVERIFY(w.form.grab().save(dir + "/bold-trunks-" + QString(model) + ".png"));
        }
        {
            Window<TGlobExternNumForm> w(s);
            QTest::qWait(100);
            QVERIFY(w.form.grab().save(dir + "/bold-commonbook-" + QString(model) + ".png"));
        }
    }
}

QTEST_MAIN(ChangedBoldTest)
#include "changed_bold_uitest.moc"
