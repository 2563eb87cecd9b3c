/*
 * Carries the three editor buttons. A port button's caption is its prefix followed by the program
 * number (lines and system phones asked for it) or the directory number. Mark and SetFound each
 * store one flag and then rebuild the whole palette from both, so a marked button can also be
 * highlighted as found. A group button is checkable and greys its caption while it has no members.
 * The edit box is placed over a button by Cover and emits Entered on Enter, while Escape or losing
 * focus calls Drop, which empties and hides it.
 */
#include "ui/port_buttons.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "engine/ports.h"

namespace stanset {

TPortButton::TPortButton(QWidget* parent) : QPushButton(parent) {
    // Without auto-default, a focused port button does not become the dialog's default button, so
    // Enter is not taken as pressing it.
    setAutoDefault(false);
    // A mouse click does not take the focus; only Tab moves it here.
    setFocusPolicy(Qt::TabFocus);
}

bool TPortButton::IsLine() const { return Kind == kPortLine || Kind == kPortSTA; }

bool TPortButton::IsTrunk() const { return Kind == kPortTrunk; }

void TPortButton::ShowNumber(bool program) {
    // For a trunk, program true still shows AppNumber, because only lines and system phones have a
    // program number.
    const QString caption = Prefix + (program && IsLine() ? PrgNumber : AppNumber);
    setText(caption);
    setAccessibleName(caption);
}

void TPortButton::Mark(const QColor& colour) {
    // Equal colours, including two invalid ones, leave the font and palette as they are.
    if (colour == mark_) return;
    mark_ = colour;
    QFont f = font();
    // Bold only while the colour is valid, so Mark(QColor()) also drops the bold.
    f.setBold(colour.isValid());
    setFont(f);
    Restyle();
}

void TPortButton::SetFound(bool found) {
    if (found == found_) return;
    found_ = found;
    Restyle();
}

void TPortButton::Restyle() {
    // Starts from a default palette each time, so whichever of the two states was cleared loses
    // its colours, and the other is applied again.
    QPalette p;
    if (mark_.isValid()) {
        p.setColor(QPalette::ButtonText, mark_);
        // Disabled buttons keep the mark's hue, only lighter.
        p.setColor(QPalette::Disabled, QPalette::ButtonText, mark_.lighter(150));
    }
    if (found_) {
        // Light enough for every mark colour to stay readable on it.
        const QColor found(255, 214, 92);
        p.setColor(QPalette::Button, found);
        p.setColor(QPalette::Disabled, QPalette::Button, found.lighter(115));
    }
    setPalette(p);
}

TGroupButton::TGroupButton(int group, QWidget* parent) : QPushButton(parent), group_(group) {
    setCheckable(true);
    setAutoDefault(false);
    // The number shown is the index plus ten: group 0 is captioned "Группа 10".
    const QString caption = QString::fromUtf8("Группа ") + QString::number(group + 10);
    setText(caption);
    setAccessibleName(caption);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // members_ starts true so this call gets past the early return and greys the caption at once.
    SetHasMembers(false);
}

void TGroupButton::SetHasMembers(bool members) {
    if (members == members_) return;
    members_ = members;
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, members ? QColor(Qt::black) : QColor(128, 128, 128));
    setPalette(p);
}

void TGroupButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The left double click is consumed and turned into doubleClicked, so QPushButton never sees
    // it and the check state is not toggled a second time.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit doubleClicked();
        return;
    }
    QPushButton::mouseDoubleClickEvent(event);
}

// The box stays hidden until Cover lays it over a button.
TButtonEdit::TButtonEdit(QWidget* parent) : QLineEdit(parent) { hide(); }

void TButtonEdit::Cover(QWidget* button) {
    button_ = button;
    clear();
    if (button) {
        // The box takes the button's parent so that the button's geometry is in its own
        // coordinates.
        if (parentWidget() != button->parentWidget()) setParent(button->parentWidget());
        setGeometry(button->geometry().adjusted(1, 1, -1, -1));
        setFont(button->font());
        setAccessibleName(button->accessibleName());
    }
    show();
    // Raised so it is drawn over the button it covers.
    raise();
    setFocus(Qt::OtherFocusReason);
}

void TButtonEdit::Drop() {
    clear();
    hide();
    button_ = nullptr;
}

void TButtonEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        Drop();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Entered leaves the text and the box as they are; they go only on Escape, on losing the
        // focus or when the receiver calls Drop.
        emit Entered(text());
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TButtonEdit::focusOutEvent(QFocusEvent* event) {
    // A focus loss for any other reason drops the box and the typed text.
    QLineEdit::focusOutEvent(event);
    // A message box raised by Enter takes the focus for a moment; the box stays for it.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) Drop();
}

}  // namespace stanset
