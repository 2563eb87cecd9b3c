// The report window: a name, a folder, the tables wanted, and the workbook written there and
// handed to the desktop's spreadsheet program.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace stanset {

class TMainClass;
class TUserInteraction;
struct TDataStream;

class TConfigReportForm : public QDialog {
    Q_OBJECT
public:
    TConfigReportForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);
    ~TConfigReportForm() override;

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }
    // Opens the finished workbook; false when nothing could open it. The desktop's default
    // application unless replaced (tests).
    std::function<bool(const QString& path)> OpenFile;
    // Asks for the report's folder, starting at `current`; empty when cancelled. A folder
    // dialog unless replaced (tests).
    std::function<QString(const QString& current)> ChooseFolder;
    // Where the last report was written; empty before the first.
    QString LastReport() const { return lastReport_; }

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* ReportNameEdit = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* FolderEdit = nullptr;  // empty: the working folder
    QPushButton* FolderButton = nullptr;
    // In the order of the sheets 3-15.
    std::array<QCheckBox*, 13> TableBoxes{};
    QPushButton* Button1 = nullptr;
    QPushButton* SelectAllButton = nullptr;
    QPushButton* UnSelectAllButton = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

public Q_SLOTS:
    void Button1Click();
    void SelectAllButtonClick();
    void UnSelectAllButtonClick();
    void FolderButtonClick();

protected:
    void done(int result) override;

private:
    void Remember() const;
    QString WorkFolder() const;

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    QString lastReport_;
};

}  // namespace stanset
