// The lines-and-groups editor through its real window, on the simulator's samples read
// over a pseudo-terminal: every panel's controls reach the core's rules, and what they
// accept reaches the engine's raw blocks and its changed flags.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "engine/data_stream.h"
#include "engine/editing.h"
#include "engine/main_class.h"
#include "simulator.h"
#include "support/form_window.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tables/lines/al_group_form.h"
#include "tables/lines/groups_edit.h"
#include "ui/form_helpers.h"
#include "ui/port_buttons.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::TempDir;

namespace {

// A sample exchange read over a pseudo-terminal as the read panel reads it; the changed
// flags start clear.
struct Sample {
    // The exchange is started before the engine so the engine can open its slave path. `loaded` is
    // true only when ReadAll returns 1. Every test checks `loaded` before going on, because a
    // failed read leaves the model unfilled.
    explicit Sample(const std::string& model, const std::string& firmware = "24,7")
        : exchange(std::make_unique<sim::Simulator>(sim::MakeSample({model, firmware}))) {
        exchange->Start();
        // The engine gets the temporary folder and the simulator's slave path. It takes `ui`, so
        // `ui` must be declared before `engine` and outlive it.
        engine = std::make_unique<TMainClass>(ui, TEngineOptions{dir.Path(), exchange->SlavePath()});
        loaded = engine->ReadAll(ui, data) == 1;
        // The exchange is only needed for the read. After it stops, the test works on the model
        // and the raw images alone.
        exchange->Stop();
        // Messages raised during the read are printed with the model's name, so a sample that
        // fails to load shows why.
        for (const auto& [text, caption] : ui.Messages) qWarning("%s: %s", model.c_str(), text.c_str());
        // Clearing the flags here means any flag a test later finds set was set by the window, not
        // by the read.
        engine->Changed.fill(false);
        // The context is taken after the read, since it maps port numbers to line and trunk
        // indices of the data just loaded.
        ctx = EditContextOf(*engine);
    }
    // Lines and groups moved in the model and encoded, as if the exchange held them so.
    void Settle() {
        // Groups, subscriber lines and trunks are encoded in turn, so the raw blocks agree with
        // the model a test has edited by hand. Tests snapshot `Bytes` after this and compare after
        // the window acts.
        EncodeGroups(*engine, *data);
        EncodeSubscriberLines(*engine, *data);
        EncodeTrunkLines(*engine, *data);
        // The encoding sets the changed flags, so they are cleared again. Later assertions on them
        // then see only what the window stored.
        engine->Changed.fill(false);
    }
    // The first `count` line ports whose number is a line of the exchange.
    std::vector<int> LineNumbers(std::size_t count) const {
        // Ports are walked in list order. A port counts only if it is a line or STA port and
        // LineOfNumber finds a line for it. If too few match, fewer than `count` numbers come
        // back, and the callers' indexing assumes enough.
        std::vector<int> out;
        for (const TPortPtr& p : data->Ports)
            if ((p->Kind == kPortLine || p->Kind == kPortSTA) && LineOfNumber(ctx, p->Number) >= 0)
                if (out.size() < count) out.push_back(p->Number);
        return out;
    }
    // Both accessors need a number that maps to a line or a trunk. The index is cast to size_t
    // without a check, so callers pass numbers taken from LineNumbers or TrunkPortNumbers.
    TAL& Line(int number) { return data->Lines[static_cast<std::size_t>(LineOfNumber(ctx, number))]; }
    TSL& Trunk(int number) { return data->Trunks[static_cast<std::size_t>(TrunkOfNumber(ctx, number))]; }

    // Declaration order matters: `dir` is built before `data`, whose initializer uses
    // `dir.Path()`. Destruction runs in reverse, so the engine and the data go before the folder.
    TempDir dir;
    RecordingUI ui;
    std::unique_ptr<sim::Simulator> exchange;
    std::unique_ptr<TMainClass> engine;
    // The data stream is shared, so the window built on this sample edits the same model the
    // assertions read.
    std::shared_ptr<TDataStream> data = std::make_shared<TDataStream>(dir.Path());
    TEditContext ctx;
    bool loaded = false;
};

// The window as the main window opens it, with its messages recorded.
using Window = testing::FormWindow<TAlGroupForm>;

// The click lands at (4, 4), inside the button's own rectangle, so it reaches the button and not a
// neighbour.
void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4)); }
// A double click at the widget's centre. It is used on group buttons and switch labels, where a
// single click means something else.
void DoubleClick(QWidget* w) { QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }

TPortButton* Button(TAlGroupForm& f, int number) {
    // A missing button only produces a warning naming the port. The null pointer is returned to
    // the caller as it is.
    TPortButton* b = f.PortButton(number);
    if (!b) qWarning() << "no button for port" << number;
    return b;
}

// A choice in the call-string drop-down, opened by a double click on the cell.
void ChooseCallCell(TAlGroupForm& f, int column, int number) {
    QTableWidget* grid = f.GR_GroupCallStringGrid;
    // The grid has no cell geometry until the panel is laid out, so this waits for a visible
    // viewport before asking for a cell's rectangle.
    QTRY_VERIFY(grid->viewport()->width() > 0);  // the panel shown is laid out
    // Only row 0 is used. The call string is a single row of cells.
    const QRect cell = grid->visualRect(grid->model()->index(0, column));
    // A person's double click: the first click, then the second as a double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // The drop-down opens only on the double click, so both events go to the viewport at the
    // cell's centre.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QComboBox* combo = f.GR_AddToGroupCallComboBox;
    QVERIFY(combo->isVisible());
    // Number 0 picks the first entry instead of searching. Choosing it three times at column 0
    // empties three filled cells, as the group-panel test shows.
    const int i = number ? combo->findText(QString::number(number), Qt::MatchStartsWith) : 0;
    QVERIFY2(i >= 0, qPrintable(QString("%1 is not offered").arg(number)));
    combo->setCurrentIndex(i);
    // setCurrentIndex does not emit `activated`, which Qt sends only on user choice. The signal is
    // emitted by hand so the form takes the choice as a person's.
    emit combo->activated(i);
    // The drop-down closes after a choice. If it stayed open, the next double click would land on
    // it.
    QVERIFY(!combo->isVisible());
}

// Reads the five cells of row 0 and keeps only the first three characters of each. A cell with no
// item reads as an empty string, so an unfilled tail compares as "".
QStringList CallCells(TAlGroupForm& f) {
    QStringList out;
    for (int c = 0; c < 5; ++c) {
        const QTableWidgetItem* item = f.GR_GroupCallStringGrid->item(0, c);
        out << (item ? item->text().left(3) : QString());
    }
    return out;
}

void SelectText(QListWidget* list, const QString& text) {
    // The match must be exact, so "1" does not match "11". The failure message is the text that
    // was looked for.
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    list->setCurrentItem(found.first());
}

// The combo is set without emitting `activated`. The panels read the current text when they store,
// which is what these tests check.
void ChooseText(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text, Qt::MatchExactly);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
}

// Widgets inside a combo box or a list belong to Qt, not to the window.
bool Internal(const QWidget* w, const QWidget* top) {
    // Walks up from the widget's parent and stops at `top`. Any combo box or item view on the way
    // marks the widget as one of Qt's inner parts.
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

// The text colour is read from the palette's ButtonText role. That is where the form's colour
// marks are checked.
QColor TextColour(const QWidget* w) { return w->palette().color(QPalette::ButtonText); }

}  // namespace

// QtTest runs each private slot in declaration order. A slot named with `_data` supplies the rows
// that the slot of the same name fetches.
class AlGroupFormTest : public QObject {
    Q_OBJECT
private slots:
    void portArea_data();
    void portArea();
    void firmwareGates_data();
    void firmwareGates();
    void popupMovesTheClickedLine_data();
    void popupMovesTheClickedLine();
    void groupPanelCallStringAndIntercept();
    void lineDirectCall_data();
    void lineDirectCall();
    void lineSwitchesAndClosedTrunks();
    void trunkPanelBlockingAndAutoDial();
    void trunkPanelBlockingReleasesAndRefuses();
    void namesOutsideWindows1251AreRefused();
    void valuesTheControlsCannotShowAreKept_data();
    void valuesTheControlsCannotShowAreKept();
    void anyDecodedBlockOpensAndConfirmsUnchanged_data();
    void anyDecodedBlockOpensAndConfirmsUnchanged();
    void buttonEditOverAButton();
    void screenshots();
};

// The expected number of buttons per row differs by model: ten for KVT700-1, eight for RD16.
void AlGroupFormTest::portArea_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("perRow");
    QTest::newRow("KVT700-1") << "KVT700-1" << 10;
    QTest::newRow("RD16") << "RD16" << 8;
}

void AlGroupFormTest::portArea() {
    QFETCH(QString, model);
    QFETCH(int, perRow);
    Sample s(model.toStdString());
    QVERIFY(s.loaded);

    const std::vector<TPortPtr>& ports = s.data->Ports;
    TNamesList& names = *s.data->NamesList;
    // Finds the first intercom port and the first loudspeaker (GGS) port. Their names are stored
    // below so the tooltip check has something to show.
    int intercomPort = -1, ggsPort = -1;
    for (const TPortPtr& p : ports) {
        if (p->Kind == kPortIntercom && intercomPort < 0) intercomPort = p->Number;
        if (p->Kind == kPortGGS && ggsPort < 0) ggsPort = p->Number;
    }
    // Both samples must have an intercom and a GGS port, or the tooltip checks below would have
    // nothing to look at.
    QVERIFY(intercomPort > 0 && ggsPort > 0);
    // The intercom records are linked to a port by its number written as a decimal string. Every
    // record pointing at the chosen port gets the name.
    for (int d = 0; d < s.data->IntercomCount; ++d)
        if (s.data->Intercoms[d].LinkPort == std::to_string(intercomPort)) names.StoreName(TNameKind::Df, d, "Ворота");
    for (int c = 0; c < s.data->GGSCount; ++c)
        if (s.data->GGS[c].LinkPort == std::to_string(ggsPort)) names.StoreName(TNameKind::GGS, c, "Цех");
    // Group index 0 is the one pressed when the editor opens, so its name must appear in the name
    // field.
    names.StoreName(TNameKind::Groups, 0, "Отдел продаж");

    // The time to show the window is only logged. No assertion rests on it.
    QElapsedTimer clock;
    clock.start();
    Window w(s);
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    qInfo("%s: the editor stood on screen %lld ms after it was created", qPrintable(model), clock.elapsed());
    TAlGroupForm& f = w.form;
    QCOMPARE(f.windowTitle(), U("Программирование групп и АЛ"));

    // One button per port, the boards in rows of ten (KVT) or eight (RD).
    QCOMPARE(f.PortButtons().size(), ports.size());
    // Buttons are grouped by their top edge. Each distinct top is one board row, and the set of
    // left edges in it counts the columns. With KVT700-1 every row needs ten distinct left edges.
    std::map<int, std::set<int>> columnsOfRow;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        TPortButton* b = f.PortButtons()[i];
        QCOMPARE(b->Number, ports[i]->Number);
        // A button's caption is the port's kind text followed by its number.
        QCOMPARE(b->text(), U(ports[i]->KindText.c_str()) + QString::number(ports[i]->Number));
        columnsOfRow[b->y()].insert(b->x());
        // Only line, STA and trunk ports open a panel. Intercom, GGS and other ports stay
        // disabled.
        const bool opens = b->Kind == kPortLine || b->Kind == kPortSTA || b->Kind == kPortTrunk;
        QCOMPARE(b->isEnabled(), opens);
    }
    for (const auto& [top, lefts] : columnsOfRow) QCOMPARE(static_cast<int>(lefts.size()), perRow);
    // There must be as many rows as the sample has compositions.
    QCOMPARE(static_cast<int>(columnsOfRow.size()), s.data->CompositionCount);

    QCOMPARE(f.PortButton(intercomPort)->toolTip(), U("Ворота"));
    QCOMPARE(f.PortButton(ggsPort)->toolTip(), U("Цех"));
    QVERIFY(!f.PortButton(intercomPort)->isEnabled());

    // Group 10 is down, its name below, its members blue, other lines black or grey, the
    // trunks purple; captions of empty groups grey.
    QCOMPARE(f.PressedGroup(), 0);
    QCOMPARE(f.GroupNameEdit->text(), U("Отдел продаж"));
    // A group caption is black when the group has members and grey (128, 128, 128) when it has
    // none.
    for (TGroupButton* g : f.GroupButtons()) {
        const bool members = GroupHasMembers(s.ctx, *s.data, g->Group());
        QCOMPARE(TextColour(g), members ? QColor(Qt::black) : QColor(128, 128, 128));
    }
    for (TPortButton* b : f.PortButtons()) {
        if (b->Kind == kPortTrunk) QCOMPARE(b->Marked(), QColor(128, 0, 128));
        // Ports that are not lines, or whose number LineOfNumber cannot map, have no group mark to
        // check.
        if (!b->IsLine() || LineOfNumber(s.ctx, b->Number) < 0) continue;
        const int in = s.Line(b->Number).GroupIndex;
        // Against pressed group 0: members are blue, lines in no group (index below 0) are grey,
        // lines of any other group are black.
        QCOMPARE(b->Marked(), in == 0 ? QColor(0, 0, 255) : in < 0 ? QColor(128, 128, 128) : QColor(0, 0, 0));
        QVERIFY(b->font().bold());
    }

    // The number toggle shows the program numbers on the line buttons only.
    Click(f.App_PrgSpeedButton);
    // After the toggle, line and STA buttons show the program number in place of the port number.
    // All other buttons keep their port number.
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const TPort& p = *ports[i];
        const bool line = p.Kind == kPortLine || p.Kind == kPortSTA;
        QCOMPARE(f.PortButtons()[i]->text(),
                 U(p.KindText.c_str()) + (line ? U(p.Line.ProgramNumber.c_str()) : QString::number(p.Number)));
    }

    // Every control has its name and a name a screen reader can say.
    for (QWidget* c : f.findChildren<QWidget*>()) {
        // Only widgets a person operates are checked: buttons, line edits, combos, item views and
        // switch labels.
        const bool operated = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                              qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractItemView*>(c) ||
                              qobject_cast<TSwitchLabel*>(c);
        if (!operated || Internal(c, &f)) continue;
        // When a control has no object name, the message names its class, since there is no other
        // way to identify it.
        QVERIFY2(!c->objectName().isEmpty(), c->metaObject()->className());
        QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
    }
    // Spot checks of three texts, covering a trigger box, the call grid and the blocking combo.
    QCOMPARE(f.GR_TriggerBoxes[lines::InterceptVoidCall_OFF]->text(), U("Запрет перехвата определенного вызова"));
    QCOMPARE(f.GR_GroupCallStringGrid->accessibleName(), U("1. Строка группового вызова"));
    QCOMPARE(f.SL_BlockComboBox->accessibleName(), U("Сблокирована с СЛ :"));
    // The window is closed so it can be shown again after the port list changes.
    f.close();

    // A line whose position in the port list is not its line index: the hint is the name
    // its panels edit, not the one at that position. The samples' lists hold every port at
    // its line index, so one port leaves the list here.
    s.data->Ports.erase(s.data->Ports.begin());
    // `ports` is a reference to the list just shortened, so positions have shifted by one. A line
    // whose LineIndex is 3 sat at position 2 and now sits at 1. "decoy" goes under 1 and the real
    // name under 2.
    int named = -1;
    for (std::size_t pos = 0; pos < ports.size() && named < 0; ++pos) {
        const TPort& p = *ports[pos];
        if (p.Kind != kPortLine) continue;
        // This confirms the erase really separated the position from the line index for the port
        // chosen.
        QVERIFY(p.LineIndex - 1 != static_cast<int>(pos));
        names.StoreName(TNameKind::Ports, static_cast<int>(pos), "decoy");
        names.StoreName(TNameKind::Ports, p.LineIndex - 1, "Бухгалтерия");
        named = p.Number;
    }
    // Showing the window again must make it read the names anew. Otherwise the tooltip would still
    // be empty.
    f.show();
    QCOMPARE(f.PortButton(named)->toolTip(), U("Бухгалтерия"));
}

// `gateA` and `gateB` are the enabled states expected for two sets of controls. Each row pairs a
// model and firmware with them; RD16 at 23,8 has both off.
void AlGroupFormTest::firmwareGates_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("gateA");
    QTest::addColumn<bool>("gateB");
    QTest::newRow("KVT700-1 24,7") << "KVT700-1" << "24,7" << true << true;
    QTest::newRow("KVT700-1 24,3") << "KVT700-1" << "24,3" << true << false;
    QTest::newRow("RD16 23,8") << "RD16" << "23,8" << false << false;
}

// What the firmware or the model does not carry cannot be ticked, in any of the panels.
void AlGroupFormTest::firmwareGates() {
    QFETCH(QString, model);
    QFETCH(QString, firmware);
    QFETCH(bool, gateA);
    QFETCH(bool, gateB);
    Sample s(model.toStdString(), firmware.toStdString());
    QVERIFY(s.loaded);
    // KVT models offer four checkable intercoms and the Df04 row. Other models offer two and no
    // Df04 row.
    const bool kvt = model.startsWith("KVT");
    Window w(s);
    TAlGroupForm& f = w.form;

    // The group panel is opened by index, without clicking a group button.
    f.OpenGroupPanel(1);
    QCOMPARE(f.Front(), f.GroupScrollBox);
    QCOMPARE(f.GR_TriggerBoxes[lines::RusSTA_ON]->isEnabled(), gateA);
    // The range from w_extnum_1th to b_extnum inclusive covers every trigger gated by `gateB`. It
    // relies on those constants being consecutive.
    for (int k = lines::w_extnum_1th; k <= lines::b_extnum; ++k) QCOMPARE(f.GR_TriggerBoxes[k]->isEnabled(), gateB);
    QCOMPARE(f.GR_DfCheckListBox->count(), s.ctx.IntercomCount);
    // One list item per intercom. Only the first four (KVT) or two (others) can be ticked.
    for (int d = 0; d < f.GR_DfCheckListBox->count(); ++d)
        QCOMPARE(bool(f.GR_DfCheckListBox->item(d)->flags() & Qt::ItemIsUserCheckable), d < (kvt ? 4 : 2));
    QVERIFY(!f.GR_GroupExtNumButton->isEnabled());  // no phone-book window yet
    // Button1 leaves the group panel for the main page, with the group whose panel was open
    // pressed.
    Click(f.Button1);
    QCOMPARE(f.Front(), f.MainPage);
    QCOMPARE(f.PressedGroup(), 1);

    // The first line's button opens the line panel, where the same gates apply to both the value
    // and the switch of each row.
    Click(Button(f, s.LineNumbers(1)[0]));
    QCOMPARE(f.Front(), f.ALScrollBox);
    QCOMPARE(f.TriggerRows()[lines::RusSTA_ON].Value->isEnabled(), gateA);
    QCOMPARE(f.TriggerRows()[lines::b_extnum].Value->isEnabled(), gateB);
    QCOMPARE(f.TriggerRows()[lines::b_extnum].Switch->isEnabled(), gateB);
    QCOMPARE(f.TriggerRows()[lines::Df04].Value->isEnabled(), kvt);
    // Button6 leaves the line panel without storing.
    Click(f.Button6);

    Click(Button(f, TrunkPortNumbers(*s.data).front()));
    QCOMPARE(f.Front(), f.SLScrollBox);
    QCOMPARE(f.SL_ActivePauseAfter8CheckBox->isEnabled(), gateB);
    // The auto-dial key filter lets '#' and 'P' through only under `gateA`. With the gate off,
    // "1#P2" is typed and "12" remains.
    f.SL_AutoDialEdit->clear();
    QTest::keyClicks(f.SL_AutoDialEdit, "1#P2");
    QCOMPARE(f.SL_AutoDialEdit->text(), gateA ? QString("1#P2") : QString("12"));
    // Button7 leaves the trunk panel. The auto-dial text was changed, yet nothing is stored and no
    // message is raised.
    Click(f.Button7);
    QVERIFY(w.ui.Messages.empty());
    // A value-initialized array is all false. After three panels opened and cancelled, no table
    // may be flagged.
    QCOMPARE(s.engine->Changed, (std::array<bool, kTableCount>{}));
}

void AlGroupFormTest::popupMovesTheClickedLine_data() {
    QTest::addColumn<QString>("model");
    QTest::newRow("KVT700-1") << "KVT700-1";
    QTest::newRow("RD16") << "RD16";
}

void AlGroupFormTest::popupMovesTheClickedLine() {
    QFETCH(QString, model);
    Sample s(model.toStdString());
    QVERIFY(s.loaded);
    // Group 12 calls a, b, c; group 15 is empty.
    const std::vector<int> n = s.LineNumbers(3);
    // Index 2 is shown as group 12 and index 5 as group 15. The menu entry at index 5 reads "15"
    // below.
    constexpr int from = 2, to = 5;
    // Group 5 is emptied so its caption starts grey and the move can turn it black.
    for (TAL& al : s.data->Lines)
        if (al.GroupIndex == to) al.GroupIndex = -1;
    for (int number : n) s.Line(number).GroupIndex = from;
    // The three lines fill the call string in order, zeros pad the remaining two slots, and the
    // count is 3.
    s.data->Groups[from].CallString = {n[0], n[1], n[2], 0, 0};
    s.data->Groups[from].CallStringCount = 3;
    s.Settle();
    // Snapshots of the model and both raw blocks, taken after Settle, to show the move changes
    // exactly these.
    const auto linesBefore = s.data->Lines;
    const auto groupRaw = s.engine->Groups.Bytes;
    const auto lineRaw = s.engine->Lines.Bytes;

    Window w(s);
    TAlGroupForm& f = w.form;
    // Pressing group 2 makes its members blue, including the line about to be moved.
    Click(f.GroupButtons()[from]);
    QCOMPARE(f.PressedGroup(), from);
    TPortButton* b = Button(f, n[1]);
    QCOMPARE(b->Marked(), QColor(0, 0, 255));
    QCOMPARE(TextColour(f.GroupButtons()[to]), QColor(128, 128, 128));

    // The context-menu signal is emitted directly, with a point inside the button, in place of a
    // right click.
    emit b->customContextMenuRequested(QPoint(2, 2));
    // The first entry of the popup is a submenu. It must list all twenty groups, and the one at
    // index 5 reads "15".
    QMenu* into = f.InsertALToGroupPopupMenu->actions().first()->menu();
    QCOMPARE(f.InsertALToGroupPopupMenu->actions().first()->text(), U("Включить в группу->"));
    QCOMPARE(into->actions().size(), 20);
    QCOMPARE(into->actions()[to]->text(), QString("15"));
    into->actions()[to]->trigger();
    // The popup is closed by hand since the submenu action was triggered without the menu's own
    // event loop.
    f.InsertALToGroupPopupMenu->close();

    // Only the line clicked moved, and it left group 12's call string.
    auto expected = linesBefore;
    // Only the moved line's GroupIndex differs from the snapshot.
    expected[static_cast<std::size_t>(LineOfNumber(s.ctx, n[1]))].GroupIndex = to;
    QVERIFY(s.data->Lines == expected);
    // The removed entry closes up: {a, b, c, 0, 0} becomes {a, c, 0, 0, 0}. The count byte is
    // checked as it stood.
    QCOMPARE(s.data->Groups[from].CallString, (std::array<std::int32_t, 5>{n[0], n[2], 0, 0, 0}));
    QCOMPARE(s.data->Groups[from].CallStringCount, std::uint8_t{3});
    // The move is stored at once, and the line shows among its new group's members.
    QCOMPARE(f.PressedGroup(), to);
    QCOMPARE(b->Marked(), QColor(0, 0, 255));
    QCOMPARE(Button(f, n[0])->Marked(), QColor(0, 0, 0));
    QCOMPARE(TextColour(f.GroupButtons()[to]), QColor(Qt::black));
    // There is no confirm step. Both flags and both raw blocks change as soon as the menu entry is
    // chosen.
    QVERIFY(s.engine->Changed[kTabGroups] && s.engine->Changed[kTabLines]);
    QVERIFY(s.engine->Groups.Bytes != groupRaw);
    QVERIFY(s.engine->Lines.Bytes != lineRaw);

    // Into the group it is already in: the call string stays.
    emit Button(f, n[0])->customContextMenuRequested(QPoint(2, 2));
    // Index 2 is the group line a already belongs to.
    into->actions()[from]->trigger();
    f.InsertALToGroupPopupMenu->close();
    // Choosing the group a line already belongs to leaves the call string as it was, and raises no
    // message.
    QCOMPARE(s.data->Groups[from].CallString, (std::array<std::int32_t, 5>{n[0], n[2], 0, 0, 0}));
    QVERIFY(w.ui.Messages.empty());
}

void AlGroupFormTest::groupPanelCallStringAndIntercept() {
    Sample s("KVT700-1");
    QVERIFY(s.loaded);
    const std::vector<int> n = s.LineNumbers(3);  // ascending
    // Index 3 is captioned group 13, as the panel label checked below shows.
    constexpr int g = 3;
    for (int number : n) s.Line(number).GroupIndex = g;
    TGroup& group = s.data->Groups[g];
    // The call string starts out of order (b, a) to show the panel sorts only when a cell is
    // chosen.
    group.CallString = {n[1], n[0], 0, 0, 0};  // as the exchange sent them
    group.CallStringCount = 2;
    // An empty intercept list with count 0, so the five additions below fill it from nothing.
    group.Intercept = {};
    group.InterceptCount = 0;
    s.Settle();
    const auto raw = s.engine->Groups.Bytes;

    Window w(s);
    TAlGroupForm& f = w.form;
    int book = -1;
    // With a phone-book callback set, the ext-num button is enabled. Clicking it passes the group
    // index, here 3.
    f.OpenGroupBook = [&book](int b) { book = b; };
    // A click presses the button, a second click on it releases it and opens the panel.
    Click(f.GroupButtons()[g]);
    QCOMPARE(f.Front(), f.MainPage);
    // The second click on the pressed button releases it (PressedGroup is -1) and opens the panel.
    Click(f.GroupButtons()[g]);
    QCOMPARE(f.Front(), f.GroupScrollBox);
    QCOMPARE(f.PressedGroup(), -1);
    QCOMPARE(f.GR_NumLabel->text(), U("Группа № 13"));
    // The third line, also put in this group, is listed among the group's members.
    QVERIFY(!f.GR_GroupALListBox->findItems(QString::number(n[2]), Qt::MatchStartsWith).isEmpty());
    QVERIFY(f.GR_GroupExtNumButton->isEnabled());
    Click(f.GR_GroupExtNumButton);
    QCOMPARE(book, g);

    const QString a = QString::number(n[0]), b = QString::number(n[1]), c = QString::number(n[2]);
    QCOMPARE(CallCells(f), (QStringList{b, a, "", "", ""}));
    // The direction box is disabled while the first call cell is filled. QTRY allows the form to
    // update it asynchronously.
    QTRY_VERIFY(!f.GR_NavedenGroupBox->isEnabled());
    // Cells are packed and sorted after each choice. b, a, empty, c becomes a, b, c.
    ChooseCallCell(f, 3, n[2]);
    QCOMPARE(CallCells(f), (QStringList{a, b, c, "", ""}));
    ChooseCallCell(f, 0, n[2]);  // a filled cell is replaced
    // Replacing a with c gives c, b, c, sorted to b, c, c. A duplicate is kept.
    QCOMPARE(CallCells(f), (QStringList{b, c, c, "", ""}));
    // Replacing the c in cell 1 with a gives b, a, c, sorted to a, b, c.
    ChooseCallCell(f, 1, n[0]);
    QCOMPARE(CallCells(f), (QStringList{a, b, c, "", ""}));

    // Five intercept groups and no sixth; deleting one lets another in.
    for (const char* add : {"20", "11", "29", "14", "17"}) {
        // PopupMenu1Popup is the step that enables or disables the add action for the current
        // selection, so it runs before each trigger.
        SelectText(f.GR_AllGroupForAddingListBox, add);
        f.PopupMenu1Popup();
        QVERIFY(f.AddToInterceptList->isEnabled());
        f.AddToInterceptList->trigger();
    }
    QCOMPARE(f.GR_AdditionalInterceptListBox->count(), 5);
    // The list is kept sorted: 11 comes first although 20 was added before it.
    QCOMPARE(f.GR_AdditionalInterceptListBox->item(0)->text(), QString("11"));
    // A group already added leaves the list of candidates.
    QVERIFY(f.GR_AllGroupForAddingListBox->findItems("20", Qt::MatchExactly).isEmpty());
    SelectText(f.GR_AllGroupForAddingListBox, "13");
    f.PopupMenu1Popup();
    // With five groups present, the add action is disabled for a sixth.
    QVERIFY(!f.AddToInterceptList->isEnabled());
    // With no row selected, the delete action is disabled.
    f.GR_AdditionalInterceptListBox->setCurrentRow(-1);
    f.AdditionalInterceptPopupMenuPopup();
    QVERIFY(!f.DeleteGroup->isEnabled());
    SelectText(f.GR_AdditionalInterceptListBox, "29");
    f.AdditionalInterceptPopupMenuPopup();
    QVERIFY(f.DeleteGroup->isEnabled());
    // Deleting 29 frees a slot, so 13 can now be added.
    f.DeleteGroup->trigger();
    SelectText(f.GR_AllGroupForAddingListBox, "13");
    f.PopupMenu1Popup();
    QVERIFY(f.AddToInterceptList->isEnabled());
    f.AddToInterceptList->trigger();

    f.GR_DirectCallEdit->clear();
    // The key filter drops the letter and stops at four digits: "12a345" becomes "1234".
    QTest::keyClicks(f.GR_DirectCallEdit, "12a345");
    QCOMPARE(f.GR_DirectCallEdit->text(), QString("1234"));
    f.GR_TriggerBoxes[lines::DTMF_ON]->setChecked(!group.Trigger[lines::DTMF_ON]);
    // The expected trigger byte is the negation of the value before the flip.
    const std::uint8_t dtmf = !group.Trigger[lines::DTMF_ON];
    f.GR_NameEdit->setText(U("Склад"));
    // Button4 stores the group panel. The name goes to the names list, and the group record is
    // re-encoded.
    Click(f.Button4);

    QVERIFY(w.ui.Messages.empty());
    QCOMPARE(f.Front(), f.MainPage);
    QCOMPARE(f.PressedGroup(), g);
    QCOMPARE(f.GroupNameEdit->text(), U("Склад"));
    QCOMPARE(s.data->NamesList->NameOf(TNameKind::Groups, g), std::string("Склад"));
    QCOMPARE(group.CallString, (std::array<std::int32_t, 5>{n[0], n[1], n[2], 0, 0}));
    QCOMPARE(group.CallStringCount, std::uint8_t{3});
    // The stored intercept list is sorted ascending, and the count is 5.
    QCOMPARE(group.Intercept, (std::array<std::uint16_t, 5>{11, 13, 14, 17, 20}));
    QCOMPARE(group.InterceptCount, std::uint16_t{5});
    QCOMPARE(group.DirectCall, std::string("1234"));
    QCOMPARE(group.Trigger[lines::DTMF_ON], dtmf);
    QVERIFY(s.engine->Changed[kTabGroups]);
    QVERIFY(s.engine->Groups.Bytes != raw);

    // Emptying the first cell frees the direction tables again; cancelling keeps the record.
    const TGroup stored = group;
    // A double click opens the panel at once, with no press-then-release.
    DoubleClick(f.GroupButtons()[g]);
    QCOMPARE(f.Front(), f.GroupScrollBox);
    QTRY_VERIFY(!f.GR_NavedenGroupBox->isEnabled());
    // Each empty choice at cell 0 shifts the rest left: a, b, c becomes b, c, then c, then all
    // empty.
    for (int k = 0; k < 3; ++k) ChooseCallCell(f, 0, 0);
    QCOMPARE(CallCells(f), (QStringList{"", "", "", "", ""}));
    QTRY_VERIFY(f.GR_NavedenGroupBox->isEnabled());
    // Button1 leaves without storing, so the emptied call string is discarded.
    Click(f.Button1);
    QCOMPARE(f.PressedGroup(), g);
    QVERIFY(group == stored);
}

// Each row gives the typed keys, what the edit shows after the key filter, and whether storing
// succeeds. For KVT700-1, "002345" keeps five digits and "1034x5" keeps four; "00134" passes the
// filter but is refused on store.
void AlGroupFormTest::lineDirectCall_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // after the key filter
    QTest::addColumn<bool>("accepted");
    QTest::newRow("KVT 00234, sixth digit dropped") << "KVT700-1" << "002345" << "00234" << true;
    QTest::newRow("KVT 00134 refused") << "KVT700-1" << "00134" << "00134" << false;
    QTest::newRow("KVT 1034, fifth digit dropped") << "KVT700-1" << "1034x5" << "1034" << true;
    QTest::newRow("RD16 four digits") << "RD16" << "12345" << "1234" << true;
    QTest::newRow("RD16 five digits refused") << "RD16" << "00234" << "00234" << false;
}

void AlGroupFormTest::lineDirectCall() {
    QFETCH(QString, model);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, accepted);
    Sample s(model.toStdString());
    QVERIFY(s.loaded);
    // The second line number from the list is used, and its direct call is cleared so the edit
    // starts empty.
    const int number = s.LineNumbers(2)[1];
    s.Line(number).DirectCall.clear();
    s.Settle();
    const auto lines = s.data->Lines;
    const auto raw = s.engine->Lines.Bytes;

    Window w(s);
    TAlGroupForm& f = w.form;
    Click(Button(f, number));
    QCOMPARE(f.Front(), f.ALScrollBox);
    QCOMPARE(f.ALDirectCallEdit->text(), QString());
    QTest::keyClicks(f.ALDirectCallEdit, typed);
    QCOMPARE(f.ALDirectCallEdit->text(), shown);
    // Button2 stores the line panel. That is where the number is validated.
    Click(f.Button2);

    if (accepted) {
        QVERIFY(w.ui.Messages.empty());
        QCOMPARE(f.Front(), f.MainPage);
        QCOMPARE(s.Line(number).DirectCall, shown.toStdString());
        QVERIFY(s.engine->Changed[kTabLines]);
        QVERIFY(s.engine->Lines.Bytes != raw);
    } else {
        // One message, whose text and caption are checked separately.
        QCOMPARE(w.ui.Messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(w.ui.Messages[0].first), U("Неправильный номер прямого вызова"));
        QCOMPARE(QString::fromStdString(w.ui.Messages[0].second), U("Ошибка"));
        QCOMPARE(f.Front(), f.ALScrollBox);  // the panel stays, nothing stored
        QVERIFY(s.data->Lines == lines);
        QVERIFY(s.engine->Lines.Bytes == raw);
        QVERIFY(!s.engine->Changed[kTabLines]);
        // After a refusal the panel keeps its trunk rows, unlike after a successful store.
        QVERIFY(!f.TrunkRows().empty());
    }
}

void AlGroupFormTest::lineSwitchesAndClosedTrunks() {
    Sample s("KVT700-1");
    QVERIFY(s.loaded);
    const int number = s.LineNumbers(1)[0];
    const int trunkNumber = TrunkPortNumbers(*s.data).front();
    // `t` is the trunk's index. It selects entries in the per-trunk SLOff arrays.
    const int t = TrunkOfNumber(s.ctx, trunkNumber);
    TAL& al = s.Line(number);
    // Group index 4 is labelled group 14.
    al.GroupIndex = 4;
    // The line's own DTMF value is on and flagged as its own.
    al.Trigger[lines::DTMF_ON] = 1;
    al.TriggerOwn[lines::DTMF_ON] = 1;
    // For trunk t the line has no value of its own. Its group has the trunk closed, so the row
    // follows the group.
    al.SLOff[t] = 0;
    al.SLOffOwn[t] = 0;
    s.data->Groups[4].SLOff[t] = 1;
    s.data->Groups[4].Priority = 7;
    s.data->Groups[4].Trigger[lines::DTMF_ON] = 1;
    s.Settle();
    const auto raw = s.engine->Lines.Bytes;

    Window w(s);
    TAlGroupForm& f = w.form;
    Click(Button(f, number));
    QCOMPARE(f.Front(), f.ALScrollBox);
    QVERIFY2(f.ALNumLabel->text().endsWith(U(") , группа 14")), qPrintable(f.ALNumLabel->text()));
    QCOMPARE(f.AL_GRPriorityLabel->text(), U("Группа: 7"));

    // A switch showing two spaces becomes "->" and unticks the value; the value then
    // cannot be ticked until the switch is back.
    const TAlGroupForm::TSwitchRow& dtmf = f.TriggerRows()[lines::DTMF_ON];
    // The group column mirrors the group's value. A person can never tick it.
    QVERIFY(dtmf.Group->isChecked() && !dtmf.Group->isEnabled());
    QCOMPARE(dtmf.Switch->text(), QString("  "));
    QVERIFY(dtmf.Value->isChecked());
    DoubleClick(dtmf.Switch);
    QCOMPARE(dtmf.Switch->text(), QString("->"));
    QVERIFY(!dtmf.Value->isChecked());
    // While the switch shows "->", a click on the value is ignored.
    Click(dtmf.Value);
    QVERIFY(!dtmf.Value->isChecked());

    // The same for a closed trunk; every trunk of the port list has a row.
    QCOMPARE(f.TrunkRows().size(), TrunkPortNumbers(*s.data).size());
    // The first trunk row belongs to the first trunk port, whose number is its caption.
    const TAlGroupForm::TSwitchRow& row = f.TrunkRows().front();
    QCOMPARE(row.Value->text(), QString::number(trunkNumber));
    QVERIFY(row.Group->isChecked());
    QCOMPARE(row.Switch->text(), QString("->"));
    // The row follows the group, so clicking the value does nothing until the switch is
    // double-clicked.
    Click(row.Value);
    QVERIFY(!row.Value->isChecked());
    // After the double click the trunk value is the line's own and can be ticked. It is stored as
    // SLOff 1 with SLOffOwn 1.
    DoubleClick(row.Switch);
    Click(row.Value);
    QVERIFY(row.Value->isChecked());

    // The keyboard focus leaving the panel takes no row away.
    f.ALNameEdit->setFocus();
    f.ALNameEdit->clearFocus();
    QCOMPARE(f.TrunkRows().size(), TrunkPortNumbers(*s.data).size());

    f.ALNameEdit->setText(U("Бухгалтерия"));
    Click(f.Button2);
    QVERIFY(w.ui.Messages.empty());
    QCOMPARE(f.Front(), f.MainPage);
    // Storing clears DTMF's own flag and its value.
    QCOMPARE(al.TriggerOwn[lines::DTMF_ON], std::uint8_t{0});
    QCOMPARE(al.Trigger[lines::DTMF_ON], std::uint8_t{0});
    QCOMPARE(al.SLOff[t], std::uint8_t{1});
    QCOMPARE(al.SLOffOwn[t], std::uint8_t{1});
    QVERIFY(s.engine->Changed[kTabLines]);
    QVERIFY(s.engine->Lines.Bytes != raw);
    // The name is stored under the line's index and then shown as the button's tooltip.
    QCOMPARE(s.data->NamesList->NameOf(TNameKind::Ports, LineOfNumber(s.ctx, number)), std::string("Бухгалтерия"));
    QCOMPARE(Button(f, number)->toolTip(), U("Бухгалтерия"));
    // After a store the trunk rows are gone, and no switch label named from AL_SLOff remains. Each
    // opening builds them anew.
    QVERIFY(f.TrunkRows().empty());
    QVERIFY(f.ALPanel->findChildren<TSwitchLabel*>(QRegularExpression("^AL_SLOff")).isEmpty());
}

void AlGroupFormTest::trunkPanelBlockingAndAutoDial() {
    Sample s("KVT700-1");
    QVERIFY(s.loaded);
    const std::vector<int> trunks = TrunkPortNumbers(*s.data);
    const int a = trunks[0], b = trunks[1];
    // No trunk blocked with another: a partner blocked with a third would be refused.
    for (int n : trunks) s.Trunk(n).BlockedWith = -1;
    // Type 1 is set so the change to 3 is visible.
    s.Trunk(a).SLType = 1;
    s.Settle();
    const auto raw = s.engine->Trunks.Bytes;
    // The fax byte is saved so the checkbox can be flipped and the stored byte compared with its
    // negation.
    const std::uint8_t fax = s.Trunk(a).FAX;

    Window w(s);
    TAlGroupForm& f = w.form;
    Click(Button(f, a));
    QCOMPARE(f.Front(), f.SLScrollBox);
    QCOMPARE(f.SLNumLabel->text(), QString::number(a));
    // One entry per trunk plus an empty one. The empty entry is current because nothing is
    // blocked.
    QCOMPARE(f.SL_BlockComboBox->count(), static_cast<int>(trunks.size()) + 1);
    QCOMPARE(f.SL_BlockComboBox->currentText(), QString());
    ChooseText(f.SL_BlockComboBox, QString::number(b));
    ChooseText(f.SL_TypeComboBox, "3");
    f.SL_AutoDialEdit->clear();
    // 'b' is filtered out and the text is capped at eight characters: "1#bP2345678" becomes
    // "1#P23456".
    QTest::keyClicks(f.SL_AutoDialEdit, "1#bP2345678");
    QCOMPARE(f.SL_AutoDialEdit->text(), QString("1#P23456"));
    f.SL_FAXCheckBox->setChecked(!fax);
    f.SLNameEdit->setText(U("Город"));
    // Button3 stores the trunk panel.
    Click(f.Button3);

    QVERIFY(w.ui.Messages.empty());
    QCOMPARE(f.Front(), f.MainPage);
    // Blocking is stored in both directions.
    QCOMPARE(s.Trunk(a).BlockedWith, b);
    QCOMPARE(s.Trunk(b).BlockedWith, a);
    QCOMPARE(s.Trunk(a).SLType, 3);
    QCOMPARE(s.Trunk(a).AutoDial, std::string("1#P23456"));
    QCOMPARE(s.Trunk(a).FAX, std::uint8_t(!fax));
    QVERIFY(s.engine->Changed[kTabTrunks]);
    QVERIFY(s.engine->Trunks.Bytes != raw);
    // The trunk's name is kept under its button's LineIndex minus one.
    QCOMPARE(s.data->NamesList->NameOf(TNameKind::Ports, Button(f, a)->LineIndex - 1), std::string("Город"));
    QCOMPARE(Button(f, a)->toolTip(), U("Город"));

    // The empty item on the partner releases both.
    Click(Button(f, b));
    // The partner's panel shows the blocking from its side.
    QCOMPARE(f.SL_BlockComboBox->currentText(), QString::number(a));
    ChooseText(f.SL_BlockComboBox, QString());
    Click(f.Button3);
    QCOMPARE(s.Trunk(a).BlockedWith, -1);
    QCOMPARE(s.Trunk(b).BlockedWith, -1);

    // Cancelling stores nothing.
    const auto before = s.data->Trunks;
    Click(Button(f, a));
    // Two edits that Button7 must discard.
    ChooseText(f.SL_MGDigitComboBox, "0");
    f.SL_DISACheckBox->toggle();
    Click(f.Button7);
    QVERIFY(s.data->Trunks == before);
    QVERIFY(w.ui.Messages.empty());
}

// The panel blocks as the grid and a script do: a new partner releases the old one; the
// trunk itself and a partner blocked with a third trunk are refused with a message and the
// panel stays open.
void AlGroupFormTest::trunkPanelBlockingReleasesAndRefuses() {
    Sample s("KVT700-1");
    QVERIFY(s.loaded);
    const std::vector<int> trunks = TrunkPortNumbers(*s.data);
    // Four trunks form the two pairs. A fifth is required further down.
    QVERIFY(trunks.size() >= 4);
    const int a = trunks[0], b = trunks[1], c = trunks[2], d = trunks[3];
    // a is blocked with b, and c with d. Every other trunk is free.
    for (int n : trunks) s.Trunk(n).BlockedWith = -1;
    s.Trunk(a).BlockedWith = b;
    s.Trunk(b).BlockedWith = a;
    s.Trunk(c).BlockedWith = d;
    s.Trunk(d).BlockedWith = c;
    s.Settle();

    Window w(s);
    TAlGroupForm& f = w.form;
    // Pairs each refused partner with a fragment of its message: a with itself, and c, which is
    // already blocked with d.
    struct Case {
        int partner;
        const char* refusal;
    } refused[] = {{a, "нельзя сблокировать саму с собой"}, {c, "уже сблокирована"}};
    for (const Case& k : refused) {
        Click(Button(f, a));
        ChooseText(f.SL_BlockComboBox, QString::number(k.partner));
        Click(f.Button3);
        QCOMPARE(w.ui.Messages.size(), std::size_t{1});
        // The refusal is matched as a substring of the message text.
        QVERIFY2(w.ui.Messages[0].first.find(k.refusal) != std::string::npos, w.ui.Messages[0].first.c_str());
        QCOMPARE(U(w.ui.Messages[0].second), U("Ошибка"));
        QCOMPARE(f.Front(), f.SLScrollBox);
        // A refusal changes neither pair.
        QCOMPARE(s.Trunk(a).BlockedWith, b);
        QCOMPARE(s.Trunk(c).BlockedWith, d);
        // Messages are cleared and the panel cancelled, so the next case starts from the main page
        // with no message.
        w.ui.Messages.clear();
        Click(f.Button7);
    }

    // A free partner: the old one is released in the same store.
    const int e = trunks.size() > 4 ? trunks[4] : -1;
    QVERIFY(e > 0);
    Click(Button(f, a));
    ChooseText(f.SL_BlockComboBox, QString::number(e));
    Click(f.Button3);
    QVERIFY(w.ui.Messages.empty());
    QCOMPARE(f.Front(), f.MainPage);
    QCOMPARE(s.Trunk(a).BlockedWith, e);
    QCOMPARE(s.Trunk(e).BlockedWith, a);
    // Reblocking a with e releases b in the same store.
    QCOMPARE(s.Trunk(b).BlockedWith, -1);
}

// A name the names files cannot hold is refused with a message naming the characters, in
// the line, trunk and group panels alike; nothing of the panel is stored.
void AlGroupFormTest::namesOutsideWindows1251AreRefused() {
    Sample s("KVT700-1");
    QVERIFY(s.loaded);
    const int line = s.LineNumbers(1)[0];
    const int trunk = TrunkPortNumbers(*s.data).front();
    Window w(s);
    TAlGroupForm& f = w.form;
    // The snapshots are taken after the window opens, so they include anything opening might do.
    const auto lines = s.data->Lines;
    const auto trunks = s.data->Trunks;
    const auto groups = s.data->Groups;

    Click(Button(f, line));
    f.ALNameEdit->setText(U("😀中文"));
    // A priority change rides along with the bad name. It must not be stored either.
    ChooseText(f.ALPriorityComboBox, "9");
    Click(f.Button2);
    QCOMPARE(f.Front(), f.ALScrollBox);
    // After the refusal the line panel is still in front, so Button6 leaves it.
    Click(f.Button6);
    Click(Button(f, trunk));
    f.SLNameEdit->setText(U("Город ☎"));
    ChooseText(f.SL_TypeComboBox, "4");
    Click(f.Button3);
    QCOMPARE(f.Front(), f.SLScrollBox);
    Click(f.Button7);
    // Group index 2 starts with no name, as the check at the end relies on.
    f.OpenGroupPanel(2);
    f.GR_NameEdit->setText(U("中"));
    ChooseText(f.GR_PriorityComboBox, "9");
    Click(f.Button4);
    QCOMPARE(f.Front(), f.GroupScrollBox);
    Click(f.Button1);

    QCOMPARE(w.ui.Messages.size(), std::size_t{3});
    // Each message names the offending characters in typing order, joined by ", ".
    const char* named[] = {"😀, 中, 文", "☎", "中"};
    for (std::size_t k = 0; k < 3; ++k) {
        QVERIFY2(w.ui.Messages[k].first.find(std::string("нет символов ") + named[k]) != std::string::npos,
                 w.ui.Messages[k].first.c_str());
        QCOMPARE(U(w.ui.Messages[k].second), U("Ошибка"));
    }
    QVERIFY(s.data->Lines == lines);
    QVERIFY(s.data->Trunks == trunks);
    QVERIFY(s.data->Groups == groups);
    QVERIFY(!s.engine->Changed[kTabLines] && !s.engine->Changed[kTabTrunks] && !s.engine->Changed[kTabGroups]);
    // The group name stays empty.
    QCOMPARE(s.data->NamesList->NameOf(TNameKind::Groups, 2), std::string());
    // No '?' appears, so the name was not stored with substituted characters.
    QVERIFY(s.data->NamesList->NameOf(TNameKind::Ports, LineOfNumber(s.ctx, line)).find('?') == std::string::npos);
}

// The RD16 row also sets GGSBlocks to 0 on the engine's identity, so its panels run with no
// loudspeaker channels.
void AlGroupFormTest::valuesTheControlsCannotShowAreKept_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("noChannels");
    QTest::newRow("KVT700-1") << "KVT700-1" << false;
    QTest::newRow("RD16 without loudspeaker channels") << "RD16" << true;
}

// Values out of the controls' range are shown as they are and stored back unchanged
// while the person edits something else, even in the lists they sit in.
void AlGroupFormTest::valuesTheControlsCannotShowAreKept() {
    QFETCH(QString, model);
    QFETCH(bool, noChannels);
    Sample s(model.toStdString());
    QVERIFY(s.loaded);
    if (noChannels) s.engine->Identity.GGSBlocks = 0;
    const std::vector<int> n = s.LineNumbers(3);
    constexpr int g = 6;
    TAL& al = s.Line(n[0]);
    // Values beyond the controls: no group, priority 12, GGS number 200 and a five-digit direct
    // call. The five digits are kept even on RD16, which refuses five typed digits.
    al.GroupIndex = -1;
    al.Priority = 12;
    al.GGSNumber = 200;
    al.DirectCall = "98765";
    s.Line(n[1]).GroupIndex = g;
    // n[2] is put in group 7 while group 6's call string lists it. Such a value no longer fits the
    // call cells' choices.
    s.Line(n[2]).GroupIndex = 7;
    TGroup& group = s.data->Groups[g];
    group.Priority = 15;
    group.GGSNumber = 77;
    // Day table 250. Night table 0 shows as an empty combo.
    group.DayTable = 250;
    group.NightTable = 0;
    group.CallString = {n[2], 0, 0, 0, 0};  // a line of another group
    group.CallStringCount = 1;
    group.Intercept = {35, 0, 0, 0, 0};
    group.InterceptCount = 1;
    const int tn = TrunkPortNumbers(*s.data).front();
    TSL& sl = s.Trunk(tn);
    // Trunk values beyond range: type 7, MG digit 12, day table 300, night table -1, and a block
    // with trunk 999, which does not exist.
    sl.SLType = 7;
    sl.MGDigit = 12;
    sl.DayTable = 300;
    sl.NightTable = -1;
    sl.BlockedWith = 999;

    Window w(s);
    TAlGroupForm& f = w.form;

    // A line in no group: the group's column is empty.
    Click(Button(f, n[0]));
    // A line in no group is labelled with " -" in place of a group number.
    QVERIFY2(f.ALNumLabel->text().endsWith(U(") , группа  -")), qPrintable(f.ALNumLabel->text()));
    QCOMPARE(f.AL_GRPriorityLabel->text(), U("Группа: "));
    for (const auto& row : f.TriggerRows()) QVERIFY(!row.Group->isChecked());
    QCOMPARE(f.ALPriorityComboBox->currentText(), QString("12"));
    QCOMPARE(f.ALGGSComboBox->currentText(), QString("200"));
    QCOMPARE(f.ALDirectCallEdit->text(), QString("98765"));
    // One switch is flipped so the store has a real change to write beside the kept values.
    DoubleClick(f.TriggerRows()[lines::Redirect_OFF].Switch);
    Click(f.Button2);
    QVERIFY(w.ui.Messages.empty());
    QCOMPARE(al.Priority, std::uint8_t{12});
    QCOMPARE(al.GGSNumber, std::uint8_t{200});
    QCOMPARE(al.DirectCall, std::string("98765"));
    QCOMPARE(al.GroupIndex, -1);
    QVERIFY(s.engine->Changed[kTabLines]);

    f.OpenGroupPanel(g);
    QCOMPARE(f.GR_PriorityComboBox->currentText(), QString("15"));
    QCOMPARE(f.GR_GGSComboBox->currentText(), QString("77"));
    QCOMPARE(f.GR_DayNavedenComboBox->currentText(), QString("250"));
    QCOMPARE(f.GR_NightNavedenComboBox->currentText(), QString());
    QCOMPARE(CallCells(f), (QStringList{QString::number(n[2]), "", "", "", ""}));
    // Adding n[1] keeps the line of the other group. The two are stored sorted.
    ChooseCallCell(f, 1, n[1]);
    // Group 11 joins the out-of-range 35. Both are kept, sorted as {11, 35}.
    SelectText(f.GR_AllGroupForAddingListBox, "11");
    f.PopupMenu1Popup();
    f.AddToInterceptList->trigger();
    QCOMPARE(f.GR_AdditionalInterceptListBox->count(), 2);
    Click(f.Button4);
    QVERIFY2(w.ui.Messages.empty(), w.ui.Messages.empty() ? "" : w.ui.Messages[0].first.c_str());
    QCOMPARE(group.Priority, std::uint8_t{15});
    QCOMPARE(group.GGSNumber, std::uint8_t{77});
    QCOMPARE(group.DayTable, std::uint8_t{250});
    QCOMPARE(group.CallString,
             (std::array<std::int32_t, 5>{std::min(n[1], n[2]), std::max(n[1], n[2]), 0, 0, 0}));
    QCOMPARE(group.Intercept, (std::array<std::uint16_t, 5>{11, 35, 0, 0, 0}));
    QVERIFY(s.engine->Changed[kTabGroups]);

    Click(Button(f, tn));
    QCOMPARE(f.SL_TypeComboBox->currentText(), QString("7"));
    QCOMPARE(f.SL_MGDigitComboBox->currentText(), QString("12"));
    QCOMPARE(f.SL_DayNavedenComboBox->currentText(), QString("300"));
    QCOMPARE(f.SL_NightNavedenComboBox->currentText(), QString());
    // 999 is shown as text though no trunk has that number.
    QCOMPARE(f.SL_BlockComboBox->currentText(), QString("999"));
    const std::uint8_t disa = sl.DISA;
    // The DISA flip is the only real edit. Everything else must come back as it was.
    f.SL_DISACheckBox->toggle();
    Click(f.Button3);
    QVERIFY(w.ui.Messages.empty());
    QCOMPARE(sl.SLType, 7);
    QCOMPARE(sl.MGDigit, 12);
    QCOMPARE(sl.DayTable, 300);
    QCOMPARE(sl.NightTable, -1);
    QCOMPARE(sl.BlockedWith, 999);
    QCOMPARE(sl.DISA, std::uint8_t(!disa));
}

// Each row fills every raw byte with one value, so every field decodes to the same bit pattern.
void AlGroupFormTest::anyDecodedBlockOpensAndConfirmsUnchanged_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("fill");
    QTest::newRow("KVT700-1, every byte 0xFF") << "KVT700-1" << 0xFF;
    QTest::newRow("RD16, every byte 0xA7") << "RD16" << 0xA7;
}

// Blocks no editor would write decode to values beyond every control; each panel opens
// on them and confirming it untouched changes nothing.
void AlGroupFormTest::anyDecodedBlockOpensAndConfirmsUnchanged() {
    QFETCH(QString, model);
    QFETCH(int, fill);
    Sample s(model.toStdString());
    QVERIFY(s.loaded);
    // Every count is set to its capacity, so every slot of lines, groups and trunks decodes from
    // the filled bytes.
    for (TRawImage* image : {&s.engine->Lines, &s.engine->Groups, &s.engine->Trunks}) {
        std::fill(image->Bytes.begin(), image->Bytes.end(), static_cast<std::uint8_t>(fill));
        std::fill(image->Counts.begin(), image->Counts.end(), static_cast<std::uint16_t>(image->Capacity));
    }
    // Decoding rebuilds the model from the raw blocks. The snapshots are then taken from that
    // model.
    DecodeSubscriberLines(*s.engine, *s.data);
    DecodeGroups(*s.engine, *s.data);
    DecodeTrunkLines(*s.engine, *s.data);
    const auto lines = s.data->Lines;
    const auto groups = s.data->Groups;
    const auto trunks = s.data->Trunks;

    Window w(s);
    TAlGroupForm& f = w.form;
    int panels = 0;
    // Each enabled port is opened and confirmed: Button2 for a line panel, Button3 for a trunk
    // panel.
    for (TPortButton* b : f.PortButtons()) {
        if (!b->isEnabled()) continue;
        Click(b);
        QVERIFY(f.Front() == f.ALScrollBox || f.Front() == f.SLScrollBox);
        Click(f.Front() == f.ALScrollBox ? f.Button2 : f.Button3);
        QCOMPARE(f.Front(), f.MainPage);
        ++panels;
    }
    // Every group slot is opened by double click and confirmed with Button4.
    for (int g = 0; g < groups::kSlots; ++g) {
        DoubleClick(f.GroupButtons()[g]);
        QCOMPARE(f.Front(), f.GroupScrollBox);
        Click(f.Button4);
        QCOMPARE(f.Front(), f.MainPage);
    }
    // More than ten panels must have been opened, so the loop cannot pass trivially.
    QVERIFY(panels > 10);
    QVERIFY2(w.ui.Messages.empty(), w.ui.Messages.empty() ? "" : w.ui.Messages[0].first.c_str());
    // Confirming untouched panels must leave the decoded model exactly as it was.
    QVERIFY(s.data->Lines == lines);
    QVERIFY(s.data->Groups == groups);
    QVERIFY(s.data->Trunks == trunks);
}

void AlGroupFormTest::buttonEditOverAButton() {
    QWidget panel;
    panel.resize(200, 100);
    // The button is owned by `panel` through its parent, so it needs no delete.
    auto* key = new TPortButton(&panel);
    key->setGeometry(20, 20, 52, 22);
    key->setText("201");
    TButtonEdit edit(&panel);
    panel.show();
    QStringList entered;
    QObject::connect(&edit, &TButtonEdit::Entered, [&entered](const QString& t) { entered << t; });

    // Cover insets the edit one pixel on each side of the button: (20, 20, 52, 22) becomes (21,
    // 21, 50, 20).
    edit.Cover(key);
    QCOMPARE(edit.geometry(), QRect(21, 21, 50, 20));
    QVERIFY(edit.isVisible() && edit.text().isEmpty());
    // Enter emits Entered once with the typed text.
    QTest::keyClicks(&edit, "SL02");
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(entered, QStringList{"SL02"});
    QVERIFY(edit.isVisible());  // the caller decides what Enter does
    // Escape hides the edit and clears it without emitting Entered.
    QTest::keyClick(&edit, Qt::Key_Escape);
    QVERIFY(!edit.isVisible() && edit.text().isEmpty());
    QCOMPARE(entered.size(), 1);
}

// Pictures of the editor for a person to look at: scripts/screenshots-forms.sh.
void AlGroupFormTest::screenshots() {
    // The pictures are written only when this variable names a folder. Otherwise the slot is
    // skipped.
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    // The Russian locale is set as default before any window is built, so the pictures use it.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        Sample s(model);
        QVERIFY(s.loaded);
        s.data->NamesList->StoreName(TNameKind::Groups, 0, "Отдел продаж");
        Window w(s);
        TAlGroupForm& f = w.form;
        // Waits 100 ms for painting, grabs the form, and saves it as editor-<model>-<what>.png. A
        // failed save fails the slot.
        const auto save = [&](const char* what) {
            QTest::qWait(100);
            QVERIFY(f.grab().save(dir + "/editor-" + QString(model) + "-" + what + ".png"));
        };
        save("ports");
        f.OpenGroupPanel(0);
        // If group 0 has members, its last member is put in the fifth call cell, so the picture
        // shows a filled cell.
        const std::vector<int> members = GroupMemberNumbers(s.ctx, *s.data, 0);
        if (!members.empty()) ChooseCallCell(f, 4, members.back());
        save("group");
        // Button1, Button6 and Button7 leave the group, line and trunk panels in turn before the
        // next picture.
        Click(f.Button1);
        Click(Button(f, s.LineNumbers(1)[0]));
        save("line");
        Click(f.Button6);
        Click(Button(f, TrunkPortNumbers(*s.data).front()));
        save("trunk");
        Click(f.Button7);
    }
}

// QTEST_MAIN creates the application object and runs the slots. The moc output is included because
// the Q_OBJECT class lives in this file.
QTEST_MAIN(AlGroupFormTest)
#include "al_group_form_uitest.moc"
