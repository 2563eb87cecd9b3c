// The search field of the editors: the ports of the lines editor found by number, name or
// program number and opened one after another with Enter, and the rows of a phone book
// hidden while they do not match, without changing what the book stores.
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <set>

#include "engine/editing.h"
#include "phonebooks/book_edit.h"
#include "phonebooks/glob_extern_num_form.h"
#include "support/form_window.h"
#include "support/sample_config.h"
#include "tables/features/new_redirect_form.h"
#include "tables/features/prg_num_form.h"
#include "tables/lines/al_group_form.h"
#include "tables/lines/all_sl_form.h"
#include "ui/book_grid.h"
#include "ui/form_helpers.h"
#include "ui/port_buttons.h"
#include "ui/row_search.h"

using namespace stanset;
using stanset::testing::FormWindow;
using stanset::testing::SampleConfig;

namespace {

// Ctrl+F as the person presses it, wherever the focus is in the window.
void PressFind(QWidget* window) {
    QApplication::setActiveWindow(window);
    QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(at, Qt::Key_F, Qt::ControlModifier);
}

std::set<int> FoundPorts(const TAlGroupForm& f) {
    std::set<int> out;
    for (const TPortButton* b : f.PortButtons())
        if (b->Found()) out.insert(b->Number);
    return out;
}

std::set<int> ShownRows(const QTableWidget* grid) {
    std::set<int> out;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r)) out.insert(r);
    return out;
}

QStringList ShownTexts(const QTableWidget* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r)) out << grid->item(r, column)->text();
    return out;
}

}  // namespace

class FindTest : public QObject {
    Q_OBJECT
private slots:
    void matchingRule_data();
    void matchingRule();
    void linesEditorFindsAndOpensPorts();
    void bookFilterHidesRowsAndStoresThemAll();
    void gridsFindByNameAndLineNumber();
    void screenshots();
};

void FindTest::matchingRule_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("empty query finds all") << QStringList{"215"} << "" << true;
    QTest::newRow("spaces alone find all") << QStringList{"215"} << "  " << true;
    QTest::newRow("part of a number") << QStringList{"215", "Склад"} << "21" << true;
    QTest::newRow("case ignored in Cyrillic") << QStringList{"215", "Склад"} << U("СКЛАД") << true;
    QTest::newRow("outer spaces dropped") << QStringList{"215"} << " 15 " << true;
    QTest::newRow("inner space kept") << QStringList{"Склад 2"} << U("д 2") << true;
    QTest::newRow("not across cells") << QStringList{"21", "5"} << "215" << false;
    QTest::newRow("nothing shown") << QStringList{} << "2" << false;
    QTest::newRow("absent") << QStringList{"215", "Склад"} << "3" << false;
}

void FindTest::matchingRule() {
    QFETCH(QStringList, texts);
    QFETCH(QString, query);
    QFETCH(bool, found);
    QCOMPARE(SearchFinds(texts, query), found);
}

void FindTest::linesEditorFindsAndOpensPorts() {
    SampleConfig s({"KVT700-1", "24,7"});
    QVERIFY(s.loaded);
    const TEditContext ctx = EditContextOf(*s.engine);
    // Two lines and a trunk named alike, far apart; the name of one more differs.
    std::vector<const TPort*> lines, trunks;
    for (const TPortPtr& p : s.data->Ports) {
        if (!p) continue;
        if ((p->Kind == kPortLine || p->Kind == kPortSTA) && LineOfNumber(ctx, p->Number) >= 0) lines.push_back(p.get());
        if (p->Kind == kPortTrunk && TrunkOfNumber(ctx, p->Number) >= 0) trunks.push_back(p.get());
    }
    QVERIFY(lines.size() > 10 && !trunks.empty());
    const TPort* first = lines[2];
    const TPort* second = lines[lines.size() - 3];
    const TPort* trunk = trunks.front();
    TNamesList& names = *s.data->NamesList;
    for (const TPort* p : {first, second, trunk}) names.StoreName(TNameKind::Ports, p->LineIndex - 1, "Склад");
    names.StoreName(TNameKind::Ports, lines[5]->LineIndex - 1, "Приёмная");
    // A program number no directory number holds.
    s.data->Lines[static_cast<std::size_t>(LineOfNumber(ctx, lines[7]->Number))].ProgramNumber = "1987";
    for (const TPortPtr& p : s.data->Ports)
        if (p && p->Number == lines[7]->Number) p->Line.ProgramNumber = "1987";

    FormWindow<TAlGroupForm> w(s);
    TAlGroupForm& f = w.form;
    QCOMPARE(f.Search->Edit->objectName(), QString("SearchEdit"));
    QCOMPARE(f.Search->Edit->accessibleName(), U("Поиск"));
    PressFind(&f);
    QTRY_VERIFY(f.Search->Edit->hasFocus());

    // Each way a port is found; a number finds every port whose caption or name holds it.
    QTest::keyClicks(f.Search->Edit, "1987");
    QCOMPARE(FoundPorts(f), std::set<int>{lines[7]->Number});
    f.Search->Edit->setText(U("склад"));  // keys typed carry Latin letters only
    QCOMPARE(FoundPorts(f), (std::set<int>{first->Number, second->Number, trunk->Number}));
    const QString number = QString::number(lines[5]->Number);
    f.Search->Edit->setText(number);
    std::set<int> byNumber;
    for (const TPortPtr& p : s.data->Ports)
        if (p && (QString::number(p->Number).contains(number) || U(p->Line.ProgramNumber).contains(number)))
            byNumber.insert(p->Number);
    QVERIFY(byNumber.count(lines[5]->Number));
    QCOMPARE(FoundPorts(f), byNumber);

    // Found ports stand out and keep the group's colours on their captions.
    f.Search->Edit->setText(U("Склад"));
    TPortButton* found = f.PortButton(first->Number);
    TPortButton* plain = f.PortButton(lines[5]->Number);
    QVERIFY(found->palette().color(QPalette::Button) != plain->palette().color(QPalette::Button));
    QVERIFY(found->Marked().isValid());
    QCOMPARE(found->palette().color(QPalette::ButtonText), found->Marked());

    // Enter opens the found ports in turn, in the order of the buttons, as their clicks do,
    // and goes round.
    std::vector<int> order;
    for (const TPortButton* b : f.PortButtons())
        if (b->Found()) order.push_back(b->Number);
    QCOMPARE(order.size(), std::size_t{3});
    order.push_back(order.front());
    for (int n : order) {
        f.Search->Edit->setFocus();
        QTest::keyClick(f.Search->Edit, Qt::Key_Return);
        if (f.Front() == f.SLScrollBox) {
            QCOMPARE(f.OpenTrunk(), TrunkOfNumber(ctx, n));
            f.Button7Click();
        } else {
            QCOMPARE(f.Front(), static_cast<QWidget*>(f.ALScrollBox));
            QCOMPARE(f.OpenLine(), LineOfNumber(ctx, n));
            f.Button6Click();
        }
        QCOMPARE(f.Front(), f.MainPage);
    }
    QVERIFY(w.ui.Messages.empty());

    // A name stored in a panel is found at once; an empty query marks nothing.
    f.OpenPortPanel(plain);
    f.ALNameEdit->setText(U("Склад 2"));
    f.Button2Click();
    QVERIFY(plain->Found());
    f.Search->Edit->clear();
    QVERIFY(FoundPorts(f).empty());
    QCOMPARE(found->palette().color(QPalette::Button), plain->palette().color(QPalette::Button));
}

void FindTest::bookFilterHidesRowsAndStoresThemAll() {
    SampleConfig s;
    QVERIFY(s.loaded);
    TNamesList& names = *s.data->NamesList;
    const TNameFile comments(TNameKind::CommonBook);
    const int shown = CommonBookShown(*s.data);
    QVERIFY(shown > 6);
    names.StoreName(comments, 1, "Касса");
    names.StoreName(comments, 3, "Касса 2");
    names.StoreName(comments, 4, "Склад");
    s.data->CommonBook->Numbers[5] = "81987";
    FormWindow<TGlobExternNumForm> w(s);
    TGlobExternNumForm& f = w.form;
    TBookGrid* grid = f.StringGrid1;
    const auto numbers = s.data->CommonBook->Numbers;

    PressFind(&f);
    QTRY_VERIFY(f.Search->Edit->hasFocus());
    QTest::keyClicks(f.Search->Edit, "1987");
    QCOMPARE(ShownRows(grid), std::set<int>{5});
    f.Search->Edit->setText(U("касс"));
    QCOMPARE(ShownRows(grid), (std::set<int>{1, 3}));
    // The codes are not searched.
    f.Search->Edit->setText("099");
    QVERIFY(ShownRows(grid).empty());

    // A query is not a typed value: Escape does not ask about it.
    f.Search->Edit->setText(U("касс"));
    f.reject();
    QVERIFY(w.ui.Questions.empty());
    f.show();
    QCOMPARE(f.Search->Edit->text(), U("касс"));
    QCOMPARE(ShownRows(grid), (std::set<int>{1, 3}));

    // Stored while filtered: the hidden rows are stored as they stand.
    grid->item(3, 1)->setText("5550123");
    f.SetDataButtonClick();
    QVERIFY(w.ui.Messages.empty());
    auto expected = numbers;
    expected[3] = "5550123";
    QCOMPARE(s.data->CommonBook->Numbers, expected);
    QCOMPARE(names.NameOf(comments, 4), std::string("Склад"));
    QCOMPARE(names.NameOf(comments, 1), std::string("Касса"));

    f.show();
    f.Search->Edit->clear();
    QCOMPARE(static_cast<int>(ShownRows(grid).size()), grid->rowCount());
}

void FindTest::gridsFindByNameAndLineNumber() {
    SampleConfig s({"KVT700-1", "24,7"});
    QVERIFY(s.loaded);
    const TEditContext ctx = EditContextOf(*s.engine);
    const TPort* trunk = nullptr;
    const TPort* line = nullptr;
    for (const TPortPtr& p : s.data->Ports) {
        if (p && !trunk && p->Kind == kPortTrunk && TrunkOfNumber(ctx, p->Number) >= 0) trunk = p.get();
        if (p && p->Kind == kPortLine && LineOfNumber(ctx, p->Number) >= 0) line = p.get();  // the last
    }
    QVERIFY(trunk && line);
    s.data->NamesList->StoreName(TNameKind::Ports, trunk->LineIndex - 1, "Межгород");
    s.data->NamesList->StoreName(TNameKind::Ports, line->LineIndex - 1, "Бухгалтерия");
    const QString lineNumber = QString::number(line->Number);

    {
        // The trunk grid shows no names; a trunk is found by its name all the same.
        FormWindow<TAllSLForm> w(s);
        w.form.Search->Edit->setText(U("межгор"));
        QCOMPARE(ShownTexts(w.form.StringGrid1, TAllSLForm::kNumberColumn), QStringList{QString::number(trunk->Number)});
    }
    {
        FormWindow<TPrgNumForm> w(s);
        w.form.Search->Edit->setText(U("бухгалт"));
        QCOMPARE(ShownTexts(w.form.StringGrid1, TPrgNumForm::kNumberColumn), QStringList{lineNumber});
    }
    {
        // The redirect matrix: a line's row is found by the line's number, not shown in a cell.
        FormWindow<TNewRedirectForm> w(s);
        QTableWidget* grid = w.form.StringGrid1;
        w.form.Search->Edit->setText(lineNumber);
        const int row = (line->Number - 200) / 10;
        QVERIFY(row < grid->rowCount() && !grid->isRowHidden(row));
        QVERIFY(ShownRows(grid).size() < static_cast<std::size_t>(grid->rowCount()));
        w.form.Search->Edit->clear();
        QCOMPARE(static_cast<int>(ShownRows(grid).size()), grid->rowCount());
    }
}

void FindTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        s.data->NamesList->StoreName(TNameKind::CommonBook, 2, "Такси");
        {
            // Ports found by a name, then by part of a number.
            int named = 0;
            for (const TPortPtr& p : s.data->Ports)
                if (p && (p->Kind == kPortLine || p->Kind == kPortTrunk) && p->Number % 7 == 3 && named++ < 3)
                    s.data->NamesList->StoreName(TNameKind::Ports, p->LineIndex - 1, "Склад");
            FormWindow<TAlGroupForm> w(s);
            w.form.Search->Edit->setText(U("склад"));
            QTest::qWait(100);
            QVERIFY(w.form.grab().save(dir + "/find-editor-name-" + QString(model) + ".png"));
            w.form.Search->Edit->setText("33");
            QTest::qWait(100);
            QVERIFY(w.form.grab().save(dir + "/find-editor-" + QString(model) + ".png"));
        }
        {
            FormWindow<TGlobExternNumForm> w(s);
            w.form.Search->Edit->setText(U("такси"));
            QTest::qWait(100);
            QVERIFY(w.form.grab().save(dir + "/find-commonbook-" + QString(model) + ".png"));
        }
    }
}

QTEST_MAIN(FindTest)
#include "find_uitest.moc"
