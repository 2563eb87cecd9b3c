/*
 * A dialog that gathers a report name, a target folder and a tick per optional table, then builds
 * the configuration report and writes it as an .xlsx workbook. The name, folder and ticks live in
 * one process-wide static, so each new window starts from what the last one held. Remember stores
 * them when the dialog finishes, when it is destroyed and just before a report is built.
 * Button1Click runs its steps in order: it checks the name, the engine, the data and the folder,
 * confirms any overwrite, builds with a stepping progress bar, writes the file, then hands it to
 * OpenFile.
 */
#include "report/config_report_form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "engine/clock.h"
#include "engine/main_class.h"
#include "report/config_report.h"
#include "ui/form_helpers.h"
#include "ui/qt_interaction.h"

namespace stanset {

namespace {

struct TBox {
    const char* name;
    const char* caption;
};
// One entry per optional sheet, in sheet order. Index k is shared by TableBoxes[k],
// Kept().ticks[k] and selection[k] in Button1Click, so the order here decides which sheet each box
// controls.
constexpr std::array<TBox, report::kOptionalSheets> kBoxes{{
    {"ALCheckBox", "Установки АЛ"},
    {"SLCheckBox", "Установки СЛ"},
    {"GroupCheckBox", "Установки групп"},
    {"NavedenCheckBox", "Таблицы наведения"},
    {"AllSysCheckBox", "Общесистемные установки"},
    {"DfCheckBox", "Таблицы домофонов"},
    {"GGSCheckBox", "Таблицы ГГС"},
    {"RedirectCheckBox", "Таблица переадресаций"},
    {"GlobalExtNumCheckBox", "Общая записная книжка"},
    {"GroupExtNumCheckBox", "Групповые записные книжки"},
    {"ConfCheckBox", "Быстрый сбор конференции"},
    {"TimeCheckBox", "Временные установки"},
    {"BWListCheckBox", "Черно-белая книжка"},
}};

// The window lives as long as the program in the person's eyes: its name and boxes stay
// as they were left.
struct TKept {
    QString name = QStringLiteral("report");
    QString folder;  // one the person chose; empty: the working folder
    report::TReportSelection ticks = [] {
        report::TReportSelection all;
        all.fill(true);
        return all;
    }();
};
// A function-local static is built on first use and then shared by every form in the process. It
// starts with the name "report", no folder and every tick set.
TKept& Kept() {
    static TKept kept;
    return kept;
}

}  // namespace

TConfigReportForm::TConfigReportForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent)
    : QDialog(parent), engine_(engine), data_(std::move(data)) {
    setObjectName("ConfigReportForm");
    setWindowTitle(QStringLiteral("Формирование отчета о конфигурации АТС"));
    // The default opener passes the path to the desktop as a local-file URL. A false result makes
    // Button1Click show where the file was written instead.
    OpenFile = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    ChooseFolder = [this](const QString& current) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Папка для отчета"), current);
    };

    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("Список таблиц"), this);
    GroupBox1->setObjectName("GroupBox1");
    auto* grid = new QGridLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("Имя отчета:"), GroupBox1);
    Label1->setObjectName("Label1");
    ReportNameEdit = new QLineEdit(Kept().name, GroupBox1);
    ReportNameEdit->setObjectName("ReportNameEdit");
    ReportNameEdit->setAccessibleName(QStringLiteral("Имя отчета:"));
    Label1->setBuddy(ReportNameEdit);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ReportNameEdit, 0, 1);
    Label2 = new QLabel(QStringLiteral("Папка:"), GroupBox1);
    Label2->setObjectName("Label2");
    // A folder chosen before is shown as it was; otherwise the current working folder is filled
    // in.
    FolderEdit = new QLineEdit(Kept().folder.isEmpty() ? WorkFolder() : Kept().folder, GroupBox1);
    FolderEdit->setObjectName("FolderEdit");
    FolderEdit->setAccessibleName(QStringLiteral("Папка отчета"));
    Label2->setBuddy(FolderEdit);
    FolderButton = new QPushButton(QStringLiteral("Выбрать..."), GroupBox1);
    FolderButton->setObjectName("FolderButton");
    FolderButton->setAccessibleName(QStringLiteral("Выбрать папку отчета"));
    // Keeps Enter in the edits going to the default Button1 rather than opening the folder dialog.
    FolderButton->setAutoDefault(false);
    auto* folder = new QHBoxLayout;
    folder->addWidget(FolderEdit, 1);
    folder->addWidget(FolderButton);
    grid->addWidget(Label2, 1, 0);
    grid->addLayout(folder, 1, 1);
    for (std::size_t k = 0; k < kBoxes.size(); ++k) {
        auto* box = new QCheckBox(QString::fromUtf8(kBoxes[k].caption), GroupBox1);
        box->setObjectName(kBoxes[k].name);
        box->setAccessibleName(box->text());
        box->setChecked(Kept().ticks[k]);
        TableBoxes[k] = box;
        const int i = static_cast<int>(k);
        // The boxes fill columns of 7, starting at row 2 below the name and folder rows. For
        // example, k=9 gives row 2+9%7=4 and column 9/7=1.
        grid->addWidget(box, 2 + i % 7, i / 7);
    }
    layout->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Отчет"), this);
    Button1->setObjectName("Button1");
    Button1->setAccessibleName(Button1->text());
    Button1->setDefault(true);
    SelectAllButton = new QPushButton(QStringLiteral("*"), this);
    SelectAllButton->setObjectName("SelectAllButton");
    SelectAllButton->setAccessibleName(QStringLiteral("Отметить все"));
    SelectAllButton->setToolTip(SelectAllButton->accessibleName());
    UnSelectAllButton = new QPushButton(QStringLiteral("-"), this);
    UnSelectAllButton->setObjectName("UnSelectAllButton");
    UnSelectAllButton->setAccessibleName(QStringLiteral("Снять все"));
    UnSelectAllButton->setToolTip(UnSelectAllButton->accessibleName());
    for (QPushButton* b : {SelectAllButton, UnSelectAllButton}) b->setFixedWidth(40);
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(SelectAllButton);
    buttons->addWidget(UnSelectAllButton);
    layout->addLayout(buttons);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setAccessibleName(QStringLiteral("Примечания"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setWordWrapMode(QTextOption::WordWrap);
    RichEdit1->setPlainText(QStringLiteral(
        "Примечания:\n"
        "\n"
        "1. Для просмотра отчета нужна программа, открывающая файлы .xlsx.\n"
        "2. Для ускорения формирования отчета, лучше отметить только те таблицы, которые необходимы."));
    // Sized to six text lines, whatever the font.
    RichEdit1->setFixedHeight(RichEdit1->fontMetrics().lineSpacing() * 6);
    layout->addWidget(RichEdit1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setAccessibleName(QStringLiteral("Ход формирования отчета"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);

    resize(600, sizeHint().height());
    connect(Button1, &QPushButton::clicked, this, &TConfigReportForm::Button1Click);
    connect(SelectAllButton, &QPushButton::clicked, this, &TConfigReportForm::SelectAllButtonClick);
    connect(UnSelectAllButton, &QPushButton::clicked, this, &TConfigReportForm::UnSelectAllButtonClick);
    connect(FolderButton, &QPushButton::clicked, this, &TConfigReportForm::FolderButtonClick);
}

// The body runs before the base destructor deletes the child widgets, so Remember can still read
// the edits.
TConfigReportForm::~TConfigReportForm() { Remember(); }

// Uses the engine's working folder made absolute, or the process's current folder when there is no
// engine or that folder is empty.
QString TConfigReportForm::WorkFolder() const {
    return engine_ && !engine_->Identity.WorkDir.empty() ? QDir(U(engine_->Identity.WorkDir)).absolutePath()
                                                          : QDir::currentPath();
}

void TConfigReportForm::Remember() const {
    Kept().name = ReportNameEdit->text();
    // The working folder is not kept: the next working folder may be another.
    const QString folder = FolderEdit->text().trimmed();
    // QDir comparison means another spelling of the working folder is also stored as empty. The
    // next window then shows whatever the working folder is at that time.
    Kept().folder = folder.isEmpty() || QDir(folder) == QDir(WorkFolder()) ? QString() : folder;
    for (std::size_t k = 0; k < TableBoxes.size(); ++k) Kept().ticks[k] = TableBoxes[k]->isChecked();
}

// Every close through accept, reject or the window frame passes here, so choices are kept even
// without a report.
void TConfigReportForm::done(int result) {
    Remember();
    QDialog::done(result);
}

void TConfigReportForm::SelectAllButtonClick() {
    for (QCheckBox* box : TableBoxes) box->setChecked(true);
}

void TConfigReportForm::UnSelectAllButtonClick() {
    for (QCheckBox* box : TableBoxes) box->setChecked(false);
}

void TConfigReportForm::FolderButtonClick() {
    const QString current = FolderEdit->text().trimmed();
    // A missing ChooseFolder, or a cancelled dialog (empty result), leaves the field unchanged. An
    // empty field makes the dialog start at the working folder.
    const QString chosen = ChooseFolder ? ChooseFolder(current.isEmpty() ? WorkFolder() : current) : QString();
    if (!chosen.isEmpty()) FolderEdit->setText(QDir::toNativeSeparators(chosen));
}

void TConfigReportForm::Button1Click() {
    // The message-box fallback lives only for this call and is used only when SetInteraction gave
    // nothing.
    TQtInteraction boxes(this);
    TUserInteraction& ui = ui_ ? *ui_ : boxes;
    // Resets the bar for each attempt, including one that stopped early last time.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    const std::string name = ReportNameEdit->text().toStdString();
    if (const std::string problem = report::ReportNameProblem(name); !problem.empty()) {
        ui.Message(problem, "Ошибка");
        return;
    }
    // Without an engine or data the click does nothing, and no message is shown.
    if (!engine_ || !data_) return;
    const QString folder = FolderEdit->text().trimmed().isEmpty() ? WorkFolder() : FolderEdit->text().trimmed();
    if (!QFileInfo(folder).isDir()) {
        ui.Message("Папка для отчета не найдена: " + S(folder), "Ошибка");
        return;
    }
    const std::string path = report::ReportPath(S(folder), name);
    // Declining the overwrite returns before Remember, so nothing is stored or written.
    if (QFileInfo::exists(U(path)) && !ui.Ask("Файл уже существует, перезаписать его?", "Предупреждение")) return;
    // Stored before the slow build, so the choices survive a failed write.
    Remember();

    // Each step adds maximum / kSheets with integer division. With 15 sheets, for example, each
    // step is 100/15 = 6, and fifteen steps reach 90. The bar is repainted immediately. Skipping
    // user input lets the bar paint while a second click cannot re-enter this slot mid-build.
    const auto advance = [this] {
        ProgressBar1->setValue(ProgressBar1->value() + ProgressBar1->maximum() / report::kSheets);
        ProgressBar1->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    report::TReportSelection selection{};
    for (std::size_t k = 0; k < TableBoxes.size(); ++k) selection[k] = TableBoxes[k]->isChecked();
    report::TTableGaps gaps;
    // The engine's record of tables that were not read goes into the build with the selection.
    gaps.NotRead = engine_->NotRead;
    advance();  // the sheets exist
    const report::TReport content = report::BuildReport(*engine_, *data_, selection, gaps, PcNow(), advance);
    std::string error;
    const bool written = report::WriteWorkbook(content, path, error);
    if (!written) {
        // On a failed write the bar drops back to 0, and the writer's own error text is shown.
        ProgressBar1->setValue(0);
        ui.Message(error, "Ошибка");
        return;
    }
    // Done reads as done, not as a report never started.
    ProgressBar1->setValue(ProgressBar1->maximum());
    // Set only after a successful write, so LastReport keeps the previous file when a run fails.
    lastReport_ = U(path);
    // Reached when no opener is set or it returns false. The file is still written.
    if (!OpenFile || !OpenFile(lastReport_))
        ui.Message("Отчет записан в файл " + path + ". Откройте его программой, которая читает файлы .xlsx.",
                   "Уведомление");
}

}  // namespace stanset
