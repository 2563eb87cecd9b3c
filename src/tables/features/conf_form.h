// The conference editor: the conferences, the members of the chosen one, the lines it
// can still take, pop-up items to add and remove members and to name a conference.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/table_gate.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QFrame;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

class TConfForm : public QDialog {
    Q_OBJECT
public:
    // A member is shown with its program number.
    static constexpr TWindowTables kTables{TableSet({kTabQuickConf, kTabProgNumbers}), TableSet({kTabQuickConf})};

    TConfForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }

    QGroupBox* GroupBox1 = nullptr;  // "Конференции"
    QListWidget* ListBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // "АЛ "
    QListWidget* ListBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;  // "Все АЛ"
    QListWidget* ListBox3 = nullptr;
    QAction* SetName = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    QFrame* SetNamePanel = nullptr;
    QLineEdit* SetNameEdit = nullptr;
    QPushButton* SetNameButton = nullptr;
    QPushButton* ESCButton = nullptr;

    // The pop-up items' conditions, as their menus show them.
    void UpdateMenus();
    void N1Click();  // the selected member removed
    void N2Click();  // the selected line added
    void SetNameClick();
    void SetNameButtonClick();
    void ESCButtonClick();

    int Current() const { return current_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillConferences();
    void ShowConference(int index);
    void HideNamePanel();
    void Tell(const std::string& message, const std::string& caption);

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    int current_ = -1;
    bool closed_ = false;
};

}  // namespace stanset
