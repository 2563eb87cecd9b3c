// The lines-and-groups editor: every port as a button laid out like the boards, the
// twenty groups beside them, and the group, line and trunk panels over the ports.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/editing.h"
#include "engine/fields.h"
#include "engine/table_gate.h"
#include "ui/csv_transfer.h"
#include "ui/typed_watch.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QTableWidget;
class QTimer;

namespace stanset {

class TMainClass;
class TUserInteraction;
class TPortButton;
class TGroupButton;
class TCopySettingsForm;
class TSearchField;
struct TDataStream;

// The little label between the group's value and the line's: "->" while the line follows
// its group, two spaces while its own value applies. A double click (or Space) flips it.
class TSwitchLabel : public QLabel {
    Q_OBJECT
public:
    explicit TSwitchLabel(QWidget* parent = nullptr);
    bool Follows() const;
    void SetFollows(bool follows);
    void Toggle();

Q_SIGNALS:
    void toggled();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TAlGroupForm : public QDialog {
    Q_OBJECT
public:
    // The port area shows intercom and loudspeaker ports and program numbers; the panels store
    // lines, groups and trunks.
    static constexpr TWindowTables kTables{
        TableSet({kTabLines, kTabTrunks, kTabGroups, kTabIntercoms, kTabGGS, kTabProgNumbers}),
        TableSet({kTabLines, kTabTrunks, kTabGroups})};

    TAlGroupForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);
    ~TAlGroupForm() override;

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) {
        ui_ = ui;
        Csv->Ui = ui;
    }
    // Opens group phone book `book` (0-19); the button stays disabled while this is empty.
    std::function<void(int book)> OpenGroupBook;
    // Where the number of a port is used; the pop-up menu's item stays disabled while this is empty.
    std::function<void(TRefKind kind, int number)> FindUses;

    // One row of the line panel: the group's value, the switch, the line's own value.
    struct TSwitchRow {
        int Trigger = -1;        // trigger number, or -1 for a closed-trunk row
        int Number = 0;          // closed-trunk rows: the trunk's number
        int Trunk = -1;          // closed-trunk rows: the trunk index, -1 when no trunk of this exchange
        QCheckBox* Group = nullptr;
        TSwitchLabel* Switch = nullptr;
        QCheckBox* Value = nullptr;
    };

    // ---- the port area ----
    QWidget* MainPage = nullptr;
    QScrollArea* GroupsScrollBox = nullptr;
    QWidget* GroupsPanel = nullptr;
    QScrollArea* ScrollBox1 = nullptr;   // the ports
    QWidget* PortsPanel = nullptr;
    QPushButton* App_PrgSpeedButton = nullptr;
    QLineEdit* GroupNameEdit = nullptr;  // "Имя группы : ", read-only
    QMenu* InsertALToGroupPopupMenu = nullptr;
    // The lines table to and from a spreadsheet file, from the port area (no panel open).
    std::unique_ptr<TCsvTransfer> Csv;
    QMenu* TrunkPopupMenu = nullptr;
    QAction* WhereUsedItem = nullptr;  // on both pop-up menus of the ports
    QAction* CopySettingsItem = nullptr;  // "Копировать установки на…", on a line's menu
    // Opens the copy window for line `number` and shows the ports anew once it stored.
    void CopySettingsTo(int number);
    // Runs the copy window instead of exec() (a test presses its buttons); null: exec().
    std::function<void(TCopySettingsForm&)> OpenCopySettings;
    const std::vector<TPortButton*>& PortButtons() const { return portButtons_; }
    const std::array<TGroupButton*, 20>& GroupButtons() const { return groupButtons_; }
    TPortButton* PortButton(int number) const;
    // Finds ports by number, name or program number; Enter opens the next one found.
    TSearchField* Search = nullptr;

    // ---- the group panel ----
    QScrollArea* GroupScrollBox = nullptr;
    QWidget* GroupPanel = nullptr;
    QLabel* GR_NumLabel = nullptr;
    QLineEdit* GR_NameEdit = nullptr;
    QGroupBox* GR_TriggerGroupBox = nullptr;
    std::array<QCheckBox*, 25> GR_TriggerBoxes{};  // by trigger; null for 3-6 (the intercom list)
    QPushButton* GR_GroupExtNumButton = nullptr;
    QListWidget* GR_DfCheckListBox = nullptr;
    QListWidget* GR_SLOFFCheckListBox = nullptr;
    QComboBox* GR_PriorityComboBox = nullptr;
    QComboBox* GR_GGSComboBox = nullptr;
    QLineEdit* GR_DirectCallEdit = nullptr;
    QListWidget* GR_GroupALListBox = nullptr;
    QGroupBox* GR_CallStringGroupBox = nullptr;
    QTableWidget* GR_GroupCallStringGrid = nullptr;
    QComboBox* GR_AddToGroupCallComboBox = nullptr;
    QGroupBox* GR_NavedenGroupBox = nullptr;
    QComboBox* GR_DayNavedenComboBox = nullptr;
    QComboBox* GR_NightNavedenComboBox = nullptr;
    QListWidget* GR_AdditionalInterceptListBox = nullptr;
    QListWidget* GR_AllGroupForAddingListBox = nullptr;
    QMenu* PopupMenu1 = nullptr;                    // on the groups for adding
    QAction* AddToInterceptList = nullptr;
    QMenu* AdditionalInterceptPopupMenu = nullptr;  // on the intercept list
    QAction* DeleteGroup = nullptr;
    QPushButton* Button4 = nullptr;  // "Внести данные"
    QPushButton* Button1 = nullptr;  // "Отмена"
    QTimer* Timer1 = nullptr;

    // ---- the line panel ----
    QScrollArea* ALScrollBox = nullptr;
    QWidget* ALPanel = nullptr;
    QLabel* ALNumLabel = nullptr;
    QLineEdit* ALNameEdit = nullptr;
    QGroupBox* AL_TriggerGroupBox = nullptr;
    QGroupBox* AL_DfGroupBox = nullptr;
    QGroupBox* AL_SLOffGroupBox = nullptr;
    QComboBox* ALPriorityComboBox = nullptr;
    QComboBox* ALGGSComboBox = nullptr;
    QLineEdit* ALDirectCallEdit = nullptr;
    QLabel* AL_GRPriorityLabel = nullptr;
    QLabel* AL_GRGGSLabel = nullptr;
    QLabel* AL_GRDirCallLabel = nullptr;
    QPushButton* Button2 = nullptr;  // "Внести данные"
    QPushButton* Button6 = nullptr;  // "Отмена"
    // The trigger rows by trigger number (every trigger has one).
    const std::array<TSwitchRow, 25>& TriggerRows() const { return triggerRows_; }
    // The closed-trunk rows while the line panel is open.
    const std::vector<TSwitchRow>& TrunkRows() const { return trunkRows_; }

    // ---- the trunk panel ----
    QScrollArea* SLScrollBox = nullptr;
    QWidget* SLPanel = nullptr;
    QLabel* SLNumLabel = nullptr;
    QLineEdit* SLNameEdit = nullptr;
    QComboBox* SL_DayNavedenComboBox = nullptr;
    QComboBox* SL_NightNavedenComboBox = nullptr;
    QComboBox* SL_TypeComboBox = nullptr;
    QComboBox* SL_MGDigitComboBox = nullptr;
    QLineEdit* SL_AutoDialEdit = nullptr;
    QComboBox* SL_BlockComboBox = nullptr;
    QCheckBox* SL_OutgoingCallCheckBox = nullptr;
    QCheckBox* SL_AutoOFFSLCheckBox = nullptr;
    QCheckBox* SL_FAXCheckBox = nullptr;
    QCheckBox* SL_TarINCallCheckBox = nullptr;
    QCheckBox* SL_ToneDialCheckBox = nullptr;
    QCheckBox* SL_ReplacementSignalCheckBox = nullptr;
    QCheckBox* SL_RetreatInCallCheckBox = nullptr;
    QCheckBox* SL_DISACheckBox = nullptr;
    QCheckBox* SL_NotInterCityTarCheckBox = nullptr;
    QCheckBox* SL_OFFDISAForRetreatSignalCheckBox = nullptr;
    QCheckBox* SL_SignalToSLForDISACheckBox = nullptr;
    QCheckBox* SL_ActivePauseAfter8CheckBox = nullptr;
    QCheckBox* SL_Dir9CheckBox = nullptr;
    QCheckBox* SL_Dir01CheckBox = nullptr;
    QCheckBox* SL_Dir02CheckBox = nullptr;
    QCheckBox* SL_Dir03CheckBox = nullptr;
    QCheckBox* SL_Dir04CheckBox = nullptr;
    QCheckBox* SL_Dir05CheckBox = nullptr;
    QPushButton* Button3 = nullptr;  // "Внести данные"
    QPushButton* Button7 = nullptr;  // "Отмена"

    // The group whose panel is open (0-19), the line (0-based) and trunk index of the
    // open panels; -1 when closed.
    int OpenGroup() const { return panelGroup_; }
    int OpenLine() const { return panelLine_; }
    int OpenTrunk() const { return panelTrunk_; }
    // The panel in front, or MainPage.
    QWidget* Front() const;
    // The group whose button is down, -1 when all are up.
    int PressedGroup() const;

public Q_SLOTS:
    void FormShow();
    void FormClose();
    void OpenPortPanel(TPortButton* button);
    void GroupButtonClick(int group);
    void ShowGroupMembers(int group);
    void OpenGroupPanel(int group);
    // The popup menu's item for group `group` on the line button last right-clicked.
    void IncludeLineInGroup(TPortButton* button, int group);
    void App_PrgSpeedButtonClick(bool program);
    void GR_GroupExtNumButtonClick();
    void GR_GroupCallStringGridDblClick(int row, int column);
    void GR_AddToGroupCallComboBoxChange(int index);
    void GR_AddToGroupCallComboBoxExit();
    void AddToInterceptListClick();
    void DeleteGroupClick();
    void PopupMenu1Popup();
    void AdditionalInterceptPopupMenuPopup();
    void Timer1Timer();
    void Button4Click();
    void Button1Click();
    void Button2Click();
    void Button6Click();
    void Button3Click();
    void Button7Click();
    // Opens the panel of the next port found after the one last opened this way, as its
    // click would; from the last one it goes round to the first.
    void OpenNextFound();

    // Escape and the close button: asks first when the open panel holds values not stored.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildGroupPanel();
    void BuildLinePanel();
    void BuildTrunkPanel();
    void BuildPorts();
    void BuildGroups();
    void ClearPorts();
    void FitToMainPage();
    void ShowPanel(QScrollArea* panel);
    void HidePanels();
    void PressGroup(int group);
    void RecolourLines();
    void RecolourGroups();
    void OpenLinePanel(TPortButton* button, int line);
    void OpenTrunkPanel(TPortButton* button, int trunk);
    void RemoveTrunkRows();
    void FillCallString(const std::array<int, 5>& numbers);
    std::array<int, 5> CallStringCells() const;
    QString LineText(int number) const;
    void FillIntercept(const std::vector<int>& list);
    std::vector<int> InterceptList() const;
    void ShowRefusal(const TRefusal& refusal);
    QString PortHint(const TPortButton& button, int kind, int lineIndex) const;
    void UpdateHints(int number);
    void MarkFound();

    TMainClass* engine_ = nullptr;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    TEditContext ctx_;

    QStackedLayout* pages_ = nullptr;
    std::vector<TPortButton*> portButtons_;
    std::array<TGroupButton*, 20> groupButtons_{};
    TPortButton* popupButton_ = nullptr;
    std::array<TSwitchRow, 25> triggerRows_{};
    std::vector<TSwitchRow> trunkRows_;
    QGridLayout* trunkGrid_ = nullptr;

    int panelGroup_ = -1;
    int panelLine_ = -1;
    int panelTrunk_ = -1;
    TPortButton* panelButton_ = nullptr;
    int foundOpened_ = -1;  // the number of the port OpenNextFound opened last
    int callColumn_ = -1;
    bool callStringTouched_ = false;
    bool interceptTouched_ = false;
    bool built_ = false;
    TTypedWatch typed_;  // the open panel
};

}  // namespace stanset
