// The loudspeaker-channel editor: one channel at a time, its port, its switch and its
// name, with previous and next.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/table_gate.h"
#include "tables/features/loudspeakers.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

class TGGSForm : public QDialog {
    Q_OBJECT
public:
    // The ports offered leave out those of intercoms and show program numbers; closing decodes
    // the attached ports again from all three tables.
    static constexpr TWindowTables kTables{TableSet({kTabGGS, kTabIntercoms, kTabProgNumbers}), TableSet({kTabGGS})};

    TGGSForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }
    int Index() const { return index_; }

    QLabel* Label1 = nullptr;  // "ГГС №"
    QLabel* Label3 = nullptr;  // the channel's number
    QLabel* Label2 = nullptr;  // "Имя ГГС :"
    QLineEdit* GGSNameEdit = nullptr;
    QGroupBox* GroupBox1 = nullptr;  // digital settings
    QComboBox* LinkPortBox = nullptr;
    QGroupBox* GroupBox2 = nullptr;  // switches
    QCheckBox* AutoOff = nullptr;
    QPushButton* PrevButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* Button1 = nullptr;    // hidden: "Внести данные"
    QPushButton* PrintInfo = nullptr;  // hidden: "Вывод инфы о текущем канале ГГС"

    void PrevButtonClick();
    void NextButtonClick();
    void Button1Click();
    void PrintInfoClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    int index_ = 0;
    TGGS shown_;
    bool closed_ = false;
};

}  // namespace stanset
