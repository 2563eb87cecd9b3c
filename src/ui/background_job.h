// A long operation of the engine (a read or a write of the exchange) off the interface
// thread, so that the window answers while the line is slow or dead.
#pragma once

#include <QDialog>
#include <atomic>
#include <functional>

#include "engine/user_interaction.h"

class QProgressBar;
class QPushButton;

namespace stanset {

// The modal window shown while an operation runs: its bar, and "Прервать", which asks the
// operation to stop at its next safe point. The window cannot be closed meanwhile; Escape
// and its close button interrupt like "Прервать".
class TProgressWindow : public QDialog {
    Q_OBJECT

public:
    TProgressWindow(const QString& title, QWidget* parent = nullptr);

    QProgressBar* Bar() const { return bar_; }
    QPushButton* InterruptButton() const { return interrupt_; }
    // Any thread.
    bool Interrupted() const { return interrupted_; }

    void SetProgress(int position, int maximum);
    void Interrupt();
    // Closes the window once the operation has returned.
    void Finish();

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* bar_;
    QPushButton* interrupt_;
    std::atomic<bool> interrupted_{false};
    bool finished_ = false;
};

// Runs work on a thread of its own behind a TProgressWindow and returns when work has.
// Work talks to the person only through the TUserInteraction it is given: every call is
// carried to the interface thread and handed to `ui` there (the caller waits where it needs
// the answer, and for the others too, so the order stays), and Interrupted() is true once
// "Прервать" was pressed. The interface thread runs its event loop meanwhile; the window is
// modal, so nothing else of the program touches what work uses. An exception thrown by work
// is thrown again here.
void RunInBackground(TUserInteraction& ui, const QString& title, QWidget* parent,
                     const std::function<void(TUserInteraction&)>& work);

}  // namespace stanset
