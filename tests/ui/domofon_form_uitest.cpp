// The intercom and loudspeaker-channel editors through their real windows, on simulator
// samples loaded from their files: the controls reach the core's rules, a store reaches
// the raw image and the changed flag, closing moves the ports' kinds, and values the lists
// cannot offer stay.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "support/sample_config.h"
#include "tables/features/domofon_form.h"
#include "tables/features/ggs_form.h"
#include "tables/features/intercoms_edit.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Builds an owned byte vector from the payload of record `i` in the raw image, so a QCOMPARE can
// match it against an expected `Bytes` list and a snapshot taken before a later store can be
// compared with one taken after it.
Bytes Held(const TRawImage& raw, int i) {
    const auto p = raw.Payload(i);
    return {p.begin(), p.end()};
}

// Opens a real editor on the sample with its messages recorded in `ui`. The `requires` test lets
// one template serve both forms: a form with `SetIndex` is placed at `index` before it shows, and
// a form without it opens at its own start.
template <typename Form>
struct Window {
    explicit Window(SampleConfig& s, int index = 0) : form(s.engine.get(), s.data) {
        form.SetInteraction(&ui);
        if constexpr (requires { form.SetIndex(index); }) form.SetIndex(index);
        form.show();
    }
    // Several tests close the window themselves, because closing is what moves the ports' kinds.
    // Closing only a visible form keeps the destructor from running that close path a second time.
    ~Window() {
        if (form.isVisible()) form.close();
    }
    Form form;
    RecordingUI ui;
};

// Presses the mouse at a point inside the button instead of calling `click()`, so the press
// travels the same event path a person's click does.
void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4)); }

// The lists keep port and table numbers as item data. A value that is not offered gives -1, and
// `setCurrentIndex(-1)` leaves the box with no item chosen.
int ItemOf(const QComboBox* box, const QString& value) { return box->findData(value); }

// Finds a port by its number, skipping null entries; returns nullptr when none matches, and the
// tests dereference the result directly.
const TPort* Port(const TDataStream& d, int number) {
    for (const TPortPtr& p : d.Ports)
        if (p && p->Number == number) return p.get();
    return nullptr;
}

// A line port no intercom or channel holds.
int FreeLine(const TDataStream& d, int skip = 0) {
    // `skip` counts down only on line ports, so `skip` = 1 returns the second line port. Trace:
    // the first line port compares 1 and leaves 0, and the second compares 0 and matches. Returns
    // 0 when there are too few line ports.
    for (const TPortPtr& p : d.Ports)
        if (p && p->Kind == kPortLine && skip-- == 0) return p->Number;
    return 0;
}

}  // namespace

// Every slot builds its own `SampleConfig`, so no slot depends on what an earlier one changed.
class DomofonFormTest : public QObject {
    Q_OBJECT
private slots:
    void intercomControlsAndTheirNames();
    void intercomStoreNextAndClose();
    void intercomCodeFilterAndRefusal();
    void intercomValuesTheListsCannotShowAreKept();
    void channelStoreAndClose();
    void screenshots();
};

void DomofonFormTest::intercomControlsAndTheirNames() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window<TDomofonForm> w(s);
    TDomofonForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Программирование параметров домофонов"));
    QCOMPARE(f.Label1->text(), U("Домофон № "));
    QCOMPARE(f.Label5->text(), U("1"));
    QCOMPARE(f.Label2->text(), U("Имя домофона: "));
    QCOMPARE(f.GroupBox1->title(), U("Триггерные установки домофона"));
    QCOMPARE(f.GroupBox2->title(), U("Цифровые установки домофона"));
    QCOMPARE(f.AllALOpening->text(), U("Разрешение включения замка всем АЛ"));
    QCOMPARE(f.ResetInCall->text(), U("Разрешение отбоя входящего вызова при невозможности его приема"));
    QCOMPARE(f.DTMFOpening->text(), U("Использование тонального набора для открывания"));
    QCOMPARE(f.Button1->text(), U("Предыдущий"));
    QCOMPARE(f.Button2->text(), U("Следующий"));
    QVERIFY(f.Button3->isHidden() && f.PrintInfo->isHidden());
    QCOMPARE(f.PrintInfo->text(), U("Вывод инфы о текущем домофоне"));
    // Each named control must exist and carry an accessible name; the name is printed when the
    // check fails.
    for (const char* name : {"DfNameEdit", "AllALOpening", "ResetInCall", "DTMFOpening", "LinkPortBox", "OpenCodeEdit",
                             "DayTableBox", "NightTableBox", "Button1", "Button2"}) {
        auto* control = f.findChild<QWidget*>(name);
        QVERIFY2(control && !control->accessibleName().isEmpty(), name);
    }
    // The lists: the empty item first, then what the core offers.
    const auto ports = IntercomPortChoices(*s.data);
    QCOMPARE(f.LinkPortBox->itemText(0), QString());
    // `>=` lets the box hold more than the core's choices plus the empty item at 0, while item 1
    // must be the core's first choice.
    QVERIFY(f.LinkPortBox->count() >= static_cast<int>(ports.size()) + 1);
    QCOMPARE(f.LinkPortBox->itemText(1), U(ports[0].Text));
    QCOMPARE(f.DayTableBox->itemText(0), QString());
    QCOMPARE(f.DayTableBox->itemText(1), U("1"));
    QCOMPARE(f.NightTableBox->count(), f.DayTableBox->count());
}

void DomofonFormTest::intercomStoreNextAndClose() {
    SampleConfig s;
    QVERIFY(s.loaded);
    TDataStream& d = *s.data;
    QVERIFY(IntercomsShown(*s.engine, d) >= 2);
    // Detaches every intercom and channel, re-encodes both tables and refreshes the ports so that
    // `FreeLine` finds a line port nobody holds. Clearing `Changed` afterwards means the later
    // check proves the store itself set the flag.
    for (auto& df : d.Intercoms) df.LinkPort.clear();
    for (auto& g : d.GGS) g.LinkPort.clear();
    EncodeIntercoms(*s.engine, d);
    EncodeLoudspeakers(*s.engine, d);
    RefreshAttachedPorts(*s.engine, d);
    s.engine->Changed.fill(false);
    const int door = FreeLine(d);
    {
        Window<TDomofonForm> w(s);
        TDomofonForm& f = w.form;
        f.AllALOpening->setChecked(!f.AllALOpening->isChecked());
        f.LinkPortBox->setCurrentIndex(ItemOf(f.LinkPortBox, QString::number(door)));
        f.DayTableBox->setCurrentIndex(ItemOf(f.DayTableBox, "3"));
        f.OpenCodeEdit->setText("1203");
        f.DfNameEdit->setText(U("Вход"));
        // "Следующий" stores the shown intercom before moving on: the model, the raw block, the
        // name and the changed flag are all updated at this step, and the port's kind is not.
        Click(f.Button2);
        QCOMPARE(f.Label5->text(), U("2"));
        QCOMPARE(f.Index(), 1);
        QCOMPARE(d.Intercoms[0].LinkPort, std::to_string(door));
        QCOMPARE(d.Intercoms[0].DayTable, std::string("3"));
        QCOMPARE(Held(s.engine->Intercoms, 0)[1], std::uint8_t{3});
        const Bytes block = Held(s.engine->Intercoms, 0);
        // The bytes from offset 4 to the block's end must be exactly the two expected for the code
        // "1203".
        QCOMPARE(Bytes(block.begin() + 4, block.end()), (Bytes{0x12, 0xA3}));
        QVERIFY(s.engine->Changed[kTabIntercoms]);
        QCOMPARE(d.NamesList->NameOf(TNameKind::Df, 0), std::string("Вход"));
        QCOMPARE(Port(d, door)->Kind, kPortLine);  // until the window closes
        Click(f.Button1);
        QCOMPARE(f.Label5->text(), U("1"));
        QCOMPARE(f.OpenCodeEdit->text(), U("1203"));
        QCOMPARE(f.DfNameEdit->text(), U("Вход"));
        // Moving to intercom 2 before closing leaves `Index()` at 1, which the second window is
        // then opened with.
        Click(f.Button2);
        f.close();
        QCOMPARE(Port(d, door)->Kind, kPortIntercom);
        QCOMPARE(Port(d, door)->KindText, std::string("Дф"));
        QVERIFY(w.ui.Messages.empty());
        // The next opening starts at the intercom left, and offers the port as an intercom's.
        Window<TDomofonForm> again(s, f.Index());
        QCOMPARE(again.form.Label5->text(), U("2"));
        // Once the port is attached, its list text carries the " ()" suffix.
        QCOMPARE(again.form.LinkPortBox->itemText(ItemOf(again.form.LinkPortBox, QString::number(door))),
                 QString::number(door) + " ()");
    }
    // A later, smaller count: the remembered intercom is brought inside it.
    Window<TDomofonForm> w(s, 40);
    QCOMPARE(w.form.Index(), IntercomsShown(*s.engine, d) - 1);
}

void DomofonFormTest::intercomCodeFilterAndRefusal() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window<TDomofonForm> w(s);
    TDomofonForm& f = w.form;
    f.OpenCodeEdit->clear();
    f.OpenCodeEdit->setFocus();
    // The edit drops every character that is not a digit, so "12a3 4*" becomes "1234".
    QTest::keyClicks(f.OpenCodeEdit, "12a3 4*");
    QCOMPARE(f.OpenCodeEdit->text(), U("1234"));
    QTest::keyClick(f.OpenCodeEdit, Qt::Key_Backspace);
    QCOMPARE(f.OpenCodeEdit->text(), U("123"));
    Click(f.Button3);
    QCOMPARE(s.data->Intercoms[0].OpenCode, std::string("123"));

    // Typing "4567" after the stored "123" gives a code the store refuses with one message. The
    // edit returns to "123", while the DTMF checkbox's toggle is still stored.
    QTest::keyClicks(f.OpenCodeEdit, "4567");
    f.DTMFOpening->setChecked(!f.DTMFOpening->isChecked());
    const bool dtmf = f.DTMFOpening->isChecked();
    Click(f.Button3);
    QCOMPARE(w.ui.Messages.size(), std::size_t{1});
    QCOMPARE(w.ui.Messages[0].first, std::string("Ошибка во введенных данных."));
    QCOMPARE(w.ui.Messages[0].second, std::string("Ошибка"));
    QCOMPARE(s.data->Intercoms[0].OpenCode, std::string("123"));
    QCOMPARE(f.OpenCodeEdit->text(), U("123"));
    QCOMPARE(s.data->Intercoms[0].DTMFOpening != 0, dtmf);
}

void DomofonFormTest::intercomValuesTheListsCannotShowAreKept() {
    SampleConfig s;
    QVERIFY(s.loaded);
    const int tables = static_cast<int>(IntercomTableChoices(*s.engine).size());
    // The day table is one past the count offered, a value no list item stands for. An unchanged
    // store must give back the very same block.
    const Bytes block{0xF9, static_cast<std::uint8_t>(tables + 1), 2, 250, 0x1B, 0xC0};
    std::copy(block.begin(), block.end(), s.engine->Intercoms.Block(0).begin());
    // The count becomes the block's length, so `Payload(0)` yields these 6 bytes.
    s.engine->Intercoms.Counts[0] = static_cast<std::uint16_t>(block.size());
    DecodeIntercoms(*s.engine, *s.data);
    Window<TDomofonForm> w(s);
    TDomofonForm& f = w.form;
    QCOMPARE(f.DayTableBox->currentText(), QString::number(tables + 1));
    QCOMPARE(f.LinkPortBox->currentText(), U(s.data->Intercoms[0].LinkPort));
    QCOMPARE(f.OpenCodeEdit->text(), U(s.data->Intercoms[0].OpenCode));
    Click(f.Button3);
    QCOMPARE(Held(s.engine->Intercoms, 0), block);
    // Choosing the empty night item stores 0 in byte 2, while byte 1 keeps the out-of-list day
    // table.
    f.NightTableBox->setCurrentIndex(0);
    Click(f.Button3);
    QCOMPARE(Held(s.engine->Intercoms, 0)[2], std::uint8_t{0});
    QCOMPARE(Held(s.engine->Intercoms, 0)[1], static_cast<std::uint8_t>(tables + 1));
    QVERIFY(w.ui.Messages.empty());
}

void DomofonFormTest::channelStoreAndClose() {
    SampleConfig s;
    QVERIFY(s.loaded);
    TDataStream& d = *s.data;
    QVERIFY(LoudspeakersShown(*s.engine, d) >= 2);
    for (auto& g : d.GGS) g.LinkPort.clear();
    EncodeLoudspeakers(*s.engine, d);
    RefreshAttachedPorts(*s.engine, d);
    // Only the channels were detached here, so the second free line port is taken.
    const int speaker = FreeLine(d, 1);
    int left = 0;
    {
        Window<TGGSForm> w(s);
        TGGSForm& f = w.form;
        QCOMPARE(f.windowTitle(), U("Программирование каналов ГГС"));
        QCOMPARE(f.Label1->text(), U("ГГС №"));
        QCOMPARE(f.Label2->text(), U("Имя ГГС :"));
        QCOMPARE(f.GroupBox1->title(), U("Цифровые установки канала ГГС"));
        QCOMPARE(f.GroupBox2->title(), U("Триггерные установки канала ГГС"));
        QCOMPARE(f.AutoOff->text(), U("Запрет автоматического отключения ГГС"));
        QCOMPARE(f.PrintInfo->text(), U("Вывод инфы о текущем канале ГГС"));
        for (const char* name : {"GGSNameEdit", "LinkPortBox", "AutoOff", "PrevButton", "NextButton"}) {
            auto* control = f.findChild<QWidget*>(name);
            QVERIFY2(control && !control->accessibleName().isEmpty(), name);
        }
        QCOMPARE(f.Label3->text(), U("1"));
        Click(f.NextButton);
        QCOMPARE(f.Label3->text(), U("2"));
        f.LinkPortBox->setCurrentIndex(ItemOf(f.LinkPortBox, QString::number(speaker)));
        f.AutoOff->setChecked(true);
        f.GGSNameEdit->setText(U("Цех"));
        // The index is saved before `close` because the window is gone once the scope ends.
        left = f.Index();
        f.close();
        QCOMPARE(d.GGS[1].LinkPort, std::to_string(speaker));
        // The stored block is the port number less 199, then AutoOff; port 205, for example, would
        // give {6, 1}.
        QCOMPARE(Held(s.engine->GGS, 1), (Bytes{static_cast<std::uint8_t>(speaker - 199), 1}));
        QVERIFY(s.engine->Changed[kTabGGS]);
        QCOMPARE(d.NamesList->NameOf(TNameKind::GGS, 1), std::string("Цех"));
        QCOMPARE(Port(d, speaker)->Kind, kPortGGS);
        QCOMPARE(Port(d, speaker)->KindText, std::string("ГГС"));
    }
    QCOMPARE(left, 1);
    // Always from channel 1; the attached port is offered plain.
    Window<TGGSForm> w(s);
    QCOMPARE(w.form.Label3->text(), U("1"));
    QCOMPARE(w.form.LinkPortBox->itemText(ItemOf(w.form.LinkPortBox, QString::number(speaker))), QString::number(speaker));
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void DomofonFormTest::screenshots() {
    // Runs only when the variable names a folder. The Russian locale is made the default so the
    // pictures show the windows as a person using that locale sees them.
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        // Names are stored first so that the pictures show them in the name fields.
        s.data->NamesList->StoreName(TNameKind::Df, 0, "Главный вход");
        s.data->NamesList->StoreName(TNameKind::GGS, 0, "Цех");
        {
            Window<TDomofonForm> w(s);
            QTest::qWait(100);
            QVERIFY(w.form.grab().save(dir + "/domofon-" + QString(model) + ".png"));
        }
        Window<TGGSForm> w(s);
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/ggs-" + QString(model) + ".png"));
    }
}

// `QTEST_MAIN` creates the application and runs the slots in the order they are declared. The
// `.moc` include is needed because the `Q_OBJECT` class is declared in this source file.
QTEST_MAIN(DomofonFormTest)
#include "domofon_form_uitest.moc"
