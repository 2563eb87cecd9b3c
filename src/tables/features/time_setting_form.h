// The time-settings editor: every time parameter with its default, step and value; "+"
// and "-" move a value by its step.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "engine/editing.h"
#include "engine/table_gate.h"
#include "tables/features/time_settings.h"
#include "ui/typed_watch.h"

class QGroupBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

class TTimeSettingForm : public QDialog {
    Q_OBJECT
public:
    static constexpr TWindowTables kTables{TableSet({kTabTimeSettings}), TableSet({kTabTimeSettings})};

    TTimeSettingForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }
    // The folder that was current at start; "Справка" makes it current again.
    void SetStartFolder(const QString& folder) { startFolder_ = folder; }
    // Opens the help; the button does nothing more while this is empty.
    std::function<void()> OpenHelp;

    QTableWidget* StringGrid1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;  // "Увеличить/уменьшить параметр на "шаг""
    QPushButton* Button6 = nullptr;  // "-"
    QPushButton* Button5 = nullptr;  // "+"
    QPushButton* HelpButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* Button3 = nullptr;  // hidden: "Вывод данных"

    // The parameter a grid row shows, -1 for none.
    int ParameterOfRow(int row) const;
    // Fills the grid from the model.
    void Button3Click();
    // Moves the selected row's value one step down (-1) or up (+1), within the limits.
    void StepSelected(int direction);
    void OKButtonClick();
    void HelpButtonClick();

    // Escape and the close button: asks first when a value differs from what is stored.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowRow(int row);
    void ValueTyped(QTableWidgetItem* item);
    void Say(const std::string& text, const std::string& caption);

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    QString startFolder_;
    TEditContext ctx_;
    TTimeSettings staged_;     // the values behind the cells
    std::vector<int> rows_;    // parameter of each row
    bool filling_ = false;
    TTypedWatch typed_;
};

}  // namespace stanset
