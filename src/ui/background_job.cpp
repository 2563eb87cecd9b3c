#include "ui/background_job.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <thread>

#include "ui/form_helpers.h"

namespace stanset {

namespace {

constexpr const char* kInterruptCaption = "Прервать";
constexpr const char* kInterruptingCaption = "Прерывается...";

// The operation's door to the person, from its own thread.
class TForwarder final : public TUserInteraction {
public:
    TForwarder(TUserInteraction& target, TProgressWindow& window) : target_(target), window_(window) {}

    void Message(const std::string& text, const std::string& caption) override {
        OnInterfaceThread([&] { target_.Message(text, caption); });
    }
    bool Ask(const std::string& text, const std::string& caption) override {
        bool answer = false;
        OnInterfaceThread([&] { answer = target_.Ask(text, caption); });
        return answer;
    }
    void Progress(int position, int maximum) override {
        OnInterfaceThread([&] {
            window_.SetProgress(position, maximum);
            target_.Progress(position, maximum);
        });
    }
    void OpenClockWindow(TMainClass& engine) override {
        OnInterfaceThread([&] { target_.OpenClockWindow(engine); });
    }
    bool Interrupted() override { return window_.Interrupted(); }

private:
    template <typename Call>
    void OnInterfaceThread(Call call) {
        if (QThread::currentThread() == window_.thread()) {
            call();
            return;
        }
        // An exception must not cross Qt's event loop: it is carried back with the answer.
        std::exception_ptr failure;
        QMetaObject::invokeMethod(
            &window_,
            [&] {
                try {
                    call();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) std::rethrow_exception(failure);
    }

    TUserInteraction& target_;
    TProgressWindow& window_;
};

}  // namespace

TProgressWindow::TProgressWindow(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      bar_(new QProgressBar(this)),
      interrupt_(Button("InterruptButton", U(kInterruptCaption), this)) {
    setObjectName("ProgressWindow");
    setWindowTitle(title);
    bar_->setObjectName("ProgressBar");
    // What a screen reader says before the figure: the operation, without its dots.
    QString name = title;
    while (name.endsWith('.')) name.chop(1);
    bar_->setAccessibleName(name);
    bar_->setMinimumWidth(240);
    bar_->setRange(0, 1);
    bar_->setValue(0);
    // Wide enough for the caption it takes once pressed.
    interrupt_->setText(U(kInterruptingCaption));
    interrupt_->setMinimumWidth(interrupt_->sizeHint().width());
    interrupt_->setText(U(kInterruptCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    layout->addWidget(interrupt_, 0, Qt::AlignHCenter);
    connect(interrupt_, &QPushButton::clicked, this, &TProgressWindow::Interrupt);
    adjustSize();
}

void TProgressWindow::SetProgress(int position, int maximum) {
    bar_->setMaximum(maximum > 0 ? maximum : 1);
    bar_->setValue(std::clamp(position, 0, bar_->maximum()));
}

void TProgressWindow::Interrupt() {
    if (finished_) return;
    interrupted_ = true;
    // Pressed once is enough: the operation stops at its next safe point, which on a slow
    // line may take a moment.
    interrupt_->setEnabled(false);
    interrupt_->setText(U(kInterruptingCaption));
    interrupt_->setAccessibleName(U(kInterruptingCaption));
}

void TProgressWindow::Finish() {
    finished_ = true;
    done(QDialog::Accepted);
}

void TProgressWindow::reject() {
    if (finished_) {
        QDialog::reject();
        return;
    }
    Interrupt();
}

void TProgressWindow::closeEvent(QCloseEvent* event) {
    if (finished_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    Interrupt();
}

void RunInBackground(TUserInteraction& ui, const QString& title, QWidget* parent,
                     const std::function<void(TUserInteraction&)>& work) {
    TProgressWindow window(title, parent);
    TForwarder forwarder(ui, window);
    std::atomic<bool> returned{false};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(forwarder);
        } catch (...) {
            failure = std::current_exception();
        }
        returned = true;
        QMetaObject::invokeMethod(&window, [&window] { window.Finish(); }, Qt::QueuedConnection);
    });
    // The window's loop carries the operation's calls; should it end early (the program
    // asked to quit), the calls still need an interface thread until the operation returns.
    window.exec();
    while (!returned) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace stanset
