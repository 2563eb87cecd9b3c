// The report window through its controls, on the full sample loaded from a file.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "report/config_report.h"
#include "report/config_report_form.h"
#include "support/sample_config.h"
#include "support/xlsx_read.h"

using namespace stanset;

namespace fs = std::filesystem;

// The slots run in declared order against one report window class. That window keeps its name,
// folder and boxes between openings, so each test ends by putting back what the next one expects.
class ConfigReportFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyOrUnusableNameIsRefused();
    void starAndMinusTickAndUntickAllThirteen();
    void reportIsWrittenOpenedAndNotOverwrittenUnasked();
    void reportGoesToTheFolderChosenAndKept();
    void screenshots();
};

namespace {

// Builds the form on the sample's engine and data and sends its messages to the sample's recording
// UI. OpenFile is replaced so no viewer starts; each path the form would open is recorded and
// reported as opened.
struct Window {
    explicit Window(testing::SampleConfig& s) : form(s.engine.get(), s.data) {
        form.SetInteraction(&s.ui);
        form.OpenFile = [this](const QString& path) {
            opened << path;
            return true;
        };
        form.show();
    }
    TConfigReportForm form;
    QStringList opened;
};

// A real mouse click through QTest, so a disabled button would not react, as it would not for a
// user.
void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

}  // namespace

void ConfigReportFormTest::emptyOrUnusableNameIsRefused() {
    testing::SampleConfig s;
    QVERIFY(s.loaded);
    // Each bad name must give exactly one message titled "Ошибка" and open nothing. Messages is
    // cleared per pass because all windows share the same sample UI.
    for (const char* name : {"", "..", "a/b"}) {
        s.ui.Messages.clear();
        Window w(s);
        w.form.ReportNameEdit->setText(QString::fromUtf8(name));
        Click(w.form.Button1);
        QCOMPARE(s.ui.Messages.size(), std::size_t{1});
        QCOMPARE(s.ui.Messages[0].second, std::string("Ошибка"));
        QVERIFY(w.opened.isEmpty());
    }
    // After the loop, Messages holds only the last pass, the one for "a/b".
    QCOMPARE(s.ui.Messages[0].first, std::string("Недопустимое имя отчета: \"a/b\""));
    s.ui.Messages.clear();
    Window w(s);
    w.form.ReportNameEdit->clear();
    Click(w.form.Button1);
    QVERIFY(s.ui.Showed("Не указано имя отчета"));
    // Later tests expect report.xlsx, so the kept name is set back to "report" before this window
    // goes.
    w.form.ReportNameEdit->setText("report");  // the next window starts from what this one kept
}

void ConfigReportFormTest::starAndMinusTickAndUntickAllThirteen() {
    testing::SampleConfig s;
    Window w(s);
    // The window holds thirteen check boxes in all. Index 12 of TableBoxes must be the one named
    // BWListCheckBox.
    QCOMPARE(static_cast<int>(w.form.findChildren<QCheckBox*>().size()), 13);
    Click(w.form.UnSelectAllButton);
    for (QCheckBox* box : w.form.TableBoxes) QVERIFY(!box->isChecked());
    Click(w.form.SelectAllButton);
    // The test ends with every box ticked, the state the next window starts from.
    for (QCheckBox* box : w.form.TableBoxes) QVERIFY(box->isChecked());
    QCOMPARE(w.form.findChild<QCheckBox*>("BWListCheckBox"), w.form.TableBoxes[12]);
    // Spoken as what they do, not as their symbols.
    QCOMPARE(w.form.SelectAllButton->accessibleName(), QString::fromUtf8("Отметить все"));
    QCOMPARE(w.form.UnSelectAllButton->accessibleName(), QString::fromUtf8("Снять все"));
}

void ConfigReportFormTest::reportIsWrittenOpenedAndNotOverwrittenUnasked() {
    testing::SampleConfig s;
    QVERIFY(s.loaded);
    // The report goes to the sample's folder under a Cyrillic name, which also checks how the path
    // is handled.
    const std::string path = s.dir.Path() + "/отчет.xlsx";
    {
        Window w(s);
        w.form.ReportNameEdit->setText(QString::fromUtf8("отчет"));
        // Only the first table is ticked, so the first book must hold no cells on sheet 3. After
        // TableBoxes[1] is ticked and the book rewritten, sheet 3 has cells.
        Click(w.form.UnSelectAllButton);
        w.form.TableBoxes[0]->setChecked(true);
        Click(w.form.Button1);
        QVERIFY2(s.ui.Messages.empty(), s.ui.Messages.empty() ? "" : s.ui.Messages[0].first.c_str());
        QCOMPARE(w.opened, QStringList{QString::fromStdString(path)});
        // A full progress bar marks the end of writing.
        QCOMPARE(w.form.ProgressBar1->value(), w.form.ProgressBar1->maximum());  // finished
        const testing::XlsxBook book(path);
        // The book has fifteen sheets even with one table ticked.
        QCOMPARE(book.SheetNames.size(), std::size_t{15});
        QCOMPARE(book.Cell(2, "A1"), std::string("     УСТАНОВКИ АЛ"));
        QVERIFY(book.SheetXml(3).find("<c ") == std::string::npos);

        // The same name again: asked first, and a "no" leaves the file alone.
        const auto written = fs::last_write_time(path);
        s.ui.Answer = false;
        w.form.TableBoxes[1]->setChecked(true);
        Click(w.form.Button1);
        QCOMPARE(s.ui.Questions, std::vector<std::string>{"Файл уже существует, перезаписать его?"});
        QCOMPARE(w.opened.size(), 1);
        QVERIFY(fs::last_write_time(path) == written);
        s.ui.Answer = true;
        Click(w.form.Button1);
        QCOMPARE(w.opened.size(), 2);
        QVERIFY(testing::XlsxBook(path).SheetXml(3).find("<c ") != std::string::npos);
        // Closing before the block ends lets the next window read what this one kept.
        w.form.close();
    }
    // The window keeps its name and boxes between openings.
    Window again(s);
    QCOMPARE(again.form.ReportNameEdit->text(), QString::fromUtf8("отчет"));
    QVERIFY(again.form.TableBoxes[1]->isChecked() && !again.form.TableBoxes[2]->isChecked());
    // Ticks all boxes and names the report "report" again, the state the following test relies on.
    Click(again.form.SelectAllButton);
    again.form.ReportNameEdit->setText("report");
}

void ConfigReportFormTest::reportGoesToTheFolderChosenAndKept() {
    testing::SampleConfig s;
    QVERIFY(s.loaded);
    const fs::path elsewhere = fs::path(s.dir.Path()) / "отчеты";
    {
        Window w(s);
        // The folder starts at the sample's working folder. QDir comparison ignores differences in
        // how the path is written.
        QCOMPARE(QDir(w.form.FolderEdit->text()), QDir(QString::fromStdString(s.dir.Path())));
        w.form.FolderEdit->setText(QString::fromStdString(elsewhere.string()));
        // A folder that does not exist yet is refused with one "Ошибка" message and nothing
        // opened.
        Click(w.form.Button1);  // not there yet
        QCOMPARE(s.ui.Messages.size(), std::size_t{1});
        QCOMPARE(s.ui.Messages[0].second, std::string("Ошибка"));
        QVERIFY(w.opened.isEmpty());

        fs::create_directory(elsewhere);
        QString asked;
        // The folder dialog is replaced. It records the folder it was started from and returns the
        // new one.
        w.form.ChooseFolder = [&](const QString& current) {
            asked = current;
            return QString::fromStdString(elsewhere.string());
        };
        // With the edit empty, the chooser must start at the working folder.
        w.form.FolderEdit->clear();
        Click(w.form.FolderButton);
        QCOMPARE(QDir(asked), QDir(QString::fromStdString(s.dir.Path())));  // starts at the working folder
        Click(w.form.Button1);
        QCOMPARE(w.opened, QStringList{QString::fromStdString((elsewhere / "report.xlsx").string())});
        // The report lands only in the chosen folder, not in the working one.
        QVERIFY(!fs::exists(fs::path(s.dir.Path()) / "report.xlsx"));
    }
    // Kept for the next opening; the working folder again is not kept.
    Window again(s);
    QCOMPARE(again.form.FolderEdit->text(), QString::fromStdString(elsewhere.string()));
    again.form.FolderEdit->setText(QString::fromStdString(s.dir.Path()));
}

// A picture of the window for a person to look at: scripts/screenshots-forms.sh.
void ConfigReportFormTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    for (const char* model : {"KVT700-1", "RD16"}) {
        testing::SampleConfig s({model, "24,7"});
        Window w(s);
        // The bar is set part way so the picture shows it filling.
        w.form.ProgressBar1->setValue(42);
        QTest::qWait(100);
        QVERIFY(w.form.grab().save(dir + "/report-window-" + QString(model) + ".png"));
    }
}

QTEST_MAIN(ConfigReportFormTest)
#include "config_report_form_uitest.moc"
