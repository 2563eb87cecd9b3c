// The grid the three phone-book windows share: one cell a number (or a comment), with the
// books' key filter on the number column. What is typed is stored only by the window's
// "Внести данные", through the books' rules in the core.
#pragma once

#include <QStyledItemDelegate>
#include <QTableWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace stanset {

class TStartedCells;

// The key filter of a number cell: digits, * # P A T in either case, Enter and Backspace,
// while the cell is shorter than the book's length. A paste passes; "Внести данные"
// checks what it brings.
class TBookNumberValidator : public QObject {
    Q_OBJECT
public:
    TBookNumberValidator(std::size_t maxLength, QObject* parent) : QObject(parent), maxLength_(maxLength) {}
    std::size_t MaxLength() const { return maxLength_; }

signals:
    // Any key pressed in a cell, taken or not.
    void KeyPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::size_t maxLength_;
};

class TBookGrid : public QTableWidget {
    Q_OBJECT
public:
    // rows entries; numberColumn holds the numbers (the key filter's column); a column
    // before it holds the codes and is not edited.
    TBookGrid(int rows, int columns, int numberColumn, std::size_t maxLength, QWidget* parent = nullptr);

    std::string Text(int row, int column) const;
    // The texts of a column, one per row; a cell being edited gives what it shows.
    std::vector<std::string> Column(int column) const;
    // Ends an edit under way so that its text is in the cell.
    void CommitEditing();

    // A width for the number column that shows the book's longest number whole, at least
    // atLeast pixels.
    int NumberWidth(int atLeast) const;

    TBookNumberValidator* Validator() const { return validator_; }
    // A row's texts as texts(model) gives them; a cell differing from what texts(the model
    // as started) gives, when that is known, is bold.
    template <typename Model, typename Texts>
    void FillRow(int row, const Model& model, Texts texts) {
        if (model.AsStarted) FillTexts(row, texts(model), texts(*model.AsStarted));
        else FillTexts(row, texts(model), std::nullopt);
    }
    void FillTexts(int row, const QStringList& texts, const std::optional<QStringList>& started);
    int NumberColumn() const { return numberColumn_; }

signals:
    void KeyPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int numberColumn_;
    TBookNumberValidator* validator_;
    TStartedCells* started_;  // what the cells showed for the model as started
};

}  // namespace stanset
