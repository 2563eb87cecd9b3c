// The windowed program: stanset [--device PATH] [--workdir DIR] [--screenshot DIR]
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/man_page.h"
#include "ui/about_form.h"
#include "ui/language.h"
#include "ui/main_form.h"

namespace {

// Also the option table of the manual page.
const char kUsage[] =
    "usage: stanset [--device PATH] [--workdir DIR | --user-workdir] [--screenshot DIR]\n"
    "  --device PATH      talk to the exchange on this device instead of the options file's port\n"
    "  --workdir DIR      working folder (options file, dat/, backups/); default: the current folder\n"
    "  --user-workdir     working folder: the user's data folder, $XDG_DATA_HOME/stanset or\n"
    "                     ~/.local/share/stanset, created when missing (the menu entry starts with it)\n"
    "  --screenshot DIR   read the exchange, save pictures of the windows into DIR and quit\n";

// Starts the windowed configurator. A lone --generate-man is answered before any QApplication
// exists, then the options pick the device, the working folder and a screenshot folder. The
// working folder is given, or is the user's data folder created on demand, or is left empty; a
// non-empty one must exist. In screenshot mode the start choice is fixed at 0, and the windows,
// panels and two menus are rendered to PNG files by driving the event loop by hand. The program
// then quits instead of calling app.exec.
void Usage(std::FILE* out) { std::fputs(kUsage, out); }

void Settle() {
    // Five passes, because events posted while handling earlier ones, such as layout and repaint
    // requests, are only picked up by a later pass.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void Save(QWidget* w, const QDir& dir, const char* name) {
    Settle();
    // QWidget::grab renders the widget into a pixmap; the saved image format follows the file
    // name's extension.
    w->grab().save(dir.filePath(name));
}

// Pictures of the main window after the start-up read, of each panel and of the boxes.
void TakeScreenshots(stanset::TMainForm& form, const QDir& dir) {
    form.FormShow();
    Save(&form, dir, "main.png");

    // The dialog gets the form as its parent and is destroyed when the function returns, like the
    // about and changes boxes below.
    stanset::TStartDialog start(&form);
    start.show();
    Save(&start, dir, "start_dialog.png");
    start.hide();

    // Each click handler brings up its panel on the form, and the whole form is grabbed right
    // after it.
    form.ReadFromATSClick();
    Save(&form, dir, "read_panel.png");
    form.WriteToATSMenuClick();
    Save(&form, dir, "write_panel.png");
    form.SaveToFileClick();
    Save(&form, dir, "save_panel.png");
    // The load panel is set up by hand: its Label14 shows dat/office.ats under the engine's
    // working folder, and the write-to-file panel is hidden so that it does not cover the load
    // panel.
    form.ReadFromFilePanel().Panel->findChild<QWidget*>("Label14")->setProperty(
        "text", QDir(QString::fromStdString(form.Engine()->Identity.WorkDir)).filePath("dat/office.ats"));
    form.ReadFromFilePanel().Panel->show();
    form.ReadFromFilePanel().Panel->raise();
    form.WriteToFilePanel().Panel->hide();
    Save(&form, dir, "load_panel.png");
    form.ReadFromFilePanel().Panel->hide();

    // Only the two menus with these trimmed Russian titles are captured. Each is updated, popped
    // up near the window's top-left and grabbed, and any other menu is skipped.
    for (QMenu* menu : form.menuBar()->findChildren<QMenu*>()) {
        const QString title = menu->title().trimmed();
        const char* file = title == QString::fromUtf8("ГГС, СТА, Домофоны") ? "menu_phones.png"
                           : title == QString::fromUtf8("Правка")          ? "menu_edit.png"
                                                                            : nullptr;
        if (!file) continue;
        form.UpdateMenu(menu);
        menu->popup(form.mapToGlobal(QPoint(200, 20)));
        Save(menu, dir, file);
        menu->hide();
    }

    stanset::TAboutForm about(&form);
    about.show();
    Save(&about, dir, "about.png");
    stanset::TAddingForm changes(&form);
    changes.show();
    Save(&changes, dir, "changes.png");
}

// The working folder of a start from the menu: ~/.local/share/stanset unless XDG_DATA_HOME moves it.
QString UserWorkDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/stanset";
}

}  // namespace

int main(int argc, char** argv) {
    // Written at build time, where no display need be.
    if (argc == 2 && std::strcmp(argv[1], "--generate-man") == 0) {
        std::fputs(stanset::docs::WindowManPage(kUsage, STANSET_VERSION).c_str(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Stanset");
    QCoreApplication::setApplicationVersion("1.23");
    // A missing Qt translation only prints a warning; the program carries on.
    if (!stanset::UseRussian())
        std::fputs("stanset: Qt's Russian translations (qtbase_ru.qm) are not installed; its buttons stay English\n",
                   stderr);

    stanset::TMainFormOptions options;
    QString screenshots;
    bool userWorkdir = false;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // hasValue only checks that another argument follows, so a value option given last, or in
        // "--device=x" form, falls through to the unknown-or-incomplete branch with status 2.
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--device" && hasValue) {
            // QFile::encodeName gives the local 8-bit file-name encoding, which is what the
            // engine's std::string paths carry.
            options.engine.device = QFile::encodeName(args[++i]).toStdString();
        } else if (a == "--workdir" && hasValue) {
            // Made absolute here, so the path does not depend on the current folder later on.
            options.engine.workDir = QFile::encodeName(QDir(args[++i]).absolutePath()).toStdString();
        } else if (a == "--user-workdir") {
            userWorkdir = true;
        } else if (a == "--screenshot" && hasValue) {
            screenshots = args[++i];
        } else {
            std::fprintf(stderr, "stanset: unknown or incomplete option %s\n", a.toLocal8Bit().constData());
            Usage(stderr);
            return 2;
        }
    }
    // Checked after the loop, so --workdir and --user-workdir are refused together in either
    // order.
    if (userWorkdir) {
        if (!options.engine.workDir.empty()) {
            std::fputs("stanset: --workdir and --user-workdir exclude each other\n", stderr);
            return 2;
        }
        const QString dir = UserWorkDir();
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(dir)) {
            // Started from the menu, nobody reads stderr.
            std::fprintf(stderr, "stanset: cannot create the working folder %s\n", dir.toLocal8Bit().constData());
            QMessageBox::critical(nullptr, QString::fromUtf8("Ошибка"),
                                  QString::fromUtf8("Не могу создать рабочую папку %1.").arg(dir));
            return 2;
        }
        options.engine.workDir = QFile::encodeName(dir).toStdString();
    }
    // An empty workDir means the current folder; in practice only a --workdir folder can fail
    // here, since the user folder was just created.
    if (!options.engine.workDir.empty() && !QDir(QString::fromStdString(options.engine.workDir)).exists()) {
        std::fprintf(stderr, "stanset: working folder %s does not exist\n", options.engine.workDir.c_str());
        return 2;
    }
    if (!screenshots.isEmpty()) {
        if (!QDir().mkpath(screenshots)) {
            std::fprintf(stderr, "stanset: cannot create %s\n", screenshots.toLocal8Bit().constData());
            return 2;
        }
        // Screenshot mode answers the start-up choice with 0 so that no dialog waits for a person.
        options.chooseStart = [] { return 0; };
    }

    stanset::TMainForm form(std::move(options));
    form.show();
    // In screenshot mode app.exec never runs; events are processed only by Settle.
    if (!screenshots.isEmpty()) {
        TakeScreenshots(form, QDir(screenshots));
        form.close();
        return 0;
    }
    return app.exec();
}
