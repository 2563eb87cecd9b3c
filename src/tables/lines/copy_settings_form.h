// One line's settings onto many lines, from the pop-up menu of its port button: the targets
// chosen in a list or typed as ranges, the groups of settings ticked, all stored or none.
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

class TCopySettingsForm : public QDialog {
    Q_OBJECT
public:
    // source: the number of the line whose settings are copied.
    TCopySettingsForm(TMainClass* engine, std::shared_ptr<TDataStream> data, int source, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }

    QListWidget* TargetList = nullptr;  // every line but the source, several chosen at once
    QLineEdit* RangeEdit = nullptr;     // "201-229, 240"
    QPushButton* RangeButton = nullptr;  // "Выбрать"
    // By the copy's parts: triggers, closed trunks, priority, GGS number, intercoms.
    std::array<QCheckBox*, 5> PartBoxes{};
    QLabel* RefusalLabel = nullptr;
    QListWidget* RefusalList = nullptr;  // every target refused by the last "Копировать"
    QPushButton* CopyButton = nullptr;   // "Копировать"
    QPushButton* CancelButton = nullptr;

    // Selects the lines the range edit names; false (the person told why) for a bad range.
    bool RangeButtonClick();
    // Stores the copy on every chosen line and closes, or lists every refusal and stores nothing.
    void CopyButtonClick();
    // The lines chosen, in the list's order.
    std::vector<int> Targets() const;

private:
    void Tell(const QString& text);

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    int source_;
    TUserInteraction* ui_ = nullptr;
};

}  // namespace stanset
