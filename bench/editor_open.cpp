// How long "Группы, АЛ и СЛ" takes from the menu item to the window on the screen, and
// what the program costs while that window stands idle, on a full sample read from the
// simulated exchange.
//   stanset-bench-editor [--model KVT700-1] [--idle SECONDS] [--runs N]
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "simulator.h"
#include "ui/main_form.h"

using namespace stanset;

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class Silent : public TQtInteraction {
public:
    void Message(const std::string& text, const std::string&) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
    bool Ask(const std::string&, const std::string&) override { return false; }
    void OpenClockWindow(TMainClass&) override {}
};

// Times the first paint of the editor after its menu item is triggered.
class FirstPaint : public QObject {
public:
    QElapsedTimer clock;
    qint64 shownMs = -1;
    QDialog* editor = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (shownMs < 0 && e->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(o);
            auto* dialog = w ? qobject_cast<QDialog*>(w->window()) : nullptr;
            if (dialog && dialog->objectName() == "TAlGroupForm") {
                shownMs = clock.elapsed();
                editor = dialog;
            }
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string model = "KVT700-1";
    int idle = 10, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--model")) model = argv[i + 1];
        else if (!std::strcmp(argv[i], "--idle")) idle = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    }
    QApplication app(argc, argv);
    sim::Simulator exchange(sim::MakeSample({model, "24,7"}));
    exchange.Start();
    char dir[] = "/tmp/stanset-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;

    Silent ui;
    TMainFormOptions options;
    options.engine = TEngineOptions{dir, exchange.SlavePath()};
    options.ui = &ui;
    options.chooseStart = [] { return 0; };
    TMainForm form(std::move(options));
    form.show();
    form.FormShow();
    QAction* item = form.MenuItem(QString::fromUtf8("Группы, АЛ и СЛ"));

    FirstPaint probe;
    app.installEventFilter(&probe);
    for (int run = 1; run <= runs; ++run) {
        probe.shownMs = -1;
        const bool last = run == runs;
        // Inside the editor's own loop: wait for its first paint, then stand idle with no
        // timer of ours running.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (probe.shownMs < 0 || !probe.editor) return;
            watch.stop();
            QDialog* editor = probe.editor;
            if (!last) {
                editor->reject();
                return;
            }
            const double cpuStart = CpuSeconds();
            QElapsedTimer idleClock;
            idleClock.start();
            QTimer::singleShot(idle * 1000, editor, [=] {
                const double cpu = CpuSeconds() - cpuStart;
                std::printf("idle %d s with the window shown: %.3f s CPU, %.2f %%\n", idle, cpu,
                            100.0 * cpu / (idleClock.elapsed() / 1000.0));
                editor->reject();
            });
        });
        watch.start(50);
        probe.clock.start();
        item->trigger();
        std::printf("run %d: menu item to window shown: %lld ms\n", run, static_cast<long long>(probe.shownMs));
    }
    form.close();
    exchange.Stop();
    return 0;
}
