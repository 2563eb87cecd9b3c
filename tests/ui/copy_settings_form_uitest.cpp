// Copying one line's settings to many from the lines editor's pop-up menu, and several
// rows of the trunk grid changed at once: all stored through the rules, or nothing.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "cli/config_json.h"
#include "cli/copy_command.h"
#include "cli/set_command.h"
#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "files/config_file.h"
#include "support/form_window.h"
#include "support/sample_config.h"
#include "tables/lines/al_group_form.h"
#include "tables/lines/all_sl_form.h"
#include "tables/lines/copy_settings_form.h"
#include "ui/form_helpers.h"
#include "ui/port_buttons.h"

using namespace stanset;
using stanset::testing::FormWindow;
using stanset::testing::SampleConfig;

namespace {

// Copy groups used in the refusal test. Priority is the group a target refuses, and intercoms are
// the group that would otherwise change.
constexpr unsigned kPriorityAndIntercoms = cli::kCopyPriority | cli::kCopyIntercoms;

// Turns a line number into its index through the engine's edit context and returns the model's
// line itself, so assignments change s.data directly.
TAL& Line(SampleConfig& s, int number) {
    return s.data->Lines[static_cast<std::size_t>(LineOfNumber(EditContextOf(*s.engine), number))];
}

// Dumps only the lines table as JSON. Two dumps compare equal only when no line field differs.
cli::TJson Lines(SampleConfig& s) {
    cli::TSelection lines{};
    lines[kTabLines] = true;
    return cli::DumpConfiguration(*s.engine, *s.data, TRWFileStatus{}, lines);
}

// The copy window of `source` as the pop-up menu opens it, handed to `press` while open.
void OpenCopyWindow(TAlGroupForm& f, int source, const std::function<void(TCopySettingsForm&)>& press) {
    // Emitting the button's signal opens the menu as a right click would. The menu is then hidden,
    // and the item is triggered the way a choice would. A failing QVERIFY or QCOMPARE here returns
    // from this helper only; QtTest still records the failure.
    TPortButton* button = f.PortButton(source);
    QVERIFY(button);
    emit button->customContextMenuRequested(QPoint(2, 2));
    QVERIFY(f.InsertALToGroupPopupMenu->actions().contains(f.CopySettingsItem));
    QCOMPARE(f.CopySettingsItem->text(), U("Копировать установки на…"));
    f.InsertALToGroupPopupMenu->hide();
    bool opened = false;
    // This hook replaces showing the window. `press` runs while the window exists, and `opened`
    // proves the item reached it.
    f.OpenCopySettings = [&](TCopySettingsForm& w) {
        opened = true;
        QCOMPARE(w.windowTitle(), U("Копировать установки линии %1").arg(source));
        press(w);
    };
    f.CopySettingsItem->trigger();
    QVERIFY(opened);
}

// Picks the parts and the lines typed, and presses "Копировать".
void Copy(TCopySettingsForm& w, const QString& range, unsigned parts) {
    w.RangeEdit->setText(range);
    // Return applies the typed range to the list before the copy.
    QTest::keyClick(w.RangeEdit, Qt::Key_Return);
    // Box k is ticked exactly when `parts` holds order[k]. With kPriorityAndIntercoms that is the
    // third and fifth box, and the rest are cleared.
    const unsigned order[] = {cli::kCopyTriggers, cli::kCopyClosedTrunks, cli::kCopyPriority, cli::kCopyGGS,
                              cli::kCopyIntercoms};
    for (std::size_t k = 0; k < w.PartBoxes.size(); ++k) w.PartBoxes[k]->setChecked((parts & order[k]) != 0);
    QTest::mouseClick(w.CopyButton, Qt::LeftButton);
}

// Four lines of the sample after `source`, as the window lists them, and as a typed list.
std::vector<int> FourTargets(SampleConfig& s, int source, QString& typed) {
    // A throwaway window reads the targets the real one would list. The first four numbers above
    // `source`, in list order, are kept. For lines a, b, c and d the text is "a, b, c, d". Fewer
    // come back if the list has fewer.
    TCopySettingsForm w(s.engine.get(), s.data, source);
    std::vector<int> out;
    for (int row = 0; row < w.TargetList->count() && out.size() < 4; ++row) {
        const int n = w.TargetList->item(row)->data(Qt::UserRole).toInt();
        if (n > source) out.push_back(n);
    }
    QStringList text;
    for (int n : out) text << QString::number(n);
    typed = text.join(", ");
    return out;
}

}  // namespace

class CopySettingsTest : public QObject {
    Q_OBJECT
private slots:
    void rangesSelectTheListOrSayWhy();
    void aRefusedTargetStoresNothingAndIsListed();
    void everyTargetGetsExactlyTheChosenGroups();
    void spaceAndAComboChangeEverySelectedTrunk();
    void screenshots();
};

// The window's list never offers the source line itself.
void CopySettingsTest::rangesSelectTheListOrSayWhy() {
    SampleConfig s;
    QVERIFY(s.loaded);
    testing::RecordingUI ui;
    const int source = 201;
    TCopySettingsForm w(s.engine.get(), s.data, source);
    w.SetInteraction(&ui);
    for (int row = 0; row < w.TargetList->count(); ++row)
        QVERIFY(w.TargetList->item(row)->data(Qt::UserRole).toInt() != source);
    QString typed;
    const std::vector<int> four = FourTargets(s, source, typed);
    QCOMPARE(four.size(), std::size_t(4));

    // The source in a range is left out, as the tool leaves it out.
    w.RangeEdit->setText(QString("%1, ").arg(source) + typed);
    // RangeButtonClick returns whether the text was taken. Here it is taken, with the source
    // dropped from the chosen lines.
    QVERIFY(w.RangeButtonClick());
    QCOMPARE(w.Targets(), four);

    struct Case {
        QString text;
        const char* said;
    };
    // Each bad text must give exactly one message with this wording, from a reversed range to an
    // unknown number.
    const Case bad[] = {{"205-203", "«205-203» — не номер линии и не диапазон номеров. Пример: 201-229, 240"},
                        {"20x", "«20x» — не номер линии и не диапазон номеров. Пример: 201-229, 240"},
                        {"203,,205", "Между запятыми нет номера линии. Пример: 201-229, 240"},
                        {"", "Не указано ни одного номера линии. Пример: 201-229, 240"},
                        {"99999", "Нет абонентских линий с номерами: 99999."}};
    for (const Case& c : bad) {
        ui.Messages.clear();
        w.RangeEdit->setText(c.text);
        QVERIFY(!w.RangeButtonClick());
        QCOMPARE(ui.Messages.size(), std::size_t(1));
        QCOMPARE(U(ui.Messages[0].first), U(c.said));
        QCOMPARE(w.Targets(), four);  // a bad range leaves the choice as it was
    }
}

void CopySettingsTest::aRefusedTargetStoresNothingAndIsListed() {
    SampleConfig s;
    QVERIFY(s.loaded);
    QString typed;
    const std::vector<int> targets = FourTargets(s, 201, typed);
    // A priority the panel cannot take, as a file may hold it: the targets that hold it
    // already are not changed by it, the one that does not is refused.
    Line(s, 201).Priority = 12;
    for (int n : targets) Line(s, n).Priority = n == targets[2] ? 3 : 12;
    // Df01 is on at the source and off at every target, so the intercom group would change each
    // target if the copy went through.
    Line(s, 201).Trigger[lines::Df01] = Line(s, 201).TriggerOwn[lines::Df01] = 1;
    for (int n : targets) Line(s, n).Trigger[lines::Df01] = Line(s, n).TriggerOwn[lines::Df01] = 0;
    // Encoding and then clearing the flags makes the encoded sample the baseline. Any flag set
    // afterwards comes from the window.
    EncodeSubscriberLines(*s.engine, *s.data);
    s.engine->Changed.fill(false);
    const cli::TJson before = Lines(s);

    FormWindow<TAlGroupForm> f(s);
    QString refusal;
    OpenCopyWindow(f.form, 201, [&](TCopySettingsForm& w) {
        Copy(w, typed, kPriorityAndIntercoms);
        // One refused target rejects the whole copy. The window stays in its refusal state, with
        // one entry for targets[2] naming Priority and its 0-9 range.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(w.RefusalList->isVisibleTo(&w));
        QCOMPARE(w.RefusalList->count(), 1);
        refusal = w.RefusalList->item(0)->text();
        QVERIFY2(refusal.startsWith(QString("lines %1: Priority").arg(targets[2])) &&
                     refusal.contains("Priority is 0-9"),
                 qPrintable(refusal));
        QCOMPARE(w.RefusalLabel->text(), U("Ничего не скопировано. Отказано линиям: 1"));
    });
    // All or nothing: no line changed, no flag set, and no message box, since the refusal is shown
    // inside the window.
    QVERIFY(Lines(s) == before);
    QVERIFY(!s.engine->Changed[kTabLines]);
    QVERIFY(f.ui.Messages.empty());

    // The tool says the same of the same request.
    const cli::TCopyOutcome tool = cli::CopyIntoModel(*s.engine, *s.data, cli::AllTables(), false, 201, targets,
                                                      kPriorityAndIntercoms);
    QCOMPARE(tool.refusals.size(), std::size_t(1));
    QCOMPARE(U(tool.refusals[0]), refusal);
    QVERIFY(Lines(s) == before);
}

void CopySettingsTest::everyTargetGetsExactlyTheChosenGroups() {
    for (const char* model : {"KVT700-1", "RD16"}) {
        // Two samples are loaded and edited the same way. The window copies on `s` and the tool's
        // assignments on `reference`, so the two results can be compared whole.
        SampleConfig s({model, "24,7"}), reference({model, "24,7"});
        QVERIFY(s.loaded && reference.loaded);
        QString typed;
        const std::vector<int> targets = FourTargets(s, 201, typed);
        for (SampleConfig* c : {&s, &reference}) {
            TAL& from = Line(*c, 201);
            from.Priority = 7;
            from.Trigger[lines::DTMF_ON] = from.TriggerOwn[lines::DTMF_ON] = 1;
            // Intercom 03 exists on a KVT only: an RD's targets keep theirs.
            for (int k : {lines::Df01, lines::Df03}) from.Trigger[k] = from.TriggerOwn[k] = 1;
            for (int n : targets) Line(*c, n).Trigger[lines::Df03] = Line(*c, n).TriggerOwn[lines::Df03] = 0;
            EncodeSubscriberLines(*c->engine, *c->data);
            c->engine->Changed.fill(false);
        }
        const cli::TJson before = Lines(s);
        const unsigned parts = cli::kCopyTriggers | cli::kCopyPriority | cli::kCopyIntercoms;
        // Every model in this loop except RD16 counts as a KVT here.
        const bool kvt = std::string(model) != "RD16";

        FormWindow<TAlGroupForm> f(s);
        OpenCopyWindow(f.form, 201, [&](TCopySettingsForm& w) {
            Copy(w, typed, parts);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        });
        QVERIFY(s.engine->Changed[kTabLines]);

        // What the tool's assignments make of the same model.
        std::vector<cli::TAssignment> list;
        std::string error;
        // CopyAssignments turns the request into field assignments. ApplyAssignments must accept
        // them all, and the two dumps must then be equal.
        QVERIFY(cli::CopyAssignments(*reference.engine, *reference.data, false, 201, targets, parts, list, error));
        QCOMPARE(cli::ApplyAssignments(*reference.engine, *reference.data, TRWFileStatus{}, cli::AllTables(), list).code,
                 cli::TSetOutcome::Accepted);
        QVERIFY(Lines(s) == Lines(reference));

        // Only the chosen groups, only on the targets, and every target got them.
        const std::vector<std::string> changes = cli::DiffConfigurations(before, Lines(s));
        const std::vector<std::string> fields = cli::CopiedFields(false, parts);
        for (const std::string& change : changes) {
            const QStringList words = U(change).split(' ');
            QVERIFY2(words.size() > 2 && std::find(targets.begin(), targets.end(), words[1].toInt()) != targets.end(),
                     change.c_str());
            const std::string field = S(words[2]).substr(0, S(words[2]).size() - 1);
            QVERIFY2(std::find(fields.begin(), fields.end(), field) != fields.end(), change.c_str());
            QVERIFY2(kvt || field.find("Df03") == std::string::npos, change.c_str());
        }
        for (int n : targets) {
            QCOMPARE(int(Line(s, n).Priority), 7);
            QCOMPARE(int(Line(s, n).Trigger[lines::DTMF_ON]), 1);
            QCOMPARE(int(Line(s, n).Trigger[lines::Df03]), kvt ? 1 : 0);
        }
        // The panel of a target shows the new values.
        f.form.OpenPortPanel(f.form.PortButton(targets[1]));
        QCOMPARE(f.form.ALPriorityComboBox->currentText(), QString("7"));
        QVERIFY(f.form.TriggerRows()[lines::DTMF_ON].Value->isChecked());
        f.form.Button6Click();
    }
}

void CopySettingsTest::spaceAndAComboChangeEverySelectedTrunk() {
    for (const char* firmware : {"24,7", "24,3"}) {
        SampleConfig s({"KVT700-1", firmware});
        QVERIFY(s.loaded);
        const TEditContext c = EditContextOf(*s.engine);
        const std::vector<int> numbers = TrunkPortNumbers(*s.data);
        QVERIFY(numbers.size() >= 4);
        // Returns the model's trunk for a grid row, using the order TrunkPortNumbers gives and the
        // grid follows.
        auto trunk = [&](int row) -> TSL& {
            return s.data->Trunks[static_cast<std::size_t>(TrunkOfNumber(c, numbers[static_cast<std::size_t>(row)]))];
        };
        // Rows 0 and 2 start with FAX off and row 1 with it on. The pause is off on rows 0 and 1.
        // The encode and cleared flags set the baseline.
        trunk(1).FAX = 1;
        trunk(0).FAX = trunk(2).FAX = 0;
        trunk(0).ActivePauseAfter8 = trunk(1).ActivePauseAfter8 = 0;
        EncodeTrunkLines(*s.engine, *s.data);
        s.engine->Changed.fill(false);
        FormWindow<TAllSLForm> w(s);
        QTableWidget* grid = w.form.StringGrid1;
        QCOMPARE(grid->item(3, 0)->text(), QString::number(numbers[3]));
        // The current cell is placed on the first row before the column range is selected. The
        // current cell's value decides what the whole selection becomes.
        auto select = [&](int first, int last, int column) {
            grid->setCurrentCell(first, column);
            grid->selectionModel()->select(QItemSelection(grid->model()->index(first, column),
                                                          grid->model()->index(last, column)),
                                           QItemSelectionModel::ClearAndSelect);
        };

        // Space on row 0's FAX (off) turns it on in rows 0-2, stored at once.
        select(0, 2, 3);
        // Row 0 is off, so Space turns FAX on in all three rows. With several rows selected the
        // change is stored at once and the trunks flag is set.
        QTest::keyClick(grid, Qt::Key_Space);
        for (int r = 0; r <= 2; ++r) {
            QCOMPARE(int(trunk(r).FAX), 1);
            QCOMPARE(grid->item(r, 3)->text(), QString("X"));
        }
        QVERIFY(s.engine->Changed[kTabTrunks]);
        select(1, 3, 20);
        // Return on column 20 with rows 1-3 selected shows the type combo. Choosing "3" sets
        // SLType 3 on every selected row.
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(w.form.SLTypeComboBox->isVisible());
        emit w.form.SLTypeComboBox->activated(w.form.SLTypeComboBox->findText("3"));
        for (int r = 1; r <= 3; ++r) QCOMPARE(trunk(r).SLType, 3);
        QCOMPARE(grid->item(3, 20)->text(), QString("3"));

        // The pause exists from 24,4: on older firmware every row is refused, none changed.
        const QString cell = grid->item(0, TAllSLForm::kPauseColumn)->text();
        select(0, 1, TAllSLForm::kPauseColumn);
        QTest::keyClick(grid, Qt::Key_Space);
        const bool old = std::string(firmware) == "24,3";
        QCOMPARE(w.ui.Messages.size(), std::size_t(old ? 1 : 0));
        if (old) {
            // On 24,3 a single message starts with "Ничего не изменено:" and names each refused
            // row on its own line. Two rows give two newlines. On 24,7 there is no message and
            // both rows get the pause.
            QVERIFY2(w.ui.Messages[0].first.rfind("Ничего не изменено:\n", 0) == 0, w.ui.Messages[0].first.c_str());
            QCOMPARE(U(w.ui.Messages[0].first).count('\n'), 2);  // both rows named
            QCOMPARE(grid->item(0, TAllSLForm::kPauseColumn)->text(), cell);
        }
        for (int r = 0; r <= 1; ++r) QCOMPARE(int(trunk(r).ActivePauseAfter8), old ? 0 : 1);

        // One row selected: the cell alone, stored on closing, as before.
        select(3, 3, 3);
        const std::uint8_t fax = trunk(3).FAX;
        // With one row selected, Space changes only the cell. The model keeps the old FAX until
        // the window closes, then holds 1 - fax. Row 0 still holds the 1 stored earlier.
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(int(trunk(3).FAX), int(fax));
        w.form.close();
        QCOMPARE(int(trunk(3).FAX), 1 - fax);
        QCOMPARE(int(trunk(0).FAX), 1);
    }
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void CopySettingsTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        QString typed;
        FourTargets(s, 201, typed);
        // Priority 12 on the source makes the copy refused, which the second picture shows.
        Line(s, 201).Priority = 12;
        EncodeSubscriberLines(*s.engine, *s.data);
        TCopySettingsForm w(s.engine.get(), s.data, 201);
        w.show();
        w.RangeEdit->setText(typed);
        w.RangeButtonClick();
        QTest::qWait(50);
        QVERIFY(w.grab().save(dir + "/copysettings-" + QString(model) + ".png"));
        QTest::mouseClick(w.CopyButton, Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(w.grab().save(dir + "/copysettings-refused-" + QString(model) + ".png"));

        FormWindow<TAllSLForm> grid(s);
        QTableWidget* table = grid.form.StringGrid1;
        table->setCurrentCell(1, 3);
        // Rows 1 to 4 of the FAX column are selected, or up to the last row if the grid is
        // shorter.
        table->selectionModel()->select(
            QItemSelection(table->model()->index(1, 3), table->model()->index(std::min(4, table->rowCount() - 1), 3)),
            QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(table, Qt::Key_Space);
        QTest::qWait(50);
        QVERIFY(grid.form.grab().save(dir + "/allsl-rows-" + QString(model) + ".png"));
    }
}

QTEST_MAIN(CopySettingsTest)
#include "copy_settings_form_uitest.moc"
