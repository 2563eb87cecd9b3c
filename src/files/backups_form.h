// The backups every write keeps of what it was about to change: listed newest first, one
// chosen to be restored or removed.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "files/backups.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace stanset {

class TUserInteraction;

class TBackupsForm : public QDialog {
    Q_OBJECT

public:
    // The backups below workDir: of the exchange with this serial number, or of all when it
    // is not known.
    TBackupsForm(std::string workDir, std::string serial, QWidget* parent = nullptr);

    // Where the window's questions go; null (the default) shows message boxes.
    void SetInteraction(TUserInteraction* ui) { ui_ = ui; }
    // The backup to restore once the window is accepted; null when none is chosen.
    const TBackupEntry* Chosen() const;
    // Lists the backups anew.
    void Refresh();

    QCheckBox* AllBox;
    QTreeWidget* BackupList;
    QLabel* EmptyLabel;
    QPushButton* RestoreButton;
    QPushButton* DeleteButton;
    QPushButton* CloseButton;

private:
    void DeleteClick();
    void UpdateButtons();

    std::string workDir_;
    std::string serial_;
    std::vector<TBackupEntry> entries_;
    TUserInteraction* ui_ = nullptr;
};

}  // namespace stanset
