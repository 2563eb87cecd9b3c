// The system-phone key editor through its real window, on simulator samples loaded from
// their files: keys retyped through the edit box reach the core's rules and messages, the
// console list and its caption, and closing encodes the tables.
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTest>

#include "link/codecs.h"
#include "support/form_window.h"
#include "support/sample_config.h"
#include "tables/features/key_tables_edit.h"
#include "tables/features/sta_button_form.h"
#include "ui/form_helpers.h"
#include "ui/port_buttons.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

using Window = testing::FormWindow<TStaButtonForm>;

// Opens the edit box of the given key, types the text and confirms it with Return; the box must be
// showing before anything is typed.
void Retype(TStaButtonForm& f, int key, const char* text) {
    f.KeyClick(key);
    QVERIFY(f.KeyEdit->isVisible());
    QTest::keyClicks(f.KeyEdit, text);
    QTest::keyClick(f.KeyEdit, Qt::Key_Return);
}

// The text of every row, in list order.
QStringList Items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

class StaButtonFormTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAndTheirNames();
    void keysThroughTheRules();
    void theConsoleList();
    void screenshots();
};

void StaButtonFormTest::controlsAndTheirNames() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window w(s);
    TStaButtonForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Программирование кнопок СТА"));
    QCOMPARE(f.PanelCaption->text(), U("Выберите СТА (консоль)"));
    QCOMPARE(f.KeysBox->title(), U("Клавиши СТА"));
    QCOMPARE(f.ExamplesBox->title(), U("Примеры записи значений кнопок"));
    QVERIFY(f.findChild<QLabel*>("Label1")->text() == U("Номер АЛ - \"201\" (\"123\")"));
    // The print button, the console list and the key edit box all start hidden.
    QVERIFY(f.PrintData->isHidden() && f.MountListBox->isHidden() && f.KeyEdit->isHidden());
    for (const char* name : {"STAListBox", "Key1", "Key48", "MountListBox", "ButtonEdit"}) {
        auto* control = f.findChild<QWidget*>(name);
        // Each control named here must carry an accessible name; the control's name is printed
        // when the check fails.
        QVERIFY2(control && !control->accessibleName().isEmpty(), name);
    }
    const auto phones = StaChoices(*s.data);
    QCOMPARE(f.STAListBox->count(), static_cast<int>(phones.size()));
    QCOMPARE(f.STAListBox->item(0)->text(), U(phones[0].Text));
    // The first phone in the list is selected on opening, and its table is the one GetLogSTA gives
    // for the model and the phone's number.
    QCOMPARE(f.Table(), GetLogSTA(s.engine->Identity.Model, phones[0].Number));
    const TSTAButtonTable& t = s.data->STAButtons[static_cast<std::size_t>(f.Table())];
    for (int b : {0, 13, 47}) QCOMPARE(f.Keys[static_cast<std::size_t>(b)]->text(), U(t.KeyText[static_cast<std::size_t>(b)]));
    // Key 5 sits 54 across and 27 down from the corner at 20, 20, giving the rectangle 74, 47, 52
    // by 22.
    QCOMPARE(f.Keys[5]->geometry(), QRect(20 + 54, 20 + 27, 52, 22));
}

void StaButtonFormTest::keysThroughTheRules() {
    SampleConfig s({"RD32", "24,7"});
    QVERIFY(s.loaded);
    int table = -1;
    {
        Window w(s);
        TStaButtonForm& f = w.form;
        table = f.Table();
        QVERIFY(table >= 0);
        Retype(f, 2, "SL12");
        QVERIFY(f.KeyEdit->isHidden());
        QCOMPARE(f.Keys[2]->text(), QString("SL12"));
        QCOMPARE(s.data->STAButtons[static_cast<std::size_t>(table)].KeyText[2], std::string("SL12"));

        // Checked without its spaces, a key is kept and captioned without them too.
        for (const char* typed : {" 2 05", "SL 1 2 "}) {
            Retype(f, 4, typed);
            QVERIFY(f.KeyEdit->isHidden());
            QString shown = QString::fromUtf8(typed);
            shown.remove(' ');
            QCOMPARE(f.Keys[4]->text(), shown);
            QCOMPARE(U(s.data->STAButtons[static_cast<std::size_t>(table)].KeyText[4]), shown);
        }
        QVERIFY(w.ui.Messages.empty());

        const QString before = f.Keys[3]->text();
        // A refusal leaves the edit box open and empty, and Escape then closes it with the old
        // caption kept.
        Retype(f, 3, "20");  // the RD notice, then the refusal
        QCOMPARE(w.ui.Messages.size(), std::size_t{2});
        QCOMPARE(U(w.ui.Messages[0].first), U("Введены ошибочные данные! Обработка прекрашена"));
        QCOMPARE(U(w.ui.Messages[0].second), U("Сообшение"));
        QCOMPARE(U(w.ui.Messages[1].first), U("Некорректное значение клавиши."));
        QVERIFY(f.KeyEdit->isVisible());
        QCOMPARE(f.KeyEdit->text(), QString());
        QTest::keyClick(f.KeyEdit, Qt::Key_Escape);
        QVERIFY(f.KeyEdit->isHidden());
        QCOMPARE(f.Keys[3]->text(), before);
        // While the window is open, the key table is not yet marked changed.
        QVERIFY(!s.engine->Changed[kTabSTAKeys]);
    }
    QVERIFY(s.engine->Changed[kTabSTAKeys]);
    const auto block = s.engine->STAKeys.Block(table);
    // Each key takes two bytes, low byte first, so key 2 is read from bytes 4 and 5 of its table's
    // block.
    QCOMPARE(KeyValueToText(static_cast<std::uint16_t>(block[4] | block[5] << 8)), std::string("SL12"));
}

void StaButtonFormTest::theConsoleList() {
    SampleConfig s;
    QVERIFY(s.loaded);
    const auto phones = StaChoices(*s.data);
    // Three phones are needed: one open at the start, one chosen, and one to bind the console to.
    QVERIFY(phones.size() >= 3);
    Window w(s);
    TStaButtonForm& f = w.form;
    QCOMPARE(f.MountButton->text(), U("Нет привязки"));
    // Before a phone is chosen every phone is offered, after it all but the chosen one.
    QCOMPARE(f.MountListBox->count(), static_cast<int>(phones.size()) + 1);
    QCOMPARE(f.MountListBox->item(0)->text(), U("Отвязать"));
    f.STAListBox->setCurrentRow(1);
    QCOMPARE(f.Table(), GetLogSTA(s.engine->Identity.Model, phones[1].Number));
    QVERIFY(!Items(f.MountListBox).contains(U(phones[1].Text)));
    // Once phone 1 is chosen it is left out, so the count falls back to the number of phones.
    QCOMPARE(f.MountListBox->count(), static_cast<int>(phones.size()));

    f.MountButtonClick();
    QVERIFY(f.MountListBox->isVisible());
    const int at = static_cast<int>(Items(f.MountListBox).indexOf(U(phones[2].Text)));
    // Index 0 is the unbind entry, so a phone must come after it.
    QVERIFY(at > 0);
    f.MountListBoxDblClick(at);
    QVERIFY(f.MountListBox->isHidden());
    QCOMPARE(f.MountButton->text(), U("Консоль привязана к " + phones[2].Text));
    QCOMPARE(s.data->STAButtons[static_cast<std::size_t>(f.Table())].ConsoleBinding, phones[2].Number);
    f.MountButtonClick();
    // Picking the first entry removes the binding, which is stored as -1.
    f.MountListBoxDblClick(0);
    QCOMPARE(f.MountButton->text(), U("Нет привязки"));
    QCOMPARE(s.data->STAButtons[static_cast<std::size_t>(f.Table())].ConsoleBinding, -1);
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void StaButtonFormTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD32", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        Window w(s);
        // 100 ms lets the window lay out and paint before it is grabbed.
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/stabutton-" + QString(model) + ".png"));
        // The second picture shows key 5's edit box and the console list open.
        w.form.KeyClick(5);
        w.form.MountButtonClick();
        QTest::qWait(50);
        QVERIFY(w.form.grab().save(dir + "/stabutton-" + QString(model) + "-console.png"));
    }
}

QTEST_MAIN(StaButtonFormTest)
#include "sta_button_form_uitest.moc"
