// The time-settings editor through its real window, on simulator samples loaded from
// their files: the rows follow model and firmware, "+" and "-" keep to the steps, changed
// rows are red and bold, OK stores the numbers behind the cells and Cancel nothing.
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "support/form_window.h"
#include "support/sample_config.h"
#include "tables/features/time_setting_form.h"
#include "tables/features/time_settings_edit.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Copies the first payload of a raw image into a plain byte vector, so a block can be saved before
// a window opens and compared by value afterwards.
Bytes Held(const TRawImage& raw) { return {raw.Payload(0).begin(), raw.Payload(0).end()}; }

// Test window over the real form, with lookups into its grid by row and column.
struct Window : testing::FormWindow<TTimeSettingForm> {
    using FormWindow::FormWindow;
    // Reads the shown text of a grid cell, so the item at that row and column must already exist.
    QString Cell(int row, int column) const { return form.StringGrid1->item(row, column)->text(); }
    // A row counts as marked when its description cell, column 4, is both bold and red; both must
    // hold.
    bool Marked(int row) const {
        const QTableWidgetItem* item = form.StringGrid1->item(row, 4);
        return item->font().bold() && item->foreground().color() == QColor(Qt::red);
    }
};

// Presses and releases inside the button at (4, 4), so the click lands on it and fires as a user's
// would.
void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4)); }

// Parameter k with a step of `step` seconds, a default of `defaultSteps` steps and a value.
void SetParameter(TDataStream& d, int k, float step, int defaultSteps, float value) {
    // The default shown in the grid is step times defaultSteps: step 5 with 4 steps gives "20,00".
    // The value is in seconds.
    const auto i = static_cast<std::size_t>(k);
    d.TimeSettings.Step[i] = step;
    d.TimeSettings.DefaultSteps[i] = static_cast<std::uint16_t>(defaultSteps);
    d.TimeSettings.Value[i] = value;
}

}  // namespace

class TimeSettingFormTest : public QObject {
    Q_OBJECT
private slots:
    void rowsFollowModelAndFirmware_data();
    void rowsFollowModelAndFirmware();
    void stepsMarksAndOk();
    void typedValues();
    void cancelAndUntouchedOkKeepTheBlock();
    void helpReturnsToTheStartFolder();
    void screenshots();
};

// Each row gives a model, a firmware and the labels of the grid's last three rows, so every pair
// is checked against its own set of parameters; RD16 on 24,7, for one, ends T32, T33, T35 without
// T34.
void TimeSettingFormTest::rowsFollowModelAndFirmware_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QStringList>("lastLabels");
    QTest::newRow("KVT700-1 24,7") << "KVT700-1" << "24,7" << QStringList{"T33", "T34", "T35"};
    QTest::newRow("KVT250 23,8") << "KVT250" << "23,8" << QStringList{"T32", "T33", "T34"};
    QTest::newRow("RD16 24,7") << "RD16" << "24,7" << QStringList{"T32", "T33", "T35"};
    QTest::newRow("RD32 23,8") << "RD32" << "23,8" << QStringList{"T31", "T32", "T33"};
}

void TimeSettingFormTest::rowsFollowModelAndFirmware() {
    QFETCH(QString, model);
    QFETCH(QString, firmware);
    QFETCH(QStringList, lastLabels);
    // Loads the sample for that model and firmware from its files; the test stops if it could not
    // be read.
    SampleConfig s({model.toStdString(), firmware.toStdString()});
    QVERIFY(s.loaded);
    Window w(s);
    QTableWidget* grid = w.form.StringGrid1;
    QCOMPARE(w.form.windowTitle(), U("Программирование временных установок"));
    QCOMPARE(grid->columnCount(), 5);
    const QStringList headers{U("Параметр"), U("По умолчанию(сек.)"), U("Шаг(сек.)"), U("Значение(сек.)"),
                              U("Краткое описание параметра")};
    for (int c = 0; c < 5; ++c) QCOMPARE(grid->horizontalHeaderItem(c)->text(), headers[c]);
    QCOMPARE(w.Cell(0, 0), QString("T10"));
    QCOMPARE(w.Cell(0, 4), U(kTimeParameterTable[0].Description));
    const int rows = grid->rowCount();
    // Only the last three labels are compared, because the row count itself differs between
    // models.
    QCOMPARE(QStringList({w.Cell(rows - 3, 0), w.Cell(rows - 2, 0), w.Cell(rows - 1, 0)}), lastLabels);
    QCOMPARE(w.form.GroupBox1->title(), U("Увеличить/уменьшить параметр на \"шаг\""));
    // Every button and the grid must carry an accessible name.
    for (QPushButton* b : {w.form.Button6, w.form.Button5, w.form.HelpButton, w.form.CancelButton, w.form.OKButton})
        QVERIFY(!b->accessibleName().isEmpty());
    QVERIFY(!grid->accessibleName().isEmpty());
    QVERIFY(w.form.OKButton->font().bold());
    QVERIFY(w.form.Button3->isHidden());
}

void TimeSettingFormTest::stepsMarksAndOk() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // The defaults are T10 = 5 × 4 = 20 and T11 = 5 × 1 = 5. T11 holds 50, which is ten steps of
    // 5, and T12 holds 10, which is one step of 10.
    SetParameter(*s.data, 0, 5, 4, 20);   // T10 at its default
    SetParameter(*s.data, 1, 5, 1, 50);   // T11 at ten steps
    SetParameter(*s.data, 2, 10, 3, 10);  // T12 at one step
    Window w(s);
    TTimeSettingForm& f = w.form;
    QTableWidget* grid = f.StringGrid1;
    QCOMPARE(w.Cell(0, 1), QString("20,00"));
    QCOMPARE(w.Cell(0, 2), QString("5,00"));
    // T10 equals its default, so it is not marked; T11 differs from its default of 5, so it is
    // marked from the start.
    QVERIFY(!w.Marked(0));
    QVERIFY(w.Marked(1));

    // The step buttons act on the selected row: Button5 adds one step (20 to 25) and marks the
    // row; Button6 takes it back to 20 and clears the mark.
    grid->selectRow(0);
    Click(f.Button5);
    QCOMPARE(w.Cell(0, 3), QString("25,00"));
    QVERIFY(w.Marked(0));
    Click(f.Button6);
    QVERIFY(!w.Marked(0));  // back at its default
    grid->selectRow(1);
    // The keys work like the buttons. At 50 the "+" key has no effect because 10 × 5 is the upper
    // limit, and "-" then goes to 45.
    QTest::keyClick(grid, Qt::Key_Plus);
    QCOMPARE(w.Cell(1, 3), QString("50,00"));  // ten steps is the top
    QTest::keyClick(grid, Qt::Key_Minus);
    QCOMPARE(w.Cell(1, 3), QString("45,00"));
    grid->selectRow(2);
    QTest::keyClick(grid, Qt::Key_Minus);
    QCOMPARE(w.Cell(2, 3), QString("10,00"));  // one step is the bottom
    // Edits stay in the form until OK; the engine's changed flag for the table is still clear
    // here.
    QVERIFY(!s.engine->Changed[kTabTimeSettings]);

    Click(f.OKButton);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(s.engine->Changed[kTabTimeSettings]);
    const Bytes block = Held(s.engine->TimeSettings);
    QCOMPARE(block.size(), std::size_t{52});
    // The block stores each value as a little-endian 16-bit count of eighths of a second: 20 s
    // gives 160, 0; 45 s gives 360 = 104 + 1 × 256; and 10 s gives 80, 0.
    QCOMPARE(std::vector<int>(block.begin(), block.begin() + 6), (std::vector<int>{160, 0, 104, 1, 80, 0}));
    QVERIFY(w.ui.Messages.empty());
}

// A typed value lies on the grid of one to ten steps, or is the value the parameter holds;
// "+" and "-" from a value off the grid go to the nearest grid point that way.
void TimeSettingFormTest::typedValues() {
    // With step 5 the allowed values run from 5 to 50 in steps of 5. The held 22 is not one of
    // them, but it is still accepted because it is the stored value.
    SampleConfig s;
    QVERIFY(s.loaded);
    SetParameter(*s.data, 0, 5, 4, 22);  // held off the grid
    Window w(s);
    QTableWidget* grid = w.form.StringGrid1;
    QTableWidgetItem* value = grid->item(0, 3);
    // Only the value column can be edited; the default and step columns are read-only.
    QVERIFY(value->flags() & Qt::ItemIsEditable);
    QVERIFY(!(grid->item(0, 1)->flags() & Qt::ItemIsEditable));
    // A typed value is shown again in the grid's own format, with two decimals and a decimal
    // comma.
    value->setText("25");
    QCOMPARE(w.Cell(0, 3), QString("25,00"));
    value->setText("22");  // what the parameter holds, though off the grid
    QCOMPARE(w.Cell(0, 3), QString("22,00"));
    QVERIFY(w.ui.Messages.empty());

    // Each refused entry leaves the cell at 22,00 and shows exactly one error message containing
    // the given text: 22,5 and 23.125 are not on the step grid, 60 is above the limit of 50, 0 is
    // below the first step, and "abc" is not a number.
    struct Case {
        const char* typed;
        const char* says;
    } refused[] = {{"22,5", "22,5 с не входит в сетку шагов"}, {"23.125", "сетку"}, {"60", "от 5 до 50 с"},
                   {"0", "сетку"},  {"abc", "Исключение №1 при внесении данных в DataStream"}};
    for (const Case& k : refused) {
        // The message list is cleared before each case, so the count of one belongs to that entry
        // alone.
        w.ui.Messages.clear();
        value->setText(k.typed);
        QCOMPARE(w.Cell(0, 3), QString("22,00"));
        QCOMPARE(w.ui.Messages.size(), std::size_t{1});
        QVERIFY2(w.ui.Messages[0].first.find(k.says) != std::string::npos, w.ui.Messages[0].first.c_str());
        QCOMPARE(U(w.ui.Messages[0].second), U("Ошибка"));
    }

    // From 22 the "+" key goes up to the next allowed value, 25, and "-" goes down to 20.
    grid->selectRow(0);
    QTest::keyClick(grid, Qt::Key_Plus);
    QCOMPARE(w.Cell(0, 3), QString("25,00"));
    value->setText("22");
    QTest::keyClick(grid, Qt::Key_Minus);
    QCOMPARE(w.Cell(0, 3), QString("20,00"));
    Click(w.form.OKButton);
    // OK writes the chosen value back into the data as a float.
    QCOMPARE(s.data->TimeSettings.Value[0], 20.0f);
}

void TimeSettingFormTest::cancelAndUntouchedOkKeepTheBlock() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // 100.125 s and 1000.5 s: the grid shows "100,10" and "1001,00".
    auto block = s.engine->TimeSettings.Block(0);
    // Writes the raw values 801 and 8004 eighths of a second into the block, then decodes them
    // into the data so the form opens on them.
    block[0] = 801 & 0xFF, block[1] = 801 >> 8, block[2] = 8004 & 0xFF, block[3] = 8004 >> 8;
    DecodeTimeSettings(*s.engine, *s.data);
    const Bytes before = Held(s.engine->TimeSettings);
    {
        Window w(s);
        QCOMPARE(w.Cell(0, 3), QString("100,10"));
        QCOMPARE(w.Cell(1, 3), QString("1001,00"));
        // Row 5 is changed and then dropped by Cancel; neither the changed flag nor any byte of
        // the block may move.
        w.form.StringGrid1->selectRow(5);
        Click(w.form.Button5);
        Click(w.form.CancelButton);
        QCOMPARE(w.form.result(), int(QDialog::Rejected));
    }
    QVERIFY(!s.engine->Changed[kTabTimeSettings]);
    QCOMPARE(Held(s.engine->TimeSettings), before);
    {
        // OK with no edits still sets the changed flag, but it must write back the same 801 and
        // 8004, even though the grid shows rounded text.
        Window w(s);
        Click(w.form.OKButton);
    }
    QVERIFY(s.engine->Changed[kTabTimeSettings]);
    QCOMPARE(Held(s.engine->TimeSettings), before);
}

void TimeSettingFormTest::helpReturnsToTheStartFolder() {
    SampleConfig s;
    QVERIFY(s.loaded);
    // The current folder is saved so it can be restored.
    const QString before = QDir::currentPath();
    Window w(s);
    w.form.SetStartFolder(QString::fromStdString(s.dir.Path()));
    int opened = 0;
    // The help viewer is replaced with a counter, so clicking Help opens nothing outside the test.
    w.form.OpenHelp = [&] { ++opened; };
    // Starting from the temp folder means the check can only pass if Help itself switched to the
    // start folder.
    QDir::setCurrent(QDir::tempPath());
    Click(w.form.HelpButton);
    const QString now = QDir::currentPath();
    // The folder is restored before any comparison, so a failed check does not leave later tests
    // in the wrong folder.
    QDir::setCurrent(before);
    // Both paths are made canonical, so the two spellings of the same folder compare equal.
    QCOMPARE(QFileInfo(now).canonicalFilePath(), QFileInfo(QString::fromStdString(s.dir.Path())).canonicalFilePath());
    QCOMPARE(opened, 1);
}

// Pictures for a person to look at: scripts/screenshots-forms.sh.
void TimeSettingFormTest::screenshots() {
    // Runs only when the environment variable names an output folder; otherwise the test is
    // skipped.
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    // The Russian locale is set so the pictures use its number format.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const char* model : {"KVT700-1", "RD16"}) {
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        // T12 gets step 10, a default of 2 × 10 = 20 and a value of 30, so exactly one row is
        // shown marked.
        SetParameter(*s.data, 2, 10, 2, 30);  // one changed row
        Window w(s);
        // Gives the window time to lay out and paint before it is captured.
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/timesettings-" + QString(model) + ".png"));
    }
}

QTEST_MAIN(TimeSettingFormTest)
#include "time_setting_form_uitest.moc"
