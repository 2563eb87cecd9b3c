// "Экспорт в CSV…" and "Импорт из CSV…" of the book windows and the lines editor, and the
// main window's dialog for any tables: an import shows its changes and applies them only on
// "Применить"; a refused cell is listed with its row and nothing changes.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "phonebooks/bw_extnum_form.h"
#include "phonebooks/glob_extern_num_form.h"
#include "phonebooks/group_ext_num_form.h"
#include "support/sample_config.h"
#include "tables/lines/al_group_form.h"
#include "ui/book_grid.h"
#include "ui/csv_tables_form.h"
#include "ui/csv_transfer.h"
#include "ui/form_helpers.h"

using namespace stanset;
using stanset::testing::RecordingUI;
using stanset::testing::SampleConfig;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// What the preview showed, and its answer.
struct Shown {
    QString summary;
    QStringList lines;  // every row, a table's changes after its headline
    bool applicable = false;
};

Shown Read(TCsvImportForm& form) {
    Shown s{form.Summary->text(), {}, !form.ApplyButton->isHidden()};
    for (int i = 0; i < form.ChangesList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = form.ChangesList->topLevelItem(i);
        s.lines << top->text(0);
        for (int c = 0; c < top->childCount(); ++c) s.lines << top->child(c)->text(0);
    }
    // Every control of the preview is named for the tests and for a screen reader.
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        if (b->objectName().isEmpty() || b->accessibleName().isEmpty()) s.summary += " <unnamed button>";
    }
    if (form.ChangesList->accessibleName().isEmpty()) s.summary += " <unnamed list>";
    return s;
}

// A window on a sample, its file dialogs answered with `file`, its preview read and
// answered by `apply`.
template <typename Form>
struct Window {
    explicit Window(SampleConfig& s) : form(s.engine.get(), s.data), file(s.dir.Path() + "/table.csv") {
        form.SetInteraction(&ui);
        form.Csv->Dialogs.chooseFile = [this](const QString&, bool) { return QString::fromStdString(file); };
        form.Csv->Dialogs.answer = [this](TCsvImportForm& f) {
            shown = Read(f);
            (apply ? f.ApplyButton : shown.applicable ? f.CancelButton : f.CloseButton)->click();
        };
        form.show();
    }
    ~Window() { form.close(); }

    // The window's table as exported, one cell changed: the first data row's `column`.
    std::string Edited(const std::string& column, const std::string& value) {
        form.Csv->ExportButton->click();
        std::string csv = ReadAll(file);
        const std::size_t headerEnd = csv.find("\r\n");
        std::vector<std::string> header;
        std::stringstream h(csv.substr(3, headerEnd - 3));  // past the byte-order mark
        for (std::string c; std::getline(h, c, ';');) header.push_back(c);
        const std::size_t rowEnd = csv.find("\r\n", headerEnd + 2);
        std::vector<std::string> row;
        std::stringstream r(csv.substr(headerEnd + 2, rowEnd - headerEnd - 2));
        for (std::string c; std::getline(r, c, ';');) row.push_back(c);
        row.resize(header.size());
        std::string out = csv.substr(0, headerEnd + 2);
        columnFound = std::find(header.begin(), header.end(), column) != header.end();
        header0 = csv.substr(0, headerEnd) + "\n" + csv.substr(headerEnd + 2, rowEnd - headerEnd - 2);
        for (std::size_t i = 0; i < header.size(); ++i)
            out += (i ? ";" : "") + (header[i] == column ? value : row[i]);
        return out + "\r\n";
    }

    Form form;
    RecordingUI ui;
    std::string file;
    bool apply = true;
    Shown shown;
    bool columnFound = false;
    std::string header0;
};

// One cell of the window's table changed through its import: one change previewed and
// applied, the table marked changed, the export showing the new value.
template <typename Form>
void ImportsOneCell(int table, const std::string& column, const std::string& value) {
    SampleConfig s({"KVT700-1", "24,7"});
    QVERIFY(s.loaded);
    Window<Form> w(s);
    WriteAll(w.file, w.Edited(column, value));
    QVERIFY2(w.columnFound, w.header0.c_str());
    QVERIFY2(w.form.Csv->Import(), qPrintable(w.shown.summary + "\n" + w.shown.lines.join('\n')));
    QCOMPARE(w.shown.summary, U("Изменений: 1"));
    QCOMPARE(w.shown.lines.size(), 2);
    QVERIFY2(w.shown.lines[1].contains(U(column.substr(0, column.find('.')))), qPrintable(w.shown.lines[1]));
    QVERIFY(s.engine->Changed[static_cast<std::size_t>(table)]);
    QVERIFY(cli::ExportCsv(*s.engine, *s.data, static_cast<TTableIndex>(table)).find(value) != std::string::npos);
    QVERIFY(w.ui.Messages.empty());
}

}  // namespace

class CsvTransferTest : public QObject {
    Q_OBJECT
private slots:
    void commonBookImportPreviewsAppliesOrRefuses();
    void groupBooksImport() { ImportsOneCell<TGroupExtNumForm>(kTabGroupBooks, "Comments.071", "Склад"); }
    void bwBooksImport() { ImportsOneCell<TBW_extnum_Form>(kTabBWBooks, "Number", "5551"); }
    void linesEditorRefusedImport();
    void tablesDialogExportsThenImports();
    void screenshots();
};

void CsvTransferTest::commonBookImportPreviewsAppliesOrRefuses() {
    SampleConfig s;
    QVERIFY(s.loaded);
    Window<TGlobExternNumForm> w(s);
    const std::string before = s.data->CommonBook->Numbers[0];

    // The export taken back as it stands changes nothing.
    w.form.Csv->ExportButton->click();
    QVERIFY(ReadAll(w.file).rfind("\xEF\xBB\xBF", 0) == 0);
    QVERIFY(!w.form.Csv->Import());
    QCOMPARE(w.shown.summary, U("Нет изменений"));
    QVERIFY(!w.shown.applicable);

    // A refused cell: listed with its file, row and column; nothing applied.
    WriteAll(w.file, "Entry;Number\r\n070;12x4\r\n");
    QVERIFY(!w.form.Csv->Import());
    QVERIFY(!w.shown.applicable);
    QCOMPARE(w.shown.lines.size(), 1);
    QVERIFY2(w.shown.lines[0].startsWith("table.csv:2:2: "), qPrintable(w.shown.lines[0]));
    QCOMPARE(s.data->CommonBook->Numbers[0], before);
    QVERIFY(!s.engine->Changed[kTabCommonBook]);

    // "Отмена" leaves the model as it was.
    WriteAll(w.file, "Entry;Number\r\n070;5550101\r\n");
    w.apply = false;
    QVERIFY(!w.form.Csv->Import());
    QVERIFY(w.shown.applicable);
    QCOMPARE(s.data->CommonBook->Numbers[0], before);

    // "Применить": the model, the grid and the write panel's flag.
    w.apply = true;
    QVERIFY(w.form.Csv->Import());
    QCOMPARE(w.shown.lines, (QStringList{U("Общая записная книжка — изменений: 1"),
                                         U("commonbook 070 Number: " + before + " -> 5550101")}));
    QCOMPARE(s.data->CommonBook->Numbers[0], std::string("5550101"));
    QCOMPARE(w.form.StringGrid1->item(0, 1)->text(), QString("5550101"));
    QVERIFY(s.engine->Changed[kTabCommonBook]);

    // A number typed and not stored refuses the import before any file is chosen.
    w.form.StringGrid1->item(1, 1)->setText("777");
    w.file.clear();
    QVERIFY(!w.form.Csv->Import());
    QCOMPARE(w.ui.Messages.size(), std::size_t{1});
    QCOMPARE(w.form.StringGrid1->item(1, 1)->text(), QString("777"));
}

// A cell the lines editor's import cannot take: listed with its row, the lines untouched.
void CsvTransferTest::linesEditorRefusedImport() {
    SampleConfig s({"KVT700-1", "24,7"});
    QVERIFY(s.loaded);
    Window<TAlGroupForm> w(s);
    const std::string before = cli::ExportCsv(*s.engine, *s.data, kTabLines);
    WriteAll(w.file, w.Edited("DirectCall", "12x"));
    QVERIFY(w.columnFound);
    QVERIFY(!w.form.Csv->Import());
    QVERIFY(!w.shown.applicable);
    QVERIFY2(!w.shown.lines.isEmpty() && w.shown.lines[0].startsWith("table.csv:2:"), qPrintable(w.shown.lines.join('\n')));
    QCOMPARE(cli::ExportCsv(*s.engine, *s.data, kTabLines), before);
    QVERIFY(!s.engine->Changed[kTabLines]);
}

void CsvTransferTest::tablesDialogExportsThenImports() {
    SampleConfig s;
    QVERIFY(s.loaded);
    RecordingUI ui;
    TCsvTablesForm form(s.engine.get(), s.data);
    form.SetInteraction(&ui);
    bool applied = false;
    form.Dialogs.answer = [&](TCsvImportForm& f) {
        const Shown shown = Read(f);
        QCOMPARE(shown.lines.size(), 2);
        QVERIFY2(shown.lines[1].startsWith("commonbook 070 Number: "), qPrintable(shown.lines[1]));
        f.ApplyButton->click();
        applied = true;
    };
    const std::string folder = s.dir.Path() + "/csv";
    std::filesystem::create_directory(folder);
    form.FolderEdit->setText(QString::fromStdString(folder));
    QVERIFY(form.Tick(kTabCommonBook));
    QVERIFY(form.Tick(kTabLines));
    QVERIFY(!form.Tick(kTabFlash));  // the flash has no file

    form.ExportButton->click();
    const std::string book = folder + "/commonbook.csv", lines = folder + "/lines.csv";
    QVERIFY(std::filesystem::exists(book) && std::filesystem::exists(lines));
    QVERIFY(ui.Questions.empty());

    // A second export asks before replacing; "no" keeps the files.
    WriteAll(book, "Entry;Number\r\n070;5550102\r\n");
    form.ExportButton->click();
    QCOMPARE(ui.Questions.size(), std::size_t{1});
    QCOMPARE(ReadAll(book), std::string("Entry;Number\r\n070;5550102\r\n"));

    // Both files read back: only the edited cell of the book changes.
    form.ImportButton->click();
    QVERIFY(applied);
    QCOMPARE(s.data->CommonBook->Numbers[0], std::string("5550102"));
    QVERIFY(s.engine->Changed[kTabCommonBook]);
    QVERIFY(!s.engine->Changed[kTabLines]);
}

void CsvTransferTest::screenshots() {
    const QString dir = qEnvironmentVariable("STANSET_FORM_SHOTS");
    if (dir.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
    for (const char* model : {"KVT700-1", "RD16"}) {
        const QString m(model);
        SampleConfig s({model, "24,7"});
        QVERIFY(s.loaded);
        const cli::TSelection held = HeldTables(*s.engine);
        TCsvImportForm changes(cli::PreviewCsv(*s.engine, *s.data, held,
                                               {{"commonbook.csv", "Entry;Number;Comment\n070;5550101;Такси\n071;5550102;\n"}}));
        TCsvImportForm errors(cli::PreviewCsv(*s.engine, *s.data, held,
                                              {{"commonbook.csv", "Entry;Number;Колонка\n070;12x4;1\n70;5550101;\n"}}));
        TCsvTablesForm tables(s.engine.get(), s.data);
        tables.Tick(kTabCommonBook);
        for (QWidget* w : {static_cast<QWidget*>(&changes), static_cast<QWidget*>(&errors), static_cast<QWidget*>(&tables)}) {
            w->show();
            QTest::qWait(50);
            QVERIFY(w->grab().save(dir + "/csv-" + w->objectName() + (w == &errors ? "-errors-" : "-") + m + ".png"));
        }
        Window<TGlobExternNumForm> book(s);
        Window<TBW_extnum_Form> bw(s);
        Window<TAlGroupForm> lines(s);
        QTest::qWait(100);
        QVERIFY(book.form.grab().save(dir + "/csv-commonbook-" + m + ".png"));
        QVERIFY(bw.form.grab().save(dir + "/csv-bwbooks-" + m + ".png"));
        QVERIFY(lines.form.grab().save(dir + "/csv-lines-" + m + ".png"));
    }
}

QTEST_MAIN(CsvTransferTest)
#include "csv_transfer_uitest.moc"
