// The window shown before a write: what it will change on the exchange, table by table,
// against what the exchange was last known to hold.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "cli/write_changes.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace stanset {

class TWritePreviewForm : public QDialog {
    Q_OBJECT

public:
    explicit TWritePreviewForm(QWidget* parent = nullptr);

    // The tables the write would send, with their changes. A table the person unticked here
    // stays unticked when the list is shown again.
    void ShowChanges(const std::vector<cli::TTableChanges>& changes);
    std::array<bool, kTableCount> Ticked() const;
    // The ticked tables nothing is known of, and not read for comparison here already.
    std::array<bool, kTableCount> Unknown() const;
    // A table's row, or null when the table is not listed.
    QTreeWidgetItem* TableRow(int table) const;

    // The person ticked or unticked a table's row.
    std::function<void(int table, bool ticked)> TableTicked;
    // Reads these tables from the exchange into what is known of it, without touching the
    // model; true when the read went through. The caller shows the changes again.
    std::function<bool(const std::array<bool, kTableCount>& tables)> ReadForComparison;

    QTreeWidget* ChangesList;
    QPushButton* WriteButton;
    QPushButton* ReadButton;
    QPushButton* CancelButton;

private:
    void RowChanged(QTreeWidgetItem* row);
    // The row's text as the tick says, its changes folded away when it is not written.
    void ShowTick(int table);
    void ReadClick();
    void UpdateButtons();

    std::array<QTreeWidgetItem*, kTableCount> rows_{};
    std::array<QString, kTableCount> headlines_;
    std::array<bool, kTableCount> known_{};
    std::array<bool, kTableCount> unticked_{};
    std::array<bool, kTableCount> compared_{};  // read for comparison: what is still unknown stays so
    bool filling_ = false;
};

}  // namespace stanset
