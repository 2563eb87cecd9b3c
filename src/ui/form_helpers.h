// Small pieces every window uses: texts between the core's UTF-8 and Qt, and a control
// given the name the program's tests find it by and the name a screen reader says.
#pragma once

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;

namespace stanset {

inline QString U(const char* s) { return QString::fromUtf8(s); }
inline QString U(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string S(const QString& s) { return s.toUtf8().toStdString(); }

// Captions every window shares, so that no two windows word them differently.
inline constexpr const char* kCancelCaption = "Отмена";
inline constexpr const char* kHelpCaption = "Справка";

template <typename W>
W* Named(W* w, const QString& name, const QString& accessible = {}) {
    w->setObjectName(name);
    if (!accessible.isEmpty()) w->setAccessibleName(accessible);
    return w;
}

// A button named by its caption, which Enter in an edit box of the window does not press.
inline QPushButton* Button(const QString& name, const QString& caption, QWidget* parent = nullptr) {
    auto* b = Named(new QPushButton(caption, parent), name, caption);
    b->setAutoDefault(false);
    return b;
}

// A cell whose value differs from what its window compares it with: bold and red; else the
// grid's own font and colour.
void ShowChanged(QTableWidgetItem* cell, bool changed);

// A cell that shows something else than the configuration as the last read or load left
// it: bold, nothing more (red means something else in some windows).
void ShowEdited(QTableWidgetItem* cell, bool edited);

// What each cell of a grid showed for the configuration as started; a cell that shows
// anything else is bold, whoever changed it and whether stored or only typed. Owned by
// the grid.
class TStartedCells : public QObject {
public:
    explicit TStartedCells(QTableWidget* grid);
    // The texts a row's fill gives for the started record, by column; none: unknown, not bold.
    void SetRow(int row, QStringList texts);
    // Forgets every row, keeping count rows unknown.
    void Reset(int count);
    // After texts were set with the grid's signals blocked.
    void MarkAll();

private:
    void Mark(QTableWidgetItem* cell);
    QTableWidget* grid_;
    std::vector<QStringList> rows_;
};

// A list of changes, one line each under its table's headline, read rather than chosen.
QTreeWidget* ChangeList(QWidget* parent, const QString& accessible);

// A window that pages through records (intercoms, loudspeaker channels): the record's
// caption and number in bold, its name, its two frames of settings, and the buttons to the
// previous and next record.
void LayOutRecordPages(QDialog* window, QLabel* caption, QLabel* number, QLabel* nameLabel, QLineEdit* name,
                       QGroupBox* first, QGroupBox* second, QPushButton* previous, QPushButton* next);

}  // namespace stanset
