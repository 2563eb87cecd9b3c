/*
 * Provides a search box that hides the rows of the registered tables that do not match. Every
 * change of the text re-runs Apply on each grid. A row's texts are those from its callback
 * followed by its chosen cells, and it stays visible when any of them contains the trimmed query,
 * ignoring case. The window's Find shortcut focuses the box and selects its text.
 */
#include "ui/row_search.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>

#include "ui/form_helpers.h"
#include "ui/typed_watch.h"

namespace stanset {

bool SearchFinds(const QStringList& texts, const QString& query) {
    const QString wanted = query.trimmed();
    // A blank or all-space query matches every row, so clearing the box shows everything.
    if (wanted.isEmpty()) return true;
    for (const QString& t : texts)
        if (t.contains(wanted, Qt::CaseInsensitive)) return true;
    return false;
}

TSearchField::TSearchField(QWidget* window) : QWidget(window) {
    setObjectName("SearchField");
    const QString caption = U("Поиск:");
    auto* label = new QLabel(caption, this);
    label->setObjectName("SearchLabel");
    Edit = Named(new QLineEdit(this), "SearchEdit", U("Поиск"));
    Edit->setPlaceholderText(U("Поиск"));
    // A query is not a value of the window: Escape does not ask about it.
    Edit->setProperty(kNotTypedProperty, true);
    label->setBuddy(Edit);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(Edit, 1);

    // Bound to the window, not to the field, so Find works wherever the focus is inside it.
    auto* find = new QShortcut(QKeySequence::Find, window);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        Edit->setFocus(Qt::ShortcutFocusReason);
        Edit->selectAll();
    });
    connect(Edit, &QLineEdit::textChanged, this, &TSearchField::Apply);
}

void TSearchField::Filter(QTableWidget* grid, QList<int> columns, std::function<QStringList(int row)> more) {
    // Filtered at once, so a grid registered after something was typed already matches the query.
    grids_.push_back({grid, std::move(columns), std::move(more)});
    Apply();
}

void TSearchField::Apply() {
    const QString query = Query();
    for (const TGrid& g : grids_) {
        if (!g.Grid) continue;
        for (int r = 0; r < g.Grid->rowCount(); ++r) {
            QStringList texts = g.More ? g.More(r) : QStringList();
            for (int c : g.Columns)
                if (const QTableWidgetItem* cell = g.Grid->item(r, c)) texts << cell->text();
            // Rows added later are filtered only at the next Apply.
            g.Grid->setRowHidden(r, !SearchFinds(texts, query));
        }
    }
}

}  // namespace stanset
