// The system-wide settings editor through its real window, on simulator samples loaded
// from their files: its boxes and pickers reach the core's rules, a confirm reaches the
// raw block and the changed flag, anything else changes nothing.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include "support/form_window.h"
#include "support/sample_config.h"
#include "tables/features/all_sys_edit.h"
#include "tables/features/all_sys_form.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Held copies block 0's payload so it can be compared after the form stores. Put overwrites the
// start of block 0 and sets its count to the number of bytes given, so the block must be at least
// that long.
Bytes Held(const TRawImage& raw) { return {raw.Payload(0).begin(), raw.Payload(0).end()}; }
void Put(TRawImage& raw, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), raw.Block(0).begin());
    raw.Counts[0] = static_cast<std::uint16_t>(bytes.size());
}

using Window = testing::FormWindow<TAllSysForm>;

// Clicks four pixels in from the corner, inside the box or button.
void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4)); }

}  // namespace

class AllSysFormTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAndTheirNames();
    void confirmStoresThroughTheRules();
    void leavingOtherwiseChangesNothing();
    void valuesTheControlsCannotShowAreKept();
    void screenshots();
};

// The model is set before the window exists, so the controls must show it on opening. The eight
// boxes are found by object name and must be the same objects as CheckBoxes, with captions taken
// from kFlagInfo.
void AllSysFormTest::controlsAndTheirNames() {
    SampleConfig s;
    QVERIFY(s.loaded);
    s.data->AllSys.ToneDialling = 1;
    s.data->AllSys.ZeroTrunkPrefix = 0;
    s.data->AllSys.NightModeStart = {21, 15, 30};
    Window w(s);
    TAllSysForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Программирование общесистемных установок АТС"));
    QCOMPARE(f.GroupBox1->title(), U("Триггерные общесистемные установки"));
    for (std::size_t i = 0; i < 8; ++i) {
        QCheckBox* box = f.findChild<QCheckBox*>(QString("CheckBox%1").arg(i + 1));
        QVERIFY(box && box == f.CheckBoxes[i]);
        QCOMPARE(box->text(), U(allsys::kFlagInfo[i].Caption));
        QVERIFY(!box->accessibleName().isEmpty());
    }
    QCOMPARE(f.CheckBoxes[0]->text(), U("Равномерная загрузка СЛ"));
    QCOMPARE(f.CheckBoxes[7]->text(), U("Цифра МГ - 0,  международная связь - 00 (иначе 8, 10)"));
    // The two flags set above show as the third box ticked and the eighth clear.
    QVERIFY(f.CheckBoxes[2]->isChecked() && !f.CheckBoxes[7]->isChecked());
    QCOMPARE(f.Label1->text(), U("Время перехода на дневной режим :"));
    QCOMPARE(f.Label2->text(), U("Время перехода на ночной режим : "));
    // NightModeStart {21, 15, 30} appears in the second picker.
    QCOMPARE(f.DateTimePicker2->time(), QTime(21, 15, 30));
    for (QWidget* w : {static_cast<QWidget*>(f.DateTimePicker1), static_cast<QWidget*>(f.DateTimePicker2)})
        QVERIFY(!w->accessibleName().isEmpty());
    QCOMPARE(f.Button1->text(), U("Внести данные"));
    QVERIFY(f.Button1->font().bold());
    QVERIFY(f.Button2->isHidden());
}

// The raw block is loaded and decoded first, so model and raw agree before editing. Confirming
// must accept the dialog, set the changed flag and rebuild the raw bytes, without any message.
void AllSysFormTest::confirmStoresThroughTheRules() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Put(s.engine->AllSys, {0x04, 0x58, 0x02, 0xE0, 0x2E, 0x11});  // six bytes sent by the exchange
    DecodeSystemSettings(*s.engine, *s.data);
    Window w(s);
    TAllSysForm& f = w.form;
    Click(f.CheckBoxes[0]);
    Click(f.CheckBoxes[2]);
    // Switching windows does not refill the controls.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &activate);
    QVERIFY(f.CheckBoxes[0]->isChecked() && !f.CheckBoxes[2]->isChecked());
    f.DateTimePicker1->setTime(QTime(7, 30, 5));
    Click(f.Button1);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(s.engine->Changed[kTabAllSys]);
    // 07:30:05 is 27005 s; at 6 s per count that gives 4500 whole counts, 27000 s, so the raw
    // block holds 07:30:00.
    QCOMPARE(Held(s.engine->AllSys), (Bytes{0x01, 0x94, 0x11, 0xE0, 0x2E}));  // 07:30:00 in units of 6 s
    // The model keeps the picker's 5 seconds that the raw count cannot hold.
    QCOMPARE(s.data->AllSys.DayModeStart, (TTimeOfDay{7, 30, 5}));
    QVERIFY(w.ui.Messages.empty());
}

void AllSysFormTest::leavingOtherwiseChangesNothing() {
    SampleConfig s;
    QVERIFY(s.loaded);
    const Bytes before = Held(s.engine->AllSys);
    const TAllSys model = s.data->AllSys;
    {
        Window w(s);
        Click(w.form.CheckBoxes[4]);
        w.form.DateTimePicker2->setTime(QTime(3, 0, 0));
        w.form.reject();
    }
    QCOMPARE(Held(s.engine->AllSys), before);
    QVERIFY(!s.engine->Changed[kTabAllSys]);
    QVERIFY(s.data->AllSys.DayModeStart == model.DayModeStart && s.data->AllSys.NightModeStart == model.NightModeStart);
    QCOMPARE(s.data->AllSys.NoPhoneProgramming, model.NoPhoneProgramming);
}

// 20000 counts of 6 s is 120000 s, 33 h 20 min; less 24 h leaves 33600 s, which is 09:20:00.
void AllSysFormTest::valuesTheControlsCannotShowAreKept() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // Night mode at count 20000 of 6 s: past midnight, shown as 09:20:00.
    Put(s.engine->AllSys, {0x00, 0x58, 0x02, 0x20, 0x4E});
    DecodeSystemSettings(*s.engine, *s.data);
    s.data->AllSys.DisaTrunkSignal = 7;  // no decoder gives this; a box shows it ticked
    Window w(s);
    QCOMPARE(w.form.DateTimePicker2->time(), QTime(9, 20, 0));
    QVERIFY(w.form.CheckBoxes[6]->isChecked());
    Click(w.form.CheckBoxes[1]);
    Click(w.form.Button1);
    // Confirming rewrites the raw block from the boxes, but the model keeps DisaTrunkSignal at 7
    // because its box was not clicked.
    QCOMPARE(Held(s.engine->AllSys), (Bytes{0x42, 0x58, 0x02, 0x20, 0x4E}));
    QCOMPARE(s.data->AllSys.DisaTrunkSignal, std::uint8_t{7});

    // With a time unit of 1 s the picker ends where the counts do.
    s.engine->Identity.TimeUnit = 1;
    Window late(s);
    // With 1 s per count, 18:12:15 is 65535 s. The second window is built over the same sample
    // while the first still exists.
    QCOMPARE(late.form.DateTimePicker1->maximumTime(), QTime(18, 12, 15));
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void AllSysFormTest::screenshots() {
    // Skipped unless STANSET_FORM_SHOTS names a folder; saves one picture of the opened window per
    // model.
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        Window w(s);
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/allsys-" + QString(model) + ".png"));
    }
}

QTEST_MAIN(AllSysFormTest)
#include "all_sys_form_uitest.moc"
