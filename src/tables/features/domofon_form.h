// The intercom editor: one intercom at a time, its switches, its port, its door-opening
// code, its day and night direction tables and its name, with previous and next.
#pragma once

#include <QDialog>
#include <memory>

#include "engine/table_gate.h"
#include "tables/features/intercoms.h"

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

class TDomofonForm : public QDialog {
    Q_OBJECT
public:
    // The ports offered leave out those of loudspeaker channels and show program numbers;
    // closing decodes the attached ports again from all three tables.
    static constexpr TWindowTables kTables{TableSet({kTabIntercoms, kTabGGS, kTabProgNumbers}),
                                           TableSet({kTabIntercoms})};

    TDomofonForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }
    // The intercom shown first; the main window keeps it between openings.
    void SetIndex(int index) { index_ = index; }
    int Index() const { return index_; }

    QLabel* Label1 = nullptr;  // "Домофон № "
    QLabel* Label5 = nullptr;  // the intercom's number
    QLabel* Label2 = nullptr;  // "Имя домофона: "
    QLineEdit* DfNameEdit = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* AllALOpening = nullptr;
    QCheckBox* ResetInCall = nullptr;
    QCheckBox* DTMFOpening = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QComboBox* LinkPortBox = nullptr;
    QLineEdit* OpenCodeEdit = nullptr;
    QComboBox* DayTableBox = nullptr;
    QComboBox* NightTableBox = nullptr;
    QPushButton* Button1 = nullptr;  // "Предыдущий"
    QPushButton* Button2 = nullptr;  // "Следующий"
    QPushButton* Button3 = nullptr;  // hidden: "Внести данные"
    QPushButton* PrintInfo = nullptr;  // hidden: "Вывод инфы о текущем домофоне"

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void PrintInfoClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillLists();
    void Close();

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    int index_ = 0;
    TDf shown_;  // what the controls were filled from
    bool closed_ = false;
};

}  // namespace stanset
