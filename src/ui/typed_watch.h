// Whether a window holds values typed and not yet stored, and the question Escape asks
// before it drops them.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace stanset {

class TUserInteraction;

// What the person can change in the controls under `root`: texts, ticks, choices, the cells
// of grids (an open cell editor's text included) and labels that take the focus. A control
// with the property kNotTypedProperty set (a search field) holds no value and is left out.
QStringList ControlState(const QWidget* root);
inline constexpr const char* kNotTypedProperty = "stansetNotTyped";

// Whether anything was typed under a root since the window filled it from the model.
class TTypedWatch {
public:
    // The controls under `root` now hold what is stored.
    void Filled(const QWidget* root);
    // Nothing under watch (a panel closed, its values stored or dropped).
    void Forget();
    bool Typed() const;

private:
    QPointer<const QWidget> root_;
    QStringList filled_;
};

inline constexpr const char* kDropTypedQuestion = "Введённые данные не внесены. Закрыть без сохранения?";

// Escape and the close button over typed values not yet stored: asks whether to close
// without them (through `ui`, or a message box over `window` when it is null). True when
// the window is to stay open.
bool KeepsTyped(QWidget* window, TUserInteraction* ui, bool typed);

}  // namespace stanset
