// "Где используется номер": every place a line, trunk or group is used, as the tool's
// `where` lists it; a place double-clicked opens its editor there.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "engine/where_used.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace stanset {

class TWhereUsedForm : public QDialog {
    Q_OBJECT
public:
    TWhereUsedForm(TMainClass* engine, std::shared_ptr<TDataStream> data, QWidget* parent = nullptr);

    // Searches for this number at once; a kind of None is guessed from the number.
    void SetNumber(TRefKind kind, int number);
    // Opens the editor at a place; the list is searched again when it returns.
    std::function<void(const TWherePlace&)> OpenPlace;

    QLineEdit* NumberEdit = nullptr;
    QComboBox* KindBox = nullptr;
    QListWidget* PlacesList = nullptr;
    QLabel* StatusLabel = nullptr;
    QPushButton* CloseButton = nullptr;

    const std::vector<TWherePlace>& Places() const { return places_; }
    TRefKind Kind() const;
    void Search();

private:
    void GuessKind();
    void PlaceActivated(int row);

    TMainClass* engine_;
    std::shared_ptr<TDataStream> data_;
    std::vector<TWherePlace> places_;
};

// Brings an editor the main window opened to a place: the line or trunk panel, a group, a
// direction table, a phone's keys, a row or a cell.
void ShowPlaceIn(QDialog& editor, const TWherePlace& place, const TEditContext& context);

}  // namespace stanset
