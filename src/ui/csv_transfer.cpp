/*
 * Moves one table, or several, between the model and CSV files from a window. An export asks for a
 * path, builds the bytes with cli::ExportCsv and hands them to ReplaceFile, telling the person why
 * a write failed. An import reads the file with ReadCsvFile and runs cli::PreviewCsv over the
 * tables HeldTables reports. It shows that preview in a TCsvImportForm and passes the same preview
 * to cli::ApplyPreview only when the form was accepted. TCsvTransfer ties one table to a window's
 * two buttons, while ExportCsvFiles and ImportCsvFiles take a list of tables or files. Messages go
 * through the given TUserInteraction, or through a TQtInteraction over the window when it is null.
 */
#include "ui/csv_transfer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "engine/data_stream.h"
#include "engine/main_class.h"
#include "engine/table_gate.h"
#include "files/names_list.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

constexpr const char* kTitle = "Импорт из CSV";
constexpr const char* kFilter = "Таблицы CSV (*.csv)";

// Encodes the name with QFile::encodeName, giving the byte path the core's file functions take
// rather than the UTF-8 used for display.
std::string PathOf(const QString& name) { return QFile::encodeName(name).toStdString(); }

// The TQtInteraction is built on every call but used only when ui is null, so callers with their
// own interaction never see a message box.
void Tell(QWidget* window, TUserInteraction* ui, const std::string& text, const std::string& caption) {
    TQtInteraction boxes(window);
    (ui ? *ui : static_cast<TUserInteraction&>(boxes)).Message(text, caption);
}

// Uses the same choice of door as Tell, for a question captioned as a warning, and returns
// whatever Ask answers.
bool AskFirst(QWidget* window, TUserInteraction* ui, const std::string& text) {
    TQtInteraction boxes(window);
    return (ui ? *ui : static_cast<TUserInteraction&>(boxes)).Ask(text, "Предупреждение");
}

// The table a change line names ("commonbook 070 Number: …"), or -1.
int TableOfLine(const std::string& line) {
    // Takes the first word, up to the first space. A line without a space is taken whole, because
    // npos makes substr run to the end: "commonbook 070 Number: …" gives "commonbook".
    const std::string word = line.substr(0, line.find(' '));
    for (const cli::TCliTable& t : cli::kCliTables)
        if (word == t.name) return t.index;
    // With -1, every line that names no known table falls under one shared headline in the
    // preview.
    return -1;
}

// Only ItemIsEnabled is set, so the row can be read but is neither selectable nor editable.
QTreeWidgetItem* Row(const QString& text) {
    auto* item = new QTreeWidgetItem({text});
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

QString WorkFolder(const TMainClass* engine) {
    // Falls back to the process's current folder when there is no engine or its work folder is
    // empty.
    return engine && !engine->Identity.WorkDir.empty() ? U(engine->Identity.WorkDir) : QDir::currentPath();
}

// Only CannotCreate has its own wording. Any other result that is not Written is reported as a
// failed write.
std::string WhyNotWritten(TReplaceResult result) {
    return result == TReplaceResult::CannotCreate ? "файл нельзя создать: нет доступа к папке или файл только для чтения"
                                                  : "запись не удалась: нет места на диске или диск недоступен";
}

}  // namespace

// True for each table the engine has not marked NotRead. ImportCsvFiles passes this one set to
// both the preview and the apply.
cli::TSelection HeldTables(const TMainClass& engine) {
    cli::TSelection held{};
    for (int t = 0; t < kTableCount; ++t) held[t] = !engine.NotRead[t];
    return held;
}

// Looks the index up in cli::kCliTables. An index that is not listed gives an empty QString.
QString CsvFileName(int table) {
    for (const cli::TCliTable& t : cli::kCliTables)
        if (t.index == table) return QString::fromLatin1(t.name) + ".csv";
    return {};
}

// The window takes one of three shapes. Errors are listed flat with Close alone. A preview with no
// changes gets a one-line summary and Close. Changes are grouped under bold table headlines with
// Apply and Cancel.
TCsvImportForm::TCsvImportForm(const cli::TCsvPreview& preview, QWidget* parent) : QDialog(parent) {
    setObjectName("CsvImportForm");
    setWindowTitle(U(kTitle));
    resize(760, 420);

    Summary = Named(new QLabel(this), "Summary");
    Summary->setWordWrap(true);
    ChangesList = ChangeList(this, U(kTitle));
    Summary->setBuddy(ChangesList);

    ApplyButton = Button("ApplyButton", U("Применить"), this);
    CancelButton = Button("CancelButton", U(kCancelCaption), this);
    CloseButton = Button("CloseButton", U("Закрыть"), this);

    // Errors take precedence: any error refuses the whole file, even when changes were found as
    // well.
    const bool refused = !preview.errors.empty();
    if (refused) {
        Summary->setText(U("Файл не может быть принят, ничего не изменено. Ошибок: %1").arg(preview.errors.size()));
        for (const std::string& e : preview.errors) ChangesList->addTopLevelItem(Row(U(e)));
    } else if (preview.changes.empty()) {
        Summary->setText(U("Нет изменений"));
    } else {
        Summary->setText(U("Изменений: %1").arg(preview.changes.size()));
        // Table by table, as the window before a write lists them.
        std::map<int, QTreeWidgetItem*> tables;
        for (const std::string& line : preview.changes) {
            const int table = TableOfLine(line);
            // operator[] inserts a null pointer the first time a table appears, so each headline
            // is built once and later lines of that table attach under it. Headlines appear in the
            // tree in the order their tables first occur in preview.changes.
            QTreeWidgetItem*& head = tables[table];
            if (!head) {
                // A line that names no known table (-1) gets a headline with an empty caption.
                head = Row(table >= 0 ? U(TableCaption(table)) : QString());
                QFont bold = head->font(0);
                bold.setBold(true);
                head->setFont(0, bold);
                ChangesList->addTopLevelItem(head);
            }
            head->addChild(Row(U(line)));
        }
        for (auto& [table, head] : tables) {
            // Counts are appended only after every line has been placed. Three lines of one table
            // give "<caption> — изменений: 3".
            head->setText(0, head->text(0) + U(" — изменений: %1").arg(head->childCount()));
            head->setExpanded(true);
        }
    }
    // This is the same test ImportCsvFiles repeats after the dialog, so an Accepted result alone
    // never applies a refused or empty preview.
    const bool applicable = !refused && !preview.changes.empty();
    ApplyButton->setVisible(applicable);
    CancelButton->setVisible(applicable);
    CloseButton->setVisible(!applicable);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ApplyButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Summary);
    layout->addWidget(ChangesList, 1);
    layout->addLayout(buttons);

    // Cancel and Close both reject, so only Apply yields Accepted.
    connect(ApplyButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Both buttons are parented to window. Their lambdas capture this, so this object must live as
// long as the buttons can be clicked.
TCsvTransfer::TCsvTransfer(QWidget* window, TMainClass* engine, std::shared_ptr<TDataStream> data, int table,
                           std::function<bool()> typed, std::function<void()> reload)
    : ExportButton(Button("ExportCsvButton", U(kExportCsvCaption), window)),
      ImportButton(Button("ImportCsvButton", U(kImportCsvCaption), window)),
      window_(window),
      engine_(engine),
      data_(std::move(data)),
      table_(table),
      typed_(std::move(typed)),
      reload_(std::move(reload)) {
    // window is the connection's context object, so the connection ends when the window is
    // destroyed.
    QObject::connect(ExportButton, &QPushButton::clicked, window, [this] { Export(); });
    QObject::connect(ImportButton, &QPushButton::clicked, window, [this] { Import(); });
}

// Does nothing without an engine or data. The file is offered in the work folder under the table's
// CSV name, and Dialogs.chooseFile replaces the real save dialog when it is set.
void TCsvTransfer::Export() {
    if (!engine_ || !data_) return;
    const QString suggested = QDir(WorkFolder(engine_)).filePath(CsvFileName(table_));
    QString name;
    if (Dialogs.chooseFile) {
        name = Dialogs.chooseFile(suggested, true);
    } else {
        name = QFileDialog::getSaveFileName(window_, U("Экспорт в CSV"), suggested, U(kFilter));
    }
    if (name.isEmpty()) return;
    // The whole file is built in memory before ReplaceFile is called. Any result other than
    // Written is explained through WhyNotWritten.
    const std::string bytes = cli::ExportCsv(*engine_, *data_, static_cast<TTableIndex>(table_));
    if (const TReplaceResult r = ReplaceFile(PathOf(name), bytes); r != TReplaceResult::Written)
        Tell(window_, Ui, "Файл " + S(name) + " не записан: " + WhyNotWritten(r) + ".", "Ошибка");
}

// The typed_ check comes before any dialog, so the person is stopped before choosing a file. A
// null typed_ never refuses.
bool TCsvTransfer::Import() {
    if (!engine_ || !data_) return false;
    if (typed_ && typed_()) {
        Tell(window_, Ui, "Введённые данные не внесены. Внесите их или отмените, затем повторите импорт.",
             "Предупреждение");
        return false;
    }
    const QString suggested = QDir(WorkFolder(engine_)).filePath(CsvFileName(table_));
    QString name;
    if (Dialogs.chooseFile) {
        name = Dialogs.chooseFile(suggested, false);
    } else {
        name = QFileDialog::getOpenFileName(window_, U(kTitle), suggested, U(kFilter));
    }
    if (name.isEmpty()) return false;
    const std::optional<std::string> bytes = ReadCsvFile(window_, Ui, name);
    if (!bytes) return false;
    // The single file takes the same path as a multi-file import, labelled with its bare file name
    // and tagged with this window's table.
    if (!ImportCsvFiles(window_, Ui, Dialogs, *engine_, *data_, {{S(QFileInfo(name).fileName()), *bytes, table_}}))
        return false;
    // reload_ runs only after ImportCsvFiles returned true, which means ApplyPreview reported no
    // errors.
    if (reload_) reload_();
    return true;
}

std::optional<std::string> ReadCsvFile(QWidget* window, TUserInteraction* ui, const QString& path) {
    std::string bytes;
    // On failure the person is told, through Tell, the reasons the message lists, and nullopt is
    // returned.
    if (ReadRegularFile(PathOf(path), bytes)) return bytes;
    Tell(window, ui, "Файл " + S(path) + " не прочитан: его нет, к нему нет доступа или он больше 1 МБ.", "Ошибка");
    return std::nullopt;
}

bool ExportCsvFiles(QWidget* window, TUserInteraction* ui, const TMainClass& engine, const TDataStream& data,
                    const std::vector<int>& tables, const QString& folder) {
    // All existing target files are gathered first, so the person is asked once. A refusal returns
    // false before any file is written.
    const QDir dir(folder);
    QStringList existing;
    for (int t : tables)
        if (QFileInfo::exists(dir.filePath(CsvFileName(t)))) existing << CsvFileName(t);
    if (!existing.isEmpty() &&
        !AskFirst(window, ui, "В папке уже есть файлы: " + S(existing.join(", ")) + ". Заменить их?"))
        return false;
    QStringList written;
    // Files are written in the given order and stop at the first failure. If a.csv and b.csv were
    // written and c.csv fails, the message names c.csv and lists "a.csv, b.csv" as written.
    for (int t : tables) {
        const QString path = dir.filePath(CsvFileName(t));
        const TReplaceResult r = ReplaceFile(PathOf(path), cli::ExportCsv(engine, data, static_cast<TTableIndex>(t)));
        if (r != TReplaceResult::Written) {
            std::string text = "Файл " + S(path) + " не записан: " + WhyNotWritten(r) + ".";
            if (!written.isEmpty()) text += " Записаны: " + S(written.join(", ")) + ".";
            Tell(window, ui, text, "Ошибка");
            return false;
        }
        written << CsvFileName(t);
    }
    return true;
}

bool ImportCsvFiles(QWidget* window, TUserInteraction* ui, const TCsvDialogs& dialogs, TMainClass& engine,
                    TDataStream& data, const std::vector<cli::TCsvInput>& files) {
    // held is computed once, so the apply checks against the same set of tables the preview was
    // built from.
    const cli::TSelection held = HeldTables(engine);
    const cli::TCsvPreview preview = cli::PreviewCsv(engine, data, held, files);
    TCsvImportForm form(preview, window);
    // When dialogs.answer is set, it presses the form's buttons in place of exec. result() is read
    // the same way in both cases.
    if (dialogs.answer)
        dialogs.answer(form);
    else
        form.exec();
    // Repeats the form's own test, so only an accepted preview with changes and no errors reaches
    // ApplyPreview.
    if (form.result() != QDialog::Accepted || !preview.errors.empty() || preview.changes.empty()) return false;
    const std::vector<std::string> errors = cli::ApplyPreview(engine, data, held, preview);
    // Returns true only when ApplyPreview reported no errors at all.
    if (errors.empty()) return true;
    // The model changed since the preview: say so rather than apply half of it silently.
    std::string text = "Импорт применён не полностью:";
    for (const std::string& e : errors) text += "\n" + e;
    Tell(window, ui, text, "Ошибка");
    return false;
}

}  // namespace stanset
