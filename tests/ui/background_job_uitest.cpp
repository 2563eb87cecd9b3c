// A long operation off the interface thread: its calls on the person arrive on the interface
// thread in order, the window answers while it runs, and "Прервать" reaches it.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ui/background_job.h"
#include "ui/qt_interaction.h"

using namespace stanset;
using namespace std::chrono_literals;

namespace {

// What reached the person, and whether any of it arrived off the interface thread.
class Recorder : public TQtInteraction {
public:
    QStringList Calls;
    bool OffThread = false;
    std::function<void(int position)> OnProgress;

    void Message(const std::string& text, const std::string&) override { Note("message " + text); }
    bool Ask(const std::string& text, const std::string&) override {
        Note("ask " + text);
        return text == "да?";
    }
    void Progress(int position, int maximum) override {
        Note("progress " + std::to_string(position) + "/" + std::to_string(maximum));
        if (OnProgress) OnProgress(position);
    }
    void OpenClockWindow(TMainClass&) override { Note("clock"); }

private:
    void Note(const std::string& call) {
        OffThread = OffThread || QThread::currentThread() != QCoreApplication::instance()->thread();
        Calls << QString::fromStdString(call);
    }
};

TProgressWindow* Window() { return qobject_cast<TProgressWindow*>(QApplication::activeModalWidget()); }

// Waits, off the interface thread, until the window has interrupted the work (true) or ten
// seconds have passed (false): a window that did not answer fails here instead of hanging.
bool WaitForInterrupt(TUserInteraction& ui) {
    for (int i = 0; i < 2000; ++i) {
        if (ui.Interrupted()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

}  // namespace

class BackgroundJobTest : public QObject {
    Q_OBJECT

private slots:
    void callsArriveOnTheInterfaceThreadInOrder() {
        Recorder person;
        std::thread::id workThread;
        bool yes = false, no = true;
        int value = -1, maximum = -1;
        person.OnProgress = [&](int) {
            value = Window()->Bar()->value();
            maximum = Window()->Bar()->maximum();
        };
        RunInBackground(person, QString::fromUtf8("Чтение АТС..."), nullptr, [&](TUserInteraction& ui) {
            workThread = std::this_thread::get_id();
            ui.Progress(0, 4);
            ui.Message("первое", "");
            yes = ui.Ask("да?", "");
            no = ui.Ask("нет?", "");
            ui.Progress(3, 4);
        });
        QVERIFY(workThread != std::this_thread::get_id());
        QVERIFY(!person.OffThread);
        QCOMPARE(person.Calls, QStringList({"progress 0/4", QString::fromUtf8("message первое"),
                                            QString::fromUtf8("ask да?"), QString::fromUtf8("ask нет?"),
                                            "progress 3/4"}));
        QVERIFY(yes && !no);
        QCOMPARE(value, 3);
        QCOMPARE(maximum, 4);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The work calls nothing on the person while it waits: only a window that answers on its
    // own can take the click.
    void interruptReachesWorkThatIsBusy() {
        Recorder person;
        QString pressed;
        bool enabled = true;
        QTimer::singleShot(0, [&] {
            TProgressWindow* window = Window();
            QVERIFY(window);
            QTest::mouseClick(window->InterruptButton(), Qt::LeftButton);
            pressed = window->InterruptButton()->text();
            enabled = window->InterruptButton()->isEnabled();
        });
        bool stopped = false;
        RunInBackground(person, QString::fromUtf8("Запись в АТС..."), nullptr,
                        [&](TUserInteraction& ui) { stopped = WaitForInterrupt(ui); });
        QVERIFY(stopped);
        QCOMPARE(pressed, QString::fromUtf8("Прерывается..."));
        QVERIFY(!enabled);
        QVERIFY(person.Calls.isEmpty());
    }

    // Escape and the close button are the window's cancel: they interrupt, and the window
    // stays until the work has returned.
    void escapeAndCloseInterruptWithoutClosing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close") << false;
    }
    void escapeAndCloseInterruptWithoutClosing() {
        QFETCH(bool, escape);
        Recorder person;
        bool visible = false;
        QTimer::singleShot(0, [&] {
            TProgressWindow* window = Window();
            QVERIFY(window);
            if (escape)
                QTest::keyClick(window, Qt::Key_Escape);
            else
                window->close();
            visible = window->isVisible();
        });
        bool stopped = false;
        RunInBackground(person, QString::fromUtf8("Чтение АТС..."), nullptr,
                        [&](TUserInteraction& ui) { stopped = WaitForInterrupt(ui); });
        QVERIFY(stopped);
        QVERIFY(visible);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void interruptFromTheProgressCall() {
        Recorder person;
        person.OnProgress = [](int position) {
            if (position == 3) Window()->InterruptButton()->click();
        };
        int stoppedAt = -1;
        RunInBackground(person, QString::fromUtf8("Чтение АТС..."), nullptr, [&](TUserInteraction& ui) {
            for (int block = 0; block < 100 && stoppedAt < 0; ++block) {
                ui.Progress(block, 100);
                if (ui.Interrupted()) stoppedAt = block;
            }
        });
        QCOMPARE(stoppedAt, 3);
    }

    void failureOfTheWorkIsThrownHere() {
        Recorder person;
        bool thrown = false;
        try {
            RunInBackground(person, QString::fromUtf8("Чтение АТС..."), nullptr,
                            [](TUserInteraction&) { throw std::runtime_error("порт пропал"); });
        } catch (const std::runtime_error& e) {
            thrown = std::string(e.what()) == "порт пропал";
        }
        QVERIFY(thrown);
    }

    // What a screen reader says of the bar, and a picture for a person to look at:
    // STANSET_FORM_SHOTS names a folder.
    void barSpeaksItsOperationAndFigure() {
        Recorder person;
        QString name;
        int spoken = -1;
        person.OnProgress = [&](int) {
            TProgressWindow* window = Window();
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window->Bar());
            name = face->text(QAccessible::Name);
            spoken = face->valueInterface()->currentValue().toInt();
            if (const QString shots = qEnvironmentVariable("STANSET_FORM_SHOTS"); !shots.isEmpty()) {
                QVERIFY(window->grab().save(shots + "/progress-window.png"));
                window->InterruptButton()->click();
                QVERIFY(window->grab().save(shots + "/progress-window-interrupted.png"));
            }
        };
        RunInBackground(person, QString::fromUtf8("Чтение АТС..."), nullptr,
                        [](TUserInteraction& ui) { ui.Progress(6, 16); });
        QCOMPARE(name, QString::fromUtf8("Чтение АТС"));
        QCOMPARE(spoken, 6);
    }
};

QTEST_MAIN(BackgroundJobTest)
#include "background_job_uitest.moc"
