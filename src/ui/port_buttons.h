// Buttons the editors lay out like the exchange: a port, a group, and the edit box that
// is laid over a button to retype its caption.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace stanset {

// One port of the port list as a button. The caption is the prefix (the port's kind text)
// followed by either number.
class TPortButton : public QPushButton {
    Q_OBJECT
public:
    explicit TPortButton(QWidget* parent = nullptr);

    int Kind = 0;
    int Row = 0;
    int Number = 0;       // directory number
    int LineIndex = 0;    // the port's 1-based line number; its name sits at LineIndex - 1
    QString Prefix;
    QString AppNumber;    // the directory number as text
    QString PrgNumber;    // the line's program number; empty for other ports

    bool IsLine() const;   // subscriber line or system phone
    bool IsTrunk() const;

    // Prefix and the apparatus or the program number; the accessible name follows.
    void ShowNumber(bool program);
    // Bold in the given colour; an invalid colour goes back to the plain look.
    void Mark(const QColor& colour);
    QColor Marked() const { return mark_; }
    // Found by the window's search: a highlighted background, whatever the mark.
    void SetFound(bool found);
    bool Found() const { return found_; }

private:
    void Restyle();

    QColor mark_;
    bool found_ = false;
};

// One of the twenty groups. The form keeps the set: at most one down, all may be up.
class TGroupButton : public QPushButton {
    Q_OBJECT
public:
    TGroupButton(int group, QWidget* parent = nullptr);

    int Group() const { return group_; }
    // Black while a line belongs to the group, grey otherwise.
    void SetHasMembers(bool members);
    bool HasMembers() const { return members_; }

Q_SIGNALS:
    void doubleClicked();

protected:
    // A double click is not a second press: the button stays as the first click left it.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int group_;
    bool members_ = true;
};

// An edit box laid over a button to retype its caption. Enter offers the text; Escape and
// leaving the box drop it.
class TButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TButtonEdit(QWidget* parent = nullptr);

    // Empty, exactly over the button (1 pixel inside each edge), shown and focused.
    void Cover(QWidget* button);
    QWidget* Covered() const { return button_; }
    // Empty and hidden.
    void Drop();

Q_SIGNALS:
    void Entered(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QWidget* button_ = nullptr;
};

}  // namespace stanset
