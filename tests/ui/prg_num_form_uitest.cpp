// The program-number editor through its real window, on simulator samples loaded from
// their files: typed keys reach the core's key rule, closing stores through its checks, and
// a refused store keeps the window open with what was typed.
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "link/codecs.h"
#include "support/sample_config.h"
#include "tables/features/prg_num_form.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

struct Window {
    explicit Window(SampleConfig& s) : form(s.engine.get(), s.data) {
        form.SetInteraction(&ui);
        form.show();
    }
    TPrgNumForm form;
    RecordingUI ui;

    int RowOf(const QString& number) const {
        for (int r = 0; r < form.StringGrid1->rowCount(); ++r)
            if (form.StringGrid1->item(r, 0)->text() == number) return r;
        return -1;
    }
    QString Cell(int row, int column) const { return form.StringGrid1->item(row, column)->text(); }
    // Opens the cell's editor and types into it, key by key.
    void Type(int row, int column, const char* keys, bool clear = true) {
        QTableWidget* grid = form.StringGrid1;
        grid->setCurrentCell(row, column);
        grid->editItem(grid->item(row, column));
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        if (clear) editor->clear();
        // Names are typed freely; keyClicks only takes Latin-1.
        if (column == 3) editor->insert(QString::fromUtf8(keys));
        else QTest::keyClicks(editor, QString::fromUtf8(keys));
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the text after the key; the closed editor goes.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

std::string Pn(SampleConfig& s, int number) { return (*FindPort(*s.data, number))->Line.ProgramNumber; }

}  // namespace

class PrgNumFormTest : public QObject {
    Q_OBJECT
private slots:
    void rowsAndNames();
    void keysAndClosingStore();
    void aRefusedStoreKeepsTheWindowOpen();
    void closingAgainLeavesARefusedStore();
    void screenshots();
};

void PrgNumFormTest::rowsAndNames() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // The group column is each line's own group.
    const std::string& model = s.engine->Identity.Model;
    s.data->Lines[static_cast<std::size_t>(NumberToLineIndex("205", model) - 1)].GroupIndex = 7;
    s.data->Lines[static_cast<std::size_t>(NumberToLineIndex("203", model) - 1)].GroupIndex = -1;
    Window w(s);
    TPrgNumForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Установка программных номеров"));
    QCOMPARE(f.pos(), QPoint(20, 20));
    QTableWidget* grid = f.findChild<QTableWidget*>("StringGrid1");
    QVERIFY(grid && grid == f.StringGrid1 && !grid->accessibleName().isEmpty());
    const QStringList headers{U("Апп.номер"), U("Группа"), U("Прогр. номер"), U("Имя АЛ")};
    for (int c = 0; c < 4; ++c) QCOMPARE(grid->horizontalHeaderItem(c)->text(), headers[c]);
    QVERIFY(f.Button1->isHidden() && !f.Button1->isEnabled());
    QCOMPARE(f.Button1->text(), U("Внести данные"));
    const int row = w.RowOf("205");
    QVERIFY(row >= 0);
    QCOMPARE(w.Cell(row, 2), QString("123"));
    QCOMPARE(w.Cell(row, 1), QString("17"));
    QCOMPARE(w.Cell(w.RowOf("203"), 1), QString());
    QVERIFY(!(grid->item(row, 0)->flags() & Qt::ItemIsEditable));
    QVERIFY(!(grid->item(row, 1)->flags() & Qt::ItemIsEditable));
    QCOMPARE(w.RowOf("204"), -1);  // a trunk
    // Closing untouched stores nothing.
    f.close();
    QVERIFY(!s.engine->Changed[kTabProgNumbers]);
}

void PrgNumFormTest::keysAndClosingStore() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window w(s);
    const int r203 = w.RowOf("203"), r209 = w.RowOf("209"), r211 = w.RowOf("211");
    QVERIFY(r203 >= 0 && r209 >= 0 && r211 >= 0);
    w.Type(r203, 2, "2");  // only "1" starts a number
    QCOMPARE(w.Cell(r203, 2), QString(""));
    w.Type(r203, 2, "1x877");  // digits only, four at most
    QCOMPARE(w.Cell(r203, 2), QString("1877"));
    QVERIFY(w.form.Button1->isEnabled());
    w.Type(r211, 2, "123");  // 205's number: the cell is emptied
    QVERIFY(w.ui.Showed("Есть одинаковые  программные номера."));
    QCOMPARE(w.Cell(r211, 2), QString(""));
    w.Type(r209, 2, "1");  // one character: reported and emptied on storing, the rest stored
    w.Type(r203, 3, "Склад");
    w.form.close();
    QVERIFY(!w.form.isVisible());
    QVERIFY(w.ui.Showed("В программном номере должно быть не менее 2-х цифр, ошибочный номер будет стерт"));
    QCOMPARE(Pn(s, 203), std::string("1877"));
    QCOMPARE(Pn(s, 209), std::string(""));
    QCOMPARE(s.data->NamesList->NameOf(TNameFile(TNameKind::Ports), 3), std::string("Склад"));
    QVERIFY(s.engine->Changed[kTabProgNumbers]);
    const auto block = s.engine->ProgNumbers.Block(0);
    QCOMPARE(int(block[6]), 0x77);
    QCOMPARE(int(block[7]), 0x08);
}

void PrgNumFormTest::aRefusedStoreKeepsTheWindowOpen() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // Two lines with one number, as a foreign file may hold them.
    (*FindPort(*s.data, 211))->Line.ProgramNumber = "123";
    Window w(s);
    w.Type(w.RowOf("203"), 3, "Касса");
    w.form.close();
    QVERIFY(w.form.isVisible());
    QVERIFY(w.ui.Showed("Есть одинаковые  программные номера."));
    QCOMPARE(w.Cell(w.RowOf("203"), 3), U("Касса"));
    QVERIFY(!s.engine->Changed[kTabProgNumbers]);
    w.Type(w.RowOf("211"), 2, "");  // the person mends it
    w.form.close();
    QVERIFY(!w.form.isVisible());
    QCOMPARE(Pn(s, 211), std::string(""));
    QVERIFY(s.engine->Changed[kTabProgNumbers]);
}

// Duplicates the person did not make never hold the window: the second closing leaves what
// was typed, and the model keeps what it held.
void PrgNumFormTest::closingAgainLeavesARefusedStore() {
    SampleConfig s;
    QVERIFY(s.loaded);
    (*FindPort(*s.data, 211))->Line.ProgramNumber = "123";
    const TNameFile ports(TNameKind::Ports);
    const int line = NumberToLineIndex("203", s.engine->Identity.Model) - 1;
    const std::string name = s.data->NamesList->NameOf(ports, line);
    Window w(s);
    w.Type(w.RowOf("203"), 3, "Касса");
    w.form.close();
    QVERIFY(w.form.isVisible());
    w.form.close();
    QVERIFY(!w.form.isVisible());
    QCOMPARE(Pn(s, 211), std::string("123"));
    QCOMPARE(s.data->NamesList->NameOf(ports, line), name);
    QVERIFY(!s.engine->Changed[kTabProgNumbers]);
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void PrgNumFormTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        Window w(s);
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/prgnum-" + QString(model) + ".png"));
        w.form.reject();
    }
}

QTEST_MAIN(PrgNumFormTest)
#include "prg_num_form_uitest.moc"
