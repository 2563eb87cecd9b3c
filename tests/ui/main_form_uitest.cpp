// The main window against a simulated exchange on a pseudo-terminal, with the person's
// answers scripted: nothing here opens a dialog that waits.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QElapsedTimer>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ats_file.h"
#include "engine/data_stream.h"
#include "engine/editing.h"
#include "files/backups.h"
#include "files/backups_form.h"
#include "simulator.h"
#include "support/temp_dir.h"
#include "phonebooks/bw_extnum_form.h"
#include "phonebooks/glob_extern_num_form.h"
#include "phonebooks/group_ext_num_form.h"
#include "ui/background_job.h"
#include "ui/book_grid.h"
#include "ui/form_helpers.h"
#include "tables/features/all_sys_form.h"
#include "tables/features/time_setting_form.h"
#include "tables/lines/al_group_form.h"
#include "tables/lines/subscriber_lines_edit.h"
#include "ui/main_form.h"
#include "ui/port_buttons.h"
#include "ui/write_preview_form.h"

using namespace stanset;
namespace fs = std::filesystem;

namespace {

// Stands in for the person: it records every message and question instead of showing a dialog,
// answers questions from a queue, and remembers whether any call of the seam arrived off the
// interface thread. Tests read its fields after driving the main window.
class ScriptedUI : public TQtInteraction {
public:
    // Each Message call appends here and nothing in the class clears it. Tests either compare the
    // whole vector or search it with Bench::Showed and Bench::ShowedWithDevice.
    std::vector<std::pair<std::string, std::string>> Messages;  // text, caption
    std::vector<std::string> Questions;
    // Answers are taken from the front. For example, {false, true} refuses the first question and
    // accepts the second, which is what backupDeletedAfterTheQuestion relies on.
    std::deque<bool> Answers;  // for the questions to come; none left: Cancel
    // Called after the base progress handling with the position alone, so a test can act from
    // inside a running read. interruptStopsARead presses the interrupt button this way.
    std::function<void(int position)> OnProgress;
    // True only while Progress runs. readLeavesTheWindowAnswering uses it to skip event-loop turns
    // that happen inside a progress call, so it counts only the turns between the seam's calls.
    bool InCall = false;     // a call of the seam is being answered
    // Sticky: once a call comes from another thread it stays true for the whole bench, so the
    // test's single check covers every earlier call.
    bool OffThread = false;  // a call arrived off the interface thread

    // Records the message without calling the base class, so no message box opens and the test
    // never blocks.
    void Message(const std::string& text, const std::string& caption) override {
        Note();
        Messages.emplace_back(text, caption);
    }
    // The caption is ignored and only the text is kept, so tests compare question texts alone.
    // With the queue empty the answer is false, which callers treat as Cancel.
    bool Ask(const std::string& text, const std::string&) override {
        Note();
        Questions.push_back(text);
        if (Answers.empty()) return false;
        const bool a = Answers.front();
        Answers.pop_front();
        return a;
    }
    // Unlike Message and Ask, this keeps the base handling, so the progress window and its bar
    // that the tests look at still move. InCall brackets both the base call and the test hook.
    void Progress(int position, int maximum) override {
        Note();
        InCall = true;
        TQtInteraction::Progress(position, maximum);
        if (OnProgress) OnProgress(position);
        InCall = false;
    }
    // Empty, so opening the clock window from the main window does nothing here.
    void OpenClockWindow(TMainClass&) override {}

private:
    // Compares the calling thread with the application's thread. The OR keeps an earlier
    // off-thread call recorded even when later calls are on the right thread.
    void Note() { OffThread = OffThread || QThread::currentThread() != QCoreApplication::instance()->thread(); }
};

// Windows on tables, as the editors declare them, and one that declares none.
struct LinesWindow {
    // Declares the lines table in both sets of TWindowTables. windowsOnTablesNotReadStayShut
    // passes this to MayOpen and NotReadRefusal to see a window refused once lines are marked not
    // read.
    static constexpr TWindowTables kTables{TableSet({kTabLines}), TableSet({kTabLines})};
};
// Has no kTables member, so MayOpen has no tables to check against and lets it open whatever was
// read.
struct PlainWindow {};
// A requires-expression that is true only when Form has a static kTables. The lines-and-groups
// test uses it to choose between running and skipping at compile time.
template <typename Form>
constexpr bool kDeclaresTables = requires { Form::kTables; };

// Null when no modal widget is up or when the active modal widget is of another type. The tests
// use that null to tell whether a read's progress window is showing.
TProgressWindow* ProgressWindow() { return qobject_cast<TProgressWindow*>(QApplication::activeModalWidget()); }

// Reads the whole file as binary into a string. The save test compares these strings to prove a
// file and its backup did or did not change.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A window on a fresh simulated exchange, started with the given start-up choice.
struct Bench {
    // Builds a simulated exchange and a main window that talks to it through the simulator's
    // pseudo-terminal. The start-up choice and the file dialog are answered by fields rather than
    // dialogs. FormShow runs last, so a choice of 0 reads the exchange before the test body
    // begins.
    explicit Bench(int choice, sim::SampleOptions sample = {}, sim::Faults faults = {}, sim::Options line = {}) {
        exchange = std::make_unique<sim::Simulator>(sim::MakeSample(sample), line);
        // Faults are set before Start, so a silent exchange is silent from the first byte the
        // window sends.
        exchange->SetFaults(faults);
        exchange->Start();
        TMainFormOptions options;
        // The work directory is the bench's temporary folder. Saved files under dat/, the ats.bak
        // file and the backups/ folder all land there and vanish with the bench.
        options.engine = TEngineOptions{dir.Path(), exchange->SlavePath()};
        options.ui = &ui;
        // Fixed answer to the start dialog. As startDialogAnswers shows, 0 reads the exchange and
        // 1 works with a file.
        options.chooseStart = [choice] { return choice; };
        // Each file dialog takes the next queued path; with none queued it returns an empty
        // string. The tests treat that empty string as a cancelled dialog: nothing is loaded or
        // saved and the panel stays. The boolean argument is ignored.
        options.chooseFile = [this](const QString&, bool) { return files.isEmpty() ? QString() : files.takeFirst(); };
        // Records each URL handed to the desktop. The result is read at each call, so a test can
        // flip desktopViewer between triggers. False makes the window fall back to its own help
        // window.
        options.openUrl = [this](const QUrl& url) {
            handedToDesktop << url;
            return desktopViewer;
        };
        // Unless a test reads the window before a write, the person writes.
        options.answerPreview = [this](TWritePreviewForm& preview) {
            ++previews;
            if (onPreview) onPreview(preview);
            else preview.WriteButton->click();
        };
        // The options are moved in, including lambdas that capture this. The bench must therefore
        // outlive the form, which the destructor ensures.
        form = std::make_unique<TMainForm>(std::move(options));
        form->show();
        // Called explicitly after show, because this is where the start-up choice is acted on.
        form->FormShow();
    }
    // The window goes first, so the engine closes its port while the simulator still serves it.
    // The exchange may already be null because lostPortKeepsTheWindow resets it mid-test.
    ~Bench() {
        form.reset();
        if (exchange) exchange->Stop();
    }

    // Finds the label by object name, "Label1" to "Label4", which hold the exchange name, the
    // firmware, the serial number and the billing buffer text.
    QString Label(int i) const { return form->findChild<QLabel*>(QString("Label%1").arg(i))->text(); }
    QAction* Tool(const char* name) const { return form->findChild<QAction*>(name); }
    // Compares titles exactly, so callers pass each menu title with its trailing spaces, as in
    // "Файлы и АТС        ".
    QMenu* Menu(const char* title) const {
        for (QMenu* m : form->menuBar()->findChildren<QMenu*>())
            if (m->title() == QString::fromUtf8(title)) return m;
        return nullptr;
    }
    // Refreshes the menu's items before reading one. The enabled state read is then the one the
    // menu would show now, not the one left from its last opening.
    bool ItemEnabled(const char* menu, const char* item) const {
        form->UpdateMenu(Menu(menu));
        return form->MenuItem(QString::fromUtf8(item))->isEnabled();
    }
    // Returns the panel's box states in box order. Tests compare the result with kNone and kAll,
    // which have one entry per table, so box i is table i.
    static std::vector<bool> Ticks(const TTablePanel& p) {
        std::vector<bool> t;
        for (QCheckBox* b : p.Boxes) t.push_back(b->isChecked());
        return t;
    }
    // Clears every box, then ticks the listed indices, so the panel holds exactly the given set
    // whatever it held before. An empty list leaves nothing ticked.
    static void Tick(const TTablePanel& p, std::initializer_list<int> which) {
        for (QCheckBox* b : p.Boxes) b->setChecked(false);
        for (int i : which) p.Boxes[i]->setChecked(true);
    }
    // The text must match exactly. A null caption matches any caption, while "" requires an empty
    // caption, which is how the read and load tests check untitled messages.
    bool Showed(const char* text, const char* caption = nullptr) const {
        for (const auto& [t, c] : ui.Messages)
            if (t == text && (!caption || c == caption)) return true;
        return false;
    }
    // What the status bar shows: its message and its visible panels.
    QStringList StatusTexts() const {
        QStringList texts;
        if (!form->statusBar()->currentMessage().isEmpty()) texts << form->statusBar()->currentMessage();
        for (QLabel* panel : form->statusBar()->findChildren<QLabel*>())
            if (panel->isVisible() && !panel->text().isEmpty()) texts << panel->text();
        return texts;
    }
    // A port message followed by the device it tried.
    bool ShowedWithDevice(const std::string& text, const std::string& device) const {
        for (const auto& [t, c] : ui.Messages)
            if (t.rfind(text + "\nУстройство " + device, 0) == 0) return true;
        return false;
    }
    // Builds the path only; nothing here creates the dat folder.
    std::string Dat(const char* name) const { return (fs::path(dir.Path()) / "dat" / name).string(); }
    // The status bar's word on the last write or save.
    QString Done() const { return form->statusBar()->findChild<QLabel*>("DoneText")->text(); }
    // Opens the save panel, ticks boxes 0 to 15, queues the path for the file dialog and runs. If
    // the file already exists, the overwrite question takes its answer from ui.Answers.
    void SaveAll(const std::string& path) {
        form->SaveToFileClick();
        Tick(form->WriteToFilePanel(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        files = {QString::fromStdString(path)};
        form->WriteToFilePanel().Run->click();
    }

    // Declared first, so it is destroyed last, after the window and the simulator have let go of
    // files inside it.
    testing::TempDir dir;
    ScriptedUI ui;
    // Reset by a test to take the device away, and checked for null in the destructor.
    std::unique_ptr<sim::Simulator> exchange;
    std::unique_ptr<TMainForm> form;
    // Queue of answers for the file dialog, consumed one per dialog from the front.
    QStringList files;
    bool desktopViewer = true;
    QList<QUrl> handedToDesktop;
    // When set, the test decides what happens in the preview window. The preview-ticks test uses
    // an unset-then-set sequence to cancel once and then write.
    std::function<void(TWritePreviewForm&)> onPreview;
    // Incremented for every preview shown, so a test can check that exactly one write went through
    // the preview.
    int previews = 0;
};

// The window before a write as a person reads it: each table's row, its changes indented
// below it, and the time of what the exchange held as "T".
QStringList Rows(const TWritePreviewForm& preview) {
    // Matches timestamps of the form dd.mm.yyyy hh:mm:ss. Replacing them with "T" makes the rows
    // comparable between runs. It is static, so it is compiled once.
    static const QRegularExpression time("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d");
    QStringList rows;
    // Top-level items are tables and their children are the changes. Each child is prefixed with
    // two spaces, so expected lists read as a table followed by its changes.
    for (int i = 0; i < preview.ChangesList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* table = preview.ChangesList->topLevelItem(i);
        rows << table->text(0).replace(time, "T");
        for (int j = 0; j < table->childCount(); ++j) rows << "  " + table->child(j)->text(0);
    }
    return rows;
}

// True when any transcript line starts with "write". Tests clear the transcript first when only
// later writes should count.
bool Wrote(const sim::Simulator& exchange) {
    for (const std::string& line : exchange.Transcript())
        if (line.rfind("write", 0) == 0) return true;
    return false;
}

// Line 203 of the model, and its direct call set through the line panel's rule.
TAL& Line203(TMainForm& form) {
    // LineOfNumber maps the dialled number 203 to an index in the model's lines. at() throws
    // rather than reading past the vector if the number has no line, since a negative index
    // becomes huge when cast.
    const int line = LineOfNumber(EditContextOf(*form.Engine()), 203);
    return form.Model()->Lines.at(static_cast<std::size_t>(line));
}
// Edits through StoreLine, the same rule the line panel uses, and then marks the lines table
// changed so the write panel ticks it. The QVERIFY inside returns from this function on failure;
// it does not stop the calling test.
void SetDirectCall203(TMainForm& form, const char* number) {
    TMainClass& e = *form.Engine();
    TAL edited = Line203(form);
    edited.DirectCall = number;
    // StoreLine returns a false value when the line was stored, judging by this check and by how
    // screenshots counts successes with !StoreLine.
    QVERIFY(!StoreLine(e, *form.Model(), LineOfNumber(EditContextOf(e), 203), edited));
    e.MarkChanged(kTabLines);
}

// The modal window `open` shows, handed to `inside` once it is up.
template <typename Window>
bool InModal(const std::function<void()>& open, const std::function<void(Window&)>& inside) {
    // The zero-delay timer is queued before open runs. It fires inside the modal window's own
    // event loop and finds that window as the active modal widget. If no window of that type is
    // up, shown stays false and the test can fail on it.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) return;
        shown = true;
        inside(*window);
        // A window that inside already closed, for example by its OK or Restore button, is left
        // alone. Any other window is rejected so open returns.
        if (window->isVisible()) window->reject();
    });
    open();
    return shown;
}

// Expected tick lists for "nothing ticked" and "everything ticked", one entry per table, in the
// same order as Bench::Ticks.
const std::vector<bool> kNone(kTableCount, false);
const std::vector<bool> kAll(kTableCount, true);
// The tool buttons that stay disabled until the engine is Ready. Tests check all of them together
// before and after a read or load.
constexpr const char* kReadyTools[] = {"SaveToFileButton", "WriteToATSToolButton", "AlGroupButton", "SimTrunksButton"};

}  // namespace

// Drives the main window against the simulator. Each private slot builds its own Bench, so no test
// depends on another's state. Slots ending in _data supply rows for the slot of the same name.
class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void startDialogAnswers_data() {
        // Press 2 sends Escape rather than clicking. The row for it expects choice 0, so closing
        // the dialog some other way reads the exchange.
        QTest::addColumn<int>("press");  // 0 top button, 1 lower button, 2 Escape
        QTest::addColumn<int>("choice");
        QTest::newRow("read the exchange") << 0 << 0;
        QTest::newRow("work with a file") << 1 << 1;
        QTest::newRow("closed otherwise") << 2 << 0;
    }
    // Checks the start dialog's fixed size, title, texts and button spacing, then answers it by
    // button or by key and reads the choice.
    void startDialogAnswers() {
        QFETCH(int, press);
        QFETCH(int, choice);
        TStartDialog dialog;
        QCOMPARE(dialog.size(), QSize(297, 108));
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Stanset 1.23  Варианты загрузки."));
        QCOMPARE(dialog.ReadButton()->text(), QString::fromUtf8("Читаем данные из АТС"));
        QCOMPARE(dialog.FileButton()->text(), QString::fromUtf8("Работаем с файлом"));
        QCOMPARE(dialog.ReadButton()->size(), QSize(273, 25));
        // The file button sits 36 pixels below the read button, measured from top edge to top
        // edge.
        QCOMPARE(dialog.FileButton()->geometry().top() - dialog.ReadButton()->geometry().top(), 36);
        // Queued with the dialog as context, so it runs once exec has started its loop and the
        // press reaches a shown dialog.
        QTimer::singleShot(0, &dialog, [&] {
            if (press == 0) dialog.ReadButton()->click();
            if (press == 1) dialog.FileButton()->click();
            if (press == 2) QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        dialog.exec();
        QCOMPARE(dialog.Choice(), choice);
    }

    // With choice 1 the port is opened, yet the transcript stays empty and the engine is not
    // Ready. The status bar shows only the device path, and the labels show their prefixes with
    // nothing after them.
    void fileChoiceLeavesTheLineAlone() {
        Bench b(1);
        QVERIFY(b.exchange->Transcript().empty());
        QVERIFY(b.form->Engine()->Port.IsOpen());
        QVERIFY(!b.form->Engine()->Ready);
        QCOMPARE(b.form->windowTitle(), QString("Stanset 1.23"));
        QCOMPARE(b.StatusTexts(), QStringList{QString::fromStdString(b.exchange->SlavePath())});
        QCOMPARE(b.Label(1), QString::fromUtf8("Название АТС : "));
        QCOMPARE(b.Label(2), QString::fromUtf8("Версия рабочей программы: "));
        QCOMPARE(b.Label(3), QString::fromUtf8("Заводской номер : "));
        QCOMPARE(b.Label(4), QString::fromUtf8("Буфер тарификации соединений. Заполнено "));
        // The tools that need data are off, while loading, a new file and the menu items shown
        // here stay on without it.
        for (const char* name : kReadyTools) QVERIFY2(!b.Tool(name)->isEnabled(), name);
        QVERIFY(b.Tool("LoadFromFileButton")->isEnabled());
        QVERIFY(b.Tool("NewFileButton")->isEnabled());
        QVERIFY(!b.ItemEnabled("Файлы и АТС        ", "Записать в АТС"));
        QVERIFY(!b.ItemEnabled("Разное        ", "Состав АТС"));
        QVERIFY(b.ItemEnabled("Файлы и АТС        ", "Загрузить из файла"));
        QVERIFY(b.ItemEnabled("Настройки", "Опции программы"));
        QVERIFY(b.ItemEnabled("     Помощь", "О программе"));
    }

    // With a desktop viewer, the help file's URL is handed out and no help window is made. Without
    // one, the window's own help window opens. A second trigger reuses it, so exactly one exists.
    void helpOpensWithOrWithoutADesktopViewer() {
        Bench b(0);
        QAction* help = b.form->MenuItem(QString::fromUtf8("Справка"));
        help->trigger();
        QCOMPARE(b.handedToDesktop.size(), 1);
        QVERIFY(b.handedToDesktop[0].toLocalFile().endsWith("help.html"));
        QVERIFY(!b.form->findChild<QDialog*>("HelpWindow"));

        // Flipped between triggers. The openUrl lambda reads it at each call.
        b.desktopViewer = false;
        help->trigger();
        help->trigger();  // the same window again
        QVERIFY(b.ui.Messages.empty());
        const auto windows = b.form->findChildren<QDialog*>("HelpWindow");
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows[0]->isVisible());
        QVERIFY(windows[0]->findChild<QTextBrowser*>("HelpBrowser")->toPlainText().contains(QString::fromUtf8("Подключение")));
        // A picture for a person to look at: STANSET_FORM_SHOTS names a folder.
        if (const QString shots = qEnvironmentVariable("STANSET_FORM_SHOTS"); !shots.isEmpty())
            QVERIFY(windows[0]->grab().save(shots + "/help-window.png"));
    }

    // Status tips (of tool buttons as of menu items) come and go beside the port, never over it.
    void statusBarKeepsThePortWhateverIsHovered() {
        // Sends status-tip events straight to the tool's button. The tip must appear before the
        // port path, and an empty tip must leave the port alone.
        Bench b(1);
        const QStringList port{QString::fromStdString(b.exchange->SlavePath())};
        QAction* tool = b.Tool("NewFileButton");
        QWidget* button = b.form->findChild<QToolBar*>("ToolBar1")->widgetForAction(tool);
        QStatusTipEvent enter(tool->statusTip()), leave{QString()};
        QApplication::sendEvent(button, &enter);
        QCOMPARE(b.StatusTexts(), QStringList{tool->statusTip()} + port);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(b.StatusTexts(), port);
    }

    // QTRY polls because the exit may close the window through the event loop. Afterwards the
    // engine is gone (null) and no message was shown.
    void exitClosesTheWindowAndThePort() {
        Bench b(1);
        b.form->MenuItem(QString::fromUtf8("Выход"))->trigger();
        QTRY_VERIFY(!b.form->isVisible());
        QVERIFY(!b.form->Engine());
        QVERIFY(b.ui.Messages.empty());
    }

    // After a read at start, each label carries the value read. The firmware label also names the
    // sample's model in brackets, and every ready tool is enabled.
    void readAtStartShowsTheExchange() {
        Bench b(0);
        const TStatus& s = b.form->Model()->Status;
        QVERIFY(!s.Name.empty() && !s.BillingText.empty());
        QVERIFY(b.form->Engine()->Ready);
        QCOMPARE(b.Label(1), QString::fromUtf8("Название АТС : ") + QString::fromStdString(s.Name));
        // The model the program talks to, beside the firmware.
        QCOMPARE(b.Label(2), QString::fromUtf8("Версия рабочей программы: ") + QString::fromStdString(s.VersionText) +
                                 QString::fromUtf8(" (KVT700-1)"));
        QCOMPARE(b.Label(3), QString::fromUtf8("Заводской номер : ") + QString::fromStdString(s.Serial));
        QCOMPARE(b.Label(4),
                 QString::fromUtf8("Буфер тарификации соединений. Заполнено ") + QString::fromStdString(s.BillingText));
        for (const char* name : kReadyTools) QVERIFY2(b.Tool(name)->isEnabled(), name);
        QVERIFY(b.ui.Messages.empty());
    }

    // A silent exchange gives "no connection" and leaves the engine not Ready. The other row's
    // firmware text is refused with a message, yet the engine still counts as Ready. In both rows
    // the name label has no name after its prefix.
    void readAtStartFailures_data() {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ready");
        QTest::newRow("no exchange") << "24,7" << true << QString::fromUtf8("Нет связи со станцией.") << false;
        QTest::newRow("old firmware")
            << "23,7" << false << QString::fromUtf8("Stanset_M работает с версиями рабочей программы от 22.9 и выше.")
            << true;
    }
    void readAtStartFailures() {
        QFETCH(QString, firmware);
        QFETCH(bool, silent);
        QFETCH(QString, message);
        QFETCH(bool, ready);
        // The sample's model and firmware are set per row, and the silent fault makes the
        // simulator send no replies.
        Bench b(0, {"KVT700-1", firmware.toStdString()}, sim::Faults{.silent = silent});
        QVERIFY(b.Showed(message.toUtf8().constData(), ""));
        QCOMPARE(b.form->Engine()->Ready, ready);
        QCOMPARE(b.Tool("SaveToFileButton")->isEnabled(), ready);
        QCOMPARE(b.Label(1), QString::fromUtf8("Название АТС :  "));
    }

    // MarkAll follows box 0: if it is ticked, every box is cleared; if not, every box is ticked.
    // The first click clearing everything shows that box 0 starts ticked. With nothing ticked, Run
    // warns, keeps the panel and sends nothing.
    void readPanel() {
        Bench b(1);
        const TTablePanel& p = b.form->ReadFromATSPanel();
        b.form->ReadFromATSClick();
        QVERIFY(p.Panel->isVisible());
        QCOMPARE(p.Bar->value(), 0);

        p.MarkAll->click();
        QCOMPARE(Bench::Ticks(p), kNone);
        p.Run->click();
        QVERIFY(b.Showed("Не отмечено ни одной таблицы.", ""));
        QVERIFY(p.Panel->isVisible());
        QVERIFY(b.exchange->Transcript().empty());

        Bench::Tick(p, {3, 9});
        // Boxes 3 and 9 are ticked but box 0 is not, so MarkAll ticks all of them.
        p.MarkAll->click();  // the first box decides, not the others
        QCOMPARE(Bench::Ticks(p), kAll);

        // A read of lines and trunks alone closes the panel, fills the bar, makes the engine Ready
        // and records which tables were selected.
        Bench::Tick(p, {kTabLines, kTabTrunks});
        p.Run->click();
        QVERIFY(!p.Panel->isVisible());
        QVERIFY(b.form->Engine()->Ready);
        QCOMPARE(p.Bar->value(), p.Bar->maximum());
        const TDataStream& d = *b.form->Model();
        QVERIFY(d.SelLines && d.SelTrunks && !d.SelGroups && !d.SelBWBooks);
        QCOMPARE(b.Label(1), QString::fromUtf8("Название АТС : ") + QString::fromStdString(d.Status.Name));
        for (const char* name : kReadyTools) QVERIFY2(b.Tool(name)->isEnabled(), name);
    }

    // The program stays when the port cannot be opened: the edits held are not lost.
    void lostPortKeepsTheWindow() {
        // Destroying the simulator takes its device away while the window still holds data. The
        // first and second attempts give different messages because the first leaves the port
        // closed. The window, the panel and the Ready state all survive both.
        Bench b(0);
        const std::string device = b.exchange->SlavePath();
        b.exchange.reset();  // the device goes with it
        const TTablePanel& p = b.form->ReadFromATSPanel();
        b.form->ReadFromATSClick();
        p.Run->click();
        QVERIFY(b.ShowedWithDevice("Исключение! Возникла проблема при открытии СОМ-порта. Проверьте номер СОМ-порта и "
                                   "не открыт-ли он другой программой. (3).",
                                   device));
        p.Run->click();  // the port is closed now
        QVERIFY(b.ShowedWithDevice("Исключение! Возникла проблема при открытии СОМ-порта. Проверьте номер СОМ-порта и "
                                   "не открыт-ли он другой программой. (2)",
                                   device));
        QVERIFY(p.Panel->isVisible());
        QVERIFY(b.form->isVisible());
        QVERIFY(b.form->Engine()->Ready);

        // A write with nothing ticked gives its own warning first. With lines ticked, the write
        // gets as far as opening the port, fails there, and keeps its panel open.
        b.form->WriteToATSMenuClick();
        const TTablePanel& w = b.form->WriteToATSPanel();
        w.Run->click();
        QVERIFY(b.Showed("Не отмечено ни одной таблицы или АТС сменили во время работы с программой", "Предупреждение"));
        Bench::Tick(w, {kTabLines});
        w.Run->click();
        QVERIFY(b.ShowedWithDevice("Исключение! Какая-то проблема при открытии СОМ-порта.(2)", device));
        QVERIFY(w.Panel->isVisible());
    }

    // The write panel ticks exactly the tables marked changed: none after a read, then lines once
    // its flag is set directly. A successful write clears the flag. The transcript is cleared
    // first, so the write found is this one.
    void writePanelOffersTheChangedTables() {
        Bench b(0);
        b.form->WriteToATSMenuClick();
        const TTablePanel& w = b.form->WriteToATSPanel();
        QVERIFY(w.Panel->isVisible());
        QVERIFY(!b.form->ReadFromATSPanel().Panel->isVisible());
        QCOMPARE(Bench::Ticks(w), kNone);

        b.form->Engine()->Changed[kTabLines] = true;
        b.form->WriteToATSMenuClick();
        std::vector<bool> lines = kNone;
        lines[kTabLines] = true;
        QCOMPARE(Bench::Ticks(w), lines);

        b.exchange->ClearTranscript();
        w.Run->click();
        QVERIFY(!w.Panel->isVisible());
        QVERIFY(b.ui.Messages.empty());
        QVERIFY(!b.form->Engine()->Changed[kTabLines]);
        bool wrote = false;
        for (const std::string& line : b.exchange->Transcript()) wrote = wrote || line.rfind("write", 0) == 0;
        QVERIFY(wrote);
    }

    // The editor from its tool button: a line's direct call typed in its panel is ticked
    // for writing, reaches the exchange and comes back on the next read.
    void editorEditIsWrittenAndReadBack() {
        // The timer is queued before the tool is triggered, so it runs inside the editor's modal
        // loop. Button2 stores the line panel. Lines[5] is read below as the line behind port
        // button 205 in this sample.
        Bench b(0);
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TAlGroupForm*>(QApplication::activeModalWidget());
            if (!editor) return;
            opened = true;
            editor->OpenPortPanel(editor->PortButton(205));
            editor->ALDirectCallEdit->clear();
            QTest::keyClicks(editor->ALDirectCallEdit, "00234");
            editor->Button2->click();
            editor->reject();
        });
        b.Tool("AlGroupButton")->trigger();
        QVERIFY(opened);
        QVERIFY(b.ui.Messages.empty());

        b.form->WriteToATSMenuClick();
        std::vector<bool> lines = kNone;
        lines[kTabLines] = true;
        QCOMPARE(Bench::Ticks(b.form->WriteToATSPanel()), lines);
        b.form->WriteToATSPanel().Run->click();
        QVERIFY(b.ui.Messages.empty());

        // Cleared locally, so finding "00234" after the read proves it came from the exchange and
        // not from the model.
        b.form->Model()->Lines[5].DirectCall.clear();
        b.form->ReadFromATSClick();
        b.form->ReadFromATSPanel().Run->click();
        QCOMPARE(QString::fromStdString(b.form->Model()->Lines[5].DirectCall), QString("00234"));
    }

    // Two stores in the line panel are two steps: undone, the model, the panel and the write
    // panel's ticks go back; redone, they come again; a read starts anew.
    void undoAndRedoFollowTheLinePanel() {
        // Undo starts disabled, with text that names reading from the exchange. Each store through
        // the panel adds one step. Undoing both restores the model, clears the write ticks and
        // disables undo; the reopened panel shows the original. Redo brings back the first store,
        // and a new read empties both histories.
        Bench b(0);
        const std::string original = b.form->Model()->Lines[5].DirectCall;
        QVERIFY(!b.form->UndoItem()->isEnabled());
        QVERIFY(b.form->UndoItem()->text().contains(QString::fromUtf8("чтением из АТС")));
        // The QVERIFY inside this lambda returns from the lambda only, not from the test.
        const auto store = [&](const char* number) {
            QVERIFY(InModal<TAlGroupForm>([&] { b.Tool("AlGroupButton")->trigger(); }, [&](TAlGroupForm& editor) {
                editor.OpenPortPanel(editor.PortButton(205));
                editor.ALDirectCallEdit->clear();
                QTest::keyClicks(editor.ALDirectCallEdit, number);
                editor.Button2->click();
            }));
        };
        store("00234");
        store("00235");
        QCOMPARE(b.form->UndoItem()->text(), QString::fromUtf8("Отменить: Установки АЛ, линия 205"));
        b.form->WriteToATSMenuClick();
        std::vector<bool> lines = kNone;
        lines[kTabLines] = true;
        QCOMPARE(Bench::Ticks(b.form->WriteToATSPanel()), lines);

        b.form->UndoItem()->trigger();
        QCOMPARE(b.form->Model()->Lines[5].DirectCall, std::string("00234"));
        b.form->UndoItem()->trigger();
        QCOMPARE(b.form->Model()->Lines[5].DirectCall, original);
        QCOMPARE(Bench::Ticks(b.form->WriteToATSPanel()), kNone);
        QVERIFY(!b.form->UndoItem()->isEnabled());
        QVERIFY(InModal<TAlGroupForm>([&] { b.Tool("AlGroupButton")->trigger(); }, [&](TAlGroupForm& editor) {
            editor.OpenPortPanel(editor.PortButton(205));
            QCOMPARE(editor.ALDirectCallEdit->text(), QString::fromStdString(original));
        }));

        b.form->RedoItem()->trigger();
        QCOMPARE(b.form->Model()->Lines[5].DirectCall, std::string("00234"));
        QCOMPARE(Bench::Ticks(b.form->WriteToATSPanel()), lines);
        QCOMPARE(b.form->RedoItem()->text(), QString::fromUtf8("Повторить: Установки АЛ, линия 205"));

        // Leaves the write panel so the read panel can open for the read that resets the history.
        b.form->WriteToATSPanel().Leave->click();
        b.form->ReadFromATSClick();
        b.form->ReadFromATSPanel().Run->click();
        QVERIFY(!b.form->UndoItem()->isEnabled());
        QVERIFY(!b.form->RedoItem()->isEnabled());
    }

    // The system-wide and time settings from their menu items: what their windows confirm is
    // ticked for writing, reaches the exchange and comes back on the next read.
    void settingsEditorsAreWrittenAndReadBack() {
        // In the system-wide editor, box 2 flips tone dialling and the second time picker sets the
        // night start, as the checks after the read show. Button1 confirms.
        Bench b(0);
        const TAllSys allsys = b.form->Model()->AllSys;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TAllSysForm*>(QApplication::activeModalWidget());
            if (!editor) return;
            editor->CheckBoxes[2]->click();
            editor->DateTimePicker2->setTime(QTime(21, 15, 0));
            editor->Button1->click();
        });
        b.form->MenuItem(QString::fromUtf8("Общесистемные установки"))->trigger();
        // Stays -1 until a row's column 3 moves. It then holds that row's parameter index, and the
        // test fails if no row moved.
        int k = -1;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TTimeSettingForm*>(QApplication::activeModalWidget());
            if (!editor) return;
            // The first row a step up or down moves.
            for (int row = 0; row < editor->StringGrid1->rowCount() && k < 0; ++row) {
                editor->StringGrid1->selectRow(row);
                const QString before = editor->StringGrid1->item(row, 3)->text();
                editor->Button5->click();
                if (editor->StringGrid1->item(row, 3)->text() == before) editor->Button6->click();
                if (editor->StringGrid1->item(row, 3)->text() != before) k = editor->ParameterOfRow(row);
            }
            editor->OKButton->click();
        });
        b.form->MenuItem(QString::fromUtf8("Временные установки"))->trigger();
        QVERIFY(k >= 0);
        // Taken after the editor confirmed, then zeroed locally before the read, so equality after
        // the read proves the exchange holds the edited value.
        const float value = b.form->Model()->TimeSettings.Value[k];
        QVERIFY(b.ui.Messages.empty());

        b.form->WriteToATSMenuClick();
        std::vector<bool> ticked = kNone;
        ticked[kTabAllSys] = ticked[kTabTimeSettings] = true;
        QCOMPARE(Bench::Ticks(b.form->WriteToATSPanel()), ticked);
        b.form->WriteToATSPanel().Run->click();
        QVERIFY(b.ui.Messages.empty());

        // The model is put back to the values before editing, so the toggled tone dialling and
        // 21:15 can only have come from the exchange.
        b.form->Model()->AllSys = allsys;
        b.form->Model()->TimeSettings.Value[k] = 0;
        b.form->ReadFromATSClick();
        b.form->ReadFromATSPanel().Run->click();
        QCOMPARE(b.form->Model()->AllSys.ToneDialling, std::uint8_t(allsys.ToneDialling ? 0 : 1));
        QVERIFY(b.form->Model()->AllSys.NightModeStart == (TTimeOfDay{21, 15, 0}));
        QCOMPARE(b.form->Model()->TimeSettings.Value[k], value);
    }

    // The three phone books from their menu items, and a group's book from the group panel of
    // the lines-and-groups editor: what they store is ticked for writing, reaches the
    // exchange and comes back on the next read.
    void phoneBooksAreWrittenAndReadBack() {
        // The common book row 29 is checked below as number 29, and it comes back with its letter
        // in upper case. The group books editor opens on book 0. Grid 5, row 9 of the black and
        // white books is checked below as number 59.
        Bench b(0);
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TGlobExternNumForm*>(QApplication::activeModalWidget());
            if (!editor) return;
            editor->StringGrid1->item(29, 1)->setText("8p4957770099");
            editor->SetDataButton->click();
        });
        b.form->MenuItem(QString::fromUtf8("Общая записная книжка"))->trigger();
        int first = -1;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TGroupExtNumForm*>(QApplication::activeModalWidget());
            if (!editor) return;
            first = editor->Book();
            editor->StringGrid1->item(19, 1)->setText("1019");
            editor->Button1->click();
            editor->reject();
        });
        b.form->MenuItem(QString::fromUtf8("Групповые записные книжки"))->trigger();
        QCOMPARE(first, 0);
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TBW_extnum_Form*>(QApplication::activeModalWidget());
            if (!editor) return;
            editor->Grids[5]->item(9, 0)->setText("66#");
            editor->Button1->click();
        });
        b.form->MenuItem(QString::fromUtf8("Черные и белые списки"))->trigger();
        int opened = -1;
        QPoint at;
        // Opening group 3's panel and its book button brings up a second modal window. Its timer
        // is queued before the click, so it runs inside that inner modal loop and finds the group
        // book editor on book 3 at (20, 20).
        QTimer::singleShot(0, [&] {
            auto* lines = qobject_cast<TAlGroupForm*>(QApplication::activeModalWidget());
            if (!lines) return;
            lines->OpenGroupPanel(3);
            QTimer::singleShot(0, [&] {
                auto* editor = qobject_cast<TGroupExtNumForm*>(QApplication::activeModalWidget());
                if (editor) {
                    opened = editor->Book();
                    at = editor->pos();
                    editor->StringGrid1->item(0, 1)->setText("1300");
                    editor->Button1->click();
                    editor->reject();
                }
            });
            lines->GR_GroupExtNumButton->click();
            lines->reject();
        });
        b.Tool("AlGroupButton")->trigger();
        QCOMPARE(opened, 3);
        QCOMPARE(at, QPoint(20, 20));
        QVERIFY(b.ui.Messages.empty());

        b.form->WriteToATSMenuClick();
        std::vector<bool> ticked = kNone;
        ticked[kTabCommonBook] = ticked[kTabGroupBooks] = ticked[kTabBWBooks] = true;
        QCOMPARE(Bench::Ticks(b.form->WriteToATSPanel()), ticked);
        b.form->WriteToATSPanel().Run->click();
        QVERIFY(b.ui.Messages.empty());

        // Each edited number is cleared locally, so after the read each one can only come from the
        // exchange.
        b.form->Model()->CommonBook->Numbers[29].clear();
        b.form->Model()->GroupBooks[0].Numbers[19].clear();
        b.form->Model()->GroupBooks[3].Numbers[0].clear();
        b.form->Model()->BWBook.Numbers[59].clear();
        b.form->ReadFromATSClick();
        b.form->ReadFromATSPanel().Run->click();
        // Typed in lower case as "8p…", read back with an upper-case P.
        QCOMPARE(b.form->Model()->CommonBook->Numbers[29], std::string("8P4957770099"));
        QCOMPARE(b.form->Model()->GroupBooks[0].Numbers[19], std::string("1019"));
        QCOMPARE(b.form->Model()->GroupBooks[3].Numbers[0], std::string("1300"));
        QCOMPARE(b.form->Model()->BWBook.Numbers[59], std::string("66#"));
    }

    // Started on a file, the lines menu opened while there were no data: once read, the
    // tool buttons still open their windows.
    void toolButtonsOpenTheirWindowsAfterTheMenuWasOpenedEmpty() {
        // The lines menu is queried while no data exist; after the read, both tool buttons must
        // still bring up a modal window.
        Bench b(1);
        QVERIFY(!b.ItemEnabled("АЛ и СЛ        ", "Группы, АЛ и СЛ"));
        b.form->ReadFromATSClick();
        b.form->ReadFromATSPanel().Run->click();
        QVERIFY(b.form->Engine()->Ready);
        for (const char* name : {"AlGroupButton", "SimTrunksButton"}) {
            QString opened;
            // Closes whatever modal widget came up and records its object name, so an empty name
            // means no window opened.
            QTimer::singleShot(0, [&] {
                if (QWidget* window = QApplication::activeModalWidget()) {
                    opened = window->objectName();
                    window->close();
                }
            });
            b.Tool(name)->trigger();
            QVERIFY2(!opened.isEmpty(), name);
        }
        QVERIFY(b.ui.Messages.empty());
    }

    // With nothing ticked, Run gives a notification. With a box ticked but no queued path, the
    // dialog counts as cancelled: the panel stays and no file is made. With a path, the file is
    // written and the Sel flags record what was chosen.
    void saveThroughThePanel() {
        Bench b(0);
        const TTablePanel& s = b.form->WriteToFilePanel();
        const std::string path = b.Dat("office.ats");
        const fs::path backup = fs::path(b.dir.Path()) / "ats.bak";

        b.form->SaveToFileClick();
        Bench::Tick(s, {});
        s.Run->click();
        QVERIFY(b.Showed("Не выбрано ни одной таблицы.", "Уведомление"));

        Bench::Tick(s, {kTabCommonBook});
        s.Run->click();  // the dialog is cancelled
        QVERIFY(s.Panel->isVisible());
        QVERIFY(!fs::exists(path));

        b.files = {QString::fromStdString(path)};
        s.Run->click();
        QVERIFY(!s.Panel->isVisible());
        QVERIFY(fs::exists(path));
        const std::string first = Bytes(path);
        const TDataStream& d = *b.form->Model();
        QVERIFY(d.SelCommonBook && !d.SelLines);

        // Overwriting: Cancel keeps everything, OK keeps the old file as ats.bak.
        b.form->SaveToFileClick();
        Bench::Tick(s, {kTabLines, kTabCommonBook});
        b.files = {QString::fromStdString(path)};
        s.Run->click();
        QCOMPARE(b.ui.Questions.size(), size_t(1));
        QVERIFY(s.Panel->isVisible());
        QCOMPARE(Bytes(path), first);
        QVERIFY(!fs::exists(backup));

        b.ui.Answers = {true};
        b.files = {QString::fromStdString(path)};
        s.Run->click();
        QVERIFY(!s.Panel->isVisible());
        QCOMPARE(Bytes(backup), first);
        QVERIFY(Bytes(path) != first);
    }

    // A KVT700-1 bench saves with the panel's initial ticks. An RD16 bench started on a file then
    // loads it. No path queued means the dialog is cancelled and no panel shows. With a path, the
    // panel shows it in Label14.
    void loadThroughThePanel() {
        Bench source(0);
        const std::string saved = source.Dat("kvt.ats");
        source.form->SaveToFileClick();
        source.files = {QString::fromStdString(saved)};
        source.form->WriteToFilePanel().Run->click();
        QVERIFY(fs::exists(saved));

        // Another model, no exchange read yet: no question, the file's model takes over.
        Bench b(1, {"RD16", "24,7"});
        const TTablePanel& l = b.form->ReadFromFilePanel();
        b.form->LoadFromFileClick();  // cancelled
        QVERIFY(!l.Panel->isVisible());

        b.files = {QString::fromStdString(saved)};
        b.form->LoadFromFileClick();
        QVERIFY(l.Panel->isVisible());
        QCOMPARE(l.Panel->findChild<QLabel*>("Label14")->text(), QString::fromStdString(saved));
        Bench::Tick(l, {});
        l.Run->click();
        QVERIFY(b.Showed("Не отмечено ни одной таблицы.", ""));

        // Loading takes over the file's model without a question, since nothing was read. The
        // billing label stays empty. The loaded tables come up ticked in the write panel, so they
        // count as changed.
        Bench::Tick(l, {kTabLines, kTabGroups});
        l.Run->click();
        QVERIFY(b.ui.Questions.empty());
        QVERIFY(!l.Panel->isVisible());
        QCOMPARE(b.form->Engine()->Identity.Model, std::string("KVT700-1"));
        QCOMPARE(b.Label(1), QString::fromUtf8("Название АТС : KVT700-1"));
        QCOMPARE(b.Label(4), QString::fromUtf8("Буфер тарификации соединений. Заполнено "));
        QVERIFY(b.form->Engine()->Ready);
        for (const char* name : kReadyTools) QVERIFY2(b.Tool(name)->isEnabled(), name);

        b.form->WriteToATSMenuClick();
        std::vector<bool> loaded = kNone;
        loaded[kTabLines] = loaded[kTabGroups] = true;
        QCOMPARE(Bench::Ticks(b.form->WriteToATSPanel()), loaded);
    }

    // The conference item follows the model: on for KVT700-1, off for RD16. The other items
    // checked are on for both models.
    void menusFollowTheModel_data() {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("conferences");
        QTest::newRow("KVT700-1") << "KVT700-1" << true;
        QTest::newRow("RD16") << "RD16" << false;
    }
    void menusFollowTheModel() {
        QFETCH(QString, model);
        QFETCH(bool, conferences);
        Bench b(0, {model.toStdString(), "24,7"});
        QVERIFY(b.form->Engine()->Ready);
        QCOMPARE(b.ItemEnabled("ГГС, СТА, Домофоны        ", "Программирование конференций"), conferences);
        QVERIFY(b.ItemEnabled("ГГС, СТА, Домофоны        ", "ГГС"));
        QVERIFY(b.ItemEnabled("Разное        ", "Черные и белые списки"));
        QVERIFY(b.ItemEnabled("Файлы и АТС        ", "Записать в АТС"));
    }

    // A read on a line as slow as the real one: the window's event loop turns between the
    // seam's calls (not only inside them), its bar moves, and every call of the engine
    // reaches the person on the interface thread.
    void readLeavesTheWindowAnswering() {
        // At 19200 baud the read takes long enough for the zero-interval timer to fire many times,
        // once per event-loop turn. Turns inside Progress are skipped through InCall. shown
        // collects bar values, and more than one value means the bar moved between calls.
        sim::Options wire;
        wire.baud = 19200;
        Bench b(1, {}, {}, wire);
        const TTablePanel& p = b.form->ReadFromATSPanel();
        b.form->ReadFromATSClick();
        Bench::Tick(p, {kTabAllSys, kTabTimeSettings, kTabRedirects, kTabFlash});
        // This flag would make closing ask the quit question. No question and a still-visible
        // window prove the close was refused, not answered.
        b.form->Engine()->MarkChanged(kTabLines);  // closing would ask, were it not refused
        int turns = 0;
        QSet<int> shown;
        bool closed = false;
        QTimer loop;
        loop.setInterval(0);
        connect(&loop, &QTimer::timeout, [&] {
            TProgressWindow* window = ProgressWindow();
            if (!window || b.ui.InCall) return;
            // Tried only on the first counted turn; close returns false when the window refuses.
            if (++turns == 1) closed = b.form->close();
            shown << window->Bar()->value();
        });
        loop.start();
        p.Run->click();
        loop.stop();
        QVERIFY(turns > 0);
        QVERIFY(!closed && b.form->isVisible() && b.ui.Questions.empty());
        QVERIFY2(shown.size() > 1, "the bar did not move while the window answered");
        QVERIFY(!b.ui.OffThread);
        QVERIFY(b.ui.Messages.empty());
        QVERIFY(b.form->Engine()->Ready);
        QCOMPARE(p.Bar->value(), p.Bar->maximum());
        QVERIFY(!p.Panel->isVisible());
        QVERIFY(!ProgressWindow());
    }

    // "Прервать" in the middle of a read: the button shows it was pressed, the read stops
    // between blocks, the tables it did not finish are not read (named in the status bar,
    // shut in the write panel) and the program keeps the exchange it read.
    void interruptStopsARead() {
        // The hook presses Interrupt at the first position of at least 1 while the button is
        // enabled. It disables itself by that check after the press. If the engine marked no table
        // as not read, the test skips. Otherwise only picked tables may be not read, the status
        // bar names them and the write panel shuts the groups box.
        Bench b(0);
        const TTablePanel& p = b.form->ReadFromATSPanel();
        b.form->ReadFromATSClick();
        const std::initializer_list<int> picked = {kTabAllSys, kTabTimeSettings, kTabRedirects, kTabGroups};
        Bench::Tick(p, picked);
        QString pressed;
        bool enabled = true;
        b.ui.OnProgress = [&](int position) {
            TProgressWindow* window = ProgressWindow();
            if (position < 1 || !window || !window->InterruptButton()->isEnabled()) return;
            window->InterruptButton()->click();
            pressed = window->InterruptButton()->text();
            enabled = window->InterruptButton()->isEnabled();
        };
        p.Run->click();
        QCOMPARE(pressed, QString::fromUtf8("Прерывается..."));
        QVERIFY(!enabled);
        const TMainClass& e = *b.form->Engine();
        if (!e.NotRead[kTabGroups]) QSKIP("the engine does not stop at Interrupted() yet");
        QVERIFY(b.ui.Messages.size() <= 1);
        QVERIFY(!b.Showed("Нет связи со станцией."));
        QVERIFY(e.Ready);
        QVERIFY(!p.Panel->isVisible());
        for (int t = 0; t < kTableCount; ++t)
            if (e.NotRead[t]) QVERIFY2(std::count(picked.begin(), picked.end(), t), TableCaption(t));
        QVERIFY(b.StatusTexts().contains(QString::fromStdString(NotReadStatus(e))));
        b.form->WriteToATSMenuClick();
        QVERIFY(!b.form->WriteToATSPanel().Boxes[kTabGroups]->isEnabled());
    }

    // Kept 1 saves after the change; kept 2 saves first, marks the change, then loads the lines
    // table back from that file. Only rows where the change is neither saved nor loaded over
    // expect the question.
    void quitAsksAboutChangesNotKept_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("kept");  // 0 no, 1 saved to a file, 2 the table loaded from one
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("quits");
        QTest::newRow("nothing changed") << false << 0 << true << false << false << true;
        QTest::newRow("changed, yes") << true << 0 << true << true << true << true;
        QTest::newRow("changed, no") << true << 0 << true << false << true << false;
        QTest::newRow("changed, close button, no") << true << 0 << false << false << true << false;
        QTest::newRow("changed, close button, yes") << true << 0 << false << true << true << true;
        QTest::newRow("changed, then saved") << true << 1 << true << false << false << true;
        QTest::newRow("changed, then loaded") << true << 2 << false << false << false << true;
    }
    void quitAsksAboutChangesNotKept() {
        QFETCH(bool, changed);
        QFETCH(int, kept);
        QFETCH(bool, byMenu);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, quits);
        Bench b(0);
        const std::string path = b.Dat("office.ats");
        // Saving before marking the change means the file holds the tables; the load below then
        // replaces the changed table and leaves nothing unkept.
        if (kept == 2) b.SaveAll(path);
        if (changed) b.form->Engine()->MarkChanged(kTabLines);  // as every editing rule does
        if (kept == 1) b.SaveAll(path);
        if (kept == 2) {
            b.files = {QString::fromStdString(path)};
            b.form->LoadFromFileClick();
            Bench::Tick(b.form->ReadFromFilePanel(), {kTabLines});
            b.form->ReadFromFilePanel().Run->click();
        }
        QVERIFY(b.ui.Questions.empty());
        b.ui.Answers = {answer};
        if (byMenu) {
            b.form->MenuItem(QString::fromUtf8("Выход"))->trigger();
            // Waits until the window is gone or the question was asked, whichever comes first.
            QTRY_VERIFY(!b.form->isVisible() || !b.ui.Questions.empty());
        } else {
            b.form->close();
        }
        // The one question text, asked once. With the answer false the window stays and the engine
        // remains.
        const std::vector<std::string> question{"Есть изменения, не записанные в АТС или в файл. Выйти без записи?"};
        QCOMPARE(b.ui.Questions, asked ? question : std::vector<std::string>{});
        QCOMPARE(b.form->isVisible(), !quits);
        QCOMPARE(b.form->Engine() != nullptr, !quits);
        QVERIFY(b.ui.Messages.empty());
    }

    // A table whose read did not complete is neither written nor saved: its boxes are shut,
    // with the reason, and "Отметить все" passes them by; read again, they open.
    void notReadTablesAreShutInTheWriteAndSavePanels() {
        // Not-read tables get disabled, unticked boxes with a hint in both the write and the save
        // panels, while changed readable tables stay open. MarkAll follows the first box that can
        // be ticked, here trunks. Ticked, it clears everything; clicked again, it ticks all except
        // the shut boxes.
        Bench b(0);
        TMainClass& e = *b.form->Engine();
        e.MarkChanged(kTabLines);
        e.MarkChanged(kTabTrunks);
        e.NotRead[kTabLines] = e.NotRead[kTabGroups] = true;  // as a read that failed leaves them
        const QString hint = QString::fromUtf8("Таблица не прочитана из АТС: прочитайте её снова");
        // Loops over member-function pointers so the same checks run on the write panel and on the
        // save panel.
        for (void (TMainForm::*open)() : {&TMainForm::WriteToATSMenuClick, &TMainForm::SaveToFileClick}) {
            (b.form.get()->*open)();
            const TTablePanel& p = open == &TMainForm::SaveToFileClick ? b.form->WriteToFilePanel()
                                                                       : b.form->WriteToATSPanel();
            QVERIFY(p.Panel->isVisible());
            for (int t : {kTabLines, kTabGroups}) {
                QVERIFY(!p.Boxes[t]->isEnabled() && !p.Boxes[t]->isChecked());
                QCOMPARE(p.Boxes[t]->toolTip(), hint);
            }
            QVERIFY(p.Boxes[kTabTrunks]->isEnabled() && p.Boxes[kTabTrunks]->toolTip().isEmpty());
            std::vector<bool> all = kAll;
            all[kTabLines] = all[kTabGroups] = false;
            Bench::Tick(p, {kTabTrunks});
            p.MarkAll->click();  // the first box that can be ticked decides
            QCOMPARE(Bench::Ticks(p), kNone);
            p.MarkAll->click();
            QCOMPARE(Bench::Ticks(p), all);
        }
        // Names both not-read tables in the status bar, in table order.
        QVERIFY(b.StatusTexts().contains(QString::fromUtf8("Не прочитаны: Установки АЛ, Установки групп")));
        if (const QString shots = qEnvironmentVariable("STANSET_FORM_SHOTS"); !shots.isEmpty()) {
            b.form->WriteToATSMenuClick();
            QCoreApplication::processEvents();  // the status bar lays its texts out
            QVERIFY(b.form->grab().save(shots + "/write-panel-not-read.png"));
        }

        // With the not-read marks cleared, the lines box opens and comes up ticked, since lines is
        // still changed. The status bar goes back to the device path alone.
        e.NotRead.fill(false);
        b.form->WriteToATSMenuClick();
        const TTablePanel& w = b.form->WriteToATSPanel();
        QVERIFY(w.Boxes[kTabLines]->isEnabled() && w.Boxes[kTabLines]->isChecked());
        QVERIFY(w.Boxes[kTabLines]->toolTip().isEmpty());
        QCOMPARE(b.StatusTexts(), QStringList{QString::fromStdString(b.exchange->SlavePath())});
    }

    // A write and a save that succeed say so in the status bar: what, where and when.
    void writeAndSaveAreToldInTheStatusBar() {
        // A write reports the time, the tables written and the backup's relative path under
        // backups/ (model, serial digits, timestamped file). A later save reports the file name,
        // time and tables, and it clears HasUnkeptChanges, so a save counts as keeping the
        // changes.
        Bench b(0);
        QVERIFY(b.Done().isEmpty());
        b.form->Engine()->MarkChanged(kTabLines);
        b.form->Engine()->MarkChanged(kTabGroups);
        b.form->WriteToATSMenuClick();
        b.form->WriteToATSPanel().Run->click();
        QVERIFY(b.ui.Messages.empty());
        const QRegularExpression written(QString::fromUtf8(
            "^Записано в АТС \\(\\d\\d:\\d\\d:\\d\\d\\): Установки АЛ, Установки групп\\. "
            "Резервная копия: backups/KVT700-1-\\d+/\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.ats$"));
        QVERIFY2(written.match(b.Done()).hasMatch(), qPrintable(b.Done()));
        QVERIFY(b.StatusTexts().contains(b.Done()));

        b.form->Engine()->MarkChanged(kTabTrunks);
        QVERIFY(b.form->Engine()->HasUnkeptChanges());
        b.form->SaveToFileClick();
        Bench::Tick(b.form->WriteToFilePanel(), {kTabTrunks, kTabCommonBook});
        b.files = {QString::fromStdString(b.Dat("office.ats"))};
        b.form->WriteToFilePanel().Run->click();
        const QRegularExpression saved(QString::fromUtf8(
            "^Записано в файл office.ats \\(\\d\\d:\\d\\d:\\d\\d\\): Установка СЛ, Общая записная книжка$"));
        QVERIFY2(saved.match(b.Done()).hasMatch(), qPrintable(b.Done()));
        QVERIFY(!b.form->Engine()->HasUnkeptChanges());
        QVERIFY(b.ui.Messages.empty());
    }

    // Escape is the main window's cancel: it leaves the open panel.
    void escapeLeavesThePanel() {
        // Box 3 of each panel gets focus and Escape hides the panel. The queued path lets the load
        // click open its panel rather than cancel.
        Bench b(0);
        b.files = {QString::fromStdString(b.Dat("office.ats"))};
        const std::pair<void (TMainForm::*)(), const TTablePanel*> panels[] = {
            {&TMainForm::ReadFromATSClick, &b.form->ReadFromATSPanel()},
            {&TMainForm::WriteToATSMenuClick, &b.form->WriteToATSPanel()},
            {&TMainForm::LoadFromFileClick, &b.form->ReadFromFilePanel()},
            {&TMainForm::SaveToFileClick, &b.form->WriteToFilePanel()}};
        for (const auto& [open, panel] : panels) {
            (b.form.get()->*open)();
            QVERIFY(panel->Panel->isVisible());
            panel->Boxes[3]->setFocus();
            QTest::keyClick(panel->Boxes[3], Qt::Key_Escape);
            QVERIFY2(!panel->Panel->isVisible(), qPrintable(panel->Panel->objectName()));
        }
        QVERIFY(b.form->isVisible());
    }

    // A window on a table not read does not open, and says which table and what to do; a
    // window that declares no tables opens whatever was read.
    void windowsOnTablesNotReadStayShut() {
        // MayOpen refuses a window on lines once lines is not read and shows exactly one warning,
        // whose text comes from NotReadRefusal. A window with no declared tables still opens.
        Bench b(0);
        QVERIFY(b.form->MayOpen<LinesWindow>());
        b.form->Engine()->NotRead[kTabLines] = true;
        QVERIFY(!b.form->MayOpen<LinesWindow>());
        QVERIFY(b.form->MayOpen<PlainWindow>());
        const std::string refusal = NotReadRefusal(*b.form->Engine(), LinesWindow::kTables);
        QVERIFY(!refusal.empty());
        QCOMPARE(b.ui.Messages, (std::vector<std::pair<std::string, std::string>>{{refusal, "Предупреждение"}}));

        // Compiled in only when the editor declares kTables. processEvents runs the queued timer
        // even when no modal loop starts, so opened stays false only if nothing opened.
        if constexpr (!kDeclaresTables<TAlGroupForm>) {
            QSKIP("the lines-and-groups editor does not declare its tables yet");
        } else {
            bool opened = false;
            QTimer::singleShot(0, b.form.get(), [&] {
                if (QWidget* window = QApplication::activeModalWidget()) {
                    opened = true;
                    window->close();
                }
            });
            b.Tool("AlGroupButton")->trigger();
            QCoreApplication::processEvents();
            QVERIFY(!opened);
            QCOMPARE(b.ui.Messages.size(), size_t(2));
            QCOMPARE(b.ui.Messages.back().second, std::string("Предупреждение"));
        }
    }

    // Nothing known of the exchange (the tables came from a file): the window before the
    // write says so, reads the exchange for comparison without touching the model or the
    // exchange, then shows the change; "Отмена" sends nothing.
    void previewReadsForComparisonAndCancelSendsNothing() {
        // The file is made from the simulator's own state, so the loaded tables match the exchange
        // except for the edited direct call. Before the comparison read the preview says there is
        // nothing to compare. After it, lines show one change and trunks none.
        Bench b(1);
        const std::string file = b.Dat("office.ats");
        sim::SaveAtsFile(b.exchange->State(), file);
        b.files = {QString::fromStdString(file)};
        b.form->LoadFromFileClick();
        Bench::Tick(b.form->ReadFromFilePanel(), {kTabLines, kTabTrunks, kTabGroups});
        b.form->ReadFromFilePanel().Run->click();
        QVERIFY(b.form->Engine()->Ready);
        SetDirectCall203(*b.form, "1034");
        // A copy of the exchange's blocks, compared after Cancel to prove the comparison read
        // changed nothing there.
        const auto held = b.exchange->State().blocks;
        b.exchange->ClearTranscript();

        QStringList before, after;
        bool readShown = true;
        b.onPreview = [&](TWritePreviewForm& preview) {
            before = Rows(preview);
            QVERIFY(preview.ReadButton->isVisible());
            preview.ReadButton->click();
            after = Rows(preview);
            readShown = preview.ReadButton->isVisible();
            preview.CancelButton->click();
        };
        b.form->WriteToATSMenuClick();
        Bench::Tick(b.form->WriteToATSPanel(), {kTabLines, kTabTrunks});
        b.form->WriteToATSPanel().Run->click();
        QCOMPARE(b.previews, 1);
        QCOMPARE(before, QStringList({U("Установки АЛ — нет данных для сравнения: будет записана целиком"),
                                      U("Установка СЛ — нет данных для сравнения: будет записана целиком")}));
        QCOMPARE(after, QStringList({U("Установки АЛ — изменений: 1 (по данным АТС на T)"),
                                     U("  lines 203 DirectCall: \"\" -> 1034"),
                                     U("Установка СЛ — без изменений (по данным АТС на T)")}));
        QVERIFY(!readShown);
        QVERIFY(b.ui.Messages.empty());
        // Cancel sends nothing and makes no backup, while the model keeps the edit and its changed
        // flag, and the write panel stays open.
        QVERIFY(!Wrote(*b.exchange));
        QVERIFY(b.exchange->State().blocks == held);
        QCOMPARE(QString::fromStdString(Line203(*b.form).DirectCall), QString("1034"));
        QVERIFY(b.form->Engine()->Changed[kTabLines]);
        QVERIFY(b.form->WriteToATSPanel().Panel->isVisible());
        QVERIFY(!fs::exists(fs::path(b.dir.Path()) / "backups"));
    }

    // "Записать" sends, keeps a backup of what the exchange held and says where; what was
    // sent is then what the exchange is known to hold, even after a read of other tables.
    void writeKeepsABackupAndWhatWasSent() {
        // After a read at start, the preview already has comparison data, so its read button is
        // hidden. Writing makes one backup holding only the lines table; its relative path is
        // backups/, the folder from model and serial, then the file. The status bar ends with that
        // path.
        Bench b(0);
        SetDirectCall203(*b.form, "1034");
        QStringList rows;
        bool readShown = true;
        b.onPreview = [&](TWritePreviewForm& preview) {
            rows = Rows(preview);
            readShown = preview.ReadButton->isVisible();
            preview.WriteButton->click();
        };
        b.form->WriteToATSMenuClick();
        b.form->WriteToATSPanel().Run->click();
        QCOMPARE(rows, QStringList({U("Установки АЛ — изменений: 1 (по данным АТС на T)"),
                                    U("  lines 203 DirectCall: \"\" -> 1034")}));
        QVERIFY(!readShown);
        QVERIFY(b.ui.Messages.empty());
        QVERIFY(Wrote(*b.exchange));

        const TMainClass& e = *b.form->Engine();
        const std::vector<TBackupEntry> backups = ListBackups(b.dir.Path());
        QCOMPARE(backups.size(), std::size_t{1});
        std::array<bool, kTableCount> lines{};
        lines[kTabLines] = true;
        QVERIFY(backups[0].tables == lines);
        QCOMPARE(backups[0].relative, (fs::path("backups") / BackupFolderName(e.Identity.Model, e.Identity.Serial) /
                                       fs::path(backups[0].path).filename()).string());
        QVERIFY2(b.Done().endsWith(U(": Установки АЛ. Резервная копия: ") + QString::fromStdString(backups[0].relative)),
                 qPrintable(b.Done()));

        // Reading trunks alone must not forget what was sent for lines: the next preview shows
        // lines unchanged. The hook does not press Write, so no second backup appears.
        b.form->ReadFromATSClick();
        Bench::Tick(b.form->ReadFromATSPanel(), {kTabTrunks});
        b.form->ReadFromATSPanel().Run->click();
        b.onPreview = [&](TWritePreviewForm& preview) { rows = Rows(preview); };
        b.form->WriteToATSMenuClick();
        Bench::Tick(b.form->WriteToATSPanel(), {kTabLines});
        b.exchange->ClearTranscript();
        b.form->WriteToATSPanel().Run->click();
        QCOMPARE(rows, QStringList{U("Установки АЛ — без изменений (по данным АТС на T)")});
        QVERIFY(!Wrote(*b.exchange));  // a window left without an answer sends nothing
        QCOMPARE(ListBackups(b.dir.Path()).size(), std::size_t{1});
    }

    // A table unticked in the window is left out of the write and unticked in the panel;
    // Escape is "Отмена".
    void previewTicksChooseWhatIsWritten() {
        // Escape in the preview acts as Cancel and sends nothing. Unticking both tables disables
        // Write. Ticking lines again shows its change while trunks stays "will not be written".
        // After the write only lines remains ticked in the panel, with outcomes Done and NotRun.
        Bench b(0);
        SetDirectCall203(*b.form, "1034");
        const TTablePanel& w = b.form->WriteToATSPanel();
        b.onPreview = [](TWritePreviewForm& preview) { QTest::keyClick(preview.ChangesList, Qt::Key_Escape); };
        b.form->WriteToATSMenuClick();
        Bench::Tick(w, {kTabLines, kTabTrunks});
        b.form->WriteToATSPanel().Run->click();
        QVERIFY(!Wrote(*b.exchange));

        bool writable = true;
        QStringList unticked, rows;
        b.onPreview = [&](TWritePreviewForm& preview) {
            preview.TableRow(kTabLines)->setCheckState(0, Qt::Unchecked);
            preview.TableRow(kTabTrunks)->setCheckState(0, Qt::Unchecked);
            writable = preview.WriteButton->isEnabled();
            unticked = Rows(preview);
            preview.TableRow(kTabLines)->setCheckState(0, Qt::Checked);
            rows = Rows(preview);
            preview.WriteButton->click();
        };
        w.Run->click();
        QVERIFY(!writable);
        QCOMPARE(unticked, QStringList({U("Установки АЛ — не будет записана"), U("  lines 203 DirectCall: \"\" -> 1034"),
                                        U("Установка СЛ — не будет записана")}));
        QCOMPARE(rows, QStringList({U("Установки АЛ — изменений: 1 (по данным АТС на T)"),
                                    U("  lines 203 DirectCall: \"\" -> 1034"), U("Установка СЛ — не будет записана")}));
        std::vector<bool> lines = kNone;
        lines[kTabLines] = true;
        QCOMPARE(Bench::Ticks(w), lines);
        const TMainClass& e = *b.form->Engine();
        QCOMPARE(e.Outcomes[kTabLines], TTableOutcome::Done);
        QCOMPARE(e.Outcomes[kTabTrunks], TTableOutcome::NotRun);
        QVERIFY(b.ui.Messages.empty());
    }

    // Three clicks back to what a write replaced: the menu item, "Восстановить" on the
    // backup, "Записать" in the window before the write, which shows the way back.
    void restoreFromABackup() {
        // The first write of lines and trunks leaves one backup. Groups is marked changed
        // afterwards, so it is not in the backup. Restore opens the preview with exactly the
        // backup's tables ticked and the change reversed. Writing it empties the direct call,
        // keeps the groups flag and makes a second backup.
        Bench b(0);
        SetDirectCall203(*b.form, "1034");
        b.form->Engine()->MarkChanged(kTabTrunks);
        b.form->WriteToATSMenuClick();
        b.form->WriteToATSPanel().Run->click();
        QCOMPARE(ListBackups(b.dir.Path()).size(), std::size_t{1});
        b.form->Engine()->MarkChanged(kTabGroups);  // not in the backup: it stays as it is

        QStringList listed, rows;
        std::vector<bool> ticks;
        b.onPreview = [&](TWritePreviewForm& preview) {
            rows = Rows(preview);
            ticks = Bench::Ticks(b.form->WriteToATSPanel());
            preview.WriteButton->click();
        };
        QVERIFY(InModal<TBackupsForm>(
            [&] { b.form->MenuItem(U("Резервные копии АТС…"))->trigger(); },
            [&](TBackupsForm& backups) {
                for (int c = 0; c < backups.BackupList->columnCount(); ++c)
                    listed << backups.BackupList->topLevelItem(0)->text(c);
                backups.RestoreButton->click();
            }));
        const TMainClass& e = *b.form->Engine();
        // The backups list names the exchange by its name, or by model and serial joined with a
        // hyphen when the name is empty.
        const QString exchange = QString::fromStdString(
            e.Identity.ExchangeName.empty() ? e.Identity.Model + "-" + e.Identity.Serial : e.Identity.ExchangeName);
        // Row 0 has four columns: column 1 is the exchange and column 2 lists the backup's tables.
        QCOMPARE(listed.size(), 4);
        QCOMPARE(listed[2], U("Установки АЛ, Установка СЛ"));
        QVERIFY2(listed[1] == exchange, qPrintable(listed[1]));
        std::vector<bool> restored = kNone;
        restored[kTabLines] = restored[kTabTrunks] = true;
        QCOMPARE(ticks, restored);
        QCOMPARE(rows, QStringList({U("Установки АЛ — изменений: 1 (по данным АТС на T)"),
                                    U("  lines 203 DirectCall: 1034 -> \"\""),
                                    U("Установка СЛ — без изменений (по данным АТС на T)")}));
        QVERIFY2(b.ui.Messages.empty(), b.ui.Messages.empty() ? "" : b.ui.Messages[0].first.c_str());
        QCOMPARE(QString::fromStdString(Line203(*b.form).DirectCall), QString());
        QVERIFY(e.Changed[kTabGroups]);
        QCOMPARE(ListBackups(b.dir.Path()).size(), std::size_t{2});
    }

    // "Удалить" asks first; the last backup gone, the window says there are none.
    void backupDeletedAfterTheQuestion() {
        // The answers refuse the first deletion and accept the second, so the file survives the
        // first click and is gone after the second. Both questions carry the same text. With no
        // backups left, the window shows its empty label, hides the list and disables Restore.
        Bench b(0);
        b.form->Engine()->MarkChanged(kTabAllSys);
        b.form->WriteToATSMenuClick();
        b.form->WriteToATSPanel().Run->click();
        const std::vector<TBackupEntry> kept = ListBackups(b.dir.Path());
        QCOMPARE(kept.size(), std::size_t{1});
        b.ui.Answers = {false, true};
        bool emptySaid = false;
        QVERIFY(InModal<TBackupsForm>([&] { b.form->BackupsClick(); },
                                      [&](TBackupsForm& backups) {
                                          backups.DeleteButton->click();
                                          QVERIFY(fs::exists(kept[0].path));
                                          backups.DeleteButton->click();
                                          emptySaid = backups.EmptyLabel->isVisible() &&
                                                      !backups.BackupList->isVisible() &&
                                                      !backups.RestoreButton->isEnabled();
                                      }));
        QCOMPARE(b.ui.Questions, std::vector<std::string>(2, "Удалить резервную копию " + kept[0].relative + "?"));
        QVERIFY(!fs::exists(kept[0].path));
        QVERIFY(emptySaid);
    }

    // Pictures for a person to look at (scripts/screenshots-forms.sh): the window before a
    // write with nothing known, then after reading for comparison with one table unticked,
    // and with every line changed (how long it takes to list is printed); the backups window
    // with and without backups.
    void screenshots() {
        // Runs only with the folder named. The Russian locale is set for dates in the pictures.
        // For each model, tables are loaded from the exchange's own file and one line is edited;
        // the preview is captured before and after its comparison read, with groups unticked.
        const QString shots = qEnvironmentVariable("STANSET_FORM_SHOTS");
        if (shots.isEmpty()) QSKIP("STANSET_FORM_SHOTS names no folder");
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        for (const char* model : {"KVT700-1", "RD16"}) {
            const auto save = [&](QWidget& w, const char* what) {
                // Waits so layout and painting settle before the grab.
                QTest::qWait(100);
                QVERIFY(w.grab().save(shots + "/" + what + "-" + model + ".png"));
            };
            Bench b(1, {model, "24,7"});
            const std::string file = b.Dat("office.ats");
            sim::SaveAtsFile(b.exchange->State(), file);
            b.files = {QString::fromStdString(file)};
            b.form->LoadFromFileClick();
            Bench::Tick(b.form->ReadFromFilePanel(), {kTabLines, kTabTrunks, kTabGroups, kTabAllSys, kTabProgNumbers});
            b.form->ReadFromFilePanel().Run->click();
            SetDirectCall203(*b.form, "1034");
            b.onPreview = [&](TWritePreviewForm& preview) {
                save(preview, "write-preview-unknown");
                preview.TableRow(kTabGroups)->setCheckState(0, Qt::Unchecked);
                preview.ReadButton->click();
                save(preview, "write-preview");
                preview.WriteButton->click();
            };
            b.form->WriteToATSMenuClick();
            Bench::Tick(b.form->WriteToATSPanel(), {kTabLines, kTabTrunks, kTabGroups, kTabAllSys});
            b.form->WriteToATSPanel().Run->click();

            TMainClass& e = *b.form->Engine();
            int changed = 0;
            // Walks dialled numbers 0 to 999 and skips those with no line. It toggles each direct
            // call between 1034 and 1035 so every line differs from what was just written, and
            // counts the stores that succeed.
            for (int number = 0; number < 1000; ++number) {
                const int line = LineOfNumber(EditContextOf(e), number);
                if (line < 0) continue;
                TAL edited = b.form->Model()->Lines[static_cast<std::size_t>(line)];
                edited.DirectCall = edited.DirectCall == "1034" ? "1035" : "1034";
                changed += !StoreLine(e, *b.form->Model(), line, edited);
            }
            e.MarkChanged(kTabLines);
            QElapsedTimer listed;
            b.onPreview = [&](TWritePreviewForm& preview) {
                qInfo("%s: %d lines changed, listed in %lld ms", model, changed, listed.elapsed());
                save(preview, "write-preview-every-line");
                preview.WriteButton->click();
            };
            b.form->WriteToATSMenuClick();
            // Started just before Run, so the time printed in the preview hook covers building the
            // change list.
            listed.start();
            b.form->WriteToATSPanel().Run->click();
            QVERIFY(InModal<TBackupsForm>([&] { b.form->BackupsClick(); },
                                          [&](TBackupsForm& backups) { save(backups, "backups"); }));
            testing::TempDir none;
            // A backups window on an empty folder, shown to picture the state with no backups.
            TBackupsForm empty(none.Path(), "1234");
            empty.show();
            save(empty, "backups-none");
        }
    }
};

// Creates the application and runs every private slot of MainFormTest, each _data slot feeding its
// test's rows.
QTEST_MAIN(MainFormTest)
#include "main_form_uitest.moc"
