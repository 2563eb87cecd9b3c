// The search field of the editors: one rule for what a query finds, rows of grids hidden
// while they do not match, Ctrl+F to reach the field.
#pragma once

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <vector>

namespace stanset {

// Whether a query finds a row (or a port) that shows these texts: the query, its outer
// spaces dropped, inside any of them, case ignored. An empty query finds everything.
bool SearchFinds(const QStringList& texts, const QString& query);

// "Поиск:" and its edit box, for one window. Ctrl+F anywhere in the window puts the focus
// in the box. Typing filters the grids given; what a grid stores is never touched, hidden
// rows included.
class TSearchField : public QWidget {
    Q_OBJECT
public:
    explicit TSearchField(QWidget* window);

    QLineEdit* Edit = nullptr;
    QString Query() const { return Edit->text(); }

    // What a row of `grid` is found by: the cells of `columns` and, when given, more(row)
    // (a name the grid does not show).
    void Filter(QTableWidget* grid, QList<int> columns, std::function<QStringList(int row)> more = {});
    // Hides the rows the query does not find and shows the others; the window calls it
    // again after it refills a grid.
    void Apply();

private:
    struct TGrid {
        QPointer<QTableWidget> Grid;
        QList<int> Columns;
        std::function<QStringList(int)> More;
    };
    std::vector<TGrid> grids_;
};

}  // namespace stanset
