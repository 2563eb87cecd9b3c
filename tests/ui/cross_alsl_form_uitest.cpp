// The cross-connection window through its real window, on simulator samples loaded from
// their files: the two lists and "Выполнить" reach the core's exchange, which reaches the
// raw images and the changed flags.
#include <QGroupBox>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "link/codecs.h"
#include "support/sample_config.h"
#include "tables/features/program_numbers.h"
#include "tables/lines/cross_alsl_form.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

// Builds the form on the sample's model with its own RecordingUI and shows it, as the real window
// would be.
struct Window {
    explicit Window(SampleConfig& s) : form(s.engine.get(), s.data) {
        form.SetInteraction(&ui);
        form.show();
    }
    // Selects the item of `number` in a list, as a click does.
    static void Pick(QListWidget* list, int number) {
        for (int r = 0; r < list->count(); ++r)
            if (list->item(r)->data(Qt::UserRole).toInt() == number) {
                list->setCurrentRow(r);
                return;
            }
        QFAIL("no such item");
    }
    // Picks port p in the first list and q in the second, then clicks "Выполнить" as a user would.
    void Run(int p, int q) {
        Pick(form.ListBox1, p);
        Pick(form.ListBox2, q);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
    }
    TCrossALSLForm form;
    RecordingUI ui;
};

// Returns a reference to the program number of the line at port `number`, so a test can read it or
// overwrite it in the model. The port must exist.
std::string& Pn(SampleConfig& s, int number) { return (*FindPort(*s.data, number))->Line.ProgramNumber; }

}  // namespace

class CrossALSLFormTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAndModes();
    void namesFollowTheModelsNumbering_data();
    void namesFollowTheModelsNumbering();
    void exchangingReachesTheTables();
    void refusalsAreShownAndChangeNothing();
    void screenshots();
};

void CrossALSLFormTest::controlsAndModes() {
    SampleConfig s;
    QVERIFY(s.loaded);
    s.data->NamesList->StoreName(TNameFile(TNameKind::Ports), 5, "Склад");
    Window w(s);
    TCrossALSLForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Программная перекроссировка АЛ и СЛ"));
    // The window must open at (30, 20) in line mode.
    QCOMPARE(f.pos(), QPoint(30, 20));
    QCOMPARE(f.RadioGroup1->title(), U("Выберите тип перекроссировки"));
    QVERIFY(f.LinesRadio->isChecked());
    QCOMPARE(f.GroupBox1->title(), U("АЛ 1"));
    QCOMPARE(f.Button1->text(), U("Выполнить"));
    QCOMPARE(f.Button1->toolTip(), U("Произвести перекроссировку ВЫБРАННЫХ портов."));
    QVERIFY(!f.ListBox1->accessibleName().isEmpty() && !f.ListBox2->accessibleName().isEmpty());
    QCOMPARE(f.ListBox1->count(), f.ListBox2->count());
    const QStringList texts = [&] {
        QStringList out;
        for (int r = 0; r < f.ListBox1->count(); ++r) out << f.ListBox1->item(r)->text();
        return out;
    }();
    // An item reads as the number, two spaces, the program number in parentheses, and then the
    // port name.
    QVERIFY(texts.contains(U("205  (123) Склад")));
    // Trunk mode refills the list with one item per trunk port. The trunk items contain a run of
    // three spaces.
    f.TrunksRadio->click();
    QCOMPARE(f.GroupBox2->title(), U("СЛ 2"));
    QCOMPARE(f.ListBox1->count(), static_cast<int>(TrunkPortNumbers(*s.data).size()));
    QVERIFY(f.ListBox1->item(0)->text().contains("   "));
    // Shown again: line mode.
    f.hide();
    f.show();
    QVERIFY(f.LinesRadio->isChecked());
    QCOMPARE(f.GroupBox1->title(), U("АЛ 1"));
}

void CrossALSLFormTest::namesFollowTheModelsNumbering_data() {
    QTest::addColumn<QString>("model");
    QTest::newRow("KVT700-1") << "KVT700-1";
    QTest::newRow("RD16") << "RD16";  // 210 is line index 9 there, not 11
}

// Each item bears the name the line panel shows for its port, in both modes.
void CrossALSLFormTest::namesFollowTheModelsNumbering() {
    QFETCH(QString, model);
    SampleConfig s({model.toStdString(), "24,7"});
    QVERIFY(s.loaded);
    const TNameFile ports(TNameKind::Ports);
    // Names 0-63 are stored for the ports. Each item must end with the name at the index the
    // model's numbering gives its number; NumberToLineIndex counts from 1, hence the minus one.
    for (int i = 0; i < 64; ++i) s.data->NamesList->StoreName(ports, i, "Порт" + std::to_string(i));
    Window w(s);
    for (QRadioButton* mode : {w.form.LinesRadio, w.form.TrunksRadio}) {
        mode->click();
        QVERIFY(w.form.ListBox1->count() > 0);
        for (int r = 0; r < w.form.ListBox1->count(); ++r) {
            const QListWidgetItem* item = w.form.ListBox1->item(r);
            const int number = item->data(Qt::UserRole).toInt();
            const int index = NumberToLineIndex(std::to_string(number), model.toStdString()) - 1;
            QVERIFY2(item->text().endsWith(U(" " + s.data->NamesList->NameOf(ports, index))),
                     qPrintable(item->text()));
        }
    }
}

void CrossALSLFormTest::exchangingReachesTheTables() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window w(s);
    // The two ports must start with different numbers, or the swap could not be seen.
    const std::string pn203 = Pn(s, 203), pn207 = Pn(s, 207);
    QVERIFY(pn203 != pn207);
    w.Run(203, 207);
    QCOMPARE(Pn(s, 203), pn207);
    QCOMPARE(Pn(s, 207), pn203);
    // One swap must flag the lines, groups and program-number tables.
    for (TTableIndex t : {kTabLines, kTabGroups, kTabProgNumbers}) QVERIFY(s.engine->Changed[t]);
    // The lists show the new numbers.
    bool shown = false;
    for (int r = 0; r < w.form.ListBox1->count(); ++r)
        shown = shown || w.form.ListBox1->item(r)->text().startsWith(QString::fromStdString("207  (" + pn203 + ")"));
    QVERIFY(shown);
    // The blocks hold them: decoded again, the model comes back.
    Pn(s, 207).clear();
    DecodeProgramNumbers(*s.engine, *s.data);
    QCOMPARE(Pn(s, 207), pn203);
}

void CrossALSLFormTest::refusalsAreShownAndChangeNothing() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // A four-digit number at 207 makes the exchange with 203 refused.
    Pn(s, 207) = "11234";  // four digits from a foreign file
    Window w(s);
    w.form.ListBox1->clearSelection();
    // With nothing selected, and with a port swapped with itself, nothing happens and no message
    // appears. Only the refused exchange gives the one message.
    QTest::mouseClick(w.form.Button1, Qt::LeftButton);  // nothing selected: nothing happens
    w.Run(203, 203);
    w.Run(203, 207);
    QCOMPARE(w.ui.Messages.size(), std::size_t{1});
    QCOMPARE(w.ui.Messages[0].second, std::string("Ошибка"));
    QCOMPARE(Pn(s, 207), std::string("11234"));
    // After the refusal the number is unchanged and no table is flagged.
    for (bool changed : s.engine->Changed) QVERIFY(!changed);
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void CrossALSLFormTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        s.data->NamesList->StoreName(TNameFile(TNameKind::Ports), 1, "Приёмная");
        Window w(s);
        w.form.ListBox1->setCurrentRow(1);
        w.form.ListBox2->setCurrentRow(3);
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/cross-" + QString(model) + ".png"));
        // The second picture shows the same window in trunk mode.
        w.form.TrunksRadio->click();
        QTest::qWait(50);
        QVERIFY(w.form.grab().save(dir + "/cross-trunks-" + QString(model) + ".png"));
    }
}

QTEST_MAIN(CrossALSLFormTest)
#include "cross_alsl_form_uitest.moc"
