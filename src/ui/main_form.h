// The program's one top-level window: start-up, menus, tool bar, the status labels and the
// four table-selection panels (read from the exchange, write to it, load a file, save one).
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/exchange_snapshot.h"
#include "engine/history.h"
#include "engine/main_class.h"
#include "engine/table_gate.h"
#include "engine/where_used.h"
#include "ui/qt_interaction.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QUrl;

namespace stanset {

class TAlGroupForm;
class TFileList;
class TWritePreviewForm;
struct TBackupEntry;

inline constexpr const char* kAppTitle = "Stanset 1.23";

// "Читаем данные из АТС" (choice 0) or "Работаем с файлом" (choice 1).
class TStartDialog : public QDialog {
public:
    explicit TStartDialog(QWidget* parent = nullptr);
    int Choice() const { return choice_; }
    QPushButton* ReadButton() const { return read_; }
    QPushButton* FileButton() const { return file_; }

private:
    int choice_ = 0;
    QPushButton* read_;
    QPushButton* file_;
};

struct TMainFormOptions {
    TEngineOptions engine;
    // Borrowed; null: the window's own message boxes.
    TQtInteraction* ui = nullptr;
    // Answers the start-up dialog instead of showing it: 0 read the exchange, 1 work with a file.
    std::function<int()> chooseStart;
    // Answers the open (save false) and save (save true) dialogs; an empty name is a cancel.
    std::function<QString(const QString& title, bool save)> chooseFile;
    // Hands a file to the desktop's viewer; false when none took it. Null: the desktop's.
    std::function<bool(const QUrl&)> openUrl;
    // Answers the window shown before a write instead of waiting on it: presses its buttons
    // on the window shown; a window left without an answer sends nothing.
    std::function<void(TWritePreviewForm&)> answerPreview;
};

// One table-selection panel: sixteen boxes in the order of the engine's changed flags.
struct TTablePanel {
    QFrame* Panel = nullptr;
    std::array<QCheckBox*, kTableCount> Boxes{};
    QPushButton* MarkAll = nullptr;
    QPushButton* Run = nullptr;
    QPushButton* Leave = nullptr;
    QProgressBar* Bar = nullptr;
    QStatusBar* Status = nullptr;
};

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(TMainFormOptions options = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The first showing: engine, file list, model, then the start-up question. Runs once;
    // showing the window schedules it.
    void FormShow();

    TMainClass* Engine() const { return engine_.get(); }
    TFileList* Files() const { return files_.get(); }
    const std::shared_ptr<TDataStream>& Model() const { return data_; }
    int LoadChoice() const { return loadChoice_; }

    const TTablePanel& ReadFromATSPanel() const { return read_; }
    const TTablePanel& WriteToATSPanel() const { return write_; }
    const TTablePanel& ReadFromFilePanel() const { return load_; }
    const TTablePanel& WriteToFilePanel() const { return save_; }

    // The menu item with this caption, or null.
    QAction* MenuItem(const QString& caption) const;
    // Enables the items of a top-level menu as when it is opened.
    void UpdateMenu(QMenu* menu);
    void RefreshToolButtons();

    // Menu items and tool buttons.
    void NewFileMenuItemClick();
    void LoadFromFileClick();
    void SaveToFileClick();
    void ReadFromATSClick();
    void WriteToATSMenuClick();
    void BackupsClick();
    // "Правка": the last store taken back, or made again.
    void UndoClick();
    void RedoClick();
    QAction* UndoItem() const { return undo_; }
    QAction* RedoItem() const { return redo_; }
    // Panel buttons.
    void ReadFromATSButtonClick();
    void WriteToATSClick();
    void Button5Click();
    void Button9Click();

    // Whether a window on these tables may open; if not, the person is told which table
    // was not read. A window class that declares no kTables always may.
    bool MayOpen(const TWindowTables& tables);
    template <typename Form>
    bool MayOpen() {
        if constexpr (requires { Form::kTables; })
            return MayOpen(Form::kTables);
        else
            return true;
    }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class TItemGate { Ready, Always, QuickConf, BWBooks };
    struct TMenuRow;
    struct TMenuItem {
        QAction* action;
        TItemGate gate;
        const TMenuRow* row;
    };

    void Run(const std::function<void()>& handler);
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusArea();
    TTablePanel BuildPanel(const char* name, const char* title, const std::array<const char*, kTableCount>& boxNames,
                           const char* markName, const char* runName, const char* runCaption, const char* leaveName,
                           const char* statusName);
    QAction* AddToolButton(const char* name, const char* caption, int icon, std::function<void()> handler,
                           bool needsReady);

    int RunStartDialog();
    void ReadAtStart();
    // Runs a read or a write of the exchange off the interface thread, behind the progress
    // window; the panel's bar (or none) follows it too.
    void Transfer(const char* title, QProgressBar* panelBar, const std::function<void(TUserInteraction&)>& work);
    // A read or write of the engine on the port reopened, what it leaves known of the
    // exchange remembered; nothing when the port would not open or answer (the person has
    // been told).
    std::optional<int> TransferOnPort(const char* title, QProgressBar* panelBar, const char* reopenFailed,
                                      const char* openFailed, const std::function<int(TUserInteraction&)>& operation);
    // After every ReadAll and WriteAll, whatever came of it.
    void RememberExchange();
    // The window before a write; false when the person sends nothing.
    bool PreviewWrite();
    // The tables read from the exchange into the baseline, the model untouched; true when
    // the read went through.
    bool ReadForComparison(const std::array<bool, kTableCount>& tables);
    void RestoreBackup(const TBackupEntry& backup);
    // The load panel's work once the tables are in the selection; false when nothing was loaded.
    bool Load(const std::string& path);
    void ShowWritePanel(const std::array<bool, kTableCount>& ticked);
    void ShowPanel(const TTablePanel& panel);
    bool OpenPortFor(TUserInteraction& ui, const char* reopenFailed, const char* openFailed);
    // The tables not read: in the status bar, and their boxes in the write and save panels.
    void ShowNotRead();
    // A job done, in the status bar: where the tables went, the time and which they were;
    // no box to dismiss.
    void Tell(const QString& where, const std::array<bool, kTableCount>& tables, const QString& more = {});
    void CopyToSelection(const TTablePanel& panel);
    void SetSelection(const std::array<bool, kTableCount>& tables);
    void ShowExchangeLabels();
    void ShowFileLabels(const std::string& model);
    void CentrePanel1();
    QString AskFileName(const QString& title, bool save);
    void Open(const TMenuRow& row);
    void OpenItem(const char* caption);
    void Quit();
    void OpenOptions();
    void ShowAbout();
    void ShowChanges();
    template <typename Form>
    void OpenEditor();
    void OpenTimeSettings();
    void OpenIntercoms();
    void OpenHelp();
    void ShowHelpWindow(const QString& file);
    // "Где используется номер…": from the menu, or from the lines editor's port, whose own
    // places (lines, trunks, groups) that editor then shows itself.
    void OpenWhereUsed();
    void ShowWhereUsed(TRefKind kind, int number, TAlGroupForm* lines);
    // The editor of a place, through its menu item and gate, brought to the place.
    void OpenAt(const TWherePlace& place);
    void AtShow(QDialog& form);
    // The stores since the last step become one; the items of "Правка" follow.
    void RecordStep();
    // A read, a load or a new file: what is held is where taking back stops.
    void StartHistory(const char* why);
    void ShowHistory();
    void AfterHistoryMove();
    void FormClose();

    TMainFormOptions options_;
    std::unique_ptr<TQtInteraction> ownUi_;
    TQtInteraction* ui_;

    std::unique_ptr<TMainClass> engine_;
    TBaseline baseline_;  // what the connected exchange is known to hold, for this run
    std::unique_ptr<TFileList> files_;
    std::shared_ptr<TDataStream> data_;
    int loadChoice_ = 0;
    bool shown_ = false;
    int busy_ = 0;  // handlers running
    bool transferring_ = false;  // the engine is busy on another thread: hands off it and the model
    QString startDir_;
    int intercom_ = 0;  // the intercom editor opens where it was left
    std::function<void(QDialog&)> atShow_;  // where the next editor opened goes once shown

    QFrame* panel1_ = nullptr;
    std::array<QLabel*, 4> labels_{};
    QStatusBar* statusBar3_ = nullptr;
    QLabel* notReadText_ = nullptr;  // "Не прочитаны: …"; hidden by status tips like a message
    QLabel* doneText_ = nullptr;     // the last write or save
    QLabel* portText_ = nullptr;  // StatusBar3's one panel: a permanent widget, not a message
    QLabel* label14_ = nullptr;
    TTablePanel read_, write_, load_, save_;
    std::vector<TMenuItem> items_;
    std::vector<QMenu*> menus_;
    std::vector<QAction*> readyTools_;
    QPointer<QDialog> help_;
    THistory history_;
    QString historyStart_;  // what the history started with, for "Отменить" when it is empty
    bool recordPending_ = false;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;  // the program's own help window, when the desktop has no viewer
};

}  // namespace stanset
