// The conference editor through its real window, on simulator samples loaded from their
// files: the pop-up items reach the core's rules, a change reaches the raw image and the
// changed flag on closing, names reach the list, and members no list offers stay.
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "support/form_window.h"
#include "support/sample_config.h"
#include "tables/features/conf_form.h"
#include "tables/features/conferences_edit.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

using Window = testing::FormWindow<TConfForm>;

// Collects the text of every row in list order, so a test can ask whether a line's text is
// anywhere in a list without depending on where it sits.
QStringList Items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

// QtTest runs each private slot below as one test. Each test builds its own SampleConfig, so no
// model state passes from one test to the next.
class ConfFormTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAndTheirNames();
    void membersAddedToTheMaximumAndRemoved();
    void namesFromThePanel();
    void membersNoListOffersStay();
    void screenshots();
};

void ConfFormTest::controlsAndTheirNames() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // The name is stored before the window is built, so the first fill already shows it. An
    // unnamed conference shows its number and two spaces, as row 0 does.
    s.data->NamesList->StoreName(TNameKind::Conferences, 1, "Сбыт");
    Window w(s);
    TConfForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Программирование конференций"));
    QCOMPARE(f.GroupBox1->title(), U("Конференции"));
    QCOMPARE(f.GroupBox2->title(), U("АЛ "));
    QCOMPARE(f.GroupBox3->title(), U("Все АЛ"));
    QCOMPARE(f.ListBox2->toolTip(), U("Список АЛ выбранной конференции"));
    QCOMPARE(f.ListBox3->toolTip(), U("Список всех доступных АЛ в данной АТС"));
    QCOMPARE(f.SetName->text(), U("Задать имя для выбранной конференции"));
    QCOMPARE(f.N1->text(), U("Удалить АЛ из конференции"));
    QCOMPARE(f.N2->text(), U("Добавить АЛ в выбранную конференцию"));
    QCOMPARE(f.SetNameButton->text(), U("OK"));
    QCOMPARE(f.ESCButton->text(), U("Отмена"));
    // Each of these controls must exist under this object name and carry a non-empty accessible
    // name. QVERIFY2 puts the failing name in the report.
    for (const char* name : {"ListBox1", "ListBox2", "ListBox3", "SetNameEdit"}) {
        auto* control = f.findChild<QWidget*>(name);
        QVERIFY2(control && !control->accessibleName().isEmpty(), name);
    }
    QVERIFY(f.SetNamePanel->isHidden());

    // Counts are taken from the core's own functions, not written as numbers, so the checks hold
    // for whatever the sample file holds.
    QCOMPARE(f.ListBox1->count(), ConferencesShown(*s.engine));
    QCOMPARE(f.ListBox1->item(0)->text(), U("0  "));
    QCOMPARE(f.ListBox1->item(1)->text(), U("1  Сбыт"));
    QCOMPARE(f.ListBox1->currentRow(), 0);
    QCOMPARE(f.ListBox2->count(), static_cast<int>(ConferenceMembers(*s.engine, *s.data, 0).size()));
    QCOMPARE(f.ListBox3->count(), static_cast<int>(ConferenceCandidates(*s.engine, *s.data, 0).size()));

    // Changing the conference row must refill the member list for that conference.
    f.ListBox1->setCurrentRow(2);
    QCOMPARE(f.Current(), 2);
    QCOMPARE(f.ListBox2->count(), static_cast<int>(ConferenceMembers(*s.engine, *s.data, 2).size()));
    // Nothing chosen in the member lists: only naming is offered.
    QVERIFY(f.SetName->isEnabled());
    QVERIFY(!f.N1->isEnabled());
    QVERIFY(!f.N2->isEnabled());
}

void ConfFormTest::membersAddedToTheMaximumAndRemoved() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // Conference 0 is emptied first, so exactly `max` additions fill it and the next one must be
    // refused.
    s.data->Conferences[0] = ConferenceRecord{};
    const int max = ConferenceMaxMembers(*s.engine);
    {
        Window w(s);
        TConfForm& f = w.form;
        // Each N2Click moves row 0 of ListBox3 to the end of ListBox2. Row k gets the k-th line
        // added, and the line leaves the candidates.
        for (int k = 0; k < max; ++k) {
            f.ListBox3->setCurrentRow(0);
            QVERIFY(f.N2->isEnabled());
            const QString line = f.ListBox3->item(0)->text();
            f.N2Click();
            QCOMPARE(f.ListBox2->item(k)->text(), line);
            QVERIFY(!Items(f.ListBox3).contains(line));
        }
        f.ListBox3->setCurrentRow(0);
        QVERIFY(!f.N2->isEnabled());  // full
        // N2Click is called directly, past the disabled action. It must still add nothing, so the
        // handler itself checks the limit.
        f.N2Click();
        QCOMPARE(f.ListBox2->count(), max);

        // Removing a member puts its line back among the candidates.
        const QString removed = f.ListBox2->item(0)->text();
        f.ListBox2->setCurrentRow(0);
        QVERIFY(f.N1->isEnabled());
        f.N1Click();
        QCOMPARE(f.ListBox2->count(), max - 1);
        QVERIFY(Items(f.ListBox3).contains(removed));
        // While the window is open only the model changes. The window is destroyed at the end of
        // this block, and that is when the flag and the raw image are written.
        QVERIFY(!s.engine->Changed[kTabQuickConf]);  // encoded on closing
    }
    QVERIFY(s.engine->Changed[kTabQuickConf]);
    // After one removal the encoded record holds max - 1 entries, while Present still reads max.
    QCOMPARE(static_cast<int>(s.engine->QuickConf[0].Entries), max - 1);
    QCOMPARE(static_cast<int>(s.engine->QuickConf[0].Present), max);
}

void ConfFormTest::namesFromThePanel() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window w(s);
    TConfForm& f = w.form;
    f.ListBox1->setCurrentRow(1);
    // SetNameClick shows the panel for the conference in the current row. Return commits the name:
    // the panel hides, the edit is emptied, the list row is redrawn and the name goes into
    // NamesList.
    f.SetNameClick();
    QVERIFY(f.SetNamePanel->isVisible());
    f.SetNameEdit->setText(U("Сбыт"));
    QTest::keyClick(f.SetNameEdit, Qt::Key_Return);
    QVERIFY(f.SetNamePanel->isHidden());
    QCOMPARE(f.SetNameEdit->text(), QString());
    QCOMPARE(f.ListBox1->item(1)->text(), U("1  Сбыт"));
    QCOMPARE(s.data->NamesList->NameOf(TNameFile(TNameKind::Conferences), 1), std::string("Сбыт"));

    // Escape and "Отмена" drop what was typed.
    f.SetNameClick();
    f.SetNameEdit->setText(U("Склад"));
    QTest::keyClick(f.SetNameEdit, Qt::Key_Escape);
    QVERIFY(f.SetNamePanel->isHidden());
    // Escape must close only the naming panel, never the whole form.
    QVERIFY(f.isVisible());
    f.SetNameClick();
    f.SetNameEdit->setText(U("Склад"));
    f.ESCButton->click();
    QVERIFY(f.SetNamePanel->isHidden());
    // Neither cancel path stored "Склад": the earlier name is still shown.
    QCOMPARE(f.ListBox1->item(1)->text(), U("1  Сбыт"));
}

void ConfFormTest::membersNoListOffersStay() {
    SampleConfig s;
    QVERIFY(s.loaded);
    const int max = ConferenceMaxMembers(*s.engine);
    const auto lines = ConferenceCandidates(*s.engine, *s.data, 5);
    ConferenceRecord over;
    // The first `max` candidates of conference 5 become members. This needs the sample to offer at
    // least `max` candidates there.
    for (int k = 0; k < max; ++k) over.Member[static_cast<std::size_t>(k)] = lines[static_cast<std::size_t>(k)].Number;
    // The extra member sits past the limit and has no port. The form shows it as the bare number
    // "999".
    over.Member[static_cast<std::size_t>(max)] = 999;  // beyond the maximum, and no port
    over.MemberCount = max + 1;
    s.data->Conferences[5] = over;
    {
        Window w(s);
        w.form.ListBox1->setCurrentRow(5);
        QCOMPARE(w.form.ListBox2->count(), max + 1);
        QCOMPARE(w.form.ListBox2->item(max)->text(), U("999"));
        // Leaving conference 5 and then closing the window must both keep the extra member in the
        // model.
        w.form.ListBox1->setCurrentRow(0);
    }
    QCOMPARE(s.data->Conferences[5].MemberCount, max + 1);
    QCOMPARE(s.data->Conferences[5].Member[static_cast<std::size_t>(max)], 999);
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void ConfFormTest::screenshots() {
    // Runs only when the variable names a folder. Otherwise the test is skipped, so ordinary runs
    // write no files.
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    // Sets the Russian locale as the default for the whole process before the windows are built.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "KVT250"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        s.data->NamesList->StoreName(TNameKind::Conferences, 0, "Руководство");
        Window w(s);
        // The short wait lets the window paint before grab() copies it. The second picture shows
        // the naming panel open.
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/conf-" + QString(model) + ".png"));
        w.form.SetNameClick();
        QTest::qWait(50);
        QVERIFY(w.form.grab().save(dir + "/conf-" + QString(model) + "-name.png"));
    }
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ConfFormTest)
#include "conf_form_uitest.moc"
