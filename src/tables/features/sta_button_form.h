// The system-phone key editor: the phones, the 48 keys of the chosen phone's table as
// buttons retyped through an edit box laid over them, and the console the table serves.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "engine/table_gate.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace stanset {

class TMainClass;
class TUserInteraction;
class TPortButton;
class TButtonEdit;
struct TDataStream;

class TStaButtonForm : public QDialog {
    Q_OBJECT
public:
    // A system phone is offered with its program number.
    static constexpr TWindowTables kTables{TableSet({kTabSTAKeys, kTabProgNumbers}), TableSet({kTabSTAKeys})};

    TStaButtonForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }

    QLabel* PanelCaption = nullptr;  // "Выберите СТА (консоль)"
    QListWidget* STAListBox = nullptr;
    QGroupBox* KeysBox = nullptr;    // "Клавиши СТА"
    std::array<TPortButton*, 48> Keys{};
    QPushButton* MountButton = nullptr;
    QListWidget* MountListBox = nullptr;
    QGroupBox* ExamplesBox = nullptr;  // "Примеры записи значений кнопок"
    QPushButton* PrintData = nullptr;
    TButtonEdit* KeyEdit = nullptr;

    void STAListBoxClick();
    void KeyClick(int key);
    void KeyEntered(const QString& text);
    void MountButtonClick();
    void MountListBoxDblClick(int item);

    int Table() const { return table_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrintDataClick();
    void ShowTable();
    void FillMountList();
    void Tell(const std::string& message, const std::string& caption);

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    int table_ = -1;     // the key record of the selected phone, -1 when none can be edited
    int selected_ = 0;   // the selected phone's number
    int key_ = -1;       // the key under the edit box
    bool closed_ = false;
    bool chosen_ = true;  // false while the window fills itself
};

}  // namespace stanset
