// The redirect editor: a matrix of the model's lines, a plain edit box laid over a cell
// to type a target, stored on OK.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/table_gate.h"
#include "ui/typed_watch.h"

class QPushButton;
class QTableWidget;

namespace stanset {

class TMainClass;
class TSearchField;
class TUserInteraction;
struct TDataStream;

// The edit box of a cell: a plain single-line edit.
class TAdvancedEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

class TNewRedirectForm : public QDialog {
    Q_OBJECT
public:
    // A target is shown with its program number.
    static constexpr TWindowTables kTables{TableSet({kTabRedirects, kTabProgNumbers}), TableSet({kTabRedirects})};

    TNewRedirectForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Where the window's messages go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }
    // The folder that was current at start; "Справка" makes it current again.
    void SetStartFolder(const QString& folder) { startFolder_ = folder; }
    std::function<void()> OpenHelp;

    QTableWidget* StringGrid1 = nullptr;
    TAdvancedEdit* AdvEdit = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* OKButton = nullptr;
    // Hides the rows whose lines and targets do not hold what is typed in it.
    TSearchField* Search = nullptr;

    // Opens the edit box over a data cell (row and column of the grid, headers excluded).
    void OpenCell(int row, int column);
    void AdvEditEnter();
    void AdvEditEscape();
    void OKButtonClick();
    void HelpButtonClick();

    // The line index of a data cell, -1 outside the matrix.
    int IndexOf(int row, int column) const;

    // Escape and the close button: asks first when a value differs from what is stored.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCell(int index, const std::string& text);
    void CloseEdit(bool keepTyped);
    void Tell(const std::string& message, const std::string& caption);

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    TUserInteraction* ui_ = nullptr;
    QString startFolder_;
    int columns_ = 0;
    int editIndex_ = -1;
    std::vector<std::optional<std::string>> edited_;  // by line index; untouched cells empty
    TTypedWatch typed_;
};

}  // namespace stanset
